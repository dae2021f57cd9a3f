// The editor's dialogs: an input box, a message box, a yes/no box, a scrolling text viewer and
// a file viewer over it. Each draws over the editor's screen, so each drops the display's cache.
#include "edit/editor.h"

#include "core/util.h"
#include "core/zip_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kaxo::edit {

namespace {

constexpr int key_backspace = 8;
constexpr int key_enter = 13;
constexpr int key_escape = 27;
// At 19 columns the bottom border has 17 inner cells, which hold the 15-character label of
// `press_any_key` with one dash on either side.
constexpr int min_message_width = 19;
// Both the measuring and the drawing pass of `dlg_message` count a tab as this many cells; they
// must agree for the box to suit its text.
constexpr int message_tab_columns = 2;
constexpr const char* press_any_key = "<Press any key>";
constexpr const char* yes_or_no = "<[y] or [n]>";
constexpr const char* viewer_label = "<UP/DOWN, ESC or DEL>";

struct Painter {
    edi* e;
    Console& con;
    const Look& look;

    explicit Painter(edi* editor)
        : e(editor), con(editor->term->console), look(editor->term->look) {
        // `edi_redraw` compares this pointer with the top line. Null makes the comparison fail, so
        // its next pass paints the text rows and the key row over what the dialog left behind.
        e->cache_top = nullptr;
    }
    void colours(Colour fg, Colour bg) {
        con.set_foreground(look.number(fg));
        con.set_background(look.number(bg));
    }
    void repeat(char c, int n) {
        for (int i = 0; i < n; ++i)
            con.put_char(static_cast<unsigned char>(c));
    }
    void put(std::string_view text) {
        for (char c : text)
            con.put_char(static_cast<unsigned char>(c));
    }
    // A frame row: a corner, dashes with an optional label after `before` of them, a corner.
    void border(char left, char right, int inner, std::string_view label = {}, int before = 0) {
        const Frame& f = look.frame;
        con.put_char(static_cast<unsigned char>(left));
        if (label.empty()) {
            repeat(f.horizontal, inner);
        } else {
            // The inner `max` keeps the upper bound from falling below 0 for a label wider than
            // the row, since `std::clamp` needs ordered bounds. With 38 inner cells, a
            // 15-character label and 11 dashes asked for, 12 dashes follow the label.
            before = std::clamp(before, 0, std::max(0, inner - static_cast<int>(label.size())));
            repeat(f.horizontal, before);
            put(label);
            repeat(f.horizontal, inner - before - static_cast<int>(label.size()));
        }
        con.put_char(static_cast<unsigned char>(right));
    }
};

} // namespace

// Edits `text` in place and returns 1 on Enter, 0 on Escape. Escape does not bring the old text
// back, so a caller that needs it passes a copy, as `find` does. Enter accepts an empty text too.
int dlg_askstring(edi* e, std::string& text, const char* allowed, const char* title) {
    Painter p(e);
    const int width = e->info.screenwidth;
    const int top = (e->info.screenheight - 3) / 2;
    // Frame, space, field, space and frame take field + 4 cells, the same width - 2 as the
    // borders. On 80 columns the field has 74 cells and the box covers columns 2 to 79.
    const int field = width - 6;
    const std::string_view heading = title ? title : "";
    for (;;) {
        const Frame& f = p.look.frame;
        p.colours(Colour::white, Colour::blue);
        p.con.go_to(2, top);
        p.border(f.top_left, f.top_right, width - 4);
        p.con.go_to(2, top + 1);
        p.con.put_char(static_cast<unsigned char>(f.vertical));
        p.con.put_char(' ');
        p.colours(Colour::white, Colour::black);
        p.put(std::string_view(text).substr(0, field));
        // The padding also wipes the character that Backspace has just removed, because the box is
        // drawn again after each key that does not close it.
        p.repeat(' ', field - std::min<int>(field, static_cast<int>(text.size())));
        p.colours(Colour::white, Colour::blue);
        p.con.put_char(' ');
        p.con.put_char(static_cast<unsigned char>(f.vertical));
        p.con.go_to(2, top + 2);
        p.border(f.bottom_left, f.bottom_right, width - 4, heading,
                 (width - 4 - static_cast<int>(heading.size())) / 2);
        // The field starts in column 4, after the frame and a space, so a text of three characters
        // puts the cursor in column 7.
        p.con.go_to(static_cast<int>(text.size()) + 4, top + 1);

        const int key = p.con.get_key();
        if (key == key_backspace) {
            if (!text.empty()) text.pop_back();
        } else if (key == key_escape) {
            return 0;
        } else if (key == key_enter) {
            return 1;
        } else if (key >= ' ' && key <= 0xFF && static_cast<int>(text.size()) < field) {
            // Only characters: keys without one, and control characters, add nothing.
            if (!allowed || std::strchr(allowed, key)) text += static_cast<char>(key);
        }
    }
}

