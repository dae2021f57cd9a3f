// The editor on the DOS text screen: a console over the runtime library's text-mode calls that
// composes the screen in a cell buffer of its own and copies only the rows that changed, and
// the DOS key codes, colour numbers and frame characters that go with it.
#pragma once

#include "edit/console.h"
#include "edit/keys.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace kaxo::dos_program {

class TextConsole final : public edit::Console {
  public:
    static constexpr int columns = 80;
    static constexpr int most_rows = 50;

    void init(bool lines50) override;
    void exit() override;
    void set_background(int colour) override { background_ = colour & 0x0F; }
    void set_foreground(int colour) override { foreground_ = colour & 0x0F; }
    void put_char(int c) override;
    void go_to(int column, int row) override;
    int column() const override { return column_ + 1; }
    int row() const override { return row_ + 1; }
    void clear_to_eol() override;
    void clear() override;
    con_info get_info() const override;
    int get_key() override;
    int shift_state() const override;
    void set_cursor_shape(int shape) override;

    // A cell as the text screen keeps it: the character, then the attribute (foreground in bits
    // 0-3, background in 4-7).
    std::uint16_t at(int column, int row) const { return cells_[index(column - 1, row - 1)]; }
    // Copies the rows that changed since the last copy to the text screen, all of them in one
    // copy when all changed, and places the hardware cursor; the first step of `get_key`.
    void present();

  private:
    static std::size_t index(int column, int row) {
        return static_cast<std::size_t>(row * columns + column);
    }
    std::uint16_t blank() const;

    std::array<std::uint16_t, columns * most_rows> cells_{};
    std::bitset<most_rows> changed_;
    int rows_ = 25;
    int column_ = 0, row_ = 0;
    int foreground_ = 15, background_ = 0;
};

extern const edit::Look dos_look;
extern const std::span<const edit::KeyBinding> dos_keys;
extern const edit::Terminal::ViewerKeys dos_viewer_keys;

} // namespace kaxo::dos_program
