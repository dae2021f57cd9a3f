#include "edit/editor.h"

#include "core/kaxo.h"
#include "core/save.h"
#include "core/util.h"
#include "core/zip_names.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kaxo::edit {

namespace {

constexpr int tab_width = 4;
constexpr int clipboard_initial_size = 4096;
constexpr int first_printable = 32;
// Not a character but Delete, or on DOS Ctrl+Backspace.
constexpr int delete_code = 127;
constexpr const char* template_entry = "JSBOOT/template.txt";
constexpr const char* help_entry = "JSBOOT/help.txt";
constexpr const char* not_regular_file = "Not a regular file";
// The largest file whose text the editor's 32-bit columns, line numbers and clipboard hold, also
// when every byte is a tab that becomes spaces.
constexpr std::uint64_t max_text_size = INT32_MAX / tab_width;

enum class CharClass { none, blank, alnum, other };

CharClass class_of(char c) {
    if (c == ' ' || c == '\t') return CharClass::blank;
    if (is_alnum(c)) return CharClass::alnum;
    return CharClass::other;
}

// The class of the character at `x` of the cursor line; none at or after the line end.
CharClass class_at(const edi* e, int x) {
    if (x < 0 || static_cast<std::uint32_t>(x) >= e->cursor->length) return CharClass::none;
    return class_of(e->cursor->txt[x]);
}

int cursor_length(const edi* e) {
    return static_cast<int>(e->cursor->length);
}

void cut_x(edi* e) {
    e->x = std::min(e->x, cursor_length(e));
}

// The anchor rule of every movement key.
void anchor(edi* e, bool shift) {
    if (!shift) {
        edi_clear_selection(e);
    } else if (e->anchor_line < 0) {
        e->anchor_line = e->line_no;
        e->anchor_x = e->x;
    }
}

void page_up(edi* e) {
    for (int i = 0; i < e->last_row - 1; ++i) {
        if (!e->top->prev || !e->cursor->prev) break;
        e->top = e->top->prev;
        e->cursor = e->cursor->prev;
        e->line_no--;
    }
    cut_x(e);
}

void page_down(edi* e) {
    for (int i = 0; i < e->last_row - 1; ++i) {
        if (!e->top->next || !e->cursor->next) break;
        e->top = e->top->next;
        e->cursor = e->cursor->next;
        e->line_no++;
    }
    cut_x(e);
}

void text_start(edi* e) {
    e->cursor = e->top = e->first;
    e->x = 0;
    e->row = 0;
    e->line_no = 1;
}

void text_end(edi* e) {
    int n = 1;
    textline* l = e->first;
    for (; l->next; l = l->next)
        ++n;
    e->cursor = e->top = l;
    e->x = cursor_length(e);
    e->row = 0;
    e->line_no = n;
}

void word_left(edi* e) {
    if (e->x == 0) {
        edi_cursor_left(e);
        return;
    }
    const CharClass c = class_at(e, e->x - 1);
    if (c != CharClass::blank && c != CharClass::alnum) {
        edi_cursor_left(e);
        return;
    }
    do
        edi_cursor_left(e);
    while (e->x > 0 && class_at(e, e->x - 1) == c);
}

void word_right(edi* e) {
    const CharClass c = class_at(e, e->x);
    if (c != CharClass::blank && c != CharClass::alnum) {
        edi_cursor_right(e);
        return;
    }
    do
        edi_cursor_right(e);
    while (class_at(e, e->x) == c);
}

void delete_word_left(edi* e) {
    if (e->x == 0) {
        edi_del_left(e);
        return;
    }
    const CharClass c = class_at(e, e->x - 1);
    if (c != CharClass::blank && c != CharClass::alnum) {
        edi_del_left(e);
        return;
    }
    do
        edi_del_left(e);
    while (e->x > 0 && class_at(e, e->x - 1) == c);
}

void delete_word_right(edi* e) {
    const CharClass c = class_at(e, e->x);
    if (c != CharClass::blank && c != CharClass::alnum) {
        edi_del_right(e);
        return;
    }
    do
        edi_del_right(e);
    while (class_at(e, e->x) == c);
}

// A space that could not be inserted (out of memory) ends the Tab, which would never reach its
// column otherwise.
void tab(edi* e) {
    do {
        const int before = e->x;
        edi_insert_char(e, ' ');
        if (e->x == before) return;
    } while (e->x % tab_width != 0);
}

void untab(edi* e) {
    const int old_x = e->x;
    int removed = 0;
    textline* l = e->cursor;
    while (removed < tab_width && l->length > 0 && l->txt[0] == ' ') {
        lin_delch_right(e, l, 0);
        ++removed;
    }
    e->x = std::max(0, old_x - removed);
}

void delete_line(edi* e) {
    lin_removeline(e, e->cursor);
    cut_x(e);
}

void paste(edi* e) {
    if (!e->cnp || e->cnp_len == 0) return;
    if (edi_has_selection(e)) edi_delete_selection(e);
    for (int i = 0; i < e->cnp_len; ++i) {
        if (e->cnp[i] == '\n')
            edi_newline(e, false);
        else
            edi_insert_char(e, e->cnp[i]);
    }
    edi_clear_selection(e);
}

// A clipboard that cannot be had stops the program, also where assertions are compiled out.
void require_clipboard(const struct edi* edi) {
    assert(edi->cnp);
    if (!edi->cnp) std::abort();
}

void edi_copy_line(edi* e, const char* text, int length, bool line_end) {
    const int needed = length + (line_end ? 1 : 0) + 1;
    while (e->cnp_size - e->cnp_len < needed) {
        e->cnp_size *= 2;
        e->cnp = static_cast<char*>(std::realloc(e->cnp, e->cnp_size));
        require_clipboard(e);
    }
    std::memcpy(e->cnp + e->cnp_len, text, length);
    e->cnp_len += length;
    if (line_end) e->cnp[e->cnp_len++] = '\n';
    e->cnp[e->cnp_len] = '\0';
}

// Whether the character at `x` belongs to a name that the help may explain: letters, digits and
// the underscores of constants such as PDF_TIMES.
bool in_help_word(const edi* e, int x) {
    return class_at(e, x) == CharClass::alnum ||
           (x >= 0 && static_cast<std::uint32_t>(x) < e->cursor->length &&
            e->cursor->txt[x] == '_');
}

// The name that holds the cursor column, or "" when the cursor is on no name.
std::string word_at_cursor(const edi* e) {
    if (!in_help_word(e, e->x)) return {};
    int start = e->x;
    while (start > 0 && in_help_word(e, start - 1))
        --start;
    int end = e->x;
    while (in_help_word(e, end))
        ++end;
    return std::string(e->cursor->txt + start, end - start);
}

std::string help_file() {
    if (Kaxo.boot_zip && ut_file_exists(Kaxo.boot_zip))
        return std::string(Kaxo.boot_zip) + "=" + help_entry;
    return help_entry;
}

void find(edi* e, LoopState& state, bool ask) {
    if (ask) {
        std::string text = state.search;
        if (!dlg_askstring(e, text, nullptr, "Search") || text.empty()) return;
        state.search = text;
    }
    if (!state.search.empty()) edi_find(e, state.search.c_str());
}

void goto_line(edi* e) {
    std::string text;
    if (!dlg_askstring(e, text, "1234567890", "<Enter Line number, ENTER or ESC>")) return;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    textline* l = n >= 1 && n <= INT32_MAX ? lin_getline(e, static_cast<int>(n - 1)) : nullptr;
    if (!l) {
        e->message = "Line not found!";
        return;
    }
    e->cursor = e->top = l;
    e->row = 0;
    e->line_no = static_cast<int>(n);
    cut_x(e);
}

// Saves when needed; false (and the reason shown) when the text could not be written.
bool save(edi* e, LoopState& state) {
    state.message = edi_save(e, e->file_name);
    if (state.message.empty()) return true;
    e->message = state.message.c_str();
    return false;
}

int run(edi* e, LoopState& state) {
    if (e->changed && !save(e, state)) return 0;
    edi_redraw(e);
    return answer_run;
}

int quit(edi* e) {
    if (!e->changed || dlg_yesno(e, "File modified, really QUIT?")) return answer_quit;
    return 0;
}

using Step = void (*)(edi*);

// The movement commands' steps; null for every other command.
Step movement(Command command) {
    switch (command) {
    case Command::left: return edi_cursor_left;
    case Command::right: return edi_cursor_right;
    case Command::up: return edi_cursor_up;
    case Command::down: return [](edi* e) { edi_cursor_down(e); };
    case Command::home: return [](edi* e) { e->x = 0; };
    case Command::end: return [](edi* e) { e->x = cursor_length(e); };
    case Command::page_up: return page_up;
    case Command::page_down: return page_down;
    case Command::word_left: return word_left;
    case Command::word_right: return word_right;
    case Command::text_start: return text_start;
    case Command::text_end: return text_end;
    default: return nullptr;
    }
}

// The commands that change the text other than by deleting the selection. They drop the
// selection first, so that no anchor can point past the text they change.
Step edit(Command command) {
    switch (command) {
    case Command::newline: return [](edi* e) { edi_newline(e, true); };
    case Command::tab: return tab;
    case Command::untab: return untab;
    case Command::delete_word_left: return delete_word_left;
    case Command::delete_word_right: return delete_word_right;
    case Command::delete_line: return delete_line;
    default: return nullptr;
    }
}

int carry_out(edi* e, LoopState& state, Command command, bool shift) {
    if (const Step step = movement(command)) {
        anchor(e, shift);
        step(e);
        return 0;
    }
    if (const Step step = edit(command)) {
        edi_clear_selection(e);
        step(e);
        return 0;
    }
    switch (command) {
    case Command::backspace:
        if (edi_has_selection(e))
            edi_delete_selection(e);
        else
            edi_del_left(e);
        break;
    case Command::del:
        if (edi_has_selection(e))
            edi_delete_selection(e);
        else
            edi_del_right(e);
        break;
    case Command::copy:
        if (edi_has_selection(e)) edi_copy_selection(e);
        break;
    case Command::cut:
        if (edi_has_selection(e)) {
            edi_copy_selection(e);
            edi_delete_selection(e);
        }
        break;
    case Command::paste: paste(e); break;
    case Command::find: find(e, state, true); break;
    case Command::find_again: find(e, state, false); break;
    case Command::goto_line: goto_line(e); break;
    case Command::help: {
        const std::string name = help_file();
        dlg_fileview(e, name.c_str(), &state.help_position, false, nullptr);
        break;
    }
    case Command::word_help: {
        // The word's heading does not move the place where F1 opens the help.
        const std::string name = help_file();
        const std::string word = word_at_cursor(e);
        int position = state.help_position;
        dlg_fileview(e, name.c_str(), word.empty() ? &state.help_position : &position, false,
                     word.empty() ? nullptr : word.c_str());
        break;
    }
    case Command::save: save(e, state); break;
    case Command::empty_log_and_run:
        if (Kaxo.log_enabled && Kaxo.logfile_name) empty_file(Kaxo.logfile_name);
        return run(e, state);
    case Command::run: return run(e, state);
    case Command::show_error:
        if (e->error_text) e->message = e->error_text;
        break;
    case Command::show_log:
        if (Kaxo.log_enabled && Kaxo.logfile_name)
            dlg_fileview(e, Kaxo.logfile_name, nullptr, true, nullptr);
        else
            e->message = "Logfile disabled.";
        break;
    case Command::quit: return quit(e);
    default: break;
    }
    return 0;
}

// A new script: the template becomes its first text. False when it cannot be had; the reason
// is then on standard error. The new file never takes the place of one that appeared meanwhile.
bool load_template(edi* e, const char* file_name) {
    if (Kaxo.boot_zip && ut_file_exists(Kaxo.boot_zip)) {
        const Buffer text = read_zip_entry(Kaxo.boot_zip, template_entry);
        if (!text || !create_file(file_name, text.bytes())) {
            std::fputs("Can't load template", stderr);
            return false;
        }
        if (const char* error = edi_load(e, file_name)) {
            std::fputs(error, stderr);
            return false;
        }
    } else {
        if (const char* error = edi_load(e, template_entry)) {
            std::fputs(error, stderr);
            return false;
        }
        e->file_name = file_name;
    }
    e->changed = 1;
    e->message = "New file: Template loaded!";
    return true;
}

// A save of the file that was cut short may have left it part new and part old: the copies of
// its old content that such saves kept beside it are named, and left for the user.
std::string kept_copies_notice(const char* file_name) {
    const std::vector<std::string> copies = kept_copies(file_name);
    if (copies.empty()) return {};
    std::string text = "A save of this file did not finish, and it may be cut.\n";
    text += copies.size() == 1 ? "Its content from before that save is kept in:"
                               : "Its content from before those saves is kept in:";
    for (const std::string& copy : copies)
        text += "\n'" + copy + "'";
    return text;
}

struct EdiDeleter {
    void operator()(edi* e) const { lin_freeedi(e); }
};

} // namespace

