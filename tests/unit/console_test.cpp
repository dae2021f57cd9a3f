/*
 * Checks the cursor and colour rules of the 80 x 25 cell grid, and the codes that Linux key events
 * turn into. Grid positions are 1-based, and each test starts from a fresh grid.
 */
#include "edit/cell_grid.h"
#include "linux/linux_keys.h"

#include <gtest/gtest.h>

using kaxo::edit::CellGrid;
using kaxo::linux_program::linux_key_code;

// The 80th character leaves the cursor in column 80, so the last five overwrite that cell: it ends
// with i = 84, while column 79 keeps i = 78.
TEST(CellGrid, WritingStopsAtTheLastColumn) {
    CellGrid grid;
    grid.go_to(1, 3);
    for (int i = 0; i < 85; ++i)
        grid.put_char('a' + i % 26);
    EXPECT_EQ(grid.column(), 80);
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(CellGrid::character(grid.at(79, 3)), 'a' + 78 % 26);
    EXPECT_EQ(CellGrid::character(grid.at(80, 3)), 'a' + 84 % 26);
}

// Each coordinate is corrected by itself: column 81 becomes 80 while row 7 stays.
TEST(CellGrid, OutOfRangeSelectsTheLastColumnOrRow) {
    CellGrid grid;
    grid.go_to(0, 0);
    EXPECT_EQ(grid.column(), 80);
    EXPECT_EQ(grid.row(), 25);
    grid.go_to(81, 7);
    EXPECT_EQ(grid.column(), 80);
    EXPECT_EQ(grid.row(), 7);
}

TEST(CellGrid, ClearingKeepsTheCursorAndUsesTheColours) {
    CellGrid grid;
    grid.set_foreground(5);
    grid.set_background(4);
    grid.go_to(10, 2);
    grid.clear_to_eol();
    EXPECT_EQ(grid.column(), 10);
    EXPECT_EQ(CellGrid::background(grid.at(80, 2)), 4);
    // Clearing starts at the cursor's column, 10, so the cell before it keeps background 0.
    EXPECT_EQ(CellGrid::background(grid.at(9, 2)), 0);
    grid.clear();
    EXPECT_EQ(grid.column(), 10);
    EXPECT_EQ(CellGrid::foreground(grid.at(1, 25)), 5);
}

// The scancode goes into bits 8 to 15 above the character, 47 giving 0x2F00; 0x10000 marks Shift
// and 0x20000 Ctrl. Only some keys carry a mark, and plain characters and Enter drop the scancode.
TEST(LinuxKeys, CodesCarryShiftAndCtrlAsTheConsoleReportsThem) {
    struct Case {
        int scancode, character;
        bool shift, ctrl;
        int code;
    } cases[] = {
        {47, 0, true, false, 0x12F00},   // Shift+F1
        {47, 0, true, true, 0x12F00},    // Ctrl+Shift+F1
        {47, 0, false, true, 0x2F00},    // Ctrl+F1
        {64, 0, true, false, 0x14000},   // Shift+Tab without a character
        {64, 9, true, false, 0x14009},   // Shift+Tab with one
        {64, 9, false, false, 0x4009},   // Tab
        {3, 3, false, true, 0x20003},    // Ctrl+C
        {82, 0, false, true, 0x25200},   // Ctrl+Left
        {82, 0, true, false, 0x5200},    // Shift+Left: the mark is in the shift state
        {1, 'A', true, false, 65},       // Shift+A
        {63, 8, false, true, 0x23F08},   // Ctrl+Backspace
        {77, 127, false, true, 0x24D7F}, // Ctrl+Delete
        {67, 13, false, false, 13},      // Enter
        {78, 0, false, false, 0x4E00},   // Home
    };
    for (const Case& c : cases)
        EXPECT_EQ(linux_key_code(c.scancode, c.character, c.shift, c.ctrl), c.code)
            << c.scancode << "/" << c.character;
}
