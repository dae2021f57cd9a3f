#include "linux/window_console.h"

#include "core/streams.h"
#include "core/zip_names.h"
#include "edit/keys.h"
#include "linux/linux_keys.h"
#include "media/font_load.h"

#include <allegro.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace kaxo::linux_program {

namespace {

constexpr const char* font_file = "jsboot/fonts/term16.fnt";
constexpr const char* font_entry = "JSBOOT.ZIP=jsboot/fonts/term16.fnt";
constexpr int colour_depth = 32;
constexpr int wait_microseconds = 100;

struct Rgb {
    int r, g, b;
};
// Indexed by the console's colour numbers; entry 15 is "no colour" and fully transparent.
constexpr Rgb palette_rgb[15] = {
    {0, 0, 0},      {255, 255, 255}, {170, 0, 0},    {0, 170, 0},     {0, 0, 170},
    {255, 255, 85}, {0, 170, 170},   {170, 0, 170},  {170, 170, 170}, {85, 255, 85},
    {170, 85, 0},   {85, 85, 255},   {255, 85, 255}, {255, 85, 85},   {85, 255, 255},
};
constexpr Rgb cursor_rgb = {15, 255, 15};

// The modifier keys held when each key was pressed, recorded by the keyboard's own thread: by
// the time the key is read from the queue, a quick Shift+Down has long let go of Shift.
constexpr unsigned pressed_ring_size = 256;
struct Pressed {
    int key;
    int shifts;
};
std::array<Pressed, pressed_ring_size> pressed_ring;
std::atomic<unsigned> pressed_head{0};
unsigned pressed_tail = 0;

int record_pressed(int key) {
    const unsigned head = pressed_head.load(std::memory_order_relaxed);
    pressed_ring[head % pressed_ring_size] = {key, key_shifts};
    pressed_head.store(head + 1, std::memory_order_release);
    return key;
}

// The modifiers held when `key` was pressed; the current ones when it was not recorded.
int shifts_when_pressed(int key) {
    const unsigned head = pressed_head.load(std::memory_order_acquire);
    while (pressed_tail != head) {
        const Pressed p = pressed_ring[pressed_tail++ % pressed_ring_size];
        if (p.key == key) return p.shifts;
    }
    return key_shifts;
}

// The editor cannot work without its window; say why before giving up, so that a user (or a test
// on a busy display) sees the reason instead of a silent exit status.
[[noreturn]] void console_failed(const char* what) {
    std::fprintf(stderr, "Can't open the editor's window: %s: %s\n", what, allegro_error);
    std::exit(1);
}

FONT* load_console_font() {
    if (FONT* f = load_font(font_file, nullptr, nullptr)) return f;
    return font_load_grx_pf(open_zipfile1(font_entry));
}

} // namespace

void WindowConsole::init(bool) {
    if (open_) return;
    if (allegro_init() != 0) console_failed("allegro_init");
    install_keyboard();
    pressed_tail = pressed_head.load();
    keyboard_callback = record_pressed;
    font_ = load_console_font();
    if (!font_) console_failed(font_entry);
    cell_height_ = text_height(font_);
    cell_width_ = text_length(font_, "0");
    set_color_depth(colour_depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, columns * cell_width_, rows * cell_height_, 0, 0) !=
        0)
        console_failed("set_gfx_mode");
    canvas_ = create_bitmap(SCREEN_W, SCREEN_H);
    if (!canvas_) console_failed("create_bitmap");
    for (int i = 0; i < 15; ++i)
        palette_[i] = makeacol32(palette_rgb[i].r, palette_rgb[i].g, palette_rgb[i].b, 255);
    palette_[15] = makeacol32(0, 0, 0, 0);
    cursor_colour_ = makeacol32(cursor_rgb.r, cursor_rgb.g, cursor_rgb.b, 255);
    open_ = true;
}

void WindowConsole::exit() {
    if (!open_) return;
    keyboard_callback = nullptr;
    destroy_bitmap(canvas_);
    canvas_ = nullptr;
    destroy_font(font_);
    font_ = nullptr;
    allegro_exit();
    open_ = false;
}

void WindowConsole::paint() {
    clear_to_color(canvas_, palette_[0]);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::uint16_t cell = grid_.at(c + 1, r + 1);
            const int x = c * cell_width_, y = r * cell_height_;
            rectfill(canvas_, x, y, x + cell_width_ - 1, y + cell_height_ - 1,
                     palette_[edit::CellGrid::background(cell)]);
            const int ch = edit::CellGrid::character(cell);
            if (ch == 0) continue;
            char text[8] = {};
            usetc(text, ch);
            textout_ex(canvas_, font_, text, x, y, palette_[edit::CellGrid::foreground(cell)], -1);
        }
    }
    const int x = (grid_.column() - 1) * cell_width_;
    const int b = grid_.row() * cell_height_ - 1;
    hline(canvas_, x, b, x + cell_width_, cursor_colour_);
    vline(canvas_, x, b, b - 2, cursor_colour_);
    vline(canvas_, x + cell_width_, b, b - 2, cursor_colour_);
    blit(canvas_, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

int WindowConsole::get_key() {
    paint();
    for (;;) {
        if (keyboard_needs_poll()) poll_keyboard();
        if (keypressed()) break;
        usleep(wait_microseconds);
    }
    const int key = readkey();
    const int shifts = shifts_when_pressed(key);
    shift_ = shifts & KB_SHIFT_FLAG ? edit::shift_bits : 0;
    return linux_key_code(key >> 8, key & 0xFF, shifts & KB_SHIFT_FLAG, shifts & KB_CTRL_FLAG);
}

} // namespace kaxo::linux_program
