// The Linux program's text console: 80 x 25 cells kept in memory and painted with the console
// font into a window each time a key is read.
#pragma once

#include "edit/cell_grid.h"
#include "edit/console.h"

#include <array>
#include <cstdint>

struct FONT;
struct BITMAP;

namespace kaxo::linux_program {

class WindowConsole final : public edit::Console {
  public:
    static constexpr int columns = edit::CellGrid::columns;
    static constexpr int rows = edit::CellGrid::rows;

    // Closing is left to the editor: at exit the media library may already be shut down.
    ~WindowConsole() override = default;
    void init(bool lines50) override;
    void exit() override;
    void set_background(int colour) override { grid_.set_background(colour); }
    void set_foreground(int colour) override { grid_.set_foreground(colour); }
    void put_char(int c) override { grid_.put_char(c); }
    void go_to(int column, int row) override { grid_.go_to(column, row); }
    int column() const override { return grid_.column(); }
    int row() const override { return grid_.row(); }
    void clear_to_eol() override { grid_.clear_to_eol(); }
    void clear() override { grid_.clear(); }
    con_info get_info() const override { return {1, 1, columns, rows, rows, columns}; }
    int get_key() override;
    int shift_state() const override { return shift_; }
    void set_cursor_shape(int) override {}

  private:
    void paint();

    // Survives closing and opening again.
    edit::CellGrid grid_;
    std::array<int, 16> palette_{};
    int cursor_colour_ = 0;
    FONT* font_ = nullptr;
    // Everything is painted here first and shown in one copy, so the window never flickers.
    BITMAP* canvas_ = nullptr;
    int cell_width_ = 0;
    int cell_height_ = 0;
    int shift_ = 0;
    bool open_ = false;
};

} // namespace kaxo::linux_program
