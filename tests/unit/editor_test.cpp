/*
 * Drives the editor through its line functions, its file functions and its key handler, and checks
 * the text, cursor, messages and saved bytes that result. A test builds an Editor on a file in its
 * own folder, sends key codes and reads the record back, often ending with consistent(). Keys that
 * answer a prompt or close a box are pushed on the console before the key that opens it, because
 * that call reads them before it returns. The file size limit and Kaxo.boot_zip belong to the
 * whole process, so the tests that change them put them back.
 */
#include "editor_support.h"

#include "core/kaxo.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include <zip.h>

using namespace editor_test;

TEST(Lines, GrowByFourTenthsAndKeepTheListNonEmpty) {
    Editor ed;
    textline* l = ed->first;
    for (int i = 0; i < 81; ++i)
        lin_appendch(ed.get(), l, 'a');
    // 112 is 80 plus four tenths of it: the 81st character was the first that did not fit.
    EXPECT_EQ(l->size, 112u);
    EXPECT_EQ(l->length, 81u);

    // Removing the only line empties it and keeps the node, so `l` stays valid and the record
    // still has a first line. The null answer says that no line follows.
    EXPECT_EQ(lin_removeline(ed.get(), l), nullptr);
    EXPECT_EQ(ed->first, l);
    EXPECT_EQ(l->length, 0u);
    // lin_getline counts from 0 and answers null on both sides of the range.
    EXPECT_EQ(lin_getline(ed.get(), 0), l);
    EXPECT_EQ(lin_getline(ed.get(), 1), nullptr);
    EXPECT_EQ(lin_getline(ed.get(), -1), nullptr);
}

TEST(Lines, SplitAndJoin) {
    Editor ed("abc");
    // Splitting at column 0 moves the whole text down and leaves an empty line above it. Both
    // halves then have a line end, though "abc" was loaded without one.
    lin_splitline(ed.get(), ed->first, 0);
    EXPECT_EQ(ed.text(), "\nabc\n");
    lin_joinnext(ed.get(), ed->first);
    // Joining with the last line takes its place: no empty line is left behind.
    EXPECT_EQ(ed.text(), "abc\n");
    EXPECT_EQ(ed->first->next, nullptr);
    lin_splitline(ed.get(), ed->first, 3);
    EXPECT_EQ(ed.text(), "abc\n\n");

    // Onto the previous line, from the middle and from the end of the text.
    Editor three("one\ntwo\nthree");
    // The answer is the line that follows the joined one after the call: "three" here, and null in
    // the second join, when nothing is left below.
    EXPECT_EQ(lin_joinprev(three.get(), three->first->next), three->first->next);
    EXPECT_EQ(three.text(), "onetwo\nthree");
    EXPECT_EQ(lin_joinprev(three.get(), three->first->next), nullptr);
    EXPECT_EQ(three.text(), "onetwothree");
    EXPECT_EQ(three->first->next, nullptr);
}

TEST(Lines, RemovingTheCursorLineWhenFirstAndTopMovesAllThree) {
    // Cursor and top both start on the first line, so three pointers refer to the node being
    // removed. One left behind would point to freed memory.
    Editor ed("one\ntwo\n");
    textline* second = ed->first->next;
    lin_removeline(ed.get(), ed->first);
    EXPECT_EQ(ed->first, second);
    EXPECT_EQ(ed->cursor, second);
    EXPECT_EQ(ed->top, second);
}

// A precondition that is broken stops the program with the condition it names.
TEST(LinesDeathTest, BrokenPreconditionsNameTheirCondition) {
#ifdef NDEBUG
    // Without assertions the calls below would run on with their conditions broken instead of
    // stopping.
    GTEST_SKIP() << "assertions are compiled out";
#endif
    // One line of two characters breaks each condition: nothing lies right of column 2 or left of
    // column 0, and there is no next or previous line. Each death test runs its call in a child
    // process, so `ed` is unchanged for the next.
    Editor ed("ab");
    EXPECT_DEATH(lin_delch_right(ed.get(), ed->first, 2), "x < l->length");
    EXPECT_DEATH(lin_delch_left(ed.get(), ed->first, 0), "x > 0");
    EXPECT_DEATH(lin_joinnext(ed.get(), ed->first), "succ");
    EXPECT_DEATH(lin_joinprev(ed.get(), ed->first), "pred");
}

