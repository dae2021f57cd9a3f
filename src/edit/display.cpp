// The editor's screen: a status row, the text rows with syntax colours and the selection, and
// the function-key row. When only the cursor's line can have changed, only it is drawn again.
#include "edit/editor.h"
#include "edit/syntax.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kaxo::edit {

namespace {

constexpr int first_text_row = 2;
constexpr int function_keys = 10;
constexpr int error_key = 8;
// With this width the ten keys fill 80 columns: 7 for the first, 8 for each of the next eight and
// 9 for the tenth.
constexpr int label_width = 6;
constexpr const char* key_labels[function_keys] = {"Help", "",     "Save", "Run", "",
                                                   "",     "Find", "",     "Log", "Exit"};

// The rows of the word table by first character, in table order, so that the first match is
// found without trying the rows that cannot match.
const std::array<std::vector<int>, 256>& rows_by_first_char() {
    // Built on the first call and kept, so the word table must not change afterwards. A row
    // without a word ends the table.
    static const auto index = [] {
        std::array<std::vector<int>, 256> rows;
        for (int i = 0; edi_syntax[i].word; ++i)
            rows[static_cast<unsigned char>(edi_syntax[i].word[0])].push_back(i);
        return rows;
    }();
    return index;
}

// The first table row that matches at column i, or -1.
int match_word(const textline* l, std::uint32_t i) {
    for (int r : rows_by_first_char()[static_cast<unsigned char>(l->txt[i])]) {
        const SyntaxRow& row = edi_syntax[r];
        const std::size_t n = std::strlen(row.word);
        // A word does not match inside a longer name, except that one beginning with a dot may
        // directly follow a name or a digit.
        if (i > 0 && row.word[0] != '.' && is_alnum(l->txt[i - 1])) continue;
        // Checked before the comparison, which would otherwise read past the end of the line.
        if (l->length - i < n) continue;
        if (std::memcmp(l->txt + i, row.word, n) != 0) continue;
        // A row of length -1 colours the rest of the line, so what follows its word does not
        // matter.
        if (row.length != -1 && i + n < l->length && is_alnum(l->txt[i + n])) continue;
        return r;
    }
    return -1;
}

// Lines count from 1 and columns from 0, and the end column is not part of the selection. Columns
// 2 to 5 of one line select characters 2, 3 and 4; over several lines the middle ones are selected
// whole.
bool selected(const sel_box& s, int line_no, int i) {
    if (s.start_line == s.end_line) return line_no == s.start_line && i >= s.start_x && i < s.end_x;
    return (line_no == s.start_line && i >= s.start_x) ||
           (line_no > s.start_line && line_no < s.end_line) ||
           (line_no == s.end_line && i < s.end_x);
}

void draw_status(edi* e) {
    Console& con = e->term->console;
    const Look& look = e->term->look;
    con.set_foreground(look.number(Colour::black));
    con.set_background(look.number(Colour::light_gray));
    con.go_to(e->info.winleft, e->info.wintop);
    con.put_string(look.banner);
    con.put_string(e->changed ? "* " : "  ");
    con.put_string(e->file_name ? e->file_name : "<unnamed>");
    while (con.column() < e->info.winright)
        con.put_char(' ');
    con.go_to(e->info.winright - 8, e->info.wintop);
    // Nine characters fit before the row's end; longer numbers are cut.
    constexpr std::size_t position_width = 9;
    char position[32];
    std::snprintf(position, sizeof position, "%04d/%04d", e->line_no, e->x + 1);
    position[position_width] = '\0';
    con.put_string(position);
}

void draw_function_keys(edi* e) {
    Console& con = e->term->console;
    const Look& look = e->term->look;
    con.go_to(e->info.winleft, e->info.winbottom);
    for (int key = 1; key <= function_keys; ++key) {
        char text[16];
        con.set_foreground(look.number(Colour::white));
        con.set_background(look.number(Colour::black));
        std::snprintf(text, sizeof text, key == 1 ? "%d" : " %d", key);
        con.put_string(text);
        if (key == error_key && e->error_text) {
            con.set_foreground(look.number(Colour::yellow));
            con.set_background(look.number(Colour::red));
            std::snprintf(text, sizeof text, "%-6s", "ErrMsg");
        } else {
            con.set_foreground(look.number(Colour::light_green));
            con.set_background(look.number(Colour::blue));
            std::snprintf(text, sizeof text, "%-*s", label_width, key_labels[key - 1]);
        }
        con.put_string(text);
    }
}

} // namespace

