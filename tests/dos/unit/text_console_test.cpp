// The editor's console on the PC's text screen: its geometry in both text modes, the colour
// attribute of each cell, writing at the edges, and that only the rows that changed are copied.
#include "dos/standin/pc.h"
#include "dos/text_console.h"

#include <conio.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

using kaxo::dos_program::TextConsole;

constexpr std::uint32_t video_memory = 0xB8000;

// The character and attribute on the text screen, 1-based.
std::uint16_t screen_cell(int column, int row) {
    return standin::pc().peek16(video_memory +
                                2 * static_cast<std::uint32_t>((row - 1) * 80 + column - 1));
}

TEST(TextConsole, TakesTheGeometryOfTheTextMode) {
    TextConsole console;
    console.init(true);
    con_info info = console.get_info();
    EXPECT_EQ(info.screenheight, 50);
    EXPECT_EQ(info.winbottom, 50);
    EXPECT_EQ(info.screenwidth, 80);
    console.go_to(1, 60);
    EXPECT_EQ(console.row(), 50) << "a row out of range selects the last one";
    console.init(false);
    info = console.get_info();
    EXPECT_EQ(info.screenheight, 25);
    console.go_to(0, 3);
    EXPECT_EQ(console.column(), 80);
    EXPECT_EQ(console.row(), 3);
    console.exit();
}

TEST(TextConsole, WritesCellsWithTheirAttributeAndStaysAtTheLastColumn) {
    TextConsole console;
    console.init(false);
    console.set_background(1);
    console.set_foreground(14);
    console.go_to(79, 2);
    console.put_string("abc");
    EXPECT_EQ(console.column(), 80);
    EXPECT_EQ(console.at(79, 2), 'a' | 0x1E << 8);
    EXPECT_EQ(console.at(80, 2), 'c' | 0x1E << 8) << "the last cell is overwritten";
    console.put_char(218);
    EXPECT_EQ(console.at(80, 2) & 0xFF, 218);
    console.present();
    EXPECT_EQ(screen_cell(80, 2), 218 | 0x1E << 8);
    EXPECT_EQ(wherex(), 80);
    EXPECT_EQ(wherey(), 2);
}

TEST(TextConsole, CopiesOnlyTheRowsThatChanged) {
    TextConsole console;
    console.init(false);
    console.set_background(0);
    console.set_foreground(15);
    console.clear();
    console.present();
    EXPECT_EQ(screen_cell(1, 25), ' ' | 0x0F << 8) << "a full redraw reaches every row";

    // Marks on the screen itself show which rows the next copy rewrites.
    for (int row = 1; row <= 25; ++row)
        standin::pc().poke16(video_memory + 2 * static_cast<std::uint32_t>((row - 1) * 80), 'Q');
    console.go_to(1, 1);
    console.put_char('S');
    console.go_to(5, 7);
    console.clear_to_eol();
    console.present();
    EXPECT_EQ(screen_cell(1, 1), 'S' | 0x0F << 8);
    EXPECT_EQ(screen_cell(1, 7), ' ' | 0x0F << 8);
    for (int row : {2, 6, 8, 25})
        EXPECT_EQ(screen_cell(1, row), 'Q') << "row " << row << " was copied again";
}

} // namespace