TEST(File, LoadAndSaveKeepTheBytes) {
    // The binary case passes its size because a string made from the bare literal would end at the
    // zero byte; the - 1 drops the literal's closing zero. No case has a tab or a carriage return,
    // since loading changes those.
    const std::string cases[] = {
        "",
        "no line end at the end",
        "line end at the end\n",
        "two\n\nempty lines\n\n",
        std::string("binary\0\x01\xff\x80 bytes\n", sizeof "binary\0\x01\xff\x80 bytes\n" - 1),
        std::string(100000, 'x') + "\nshort\n",
    };
    for (const std::string& bytes : cases) {
        Editor ed(bytes);
        EXPECT_TRUE(consistent(ed.get()));
        EXPECT_EQ(ed->changed, 0);
        // Every one of them shows, also with the cursor at the end of its longest line.
        ed.keys({key_end, key_ctrl_end, key_pgup, key_end});
        EXPECT_TRUE(consistent(ed.get()));
        // An empty answer means that the save succeeded; otherwise it is the error text.
        EXPECT_EQ(edi_save(ed.get(), ed.name.c_str()), "");
        EXPECT_EQ(read_bytes(ed.name), bytes);
    }
}

TEST(File, TabsBecomeSpacesAndCarriageReturnsGo) {
    // A tab fills up to the next multiple of four: at column 0 it becomes four spaces, after "ab"
    // only two.
    Editor ed("\tA\r\nab\tc\r\n");
    EXPECT_EQ(ed.text(), "    A\nab  c\n");
}

// A folder is refused before reading; a regular file whose reading fails (the process's own
// memory, unmapped at its start) is refused, not loaded cut short.
TEST(File, ReadErrorIsReported) {
    Editor ed;
    for (const auto& [name, want] : {std::pair{ed.dir.path().string(), EISDIR},
                                     std::pair{std::string("/proc/self/mem"), EIO}}) {
        edi* e = lin_newedi("script", ed.term);
        const char* error = edi_load(e, name.c_str());
        ASSERT_NE(error, nullptr) << name;
        EXPECT_STREQ(error, std::strerror(want)) << name;
        lin_freeedi(e);
    }
}

TEST(File, AnUnreadableScriptEndsTheEditor) {
    Editor ed;
    // The folder itself is passed as the script, so loading fails. The console must be closed when
    // edi_edit returns, also on this path.
    EXPECT_EQ(edi_edit(ed.term, ed.dir.path().c_str(), false, nullptr), answer_unloadable);
    EXPECT_FALSE(ed.console.is_open());
}

TEST(File, SaveKeepsPermissionsAndFollowsLinks) {
    Editor ed("old\n");
    ASSERT_EQ(chmod(ed.name.c_str(), 0640), 0);
    const auto link = ed.dir / "link.js";
    std::filesystem::create_symlink("text.js", link);
    ed.type("new ");
    ASSERT_EQ(edi_save(ed.get(), link.c_str()), "");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(ed.name), "new old\n");
    struct stat st {};
    ASSERT_EQ(stat(ed.name.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Two entries, text.js and link.js: the save may leave no helper file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ed.dir.path()), {}), 2);
}

TEST(File, FailedSaveLeavesTheOldFileAndTheChangedMark) {
    Editor ed("old text\n");
    // The text is now 5000 + 9 = 5009 bytes, well over the limit of 1024 set below.
    ed.type(std::string(5000, 'x'));
    // A file size limit makes the write fail as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const int answer = ed.keys({key_f4});
    // Restored before any check, since the limit applies to every file the process writes, test
    // output included.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(answer, 0) << "a failed save must not start the run";
    EXPECT_EQ(read_bytes(ed.name), "old text\n");
    EXPECT_EQ(ed->changed, 1);
    EXPECT_TRUE(ed.console.was_shown(std::strerror(EFBIG)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ed.dir.path()), {}), 1);
}

// One row of the command table: the text and cursor before, the keys, and the text and cursor
// wanted after. Lines count from 1 and columns from 0; `shift` holds for all keys of the row.
struct CommandCase {
    const char* name;
    const char* text;
    int line, x;
    std::vector<int> keys;
    bool shift;
    const char* expected;
    int expected_line, expected_x;
};

