/*
 * Runs the editor on a console in memory and checks what it draws: syntax colours, the status and
 * key rows, scrolling, selection and the dialogs. Dialogs read their keys from the console's
 * queue, so a test queues them before the call. A dialog's picture is then looked up with
 * was_shown, which searches the screens kept at the last key reads, while cell and text read the
 * screen as it is now. Row 1 holds the status, so text line n stands in row n + 1.
 */
#include "editor_support.h"

#include "edit/syntax.h"

#include <cstring>

using namespace editor_test;

namespace {

int colour(Colour c) {
    return linux_look.number(c);
}

// The foreground of text row `line` (1-based within the text) at screen column `column`.
int fg(const Editor& ed, int line, int column) {
    return ed.console.cell(column, line + 1).fg;
}

} // namespace

TEST(Display, ColoursWordsStringsAndComments) {
    Editor ed("// a 'quote' and Setup\n"
              "var s = \"no // comment\";\n"
              "function Setup() { mySetup(); x.length; y.Stop(); my_if; }\n");
    edi_redraw(ed.get());
    for (int column : {1, 6, 20}) // comment to the end, quotes and words included
        EXPECT_EQ(fg(ed, 1, column), colour(Colour::cyan)) << column;
    EXPECT_EQ(fg(ed, 2, 1), colour(Colour::yellow)); // var
    // The string fills columns 9 to 23, and the // inside it must not start a comment.
    for (int column = 9; column <= 23; ++column)     // the whole string, quotes included
        EXPECT_EQ(fg(ed, 2, column), colour(Colour::green)) << column;
    const std::string line3 = ed.console.text(4);
    // find counts from 0 and columns from 1. It returns the first match, so "Setup" is the
    // function's own name and not the end of mySetup.
    const auto at = [&](const char* word) { return static_cast<int>(line3.find(word)) + 1; };
    EXPECT_EQ(fg(ed, 3, at("function")), colour(Colour::light_green));
    EXPECT_EQ(fg(ed, 3, at("Setup")), colour(Colour::magenta));
    // Two columns on is the S of mySetup: a known word inside a longer one is not coloured.
    EXPECT_EQ(fg(ed, 3, at("mySetup") + 2), colour(Colour::white));
    EXPECT_EQ(fg(ed, 3, at(".length")), colour(Colour::light_cyan));
    EXPECT_EQ(fg(ed, 3, at("Stop")), colour(Colour::light_red));
    EXPECT_EQ(fg(ed, 3, at("my_if") + 3), colour(Colour::light_magenta)); // '_' ends a word
}

// The word table: 650 rows before its end row, each length the word's own but the comment's,
// and where a word occurs twice the earlier row (and colour) wins.
TEST(Display, WordTableRows) {
    int rows = 0;
    for (; edi_syntax[rows].word; ++rows) {
        // Row 0 is the comment's; its length is -1 and not that of its word, as checked after the
        // loop.
        if (rows == 0) continue;
        EXPECT_EQ(edi_syntax[rows].length,
                  static_cast<std::int32_t>(std::strlen(edi_syntax[rows].word)))
            << edi_syntax[rows].word;
    }
    EXPECT_EQ(rows, 650);
    EXPECT_EQ(edi_syntax[0].length, -1);
    Editor ed("x.length; SavePngImage; a.SavePngImage\n");
    edi_redraw(ed.get());
    EXPECT_EQ(fg(ed, 1, 2), colour(Colour::light_cyan)); // not the later yellow .length
    EXPECT_EQ(fg(ed, 1, 11), colour(Colour::light_red)); // not the later red row
    EXPECT_EQ(fg(ed, 1, 26), colour(Colour::yellow));    // .SavePngImage has a row of its own
}

TEST(Display, StatusRowAndFunctionKeys) {
    Editor ed("abc\n");
    ed.keys({key_right});
    EXPECT_EQ(ed.console.text(1).substr(0, 20), "Kaxo V1.12   " + ed.name.substr(0, 7));
    // Index 71 is column 72, so the position field fills the last nine columns. The line feed
    // after abc makes a second, empty line.
    EXPECT_EQ(ed.console.text(1).substr(71), "0001/0002");
    EXPECT_EQ(ed.console.text(25),
              "1Help   2       3Save   4Run    5       6       7Find   8       9Log    10Exit  ");
    // With an error text set, F8 gets a label of its own on red. Column 58 is the E of ErrMsg.
    ed->error_text = "boom";
    ed.type("x");
    EXPECT_EQ(ed.console.text(1)[11], '*');
    ed.keys({key_down, key_up}, true); // a selection forces a full redraw
    EXPECT_EQ(ed.console.text(25).substr(55, 8), " 8ErrMsg");
    EXPECT_EQ(ed.console.cell(58, 25).bg, colour(Colour::red));
}

TEST(Display, LongLinesScrollWithTheCursor) {
    // The cursor stays in column 79, so the first column shown is 100 - 78 = 22.
    Editor ed(std::string(200, 'a') + "b");
    ed->x = 100;
    edi_redraw(ed.get());
    EXPECT_EQ(ed.console.column(), 79);
    // Columns 22 to 100 are shown; at most 79 characters.
    EXPECT_EQ(ed.console.text(2).substr(0, 79), std::string(79, 'a'));
    EXPECT_EQ(ed.console.text(2)[79], ' ');
}