// Measures the text, sizes and centres the box, then draws and waits for one key, whose code it
// returns. "Logfile disabled." has 17 characters: if the screen is wide enough the box is 21 wide
// with 18 text cells, and 3 rows high.
int dlg_message(edi* e, const char* text) {
    Painter p(e);
    // Starts with one line of width 0, so that an empty text still has a maximum to take and gets
    // one blank row.
    std::vector<int> widths{0};
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            widths.push_back(0);
        else
            widths.back() += *c == '\t' ? message_tab_columns : 1;
    }
    const int longest = *std::max_element(widths.begin(), widths.end());
    const int box_width = std::max(min_message_width, std::min(longest + 4, e->width - 2));
    // A line wider than the box continues on the rows below it, and the box grows to hold them.
    const int inner = box_width - 3;
    // Counts screen rows by rounding up: 40 characters in 17 cells give (40 + 16) / 17 = 3 rows.
    // An empty line would give 0, so it is raised to 1.
    int rows = 0;
    for (int w : widths)
        rows += std::max(1, (w + inner - 1) / inner);
    // The two extra rows are the borders. Text that does not fit under the cap of `last_row` is
    // not drawn.
    const int box_height = std::min(rows + 2, e->last_row);
    const int left = std::max(2, (e->info.screenwidth - box_width) / 2);
    // A box that leaves 3 rows or fewer free starts in row 2, just below the status row, instead
    // of being centred.
    const int top =
        e->info.screenheight - box_height > 3 ? (e->info.screenheight - box_height) / 2 : 2;
    const Frame& f = p.look.frame;
    p.colours(Colour::yellow, Colour::red);
    p.con.go_to(left, top);
    p.border(f.top_left, f.top_right, box_width - 2);

    const char* c = text;
    for (int row = top + 1; row < top + box_height - 1; ++row) {
        p.con.go_to(left, row);
        p.con.put_char(static_cast<unsigned char>(f.vertical));
        p.con.put_char(' ');
        int used = 0;
        // A row ends at the end of the text, at a newline or when the next character would not
        // fit. That character is not consumed, so it opens the next row.
        while (*c && *c != '\n') {
            const int cells = *c == '\t' ? message_tab_columns : 1;
            if (used + cells > inner) break;
            if (*c == '\t')
                p.repeat(' ', cells);
            else
                p.con.put_char(static_cast<unsigned char>(*c));
            used += cells;
            ++c;
        }
        p.repeat(' ', inner - used);
        p.con.put_char(static_cast<unsigned char>(f.vertical));
        // The newline is skipped after the row is closed. A line that fills its row exactly
        // therefore has its newline taken here and leaves no blank row behind it.
        if (*c == '\n') ++c;
    }
    p.con.go_to(left, top + box_height - 1);
    p.border(f.bottom_left, f.bottom_right, box_width - 2, press_any_key,
             std::max(1, (box_width - 16) / 2 - 1));
    return p.con.get_key();
}

// Returns 1 for y and 0 for n or Escape; other keys, Enter included, are ignored. The box does not
// change while it waits, so it is drawn once, before the loop.
int dlg_yesno(edi* e, const char* question) {
    Painter p(e);
    const int n = static_cast<int>(std::strlen(question));
    const int left = (e->info.screenwidth - (n + 4)) / 2;
    const int top = (e->info.screenheight - 3) / 2;
    const Frame& f = p.look.frame;
    p.colours(Colour::white, Colour::blue);
    p.con.go_to(left, top);
    p.border(f.top_left, f.top_right, n + 2);
    p.con.go_to(left, top + 1);
    p.con.put_char(static_cast<unsigned char>(f.vertical));
    p.con.put_char(' ');
    p.put(question);
    p.con.put_char(' ');
    p.con.put_char(static_cast<unsigned char>(f.vertical));
    p.con.go_to(left, top + 2);
    // Centres the 12-character label: a question of 27 characters has 29 inner cells, with 8
    // dashes before the label and 9 after it.
    p.border(f.bottom_left, f.bottom_right, n + 2, yes_or_no, (n - 8) / 2 - 1);
    for (;;) {
        const int key = p.con.get_key();
        if (key == 'y' || key == 'Y') return 1;
        if (key == 'n' || key == 'N' || key == key_escape) return 0;
    }
}

