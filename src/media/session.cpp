#include "media/session.h"

#include "core/kaxo.h"
#include "core/log.h"
#include "core/util.h"
#include "media/media.h"

#include <allegro.h>

#include <cstdint>
#include <cstdlib>

namespace kaxo::media {

namespace {

constexpr const char* mode_failure = "Screen resolution and depth not available.";

int screen_height() {
    return Kaxo.width == 640 ? 480 : 240;
}

// The media library reads its settings only beside the program and in the home folder; an
// allegro.cfg in the folder that Kaxo starts in (the one a program ships in) comes first.
void use_local_media_settings() {
    constexpr const char* local_settings = "allegro.cfg";
    if (ut_file_exists(local_settings)) override_config_file(local_settings);
}

// No mode can be set without the media library: the message of a mode that failed, with the
// library's reason, or the platform's when the library gives none.
void report_media_failure(const Platform& platform) {
    const char* reason = allegro_error;
    if (!*reason && platform.media_failure) reason = platform.media_failure();
    if (!*reason) reason = "the media library did not start";
    message(">>> Couldn't set a %d bit color resolution at %dx%d: %s\n", Kaxo.bpp, Kaxo.width,
            screen_height(), reason);
}

// A media library that cannot start (no display) ends the run like a mode that cannot be set.
bool start(const Platform& platform) {
    if (allegro_init() != 0) {
        report_media_failure(platform);
        set_last_error(mode_failure);
        return false;
    }
    use_local_media_settings();
    return true;
}

constexpr int enter_key = 0x430D;
constexpr int ctrl_enter_key = 0x430A;

// Runs in the media library's keyboard handler as each key goes into its buffer, so that Ctrl is
// looked at while it is held: by the time a frame reads the key, a quick tap has let go of it.
int ctrl_enter_as_line_feed(int key) {
    return key == enter_key && (key_shifts & KB_CTRL_FLAG) ? ctrl_enter_key : key;
}

void start_input(const Platform& platform) {
    install_timer();
    if (platform.timer_started) platform.timer_started();
    install_int(tick_handler, tick_milliseconds);
    install_keyboard();
    if (platform.remap_ctrl_enter) keyboard_callback = ctrl_enter_as_line_feed;
    if (install_mouse() < 0) {
        message(">>> NO Mouse detected: %s\n", allegro_error);
        return;
    }
    message(">>> Mouse detected: %s\n", mouse_driver ? mouse_driver->name : "");
    enable_hardware_cursor();
    select_mouse_cursor(MOUSE_CURSOR_ARROW);
    Kaxo.mouse_available = 1;
    Kaxo.mouse_visible = 1;
}

bool set_graphics_mode(const Platform& platform) {
    const int height = screen_height();
    for (;;) {
        set_color_depth(Kaxo.bpp);
        if (set_gfx_mode(platform.graphics_driver(), Kaxo.width, height, 0, 0) == 0) break;
        message(">>> Couldn't set a %d bit color resolution at %dx%d: %s\n", Kaxo.bpp, Kaxo.width,
                height, allegro_error);
        if (Kaxo.bpp != 32) {
            if (Kaxo.bpp < 24) {
                Kaxo.no_alpha = 1;
                message_spaced(">>> BPP < 24, disabling alpha\n");
            }
            return false;
        }
        Kaxo.bpp = 24;
        message_spaced(">>> 32 bit color resolution not available, trying 24 bit fallback...\n");
    }
    if (Kaxo.bpp < 24) {
        Kaxo.no_alpha = 1;
        message_spaced(">>> BPP < 24, disabling alpha\n");
    }
    return true;
}

bool create_render_bitmap() {
    Kaxo.render_bm = create_bitmap(SCREEN_W, SCREEN_H);
    if (!Kaxo.render_bm) return false;
    clear_to_color(Kaxo.render_bm, 0);
    Kaxo.current_bm = Kaxo.render_bm;
    Kaxo.transparency = Kaxo.no_alpha ? 0 : 1;
    return true;
}

bool open_screen(const Platform& platform) {
    if (!set_graphics_mode(platform)) {
        // A module started before may have said why already.
        if (!Kaxo.last_error) set_last_error(mode_failure);
        return false;
    }
    if (!create_render_bitmap()) {
        set_last_error("Out of memory");
        return false;
    }
    screen_ready();
    return true;
}

FrameInput read_input() {
    if (keyboard_needs_poll()) poll_keyboard();
    if (mouse_needs_poll()) poll_mouse();
    FrameInput input;
    if (keypressed()) input.key = readkey();
    input.mouse_x = mouse_x;
    input.mouse_y = mouse_y;
    input.mouse_b = mouse_b;
    return input;
}

bool key_waiting() {
    if (keyboard_needs_poll()) poll_keyboard();
    return keypressed();
}

void pause(unsigned int milliseconds) {
    rest(milliseconds);
}

int run_command(const char* command, std::uint16_t drivers) {
    const bool mouse = (drivers & mouse_driver_flag) && Kaxo.mouse_available;
    const bool sound =
        (drivers & sound_driver_flag) && (Kaxo.sound_available || Kaxo.midi_available);
    const bool sound_input = (drivers & sound_driver_flag) && Kaxo.sndin_available;
    const bool joystick = (drivers & joystick_driver_flag) && Kaxo.joystick_available;
    const bool keyboard = drivers & keyboard_driver_flag;
    const bool timer = drivers & timer_driver_flag;

    if (mouse) remove_mouse();
    if (sound_input) remove_sound_input();
    if (sound) remove_sound();
    if (joystick) remove_joystick();
    if (keyboard) remove_keyboard();
    if (timer) remove_timer();

    const int status = std::system(command);

    if (timer) {
        install_timer();
        install_int(tick_handler, tick_milliseconds);
    }
    if (keyboard) install_keyboard();
    if (joystick) install_joystick(JOY_TYPE_AUTODETECT);
    const int digi = Kaxo.no_wave ? DIGI_NONE : DIGI_AUTODETECT;
    const int midi = Kaxo.no_fm ? MIDI_NONE : MIDI_AUTODETECT;
    if (sound) install_sound(digi, midi, nullptr);
    if (sound_input) install_sound_input(digi, midi);
    if (mouse) install_mouse();
    return status;
}

void stop(bool started) {
    // The editor's console reads Ctrl+Enter as it is.
    keyboard_callback = nullptr;
    if (Kaxo.render_bm) destroy_bitmap(Kaxo.render_bm);
    Kaxo.render_bm = nullptr;
    Kaxo.current_bm = nullptr;
    if (started) allegro_exit();
}

} // namespace

const MediaSession session = {
    .start = start,
    .start_input = start_input,
    .open_screen = open_screen,
    .read_input = read_input,
    .key_waiting = key_waiting,
    .rest = pause,
    .run_command = run_command,
    .stop = stop,
};

} // namespace kaxo::media
