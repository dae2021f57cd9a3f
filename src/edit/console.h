// The text console that the editor draws on and reads keys from: a grid of character cells with
// a foreground and a background colour each, and a cursor. The editor knows nothing else of the
// screen, so that each program brings its own console, key codes, colour numbers and frame
// characters (`Look` and the key table in edit/keys.h).
#pragma once

#include <cstdint>

// The console's geometry; coordinates are 1-based.
struct con_info {
    std::int32_t winleft;
    std::int32_t wintop;
    std::int32_t winright;
    std::int32_t winbottom;
    std::int32_t screenheight;
    std::int32_t screenwidth;
};

namespace kaxo::edit {

// Shift state bits that `Console::shift_state` reports while a Shift key is held.
inline constexpr int shift_bits = 3;

class Console {
  public:
    virtual ~Console() = default;

    // Opens the console; does nothing when it is open already.
    virtual void init(bool lines50) = 0;
    // Closes it; does nothing when it is not open. Cells survive closing.
    virtual void exit() = 0;

    virtual void set_background(int colour) = 0;
    virtual void set_foreground(int colour) = 0;
    // Writes one cell at the cursor and moves right, but never past the last column.
    virtual void put_char(int c) = 0;
    void put_string(const char* text) {
        while (*text)
            put_char(static_cast<unsigned char>(*text++));
    }
    // Out-of-range coordinates select the last column or row.
    virtual void go_to(int column, int row) = 0;
    virtual int column() const = 0;
    virtual int row() const = 0;
    // Blanks from the cursor to the end of its row in the current colours; the cursor stays.
    virtual void clear_to_eol() = 0;
    // Blanks every cell in the current colours; the cursor stays.
    virtual void clear() = 0;
    virtual con_info get_info() const = 0;
    // Shows everything written so far, waits for one key and returns its code.
    virtual int get_key() = 0;
    // `shift_bits` while a Shift key is held, else 0.
    virtual int shift_state() const = 0;
    virtual void set_cursor_shape(int shape) = 0;
};

} // namespace kaxo::edit
