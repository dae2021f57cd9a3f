// The cells and cursor of an 80 x 25 text console, as every console keeps them: a character and
// two colour numbers per cell, a cursor that writing moves right but never past the last column,
// and coordinates out of range that select the last column or row.
#pragma once

#include <array>
#include <cstdint>

namespace kaxo::edit {

class CellGrid {
  public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    CellGrid() { clear(); }

    // A cell: the character in bits 0-7, the background in bits 8-11, the foreground in 12-15.
    static constexpr int character(std::uint16_t cell) { return cell & 0xFF; }
    static constexpr int background(std::uint16_t cell) { return cell >> 8 & 0xF; }
    static constexpr int foreground(std::uint16_t cell) { return cell >> 12 & 0xF; }

    void set_background(int colour) { background_ = colour & 0xF; }
    void set_foreground(int colour) { foreground_ = colour & 0xF; }
    void put_char(int c) {
        cells_[row_ * columns + column_] = cell(c);
        if (column_ < columns - 1) ++column_;
    }
    // 1-based.
    void go_to(int column, int row) {
        column_ = column >= 1 && column <= columns ? column - 1 : columns - 1;
        row_ = row >= 1 && row <= rows ? row - 1 : rows - 1;
    }
    int column() const { return column_ + 1; }
    int row() const { return row_ + 1; }
    // Returns the number of cells blanked.
    int clear_to_eol() {
        for (int c = column_; c < columns; ++c)
            cells_[row_ * columns + c] = cell(' ');
        return columns - column_;
    }
    void clear() { cells_.fill(cell(' ')); }
    // 1-based.
    std::uint16_t at(int column, int row) const { return cells_[(row - 1) * columns + column - 1]; }

  private:
    std::uint16_t cell(int c) const {
        return static_cast<std::uint16_t>((c & 0xFF) | background_ << 8 | foreground_ << 12);
    }

    std::array<std::uint16_t, columns * rows> cells_{};
    int foreground_ = 0, background_ = 0;
    int column_ = 0, row_ = 0;
};

} // namespace kaxo::edit