bool edi_has_selection(const edi* e) {
    return e->anchor_line >= 0;
}

sel_box edi_get_selection(const edi* e) {
    sel_box s{};
    if (e->anchor_line < e->line_no) {
        s = {e->anchor_x, e->anchor_line, e->x, e->line_no, 1};
    } else if (e->anchor_line > e->line_no) {
        s = {e->x, e->line_no, e->anchor_x, e->anchor_line, 0};
    } else {
        s.start_line = s.end_line = e->line_no;
        s.start_x = std::min(e->anchor_x, e->x);
        s.end_x = std::max(e->anchor_x, e->x);
        s.forward = e->anchor_x <= e->x;
    }
    return s;
}

void edi_clear_selection(edi* e) {
    // Only a selection that was shown needs a full redraw to vanish; typing and moving without
    // one keep the fast path.
    if (e->anchor_line >= 0) e->cache_scroll = -1;
    e->anchor_line = -1;
    e->anchor_x = -1;
}

void edi_clear_cnp(edi* e) {
    if (!e->cnp) {
        e->cnp = static_cast<char*>(std::malloc(clipboard_initial_size));
        require_clipboard(e);
        e->cnp_size = clipboard_initial_size;
    }
    e->cnp_len = 0;
    e->cnp[0] = '\0';
}

