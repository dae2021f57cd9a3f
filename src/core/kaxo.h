// `Kaxo`: the one settings and run-state record of the program. It keeps a plain C layout
// because modules that are loaded at run time read and write its fields directly; the program
// being built supplies `kaxo_platform.h` with the counter width and its own field.
#pragma once

#include <kaxo_platform.h>

#include <cstdint>
#include <cstdio>

struct BITMAP;

extern "C" {

struct KaxoRecord {
    char* script_name;
    std::uint8_t run;
    std::uint8_t no_wave;
    std::uint8_t no_fm;
    std::uint8_t no_alpha;
    std::uint8_t lines50;
    std::uint8_t raw_write;
    std::uint8_t no_tcpip;
    std::int32_t width;
    std::int32_t bpp;
    std::uint8_t joystick_available;
    std::uint8_t sound_available;
    std::uint8_t midi_available;
    std::uint8_t sndin_available;
    std::uint8_t mouse_available;
    std::uint8_t mouse_visible;
    std::int32_t transparency;
    std::uint8_t glide_active;
    std::uint8_t log_enabled;
    char* logfile_name;
    float current_fps;
    float wanted_fps;
    std::uint8_t keep_running;
    std::int32_t exit_key;
    BITMAP* current_bm;
    BITMAP* render_bm;
    kaxo_ticks_t ticks;
    std::FILE* logfile;
    char* last_error;
    std::int32_t num_allocs;
    KAXO_PLATFORM_FIELD
    std::int32_t last_mouse_x;
    std::int32_t last_mouse_y;
    std::int32_t last_mouse_b;
    std::uint8_t has_input;
    std::uint8_t has_onexit;
    char* exit_message;
    char* boot_zip;
};

extern KaxoRecord Kaxo;
}

namespace kaxo {

// The Allegro scan code of the Escape key, the default exit key.
inline constexpr std::int32_t escape_scancode = 59;
inline constexpr float default_fps = 30.0f;

// The millisecond counter is advanced on the timer's thread (`tick_handler`) and read on the
// script's.
kaxo_ticks_t ticks() noexcept;
void reset_ticks() noexcept;

// Replaces an owned text field of the record with a copy of `text` (none for nullptr).
void set_owned_text(char*& field, const char* text) noexcept;

} // namespace kaxo
