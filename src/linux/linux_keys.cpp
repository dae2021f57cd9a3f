/*
 * Packs a key press into one integer and lists which integer triggers which editor command. A
 * binding works only if it is written in exactly the form that `linux_key_code` produces, so the
 * two have to change together.
 */
#include "linux/linux_keys.h"

namespace kaxo::linux_program {

using edit::Command;
using edit::KeyBinding;
using edit::Look;
using edit::Terminal;

namespace {

// Both flags lie above the 16 bits of scan code and character, so adding one never disturbs them.
constexpr int ctrl = 0x20000;
constexpr int shift = 0x10000;
constexpr int scan_f1 = 0x2F00;
constexpr int scan_f12 = 0x3A00;
constexpr int tab_with_char = 0x4009;
constexpr int tab_without_char = 0x4000;

constexpr KeyBinding keys[] = {
    {13, Command::newline},
    {0x4009, Command::tab},
    {0x14000, Command::untab},
    {0x14009, Command::untab},
    {8, Command::backspace},
    {127, Command::del},
    {ctrl + 0x3F08, Command::delete_word_left},
    {ctrl + 0x4D7F, Command::delete_word_right},
    {0x5200, Command::left},
    {0x5300, Command::right},
    {0x5400, Command::up},
    {0x5500, Command::down},
    {0x4E00, Command::home},
    {0x4F00, Command::end},
    {0x5000, Command::page_up},
    {ctrl + 0x5400, Command::page_up},
    {0x5100, Command::page_down},
    {ctrl + 0x5500, Command::page_down},
    {ctrl + 0x5200, Command::word_left},
    {ctrl + 0x5300, Command::word_right},
    {ctrl + 0x4E00, Command::text_start},
    {ctrl + 0x4F00, Command::text_end},
    {ctrl + 3, Command::copy},
    {ctrl + 24, Command::cut},
    {ctrl + 22, Command::paste},
    {ctrl + 4, Command::delete_line},
    {ctrl + 6, Command::find},
    {0x3500, Command::find},
    {shift + 0x3500, Command::find_again},
    {ctrl + 12, Command::goto_line},
    {0x2F00, Command::help},
    {shift + 0x2F00, Command::word_help},
    {0x3100, Command::save},
    {0x3200, Command::run},
    {shift + 0x3200, Command::empty_log_and_run},
    {0x3600, Command::show_error},
    {0x3700, Command::show_log},
    {0x3800, Command::quit},
};

} // namespace

int linux_key_code(int scancode, int character, bool shift_held, bool ctrl_held) {
    // The scan code goes into the upper byte: 0x52 without a character gives 0x5200, the code
    // bound to `left`.
    const int k = (scancode & 0xFF) << 8 | (character & 0xFF);
    // Function keys and Tab carry Shift; Ctrl is not looked at for them.
    if ((k >= scan_f1 && k <= scan_f12 && (k & 0xFF) == 0) || k == tab_with_char ||
        k == tab_without_char)
        return shift_held ? k + shift : k;
    // A control character equal to its scan code is reported without the scan byte: 3 and 3 give
    // 0x20003, bound to `copy`. Others keep it, as 0x25200 for `word_left`.
    if (ctrl_held) return scancode == character ? ctrl + character : k + ctrl;
    // A key with a character loses its scan code, so Enter is 13 whichever key sent it.
    return (k & 0xFF) != 0 ? k & 0xFF : k;
}

const Look linux_look = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
    {'+', '-', '+', '|', '+', '+'},
    "Kaxo V1.12 ",
};

// Constant data, so it is ready before the start-up code of other files, such as the terminal in
// main.cpp, uses it.
const std::span<const KeyBinding> linux_keys = keys;

// Apart from the closing 0, these codes also stand in `keys`; a changed key code has to be changed
// in both places.
const Terminal::ViewerKeys linux_viewer_keys = {0x5400, 0x5500, 0x5000, 0x5100, 0x4E00,
                                                127,    0x2F00, 0x3700, 0};

} // namespace kaxo::linux_program
