// The edited text: a doubly linked list of lines, each owning a growable character buffer
// without terminator, and the editor record that owns the list. The list always holds at least
// one line. Every change of text sets `changed`; every change of the list's structure also drops
// the display's fast-redraw cache (`cache_top`).
#pragma once

#include "edit/console.h"

#include <cstdint>

namespace kaxo::edit {
struct Terminal;
}

struct textline {
    textline* next;
    textline* prev;
    char* txt;
    // The line is followed by a line end when the text is saved.
    std::uint8_t newline;
    std::uint32_t size;
    std::uint32_t length;
};

// The editor record: one per editor session. The text rows start on screen row 2, so the
// cursor's screen row is `row` + 2.
struct edi {
    textline* first;
    textline* cursor;
    textline* top;
    std::int32_t width;
    std::int32_t last_row;
    std::int32_t x;
    std::int32_t row;
    std::int32_t line_no;
    const char* file_name;
    std::uint8_t changed;
    con_info info;
    const char* message;
    const char* error_text;
    textline* cache_top;
    std::int32_t cache_scroll;
    std::int32_t anchor_line;
    std::int32_t anchor_x;
    char* cnp;
    std::int32_t cnp_len;
    std::int32_t cnp_size;
    char quote;
    // The console and its codes; borrowed.
    const kaxo::edit::Terminal* term;
};

inline constexpr std::uint32_t line_initial_size = 80;

textline* lin_newline();
// Null when the record cannot be allocated. The geometry comes from the terminal's console.
edi* lin_newedi(const char* file_name, const kaxo::edit::Terminal& term);
void lin_freeedi(edi* e);
textline* lin_getline(edi* e, int n);
void lin_insertline(edi* e, textline* pred, textline* l);
textline* lin_removeline(edi* e, textline* l);
void lin_freeline(textline* l);
void lin_appendch(edi* e, textline* l, char c);
void lin_insertch(edi* e, textline* l, int column, char c);
void lin_delch_right(edi* e, textline* l, int column);
void lin_delch_left(edi* e, textline* l, int column);
void lin_splitline(edi* e, textline* l, int column);
textline* lin_joinnext(edi* e, textline* l);
textline* lin_joinprev(edi* e, textline* l);
