// The Linux program's text console: 80 x 25 cells kept in memory and painted with the console
// font into a window each time a key is read.
#pragma once

#include "edit/console.h"

#include <array>
#include <cstdint>

struct FONT;
struct BITMAP;

namespace kaxo::linux_program {

class WindowConsole final : public edit::Console {
  public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    // Closing is left to the editor: at exit the media library may already be shut down.
    ~WindowConsole() override = default;
    void init(bool lines50) override;
    void exit() override;
    void set_background(int colour) override { background_ = static_cast<std::uint16_t>(colour); }
    void set_foreground(int colour) override { foreground_ = static_cast<std::uint16_t>(colour); }
    void put_char(int c) override;
    void go_to(int column, int row) override;
    int column() const override { return static_cast<int>(column_) + 1; }
    int row() const override { return static_cast<int>(row_) + 1; }
    void clear_to_eol() override;
    void clear() override;
    con_info get_info() const override { return {1, 1, columns, rows, rows, columns}; }
    int get_key() override;
    int shift_state() const override { return shift_; }
    void set_cursor_shape(int) override {}

  private:
    std::uint16_t blank() const;
    void paint();
    int translate(int key, int shifts);

    std::array<std::uint16_t, columns * rows> cells_{};
    std::array<int, 16> palette_{};
    int cursor_colour_ = 0;
    FONT* font_ = nullptr;
    // Everything is painted here first and shown in one copy, so the window never flickers.
    BITMAP* canvas_ = nullptr;
    int cell_width_ = 0;
    int cell_height_ = 0;
    std::uint16_t foreground_ = 0;
    std::uint16_t background_ = 0;
    std::uint32_t column_ = 0;
    std::uint32_t row_ = 0;
    int shift_ = 0;
    bool open_ = false;
};

} // namespace kaxo::linux_program