namespace {

Colour viewer_line_colour(const char* line) {
    // The longest prefix is tested first, because a line with three signs also begins with two and
    // with one. The comparisons stop at the terminating NUL, so a short last line is not read past
    // its end.
    if (std::strncmp(line, "###", 3) == 0) return Colour::magenta;
    if (std::strncmp(line, "##", 2) == 0) return Colour::red;
    if (line[0] == '#') return Colour::yellow;
    return Colour::white;
}

// Draws the viewer at `position`; true when the end of the text is on the screen.
bool draw_viewer(Painter& p, const char* text, std::size_t length, std::size_t position) {
    edi* e = p.e;
    const int width = e->info.screenwidth;
    const Frame& f = p.look.frame;
    p.colours(Colour::white, Colour::cyan);
    p.con.go_to(2, 2);
    p.con.put_char(static_cast<unsigned char>(f.top_left));
    p.repeat(f.horizontal, width - 5);
    p.con.put_char(position != 0 ? '^' : static_cast<unsigned char>(f.horizontal));
    p.con.put_char(static_cast<unsigned char>(f.top_right));

    std::size_t at = position;
    // The colour is chosen only where a line of text starts, so the rows on which a long line
    // continues keep its colour.
    bool line_start = true;
    Colour colour = Colour::white;
    for (int row = 3; row <= e->last_row - 1; ++row) {
        p.con.go_to(2, row);
        p.colours(Colour::white, Colour::cyan);
        p.con.put_char(static_cast<unsigned char>(f.vertical));
        p.con.put_char(' ');
        if (line_start && at < length) colour = viewer_line_colour(text + at);
        p.colours(colour, Colour::cyan);
        line_start = false;
        while (at < length) {
            const char c = text[at];
            if (c == '\n') {
                ++at;
                line_start = true;
                break;
            }
            // The newline is tested before the width, so a line that exactly fills the row, 73
            // characters on 80 columns, does not add an empty row.
            if (p.con.column() >= width - 3) break;
            // Control characters such as a carriage return or a tab are passed over without taking
            // a cell.
            ++at;
            if (static_cast<unsigned char>(c) >= ' ') p.con.put_char(static_cast<unsigned char>(c));
        }
        p.colours(Colour::white, Colour::cyan);
        while (p.con.column() < width - 1)
            p.con.put_char(' ');
        p.con.put_char(static_cast<unsigned char>(f.vertical));
    }
    const bool end_shown = at >= length;
    p.con.go_to(2, e->last_row);
    p.con.put_char(static_cast<unsigned char>(f.bottom_left));
    const int label = static_cast<int>(std::strlen(viewer_label));
    const int before = (width - 23) / 2;
    // Dashes, label and dashes fill width - 5 cells, and the scroll mark takes one more. On 80
    // columns that is 28 + 21 + 26 = 75.
    p.repeat(f.horizontal, before);
    p.put(viewer_label);
    p.repeat(f.horizontal, width - 5 - before - label);
    p.con.put_char(end_shown ? static_cast<unsigned char>(f.horizontal) : 'v');
    p.con.put_char(static_cast<unsigned char>(f.bottom_right));
    p.con.go_to(1, 1);
    return end_shown;
}

// Expects the start of a line: position - 1 is then the newline that ends the line before, and the
// scan goes back to that line's start. In "ab\ncd\n", 6 leads to 3 and 3 to 0.
std::size_t previous_line(const char* text, std::size_t position) {
    if (position == 0) return 0;
    std::size_t at = position - 1;
    while (at > 0 && text[at - 1] != '\n')
        --at;
    return at;
}

// The start of the next line, or `position` when there is none.
std::size_t next_line(const char* text, std::size_t length, std::size_t position) {
    // At the end of the text the count is 0 and nothing is found. A newline in the last byte
    // yields `length` itself.
    const void* end = std::memchr(text + position, '\n', length - position);
    if (!end) return position;
    return static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1;
}

} // namespace

