// A console held in memory: the same 80 x 25 cells, cursor rules and key codes as a real one,
// with keys taken from a queue. Tests drive the editor through it and read the cells back.
#pragma once

#include "edit/cell_grid.h"
#include "edit/console.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kaxo::edit {

class MemoryConsole final : public Console {
  public:
    static constexpr int columns = CellGrid::columns;
    static constexpr int rows = CellGrid::rows;
    // The key that an empty queue gives: Escape, which closes every dialog.
    static constexpr int key_when_empty = 27;
    // Reads from an empty queue after which the console gives up, so that a test whose keys
    // run out fails instead of waiting for ever.
    static constexpr int empty_reads_allowed = 1000;

    struct Cell {
        int ch, fg, bg;
    };

    void init(bool) override { open_ = true; }
    void exit() override { open_ = false; }
    void set_background(int colour) override { grid_.set_background(colour); }
    void set_foreground(int colour) override { grid_.set_foreground(colour); }
    void put_char(int c) override {
        grid_.put_char(c);
        ++writes_;
    }
    void go_to(int column, int row) override { grid_.go_to(column, row); }
    int column() const override { return grid_.column(); }
    int row() const override { return grid_.row(); }
    void clear_to_eol() override { writes_ += grid_.clear_to_eol(); }
    void clear() override { grid_.clear(); }
    con_info get_info() const override { return {1, 1, columns, rows, rows, columns}; }
    int get_key() override;
    int shift_state() const override { return shift_; }
    void set_cursor_shape(int) override {}

    // Queues a key and the shift state that goes with it.
    void push_key(int code, bool shift = false) { keys_.push_back({code, shift}); }
    bool is_open() const { return open_; }
    // 1-based, like the interface.
    Cell cell(int column, int row) const {
        const std::uint16_t c = grid_.at(column, row);
        return {CellGrid::character(c), CellGrid::foreground(c), CellGrid::background(c)};
    }
    // The characters of one row, trailing blanks included.
    std::string text(int row) const;
    // Cells written since the counter was last reset.
    long writes() const { return writes_; }
    void reset_writes() { writes_ = 0; }
    int keys_read() const { return keys_read_; }
    // Starts counting reads from an empty queue afresh.
    void rearm() { empty_reads_ = 0; }
    // Whether `text` was on the screen at one of the last key reads, when everything written
    // until then was shown.
    bool was_shown(const std::string& text) const;

  private:
    struct Key {
        int code;
        bool shift;
    };
    CellGrid grid_;
    std::deque<Key> keys_;
    int shift_ = 0;
    bool open_ = false;
    long writes_ = 0;
    int keys_read_ = 0;
    int empty_reads_ = 0;
    std::deque<std::string> shown_;
};

} // namespace kaxo::edit
