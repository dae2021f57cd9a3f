/*
 * Plays queued keys to its caller; each key read first stores the screen as text, and a later
 * search sees only those stored screens, not the present cells.
 */
#include "memory_console.h"

#include <stdexcept>

namespace kaxo::edit {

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
        // Only empty reads in a row count, so a caller that keeps asking after the last key gets
        // an exception instead of looping forever.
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