void edi_copy_selection(edi* e) {
    const sel_box s = edi_get_selection(e);
    edi_clear_cnp(e);
    const textline* l = lin_getline(e, s.start_line - 1);
    if (!l) return;
    const auto piece = [](const textline* line, int from, int to) {
        from = std::clamp(from, 0, static_cast<int>(line->length));
        to = std::clamp(to, from, static_cast<int>(line->length));
        return std::pair{line->txt + from, to - from};
    };
    if (s.start_line == s.end_line) {
        auto [text, n] = piece(l, s.start_x, s.end_x);
        edi_copy_line(e, text, n, false);
        return;
    }
    auto [text, n] = piece(l, s.start_x, static_cast<int>(l->length));
    edi_copy_line(e, text, n, true);
    for (int line = s.start_line + 1; line < s.end_line && l->next; ++line) {
        l = l->next;
        edi_copy_line(e, l->txt, static_cast<int>(l->length), true);
    }
    if (l->next) {
        l = l->next;
        auto [last, m] = piece(l, 0, s.end_x);
        edi_copy_line(e, last, m, false);
    }
}

void edi_delete_selection(edi* e) {
    const sel_box s = edi_get_selection(e);
    if (s.start_line == s.end_line) {
        e->x = std::min(s.start_x, cursor_length(e));
        const int n = std::min(s.end_x, cursor_length(e)) - e->x;
        for (int i = 0; i < n; ++i)
            lin_delch_right(e, e->cursor, e->x);
    } else {
        // Onto the line after the start line, moving as the cursor keys do so that the row and
        // the top line follow.
        if (s.forward) {
            while (e->line_no > s.start_line + 1)
                edi_cursor_up(e);
        } else {
            edi_cursor_down(e);
        }
        for (int lines = s.end_line - s.start_line; lines > 1; --lines)
            lin_removeline(e, e->cursor);
        edi_cursor_up(e);
        const int start_x = std::min(s.start_x, cursor_length(e));
        e->x = start_x;
        const int end_length = e->cursor->next ? static_cast<int>(e->cursor->next->length) : 0;
        const int count = cursor_length(e) - start_x + 1 + std::min(s.end_x, end_length);
        for (int i = 0; i < count; ++i)
            edi_del_right(e);
    }
    edi_clear_selection(e);
}