TEST(Commands, EditAsTheKeysSay) {
    const CommandCase cases[] = {
        {"tab at 4", "abcd", 1, 4, {key_tab}, false, "abcd    ", 1, 8},
        {"tab at 5", "abcde", 1, 5, {key_tab}, false, "abcde   ", 1, 8},
        {"shift+tab", "      x", 1, 1, {key_shift_tab}, false, "  x", 1, 0},
        {"enter indents", "    foo(bar)", 1, 8, {key_enter}, false, "    foo(\n    bar)\n", 2, 4},
        {"backspace joins",
         "1\n2\n3\nfour\nfive",
         5,
         0,
         {key_backspace},
         false,
         "1\n2\n3\nfourfive",
         4,
         4},
        {"delete joins", "ab\ncd", 1, 2, {key_delete}, false, "abcd", 1, 2},
        {"ctrl+d", "a\nb\nc", 2, 0, {key_delete_line}, false, "a\nc", 2, 0},
        {"ctrl+d last line", "a\nbc", 2, 1, {key_delete_line}, false, "a\n", 2, 0},
        {"word left", "foo  bar", 1, 8, {key_ctrl_left, key_ctrl_left}, false, "foo  bar", 1, 3},
        {"word right", "foo  bar", 1, 0, {key_ctrl_right, key_ctrl_right}, false, "foo  bar", 1, 5},
        {"ctrl+backspace", "foo bar", 1, 7, {key_ctrl_backspace}, false, "foo ", 1, 4},
        {"ctrl+delete", "foo bar", 1, 0, {key_ctrl_delete}, false, " bar", 1, 0},
        {"end, home", "abc", 1, 1, {key_end}, false, "abc", 1, 3},
        {"ctrl+end", "a\nbb\nccc", 1, 0, {key_ctrl_end}, false, "a\nbb\nccc", 3, 3},
        {"cut and paste", "abcdef", 1, 1, {key_right, key_right, key_right}, true, "abcdef", 1, 4},
    };
    for (const CommandCase& c : cases) {
        // Adds the row's name to any failure below, which would otherwise show only the loop's
        // line.
        SCOPED_TRACE(c.name);
        Editor ed(c.text);
        ed.move_to(c.line, c.x);
        for (int key : c.keys)
            edi_key(ed.get(), ed.state, key, c.shift);
        EXPECT_EQ(ed.text(), c.expected);
        EXPECT_EQ(ed->line_no, c.expected_line);
        EXPECT_EQ(ed->x, c.expected_x);
        EXPECT_TRUE(consistent(ed.get()));
    }
}

TEST(Selection, ShiftMovesSelectAndCopyCutPasteUseIt) {
    Editor ed("abcdef\nline two\n");
    ed.move_to(1, 2);
    ed.keys({key_right, key_right, key_right}, true);
    const sel_box s = edi_get_selection(ed.get());
    EXPECT_EQ(s.start_x, 2);
    // The end column is not part of the selection: 2 to 5 covers "cde", and the cut leaves "abf".
    EXPECT_EQ(s.end_x, 5);
    ed.keys({key_cut});
    EXPECT_EQ(ed.text(), "abf\nline two\n");
    EXPECT_FALSE(edi_has_selection(ed.get()));
    ed.keys({key_down, key_end, key_paste});
    EXPECT_EQ(ed.text(), "abf\nline twocde\n");

    // Across lines, backwards.
    ed.keys({key_up}, true);
    ed.keys({key_copy});
    EXPECT_STREQ(ed->cnp, "\nline twocde");
    ed.keys({key_left});
    EXPECT_FALSE(edi_has_selection(ed.get()));
}

TEST(Selection, PastingALineEndBreaksWithoutIndent) {
    Editor ed("    x");
    ed.move_to(1, 5);
    edi_clear_cnp(ed.get());
    // Fills the clipboard directly, so the buffer must hold four bytes after the clearing; cnp_len
    // leaves out the closing zero.
    std::strcpy(ed->cnp, "a\nb");
    ed->cnp_len = 3;
    ed.keys({key_paste});
    // "b" starts at column 0, whereas the Enter key would have repeated the four spaces of the
    // line above.
    EXPECT_EQ(ed.text(), "    xa\nb\n");
}

TEST(Selection, ClipboardGrowsForLongLines) {
    Editor ed(std::string(10000, 'q') + "\n");
    ed.keys({key_end}, true);
    ed.keys({key_copy});
    EXPECT_EQ(ed->cnp_len, 10000);
    // The buffer must keep at least two bytes more than the copied text.
    EXPECT_GE(ed->cnp_size, 10002);
}

