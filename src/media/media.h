// The media API's module start and end routines, in the order in which a run calls them.
#pragma once

#include <mujs.h>

namespace kaxo::media {

void init_sound(js_State* J);
void init_midi(js_State* J);
void init_gfx(js_State* J);
void init_color(js_State* J);
void init_bitmap(js_State* J);
void init_font(js_State* J);
void init_joystick(js_State* J);
void init_flic(js_State* J);

// The JPEG and PNG libraries' image types ("jpg", "png") for the media library's loaders.
void register_jpeg_type(js_State* J);
void register_png_type(js_State* J);

// Makes every run's `init_sound` install the recording drivers as well.
void install_sound_input_drivers();

// Installs the blender of the run's first blend mode once the screen exists.
void screen_ready();

void shutdown_flic();
void shutdown_midi();
void shutdown_sound();
void shutdown_joystick();

} // namespace kaxo::media