bool edi_find(edi* e, const char* text) {
    const std::size_t n = std::strlen(text);
    if (n == 0) return false;
    const auto matches_at = [&](const textline* l, std::size_t column) {
        for (std::size_t k = 0; k < n; ++k)
            if (std::tolower(static_cast<unsigned char>(l->txt[column + k])) !=
                std::tolower(static_cast<unsigned char>(text[k])))
                return false;
        return true;
    };
    std::size_t column = static_cast<std::size_t>(e->x) + 1;
    int passed = 0;
    for (textline* l = e->cursor; l; l = l->next, ++passed, column = 0) {
        for (; column + n <= l->length; ++column) {
            if (!matches_at(l, column)) continue;
            e->cursor = e->top = l;
            e->row = 0;
            e->line_no += passed;
            e->x = static_cast<int>(column);
            return true;
        }
    }
    e->message = "Search string not found.";
    return false;
}

void edi_newline(edi* e, bool indent) {
    textline* l = e->cursor;
    int spaces = 0;
    while (static_cast<std::uint32_t>(spaces) < l->length && l->txt[spaces] == ' ')
        ++spaces;
    if (e->x >= cursor_length(e)) {
        textline* n = lin_newline();
        if (!n) return;
        n->newline = 1;
        lin_insertline(e, l, n);
    } else {
        lin_splitline(e, l, e->x);
        if (!l->next) return;
    }
    e->x = 0;
    edi_cursor_down(e);
    if (indent)
        for (int i = 0; i < spaces; ++i)
            edi_insert_char(e, ' ');
}