TEST(Selection, EditsNeverLeaveTheAnchorOutsideTheText) {
    // Each of these once kept a selection whose anchor then lay past the changed text, so that a
    // following Delete removed text that was not selected or stopped the program.
    const std::vector<int> edits[] = {
        {key_enter},          {key_tab},         {key_shift_tab}, {key_delete_line},
        {key_ctrl_backspace}, {key_ctrl_delete},
    };
    for (const auto& edit : edits) {
        Editor ed("    first line\nsecond line\nthird");
        ed.move_to(2, 11);
        ed.keys({key_up, key_left}, true);
        for (int key : edit)
            ed.keys({key});
        EXPECT_TRUE(consistent(ed.get())) << edit[0];
        const std::string before = ed.text();
        ed.keys({key_delete});
        EXPECT_TRUE(consistent(ed.get())) << edit[0];
        // Delete without a selection takes one character or line end at most, so a selection that
        // outlived the edit would show. The subtraction is unsigned: a text that grew would give a
        // huge number and fail as well.
        EXPECT_LE(before.size() - ed.text().size(), 1u) << edit[0];
    }
}

TEST(Search, FindsIgnoringCaseAndStepsFromHitToHit) {
    Editor ed("foo\nxx FOO\nno\nfoo!\n");
    // These four keys answer the prompt that Find opens. The mixed case of "fOo" must not matter.
    ed.console.push_key('f');
    ed.console.push_key('O');
    ed.console.push_key('o');
    ed.console.push_key(key_enter);
    ed.keys({key_find});
    EXPECT_EQ(ed->line_no, 2);
    EXPECT_EQ(ed->x, 3);
    EXPECT_EQ(ed->top, ed->cursor);
    ed.keys({key_find_again});
    EXPECT_EQ(ed->line_no, 4);
    ed.keys({key_find_again});
    EXPECT_EQ(ed->line_no, 4);
    EXPECT_EQ(ed->x, 0);
    EXPECT_TRUE(consistent(ed.get()));
}

TEST(Search, MissesAndBadLineNumbersShowMessages) {
    Editor ed("one\ntwo\n");
    ed.console.push_key('z');
    ed.console.push_key(key_enter);
    // The space closes the message box, after the letter and Enter have answered the prompt.
    ed.console.push_key(' ');
    ed.keys({key_find});
    EXPECT_TRUE(ed.console.was_shown("| Search string not found. |"));

    // Enter alone gives no line number, which is answered with the same message as a line that
    // does not exist.
    ed.console.push_key(key_enter);
    ed.console.push_key(' ');
    ed.keys({key_goto});
    EXPECT_TRUE(ed.console.was_shown("| Line not found! |"));

    ed.console.push_key('x');
    ed.console.push_key('2');
    ed.console.push_key(key_enter);
    ed.keys({key_goto});
    EXPECT_EQ(ed->line_no, 2);
    EXPECT_TRUE(consistent(ed.get()));
}

