/*
 * Creates, edits, joins and frees the lines of the text in place. Edits that add a character first
 * call `make_room` and give up if it fails; edits that relink the list go through
 * `structure_changed`. Splitting and joining build on these: characters are appended one by one to
 * the receiving line, then the list is relinked. A line must be unlinked before `lin_freeline`
 * takes it, and the record's pointers to it are moved first.
 */
#include "lines/lines.h"

#include "edit/keys.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float growth_factor = 1.4f;

// Makes room for one more character; false (line unchanged) when memory runs out.
bool make_room(textline* l) {
    if (l->length + 1 <= l->size) return true;
    // The product is cut to a whole number: 112 grows to 156, from 156.8. For a tiny size such as
    // 2 the cut gives 2 again, so the next line adds one byte.
    auto grown = static_cast<std::uint32_t>(static_cast<float>(l->size) * growth_factor);
    if (grown <= l->size) grown = l->size + 1;
    // The result goes into its own variable because a failed realloc leaves the old buffer valid
    // and still owned by the line.
    auto* txt = static_cast<char*>(std::realloc(l->txt, grown));
    if (!txt) return false;
    l->txt = txt;
    l->size = grown;
    return true;
}

// `cache_top` points at a line, so it must be dropped before that line can be freed or moved in
// the list.
void structure_changed(edi* e) {
    e->changed = 1;
    e->cache_top = nullptr;
}

} // namespace

textline* lin_newline() {
    // Zeroed memory gives an empty line without links or line end; it belongs to the caller until
    // it is inserted.
    auto* l = static_cast<textline*>(std::calloc(1, sizeof(textline)));
    if (!l) return nullptr;
    l->txt = static_cast<char*>(std::malloc(line_initial_size));
    if (!l->txt) {
        std::free(l);
        return nullptr;
    }
    l->size = line_initial_size;
    return l;
}

edi* lin_newedi(const char* file_name, const kaxo::edit::Terminal& term) {
    auto* e = static_cast<edi*>(std::calloc(1, sizeof(edi)));
    if (!e) return nullptr;
    // The terminal and `file_name` are kept as pointers, not copied, so both must outlive the
    // record.
    e->term = &term;
    e->info = term.console.get_info();
    e->width = e->info.screenwidth;
    e->last_row = e->info.screenheight - 1;
    e->first = e->cursor = e->top = lin_newline();
    if (!e->first) {
        std::free(e);
        return nullptr;
    }
    e->line_no = 1;
    e->file_name = file_name;
    e->anchor_line = -1;
    e->anchor_x = -1;
    e->cache_scroll = -1;
    return e;
}

void lin_freeedi(edi* e) {
    for (textline* l = e->first; l;) {
        // The link is read before its line is freed.
        textline* next = l->next;
        std::free(l->txt);
        std::free(l);
        l = next;
    }
    std::free(e->cnp);
    std::free(e);
}

// Counts from 0: 0 gives the first line, and a number past the end gives null.
textline* lin_getline(edi* e, int n) {
    if (n < 0) return nullptr;
    textline* l = e->first;
    while (l && n-- > 0)
        l = l->next;
    return l;
}

void lin_insertline(edi* e, textline* pred, textline* l) {
    assert(e && pred && l);
    l->next = pred->next;
    l->prev = pred;
    if (pred->next) pred->next->prev = l;
    pred->next = l;
    // A line that has a successor needs a line end; the inserted line's own flag stays as the
    // caller set it.
    pred->newline = 1;
    structure_changed(e);
}

textline* lin_removeline(edi* e, textline* l) {
    assert(e && l);
    structure_changed(e);
    textline* succ = l->next;
    // The last line is emptied instead of unlinked, so the list never becomes empty; null tells
    // the caller that no successor exists.
    if (!succ) {
        l->length = 0;
        l->newline = 0;
        e->x = 0;
        return nullptr;
    }
    succ->prev = l->prev;
    if (l->prev) l->prev->next = succ;
    if (e->cursor == l) e->cursor = succ;
    if (e->first == l) e->first = succ;
    if (e->top == l) e->top = succ;
    // `lin_freeline` asserts that both links are null.
    l->next = l->prev = nullptr;
    lin_freeline(l);
    return succ;
}

void lin_freeline(textline* l) {
    assert(l->txt);
    assert(!l->prev && !l->next);
    std::free(l->txt);
    std::free(l);
}

void lin_appendch(edi* e, textline* l, char c) {
    if (!make_room(l)) return;
    l->txt[l->length++] = c;
    assert(l->length <= l->size);
    e->changed = 1;
}

void lin_insertch(edi* e, textline* l, int column, char c) {
    assert(column >= 0 && static_cast<std::uint32_t>(column) <= l->length);
    if (static_cast<std::uint32_t>(column) == l->length) {
        lin_appendch(e, l, c);
        return;
    }
    if (!make_room(l)) return;
    // Runs after `make_room`, which may move the buffer. Inserting at column 2 of "abd" shifts one
    // byte, the "d", to column 3.
    std::memmove(l->txt + column + 1, l->txt + column, l->length - column);
    l->txt[column] = c;
    l->length++;
    assert(l->length <= l->size);
    e->changed = 1;
}

void lin_delch_right(edi* e, textline* l, int column) {
    assert(l->length > 0);
    assert(column >= 0);
    const auto x = static_cast<std::uint32_t>(column);
    assert(x < l->length);
    // Removes the character at the column itself; at the last one, nothing is left to shift.
    std::memmove(l->txt + x, l->txt + x + 1, l->length - x - 1);
    l->length--;
    e->changed = 1;
}

void lin_delch_left(edi* e, textline* l, int x) {
    assert(l->length > 0);
    assert(x > 0 && static_cast<std::uint32_t>(x) <= l->length);
    // Removes the character before `x`: with "abc" and 2, the "c" moves over the "b".
    std::memmove(l->txt + x - 1, l->txt + x, l->length - x);
    l->length--;
    e->changed = 1;
}

void lin_splitline(edi* e, textline* l, int column) {
    assert(column >= 0 && static_cast<std::uint32_t>(column) <= l->length);
    textline* n = lin_newline();
    if (!n) return;
    n->newline = 1;
    lin_insertline(e, l, n);
    for (std::uint32_t i = column; i < l->length; ++i)
        lin_appendch(e, n, l->txt[i]);
    // Shortened only after the copy, whose loop runs to the old length: "abcdef" split at 2 leaves
    // "ab" and "cdef".
    l->length = column;
}

textline* lin_joinnext(edi* e, textline* l) {
    textline* succ = l->next;
    assert(succ);
    for (std::uint32_t i = 0; i < succ->length; ++i)
        lin_appendch(e, l, succ->txt[i]);
    if (succ->next) return lin_removeline(e, succ);
    // Emptying the last line in place would leave a line the user did not ask for, and move the
    // cursor; the joined line takes its place, line end and all, so the text keeps its bytes.
    structure_changed(e);
    l->next = nullptr;
    l->newline = succ->newline;
    if (e->cursor == succ) e->cursor = l;
    if (e->top == succ) e->top = l;
    succ->prev = nullptr;
    lin_freeline(succ);
    return nullptr;
}

// Joining a line onto its predecessor is joining the predecessor with its successor, the last
// line included.
textline* lin_joinprev(edi* e, textline* l) {
    // The predecessor survives and `l` is freed; the result is the line after the joined one, or
    // null at the end.
    textline* pred = l->prev;
    assert(pred);
    return lin_joinnext(e, pred);
}
