// What a program tells the editor about its console besides the operations: the colour number of
// each colour name, the frame characters of the dialogs, the status row's banner and the table
// that maps key codes to editor commands.
#pragma once

#include "edit/console.h"

#include <array>
#include <span>

namespace kaxo::edit {

enum class Colour {
    black,
    white,
    red,
    green,
    blue,
    yellow,
    cyan,
    magenta,
    light_gray,
    light_green,
    brown,
    light_blue,
    light_magenta,
    light_red,
    light_cyan,
    count
};

// The corner and line characters of a dialog frame.
struct Frame {
    char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

struct Look {
    std::array<int, static_cast<int>(Colour::count)> colours;
    Frame frame;
    // Written first on the status row.
    const char* banner;
    int number(Colour c) const { return colours[static_cast<int>(c)]; }
};

enum class Command {
    none,
    newline,
    tab,
    untab,
    backspace,
    del,
    delete_word_left,
    delete_word_right,
    left,
    right,
    up,
    down,
    home,
    end,
    page_up,
    page_down,
    word_left,
    word_right,
    text_start,
    text_end,
    copy,
    cut,
    paste,
    delete_line,
    find,
    find_again,
    goto_line,
    help,
    word_help,
    save,
    run,
    empty_log_and_run,
    show_error,
    show_log,
    quit,
};

struct KeyBinding {
    int code;
    Command command;
};

// A console and everything that goes with its codes.
struct Terminal {
    Console& console;
    const Look& look;
    std::span<const KeyBinding> keys;
    // The codes that the viewer and the dialogs react to.
    struct ViewerKeys {
        int up, down, page_up, page_down, home, del, f1, f9;
        // Where a second block of cursor keys reports codes this much higher, they act the
        // same; 0 where there is none.
        int twin_offset;
    } viewer;
    // Codes from 32 to this one type their character: 126 where the text is ASCII, 255 where
    // the console's code page has a character for every byte.
    int last_character = 126;
};

// The command bound to `code`; `Command::none` for codes without one.
Command command_for(const Terminal& terminal, int code);

} // namespace kaxo::edit