void edi_del_right(edi* e) {
    if (e->x < cursor_length(e))
        lin_delch_right(e, e->cursor, e->x);
    else if (e->cursor->next)
        lin_joinnext(e, e->cursor);
}

void edi_del_left(edi* e) {
    if (e->x == 0) {
        if (!e->cursor->prev) return;
        edi_cursor_left(e);
        const int joint = e->x;
        lin_joinnext(e, e->cursor);
        e->x = joint;
    } else {
        lin_delch_left(e, e->cursor, e->x);
        e->x--;
    }
}

void edi_insert_char(edi* e, char c) {
    const std::uint32_t before = e->cursor->length;
    lin_insertch(e, e->cursor, e->x, c);
    // A character that did not fit (out of memory) leaves the cursor where it was.
    if (e->cursor->length != before) edi_cursor_right(e);
}

void edi_cursor_left(edi* e) {
    if (e->x > 0) {
        e->x--;
        return;
    }
    if (!e->cursor->prev) return;
    e->cursor = e->cursor->prev;
    e->line_no--;
    if (e->row > 0)
        e->row--;
    else
        e->top = e->top->prev;
    e->x = cursor_length(e);
}

void edi_cursor_right(edi* e) {
    if (e->x < cursor_length(e)) {
        e->x++;
    } else if (e->cursor->next) {
        edi_cursor_down(e);
        e->x = 0;
    }
}

void edi_cursor_up(edi* e) {
    if (!e->cursor->prev) return;
    e->cursor = e->cursor->prev;
    if (e->row > 0)
        e->row--;
    else
        e->top = e->top->prev;
    cut_x(e);
    e->line_no--;
}

bool edi_cursor_down(edi* e) {
    if (!e->cursor->next) return false;
    e->cursor = e->cursor->next;
    if (e->row < e->last_row - 2)
        e->row++;
    else
        e->top = e->top->next;
    cut_x(e);
    e->line_no++;
    return true;
}

