// The integrated editor: loads the script, lets the user edit it, and answers what the user
// wants next. It reaches the screen and the keyboard only through the terminal it is given.
#pragma once

#include "edit/keys.h"
#include "lines/lines.h"

#include <cctype>
#include <string>

namespace kaxo::edit {

// The editor's answers, as the run cycle expects them.
inline constexpr int answer_quit = 1;
inline constexpr int answer_run = 2;
inline constexpr int answer_unloadable = 3;

// Edits `file_name` (a new name starts from the template); `error_text` is the last run's
// error or null. Paths of the boot archive and the log come from the `Kaxo` record.
int edi_edit(const Terminal& term, const char* file_name, bool lines50, const char* error_text);

// What lives for one key loop besides the record.
struct LoopState {
    int help_position = 0;
    std::string search;
    // Backs `edi::message` for texts that the editor composes.
    std::string message;
};

// The selection in text order; lines are 1-based, `end_x` is exclusive.
struct sel_box {
    std::int32_t start_x, start_line, end_x, end_line;
    std::uint8_t forward;
};

// Null, or the reason the file could not be read.
const char* edi_load(edi* e, const char* file_name);
// Empty, or the reason the file could not be written; the old file is then left as it was.
std::string edi_save(edi* e, const char* file_name);
// The key loop: `answer_quit` or `answer_run`.
int edi_loop(edi* e);
// One pass of the key loop for an already read key: 0 to go on, or the loop's answer.
int edi_key(edi* e, LoopState& state, int code, bool shift);

bool edi_has_selection(const edi* e);
sel_box edi_get_selection(const edi* e);
void edi_clear_selection(edi* e);
void edi_copy_selection(edi* e);
void edi_delete_selection(edi* e);
void edi_clear_cnp(edi* e);
// False (and a message pending) when the text is not found.
bool edi_find(edi* e, const char* text);
void edi_newline(edi* e, bool indent);
void edi_del_right(edi* e);
void edi_del_left(edi* e);
void edi_insert_char(edi* e, char c);
void edi_cursor_left(edi* e);
void edi_cursor_right(edi* e);
void edi_cursor_up(edi* e);
bool edi_cursor_down(edi* e);

// Letters and digits of ASCII, which words are made of; bytes above 127 are neither.
inline bool is_alnum(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 128 && std::isalnum(u);
}

// The display.
void edi_redraw(edi* e);
void edi_draw_line(edi* e, const textline*& line, int screen_row, int scroll, int line_no);
// The number of leading columns that are not shown.
int edi_scroll(const edi* e);

// The dialogs.
int dlg_askstring(edi* e, std::string& text, const char* allowed, const char* title);
int dlg_message(edi* e, const char* text);
int dlg_yesno(edi* e, const char* question);
int dlg_textview(edi* e, const char* text, int* position);
void dlg_fileview(edi* e, const char* name, int* position, bool emptying, const char* word);
// Cuts the file to nothing where it is: the log, which the program keeps open for appending and
// which then goes on from its start. A file that cannot be opened stays as it is.
void empty_file(const char* name);

} // namespace kaxo::edit
