/*
 * Keeps an 80-column picture of the editor's screen in memory and shows it through the runtime
 * library's text-mode calls. Writing and clearing change only the cell buffer and mark the touched
 * rows; the hardware screen follows when a key is awaited or the editor exits. Cursor positions
 * are 1-based for callers and 0-based inside. `init` has to come first, because it sets the text
 * mode and takes the row count that the other methods rely on.
 */
#include "dos/text_console.h"

#include <bios.h>
#include <conio.h>
#include <pc.h>

namespace kaxo::dos_program {

namespace {

constexpr int extended_shift_status = 0x12;
constexpr int shift_keys = 0x03;
constexpr int grey_offset = 256;

using edit::Command;

// Function, cursor and editing keys are 256 + the BIOS scan code; their grey twins are 256
// higher still and do the same.
constexpr edit::KeyBinding keys[] = {
    {13, Command::newline},
    {9, Command::tab},
    {271, Command::untab},
    {8, Command::backspace},
    {339, Command::del},
    {339 + grey_offset, Command::del},
    {127, Command::delete_word_left},
    {403, Command::delete_word_right},
    {403 + grey_offset, Command::delete_word_right},
    {331, Command::left},
    {331 + grey_offset, Command::left},
    {333, Command::right},
    {333 + grey_offset, Command::right},
    {328, Command::up},
    {328 + grey_offset, Command::up},
    {336, Command::down},
    {336 + grey_offset, Command::down},
    {327, Command::home},
    {327 + grey_offset, Command::home},
    {335, Command::end},
    {335 + grey_offset, Command::end},
    {329, Command::page_up},
    {329 + grey_offset, Command::page_up},
    {397, Command::page_up},
    {397 + grey_offset, Command::page_up},
    {337, Command::page_down},
    {337 + grey_offset, Command::page_down},
    {401, Command::page_down},
    {401 + grey_offset, Command::page_down},
    {371, Command::word_left},
    {371 + grey_offset, Command::word_left},
    {372, Command::word_right},
    {372 + grey_offset, Command::word_right},
    {375, Command::text_start},
    {375 + grey_offset, Command::text_start},
    {373, Command::text_end},
    {373 + grey_offset, Command::text_end},
    {3, Command::copy},
    {24, Command::cut},
    {22, Command::paste},
    {4, Command::delete_line},
    {6, Command::find},
    {321, Command::find},
    {346, Command::find_again},
    {12, Command::goto_line},
    {315, Command::help},
    {340, Command::word_help},
    {317, Command::save},
    {318, Command::run},
    {343, Command::empty_log_and_run},
    {322, Command::show_error},
    {323, Command::show_log},
    {324, Command::quit},
};

} // namespace

// The casts are needed where `char` is signed: braces reject a constant such as 218 that does not
// fit.
const edit::Look dos_look = {
    {0, 15, 4, 2, 1, 14, 3, 5, 7, 10, 6, 9, 13, 12, 11},
    {static_cast<char>(218), static_cast<char>(196), static_cast<char>(191), static_cast<char>(179),
     static_cast<char>(192), static_cast<char>(217)},
    "Kaxo V1.11 ",
};

const std::span<const edit::KeyBinding> dos_keys = keys;

const edit::Terminal::ViewerKeys dos_viewer_keys = {328, 336, 329, 337,        327,
                                                    339, 315, 323, grey_offset};

// The height is read back after the mode switch and capped at the 50 rows that the buffer holds.
// Marking every row makes the first `present` copy the whole buffer.
void TextConsole::init(bool lines50) {
    textmode(lines50 ? C4350 : C80);
    text_info info{};
    gettextinfo(&info);
    rows_ = info.screenheight > most_rows ? most_rows : info.screenheight;
    // Keeps the text window from scrolling when its last cell is written.
    _wscroll = 0;
    changed_.set();
}

// What was written last, the editor's cleared screen, reaches the text screen before the
// normal attribute is restored; the cursor goes to the top left, where clearing the text screen
// puts it on DOS, so that what comes after the editor starts there rather than where the editor
// left its cursor.
void TextConsole::exit() {
    present();
    gotoxy(1, 1);
    normvideo();
}

// White on colour 4 gives 0x4F20: attribute 0x4F above the space, 0x20.
std::uint16_t TextConsole::blank() const {
    return static_cast<std::uint16_t>(' ' | (foreground_ | background_ << 4) << 8);
}

// There is no wrapping: in column 80 the cursor stays, and the next character overwrites that
// cell. The mask keeps a negative `char` from spilling into the attribute.
void TextConsole::put_char(int c) {
    cells_[index(column_, row_)] =
        static_cast<std::uint16_t>((c & 0xFF) | (foreground_ | background_ << 4) << 8);
    changed_.set(static_cast<std::size_t>(row_));
    if (column_ < columns - 1) ++column_;
}

// A coordinate out of range selects the last column or row, not the nearest: `go_to(0, 0)` ends at
// the bottom right.
void TextConsole::go_to(int column, int row) {
    column_ = column >= 1 && column <= columns ? column - 1 : columns - 1;
    row_ = row >= 1 && row <= rows_ ? row - 1 : rows_ - 1;
}

void TextConsole::clear_to_eol() {
    for (int c = column_; c < columns; ++c)
        cells_[index(c, row_)] = blank();
    changed_.set(static_cast<std::size_t>(row_));
}

// The cursor stays where it was.
void TextConsole::clear() {
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns; ++c)
            cells_[index(c, r)] = blank();
    changed_.set();
}

con_info TextConsole::get_info() const {
    text_info info{};
    gettextinfo(&info);
    return {info.winleft,   info.wintop,       info.winright,
            info.winbottom, info.screenheight, info.screenwidth};
}

void TextConsole::present() {
    bool all = true;
    // Only visible rows count; bits past `rows_` are ignored.
    for (int r = 0; r < rows_; ++r)
        all = all && changed_.test(static_cast<std::size_t>(r));
    if (all) {
        puttext(1, 1, columns, rows_, cells_.data());
    } else {
        for (int r = 0; r < rows_; ++r)
            if (changed_.test(static_cast<std::size_t>(r)))
                puttext(1, r + 1, columns, r + 1, &cells_[index(0, r)]);
    }
    changed_.reset();
    gotoxy(column_ + 1, row_ + 1);
}

// Shows pending output before blocking, or the user would be typing at a stale screen.
int TextConsole::get_key() {
    present();
    return getxkey();
}

// Nonzero while either Shift key is down.
int TextConsole::shift_state() const {
    return bioskey(extended_shift_status) & shift_keys;
}

// The requested shape is ignored.
void TextConsole::set_cursor_shape(int) {
    _setcursortype(_NORMALCURSOR);
}

} // namespace kaxo::dos_program