const char* edi_load(edi* e, const char* file_name) {
    // A FIFO is not waited for at opening: without a writer, opening it would block for ever.
    const int fd = ::open(file_name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(::fdopen(fd, "r"), &std::fclose);
    if (!f) {
        const int error = errno;
        ::close(fd);
        return std::strerror(error);
    }
    // Only a regular file is text to edit: a device or a FIFO may never end (/dev/zero), and
    // saving would write the text into it.
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode)) return not_regular_file;
    if (static_cast<std::uint64_t>(info.st_size) > max_text_size) return std::strerror(EFBIG);
    // A file that grows while it loads is held to the same size.
    std::uint64_t total = 0;
    constexpr std::size_t chunk = 65536;
    auto block = std::make_unique<char[]>(chunk);
    for (;;) {
        const std::size_t n = std::fread(block.get(), 1, chunk, f.get());
        total += n;
        if (total > max_text_size) return std::strerror(EFBIG);
        for (std::size_t i = 0; i < n; ++i) {
            const char c = block[i];
            if (c == '\n') {
                textline* l = lin_newline();
                if (!l) return "Out of memory!";
                lin_insertline(e, e->cursor, l);
                e->cursor = l;
            } else if (c == '\t') {
                // A space that does not fit is dropped, and with it the rest of the tab.
                std::uint32_t before;
                do {
                    before = e->cursor->length;
                    lin_appendch(e, e->cursor, ' ');
                } while (e->cursor->length != before && e->cursor->length % tab_width != 0);
            } else if (c != '\r') {
                lin_appendch(e, e->cursor, c);
            }
        }
        if (n < chunk) break;
    }
    // A failing read is not the end of the file: the text would be cut short without a word.
    if (std::ferror(f.get())) return std::strerror(errno ? errno : EIO);
    e->cursor = e->top = e->first;
    e->x = 0;
    e->row = 0;
    e->line_no = 1;
    e->changed = 0;
    e->file_name = file_name;
    return nullptr;
}

std::string edi_save(edi* e, const char* file_name) {
    std::string text;
    try {
        for (const textline* l = e->first; l; l = l->next) {
            text.append(l->txt, l->length);
            if (l->newline) text += '\n';
        }
    } catch (const std::bad_alloc&) {
        return "Out of memory!";
    }
    const Saved saved =
        save_file(file_name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (!saved) return saved.message();
    e->changed = 0;
    return {};
}

int edi_key(edi* e, LoopState& state, int code, bool shift) {
    int answer = 0;
    if (code >= first_printable && code <= e->term->last_character && code != delete_code) {
        edi_clear_selection(e);
        edi_insert_char(e, static_cast<char>(code));
    } else {
        answer = carry_out(e, state, command_for(*e->term, code), shift);
    }
    if (answer == 0) edi_redraw(e);
    return answer;
}

int edi_loop(edi* e) {
    LoopState state;
    Console& console = e->term->console;
    for (;;) {
        const int code = console.get_key();
        const bool shift = (console.shift_state() & shift_bits) != 0;
        if (const int answer = edi_key(e, state, code, shift)) return answer;
    }
}

Command command_for(const Terminal& terminal, int code) {
    for (const KeyBinding& binding : terminal.keys)
        if (binding.code == code) return binding.command;
    return Command::none;
}

int edi_edit(const Terminal& term, const char* file_name, bool lines50, const char* error_text) {
    Console& console = term.console;
    console.init(lines50);
    console.clear();
    console.set_cursor_shape(0);
    const auto unloadable = [&](const char* reason) {
        if (reason) std::fputs(reason, stderr);
        console.exit();
        return answer_unloadable;
    };
    std::unique_ptr<edi, EdiDeleter> e(lin_newedi(file_name, term));
    if (!e) return unloadable("Out of memory!");
    e->error_text = error_text;
    // Any name that is there, readable or not, is the user's file: only a name that does not
    // exist starts from the template.
    struct stat there {};
    std::string notice;
    if (::stat(file_name, &there) == 0 || errno != ENOENT) {
        if (const char* error = edi_load(e.get(), file_name)) return unloadable(error);
        notice = kept_copies_notice(file_name);
        if (!notice.empty()) e->message = notice.c_str();
        if (error_text && !e->message) e->message = error_text;
    } else if (!load_template(e.get(), file_name)) {
        return unloadable(nullptr);
    }
    edi_redraw(e.get());
    const int answer = edi_loop(e.get());
    e.reset();
    console.set_background(term.look.number(Colour::black));
    console.set_foreground(term.look.number(Colour::white));
    console.clear();
    console.exit();
    return answer;
}

} // namespace kaxo::edit