TEST(Paging, PageUpOnTheFirstScreenMovesNothing) {
    std::string text;
    for (int i = 1; i <= 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    Editor ed(text);
    ed.keys({key_down, key_down, key_pgup});
    EXPECT_EQ(ed->line_no, 3);
    ed.keys({key_pgdn});
    // A page is 23 lines here: 3 + 23 = 26. The view moves along with the cursor, so the row stays
    // 2.
    EXPECT_EQ(ed->line_no, 26);
    EXPECT_EQ(ed->row, 2);
    EXPECT_TRUE(consistent(ed.get()));
    ed.keys({key_ctrl_end, key_pgdn});
    // 100 line ends make 101 lines, the last one empty. Page Down from there moves nothing.
    EXPECT_EQ(ed->line_no, 101);
    EXPECT_TRUE(consistent(ed.get()));
}

TEST(Quit, AsksOnlyWhenChanged) {
    Editor ed("x");
    // No key is pushed here, because an unchanged text is left without a question.
    EXPECT_EQ(ed.keys({key_f10}), answer_quit);
    ed.type("y");
    // 'q' is no answer to the question, 'n' keeps the editor open with answer 0, and further down
    // the capital 'Y' counts as yes.
    ed.console.push_key('q');
    ed.console.push_key('n');
    EXPECT_EQ(ed.keys({key_f10}), 0);
    ed.console.push_key('Y');
    EXPECT_EQ(ed.keys({key_f10}), answer_quit);
}

TEST(Run, SavesFirstAndAnswersRun) {
    Editor ed("a");
    ed.type("b");
    // The save comes before the answer, so the caller that gets answer_run finds the typed text in
    // the file and the changed mark cleared.
    EXPECT_EQ(ed.keys({key_f4}), answer_run);
    EXPECT_EQ(read_bytes(ed.name), "ba");
    EXPECT_EQ(ed->changed, 0);
}

// A seeded stream of keys, with and without Shift, keeps the record consistent; every deletion
// of a selection removes exactly the selected text.
TEST(RandomKeys, KeepCursorRowLineAndTopConsistent) {
    // Enter is listed twice and so comes up twice as often as any other key, 2 in 35.
    const int keys[] = {'a',
                        'b',
                        ' ',
                        '(',
                        key_enter,
                        key_enter,
                        key_tab,
                        key_shift_tab,
                        key_backspace,
                        key_delete,
                        key_ctrl_backspace,
                        key_ctrl_delete,
                        key_left,
                        key_right,
                        key_up,
                        key_down,
                        key_home,
                        key_end,
                        key_pgup,
                        key_pgdn,
                        key_ctrl_left,
                        key_ctrl_right,
                        key_ctrl_home,
                        key_ctrl_end,
                        key_copy,
                        key_cut,
                        key_paste,
                        key_delete_line,
                        key_find_again,
                        key_f8,
                        key_f9,
                        key_f1,
                        key_shift_f1,
                        key_goto,
                        key_find};
    std::string text;
    // The indent runs from 0 to 18 spaces in steps of three, giving the indenting and word keys
    // varied lines to work on.
    for (int i = 0; i < 60; ++i)
        text += std::string(static_cast<std::size_t>(i % 7) * 3, ' ') + "Line" + std::to_string(i) +
                " foo(bar);\n";
    Editor ed(text);
    // Gives "find again" something to look for before the stream has opened a Find prompt.
    ed.state.search = "foo";
    // The fixed seed makes a failing step repeatable. This holds within one standard library: the
    // generator's numbers are standard, but how uniform_int_distribution maps them is not.
    std::mt19937 random(20261229);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(keys) - 1);
    for (int step = 0; step < 20000; ++step) {
        const int key = keys[pick(random)];
        const bool shift = random() % 3 == 0;
        std::string expected;
        // Asked before the key is carried out, since the key itself ends the selection.
        const bool deletes_selection =
            edi_has_selection(ed.get()) &&
            (key == key_backspace || key == key_delete || key == key_cut);
        if (deletes_selection) {
            // The text with the selected range cut out.
            const sel_box s = edi_get_selection(ed.get());
            const std::string all = ed.text();
            std::size_t offset = 0, start = 0, end = 0;
            int line = 1;
            for (const textline* l = ed->first; l; l = l->next, ++line) {
                if (line == s.start_line) start = offset + s.start_x;
                if (line == s.end_line) end = offset + s.end_x;
                offset += l->length + (l->newline ? 1 : 0);
            }
            expected = all.substr(0, start) + all.substr(end);
        }
        ed.console.rearm();
        edi_key(ed.get(), ed.state, key, shift);
        // ASSERT ends the test at the first bad step; later keys would run on a broken record and
        // hide the one that broke it.
        ASSERT_TRUE(consistent(ed.get())) << "step " << step << " key " << key;
        if (deletes_selection) {
            ASSERT_EQ(ed.text(), expected) << "step " << step;
        }
    }
}