// The code of the main cursor key for its twin.
static int viewer_key(const Terminal::ViewerKeys& keys, int code) {
    if (keys.twin_offset == 0) return code;
    for (int key : {keys.up, keys.down, keys.page_up, keys.page_down, keys.home, keys.del})
        if (code == key + keys.twin_offset) return key;
    return code;
}

// Returns 1 when Del closes the viewer and 0 for Escape, F1 or F9. `position` may be null;
// otherwise it receives the offset after each key that keeps the viewer open, so the caller can
// reopen the text at the same place.
int dlg_textview(edi* e, const char* text, int* position) {
    Painter p(e);
    const std::size_t length = std::strlen(text);
    std::size_t at = position && *position >= 0 && static_cast<std::size_t>(*position) < length
                         ? static_cast<std::size_t>(*position)
                         : 0;
    const Terminal::ViewerKeys& keys = e->term->viewer;
    // The viewer shows last_row - 3 rows, so a page is one less: where no line wraps, one line of
    // the old page stays in view.
    const int page = e->last_row - 4;
    bool end_shown = false;
    // No offset into the text equals this value, so the first pass draws. Later passes draw only
    // after a key that moved the text.
    std::size_t drawn = SIZE_MAX;
    for (;;) {
        if (at != drawn) {
            end_shown = draw_viewer(p, text, length, at);
            drawn = at;
        }
        const int key = viewer_key(keys, p.con.get_key());
        if (key == keys.up) {
            at = previous_line(text, at);
        } else if (key == keys.down) {
            if (!end_shown) at = next_line(text, length, at);
        } else if (key == keys.page_up) {
            for (int i = 0; i < page; ++i)
                at = previous_line(text, at);
        } else if (key == keys.page_down) {
            if (!end_shown)
                for (int i = 0; i < page; ++i)
                    at = next_line(text, length, at);
        } else if (key == keys.home) {
            at = 0;
        } else if (key == key_escape || key == keys.f1 || key == keys.f9) {
            return 0;
        } else if (key == keys.del) {
            return 1;
        }
        if (position) *position = static_cast<int>(at);
    }
}

void dlg_fileview(edi* e, const char* name, int* position, bool emptying, const char* word) {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    errno = 0;
    // An "archive=entry" name is tried first, then a plain file. Clearing `errno` before lets a
    // failure that sets none be reported as a missing file.
    if (!read_zipfile1(name, &data, &size) && !ut_read_file(name, &data, &size)) {
        const int error = errno ? errno : ENOENT;
        std::string text = std::string("cannot open file '") + name + "': " + std::strerror(error);
        dlg_message(e, text.c_str());
        return;
    }
    std::unique_ptr<std::uint8_t, decltype(&std::free)> owned(data, &std::free);
    const char* text = reinterpret_cast<const char*>(data);
    // The length runs to the first NUL, so the data must be terminated and any bytes after an
    // embedded NUL are not shown.
    const std::size_t length = std::strlen(text);
    if (position && word && std::strlen(word) + 5 < length) {
        const std::size_t n = std::strlen(word);
        // The hit is the newline before the heading, so the viewer opens with a blank row above
        // it. The search is case-sensitive and the heading need only begin with the word. Without
        // a match `position` stays as the caller set it.
        for (const char* hit = text; (hit = std::strstr(hit, "\n### ")) != nullptr; ++hit) {
            if (std::strncmp(hit + 5, word, n) == 0) {
                *position = static_cast<int>(hit - text);
                break;
            }
        }
    }
    // A remembered offset can lie beyond a file that has become shorter since; the view then
    // starts at the top.
    if (position && (*position < 0 || static_cast<std::size_t>(*position) > length)) *position = 0;
    const int result = dlg_textview(e, text, position);
    if (result == 1 && emptying) empty_file(name);
}

// Opening for writing truncates the file, or creates it when it does not exist. A failed opening
// is not reported.
void empty_file(const char* name) {
    if (std::FILE* f = std::fopen(name, "w")) std::fclose(f);
}

} // namespace kaxo::edit