// Returns how many characters are hidden on the left. At width 80, `x` = 78 still gives 0, while
// 100 gives 22, which puts the cursor in column 79.
int edi_scroll(const edi* e) {
    return e->x < e->width - 1 ? 0 : e->x - e->width + 2;
}

// Draws one row and moves `line` on to its successor, so that repeated calls walk down the text. A
// null line gives a blank row, as below the end of the text.
void edi_draw_line(edi* e, const textline*& line, int screen_row, int scroll, int line_no) {
    Console& con = e->term->console;
    const Look& look = e->term->look;
    con.set_foreground(look.number(Colour::white));
    con.go_to(1, screen_row);
    if (line) {
        const bool has_selection = edi_has_selection(e);
        const sel_box s = has_selection ? edi_get_selection(e) : sel_box{};
        e->quote = 0;
        int token = 0;
        Colour colour = Colour::white;
        const textline* l = line;
        // Starts at the first character even when the row is scrolled, because the colour of a
        // visible character depends on quotes and words that began before it.
        for (std::uint32_t i = 0; i < l->length; ++i) {
            if (con.column() >= e->width) break;
            const char c = l->txt[i];
            if (token <= 0) {
                colour = Colour::white;
                if (e->quote) {
                    colour = Colour::green;
                    // The colour is set before the quote is closed, so the closing quote is green
                    // too. A quote of the other kind does not end the string.
                    if (c == e->quote) e->quote = 0;
                } else if (c == '"' || c == '\'') {
                    e->quote = c;
                    colour = Colour::green;
                } else if (const int r = match_word(l, i); r >= 0) {
                    colour = edi_syntax[r].colour;
                    // The remaining characters of a match; while it counts down, no new word or
                    // quote is looked for.
                    token = edi_syntax[r].length == -1 ? static_cast<int>(l->length - i)
                                                       : edi_syntax[r].length;
                }
            }
            const bool in_selection = has_selection && selected(s, line_no, static_cast<int>(i));
            if (static_cast<int>(i) >= scroll) {
                con.set_foreground(look.number(colour));
                con.set_background(look.number(in_selection ? Colour::blue : Colour::black));
                con.put_char(static_cast<unsigned char>(c));
            }
            if (token > 0) --token;
        }
        line = line->next;
    }
    // Set back to black first, since the blanks take the current background and would otherwise
    // continue a selection to the row's end.
    con.set_background(look.number(Colour::black));
    con.clear_to_eol();
}

// Draws until no message is pending: a message is shown over a finished screen, cleared, and the
// next pass paints over its box.
void edi_redraw(edi* e) {
    Console& con = e->term->console;
    const Look& look = e->term->look;
    for (;;) {
        const int scroll = edi_scroll(e);
        draw_status(e);
        con.set_foreground(look.number(Colour::white));
        con.set_background(look.number(Colour::black));
        // The short way assumes that no row but the cursor's has changed. Code that alters others
        // must spoil the cache, as `edi_clear_selection` does with a scroll of -1, which no real
        // scroll equals.
        if (e->top == e->cache_top && scroll == e->cache_scroll && !edi_has_selection(e)) {
            const textline* l = e->cursor;
            edi_draw_line(e, l, e->row + first_text_row, scroll, e->line_no);
        } else {
            const textline* l = e->top;
            for (int r = first_text_row; r <= e->last_row; ++r)
                edi_draw_line(e, l, r, scroll, e->line_no - e->row + r - first_text_row);
            draw_function_keys(e);
        }
        if (!e->message) {
            e->cache_top = e->top;
            e->cache_scroll = scroll;
            con.go_to(scroll != 0 ? e->width - 1 : e->x + 1, e->row + first_text_row);
            return;
        }
        const char* text = e->message;
        dlg_message(e, text);
        // Cleared after the dialog has shown it; left set, it would make this loop show the same
        // box again without end.
        e->message = nullptr;
        e->cache_scroll = -1;
    }
}

} // namespace kaxo::edit