TEST(Display, TypingRedrawsOnlyTheCursorLine) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line\n";
    Editor ed(text);
    // A key before the counter is reset keeps the first drawing of the screen out of the count.
    ed.keys({key_down});
    ed.console.reset_writes();
    ed.type("x");
    const long one_row = ed.console.writes();
    // The status row (written whole, then its position field again) and one text row.
    EXPECT_LE(one_row, 2 * MemoryConsole::columns + 9);
    ed.console.reset_writes();
    ed.keys({key_down}, true);
    // Extending a selection redraws everything, up to 25 x 80 = 2000 cells, against at most 169
    // for the typed character.
    EXPECT_GT(ed.console.writes(), 10 * one_row);
}

TEST(Display, SelectionIsBlue) {
    Editor ed("abcdef\n");
    ed.move_to(1, 1);
    ed.keys({key_right, key_right}, true);
    // Columns 1 and 4 border the selection on both sides and have to stay black.
    EXPECT_EQ(ed.console.cell(1, 2).bg, colour(Colour::black));
    EXPECT_EQ(ed.console.cell(2, 2).bg, colour(Colour::blue));
    EXPECT_EQ(ed.console.cell(3, 2).bg, colour(Colour::blue));
    EXPECT_EQ(ed.console.cell(4, 2).bg, colour(Colour::black));
}

TEST(Dialogs, MessageBoxSizesAndWraps) {
    Editor ed;
    ed.console.push_key(' ');
    dlg_message(ed.get(), "hi");
    // The prompt sets the smallest width: 15 characters, a dash on each side and two corners make
    // 19, though the text has only two.
    EXPECT_TRUE(ed.console.was_shown("+-----------------+"));
    EXPECT_TRUE(ed.console.was_shown("+-<Press any key>-+"));

    const std::string long_line(100, 'w');
    ed.console.push_key(' ');
    dlg_message(ed.get(), long_line.c_str());
    // 78 columns wide: 75 characters on the first row, the other 25 on the next.
    EXPECT_TRUE(ed.console.was_shown("| " + std::string(75, 'w') + "|"));
    EXPECT_TRUE(ed.console.was_shown("| " + std::string(25, 'w') + std::string(50, ' ') + "|"));
}

TEST(Dialogs, ErrorLongerThanTheScreenStillShows) {
    // Sixty lines do not fit on 25 rows, yet both the first line and the closing prompt have to be
    // visible.
    std::string error;
    for (int i = 0; i < 60; ++i)
        error += "at line " + std::to_string(i) + "\n";
    Editor ed("x");
    ed.console.push_key(' ');
    // The editor gets a pointer into error, which therefore has to live until the redraw is over.
    ed->message = error.c_str();
    edi_redraw(ed.get());
    EXPECT_TRUE(ed.console.was_shown("| at line 0"));
    EXPECT_TRUE(ed.console.was_shown("<Press any key>"));
    EXPECT_TRUE(consistent(ed.get()));
}

TEST(Dialogs, InputAndYesNo) {
    Editor ed;
    std::string text;
    // Two Backspaces leave nothing of the first two keys. Left moves the cursor without changing
    // the text, so Enter returns 23.
    for (int key : std::initializer_list<int>{'a', '1', key_backspace, key_backspace, '2', '3',
                                              key_left, key_enter})
        ed.console.push_key(key);
    EXPECT_EQ(dlg_askstring(ed.get(), text, "1234567890", "Title"), 1);
    EXPECT_EQ(text, "23");
    // The x answers neither yes nor no, and the dialog reads on to the Y. Had x ended it, the Y
    // would still be queued and answer the second question.
    ed.console.push_key('x');
    ed.console.push_key('Y');
    EXPECT_EQ(dlg_yesno(ed.get(), "Really do it?"), 1);
    ed.console.push_key(key_escape);
    EXPECT_EQ(dlg_yesno(ed.get(), "Really do it?"), 0);
}

TEST(Dialogs, ViewerMarksAndHeadings) {
    std::string text = "# Title\n";
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += "### Setup()\nabout Setup\n";
    Editor ed;
    int position = 0;
    ed.console.push_key(key_down);
    ed.console.push_key(key_escape);
    EXPECT_EQ(dlg_textview(ed.get(), text.c_str(), &position), 0);
    EXPECT_TRUE(ed.console.was_shown("-+ \n")); // nothing above at first
    EXPECT_TRUE(ed.console.was_shown("v+ \n")); // more below
    EXPECT_TRUE(ed.console.was_shown("^+ \n")); // after Down
    // The position is an offset into the text: one line down is past "# Title" and its line feed,
    // 8 characters.
    EXPECT_EQ(position, 8);

    const auto help = ed.dir / "help.txt";
    write_bytes(help, text);
    position = 0;
    ed.console.push_key(key_escape);
    dlg_fileview(ed.get(), help.c_str(), &position, false, "Setup");
    // The search for a heading stops at the line feed before it, not at the heading itself.
    EXPECT_EQ(text.substr(static_cast<std::size_t>(position), 5), "\n### ");
    ed.console.push_key(key_delete);
    // Delete closes the viewer with 1, Escape with 0, so a caller can tell them apart.
    EXPECT_EQ(dlg_textview(ed.get(), text.c_str(), &position), 1);
}

TEST(Dialogs, LogViewerEmptiesOnDelete) {
    Editor ed;
    const auto log = ed.dir / "log.txt";
    write_bytes(log, "old log\n");
    // With the fourth argument true, Delete empties the file on disk and not only the view.
    ed.console.push_key(key_delete);
    dlg_fileview(ed.get(), log.c_str(), nullptr, true, nullptr);
    EXPECT_EQ(read_bytes(log), "");
    ed.console.push_key(' ');
    // A file that cannot be opened gives a message box, which takes the queued space to close.
    dlg_fileview(ed.get(), (ed.dir / "missing").c_str(), nullptr, false, nullptr);
    EXPECT_TRUE(ed.console.was_shown("cannot open file"));
}