// Shift+F1 opens the help in the boot archive at the heading of the word under the cursor; a
// heading on the file's first line has no line end before it and is not found. Constants with
// underscores are words too.
TEST(Help, WordHelpOpensAtTheWordsHeading) {
    std::string help = "### Input first\n";
    // Sixty lines between headings keep two of them from being on screen together, so a heading
    // that was shown tells where the help opened.
    const auto filler = [&] {
        for (int i = 0; i < 60; ++i)
            help += "filler " + std::to_string(i) + "\n";
    };
    filler();
    help += "### Setup()\nabout Setup\n";
    filler();
    help += "### PDF_COURIER\n";
    filler();
    help += "### PDF_TIMES\n";
    filler();
    // Opens word help with the cursor at column x of `text` and tells whether `heading` and
    // `other` appeared. Each call makes its own editor and archive, so no screen carries over from
    // the call before.
    const auto shown_for = [&](const char* text, int x, const char* heading = "| ### Setup()",
                               const char* other = "| ### Input") {
        Editor ed(text);
        const auto archive = ed.dir / "JSBOOT.ZIP";
        int error = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_CREATE, &error);
        // The final 0 leaves the buffer with the caller, and libzip reads it only in zip_close, so
        // `help` must live until then.
        zip_source_t* src = zip_source_buffer(z, help.data(), help.size(), 0);
        zip_file_add(z, "JSBOOT/help.txt", src, 0);
        EXPECT_EQ(zip_close(z), 0);
        const std::string boot = archive.string();
        char* old_boot = Kaxo.boot_zip;
        Kaxo.boot_zip = const_cast<char*>(boot.c_str());
        ed->x = x;
        ed.keys({key_shift_f1});
        // Put back before returning, because `boot` ends with this call and the global would point
        // to freed text.
        Kaxo.boot_zip = old_boot;
        return std::pair{ed.console.was_shown(heading), ed.console.was_shown(other)};
    };
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(shown_for("Setup();\n", x), std::pair(true, false)) << x;
    // With no heading found the help opens at its start, where the "Input" line is in view.
    EXPECT_EQ(shown_for("Input\n", 2), std::pair(false, true));
    EXPECT_EQ(shown_for("(Setup)\n", 0), std::pair(false, true)) << "no word at a bracket";
    // PDF_TIMES covers columns 4 to 12. A word cut at the underscore would be "PDF", whose first
    // match is the PDF_COURIER heading, so that heading must not appear.
    for (int x = 4; x < 13; ++x)
        EXPECT_EQ(shown_for("x = PDF_TIMES;\n", x, "| ### PDF_TIMES", "| ### PDF_COURIER"),
                  std::pair(true, false))
            << x;
}

TEST(Template, NewNameStartsFromTheArchiveTemplate) {
    Editor ed;
    const auto archive = ed.dir / "JSBOOT.ZIP";
    {
        int error = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_CREATE, &error);
        static const char body[] = "function Setup() {}\n";
        zip_source_t* src = zip_source_buffer(z, body, sizeof body - 1, 0);
        zip_file_add(z, "JSBOOT/template.txt", src, 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    const std::string boot = archive.string();
    char* old_boot = Kaxo.boot_zip;
    Kaxo.boot_zip = const_cast<char*>(boot.c_str());
    // A name that is a link to no file yet makes the file that it points to.
    std::filesystem::create_symlink("made.js", ed.dir / "link.js");
    // Pairs the name that is opened with the file that must then exist: through the link, the text
    // has to land in made.js.
    for (const auto& [name, made] : {std::pair{"new.js", "new.js"}, {"link.js", "made.js"}}) {
        SCOPED_TRACE(name);
        const auto script = ed.dir / name;
        ed.console.push_key(' '); // closes "New file: Template loaded!"
        // F10 asks only about a changed text; the 'y' pushed next is there to answer it.
        ed.console.push_key(key_f10);
        ed.console.push_key('y');
        const int answer = edi_edit(ed.term, script.c_str(), false, nullptr);
        EXPECT_EQ(answer, answer_quit);
        EXPECT_TRUE(ed.console.was_shown("New file: Template loaded!"));
        EXPECT_EQ(read_bytes(ed.dir / made), "function Setup() {}\n");
        EXPECT_FALSE(ed.console.is_open());
    }
    // The save wrote through the link and did not put a regular file in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(ed.dir / "link.js"));
    Kaxo.boot_zip = old_boot;
}

// A save in place that was cut short left a copy of the file's old content beside it: the
// editor names it in a box when it opens the file, and takes nothing from it.
TEST(File, ACopyLeftByACutSaveIsNamedAtOpen) {
    // Only the folder, file and terminal of `ed` are used; edi_edit is given the name and not this
    // record.
    Editor ed("half new");
    const auto copy = ed.dir / "text.js.kaxo-old-k3pt0a";
    write_bytes(copy, "the old text\n");
    ed.console.push_key(' ');
    // No 'y' follows, because the text is unchanged and F10 leaves without a question.
    ed.console.push_key(key_f10);
    EXPECT_EQ(edi_edit(ed.term, ed.name.c_str(), false, "last error"), answer_quit);
    EXPECT_TRUE(ed.console.was_shown("A save of this file did not finish"));
    EXPECT_TRUE(ed.console.was_shown(copy.c_str()));
    // The copy and the half-written file both keep their bytes: which one to use is left to the
    // user.
    EXPECT_EQ(read_bytes(copy), "the old text\n");
    EXPECT_EQ(read_bytes(ed.name), "half new");
}
