/*
 * Keeps the screen as cells in memory and answers key reads from a queue. Each read first stores
 * the whole screen as text, which `was_shown` searches, so a text is found only if it stood on the
 * screen at one of the last eight reads. Callers count columns and rows from 1, while the cursor
 * is kept from 0.
 */
#include "edit/memory_console.h"

#include <stdexcept>

namespace kaxo::edit {

void MemoryConsole::put_char(int c) {
    cells_[row_ * columns + column_] = {static_cast<std::uint8_t>(c), fg_, bg_};
    ++writes_;
    // At the last column the cursor stays, so further characters overwrite that cell instead of
    // wrapping.
    if (column_ < columns - 1) ++column_;
}

void MemoryConsole::go_to(int column, int row) {
    column_ = column >= 1 && column <= columns ? column - 1 : columns - 1;
    row_ = row >= 1 && row <= rows ? row - 1 : rows - 1;
}

void MemoryConsole::clear_to_eol() {
    for (int c = column_; c < columns; ++c, ++writes_)
        cells_[row_ * columns + c] = {' ', fg_, bg_};
}

void MemoryConsole::clear() {
    for (Cell& cell : cells_)
        cell = {' ', fg_, bg_};
}

namespace {

// Screens kept for `was_shown`.
constexpr std::size_t screens_kept = 8;

} // namespace

bool MemoryConsole::was_shown(const std::string& text) const {
    for (const std::string& screen : shown_)
        if (screen.find(text) != std::string::npos) return true;
    return false;
}

int MemoryConsole::get_key() {
    ++keys_read_;
    std::string screen;
    for (int r = 1; r <= rows; ++r)
        screen += text(r) + '\n';
    shown_.push_back(std::move(screen));
    if (shown_.size() > screens_kept) shown_.pop_front();
    if (keys_.empty()) {
        // Ends a loop that would wait forever; a queued key resets the count.
        if (++empty_reads_ > empty_reads_allowed) throw std::runtime_error("no more keys");
        shift_ = 0;
        return key_when_empty;
    }
    empty_reads_ = 0;
    const Key key = keys_.front();
    keys_.pop_front();
    shift_ = key.shift ? shift_bits : 0;
    return key.code;
}

std::string MemoryConsole::text(int row) const {
    std::string line;
    for (int c = 1; c <= columns; ++c)
        line += static_cast<char>(cell(c, row).ch);
    return line;
}

} // namespace kaxo::edit
