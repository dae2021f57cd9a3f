/*
 * Parses short INI texts and looks values up by section and key, to pin down what the reader
 * keeps, trims and drops. Each test goes through the two helpers, parse and value.
 */
#include "core/ini.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

kaxo::IniFile parse(std::string_view text) {
    return kaxo::IniFile::parse({text.data(), text.size()});
}

// Puts a visible word in place of a null result, so that a missing key can be compared and printed
// like a value.
const char* value(const kaxo::IniFile& ini, const char* section, const char* key) {
    const char* v = ini.lookup(section, key);
    return v ? v : "<none>";
}

} // namespace

TEST(Ini, QuotedValuesAreUnescapedAndCutAtTheQuote) {
    const auto ini = parse("Key = \"a\\tb\" ; trailing comment\nnext=\"x\\\"y\"\n");
    EXPECT_STREQ(value(ini, nullptr, "Key"), "a\tb");
    EXPECT_STREQ(value(ini, nullptr, "next"), "x\"y");
}

TEST(Ini, UnquotedValuesKeepInnerBlanksAndLoseTrailingOnes) {
    const auto ini = parse("k = a b ; c   \r\n");
    // Without quotes a semicolon is part of the value; only the blanks and the CR at the end go.
    EXPECT_STREQ(value(ini, nullptr, "k"), "a b ; c");
}

TEST(Ini, SectionsAndCase) {
    const auto ini = parse("top=1\n[main]\nKEY=2\n[abc def\nx=3\n; k=4\n");
    // An empty and a null section both mean the keys before the first header. Names match in
    // either case, and a header without its closing bracket still counts.
    EXPECT_STREQ(value(ini, "", "top"), "1");
    EXPECT_STREQ(value(ini, nullptr, "top"), "1");
    EXPECT_STREQ(value(ini, "MAIN", "key"), "2");
    EXPECT_STREQ(value(ini, "abc def", "x"), "3");
    EXPECT_STREQ(value(ini, "main", "x"), "<none>");
    EXPECT_STREQ(value(ini, nullptr, "k"), "<none>");
}

TEST(Ini, MalformedLinesAreDropped) {
    const auto ini = parse("novalue\nempty=\nq=\"\"\nlast=ok");
    // An empty value, quoted or not, can't be told from a missing key.
    for (const char* key : {"novalue", "empty", "q"})
        EXPECT_STREQ(value(ini, nullptr, key), "<none>");
    EXPECT_STREQ(value(ini, nullptr, "last"), "ok");
}

// A line without a key would leave its value where a key belongs, and every later key would be
// read as the value before it.
TEST(Ini, ALineWithoutAKeyIsDroppedAndTheRestStillRead) {
    const auto ini = parse("=lost\n  = also lost\nw = 640\n[Video]\n=\"q\"\nb = 16\n");
    EXPECT_STREQ(value(ini, nullptr, "w"), "640");
    EXPECT_STREQ(value(ini, "Video", "b"), "16");
    EXPECT_STREQ(value(ini, nullptr, "lost"), "<none>");
    EXPECT_STREQ(value(ini, nullptr, "also lost"), "<none>");
}

// What Windows editors write: a byte-order mark first and CR LF line ends.
TEST(Ini, AByteOrderMarkAndCarriageReturnsAreNoPartOfTheText) {
    const auto keys = parse("\xEF\xBB\xBFw=320\r\nb = 16 \r\n");
    EXPECT_STREQ(value(keys, nullptr, "w"), "320");
    EXPECT_STREQ(value(keys, nullptr, "b"), "16");
    const auto sections =
        parse("\xEF\xBB\xBF[Sec]\r\nk=1\r\n[Unclosed\r\nq = \"x\"\r\n[a b \r\nz=2\r\n");
    EXPECT_STREQ(value(sections, "Sec", "k"), "1");
    EXPECT_STREQ(value(sections, "Unclosed", "q"), "x");
    // The CR is taken off an unclosed header, but the blank before it stays part of the name.
    EXPECT_STREQ(value(sections, "a b ", "z"), "2");
    // A mark anywhere else is text; a header of a CR alone names the empty section.
    EXPECT_STREQ(value(parse("a=\xEF\xBB\xBF\n"), nullptr, "a"), "\xEF\xBB\xBF");
    EXPECT_STREQ(value(parse("x=0\n[\r\nk=1\n"), "", "k"), "1");
}

TEST(Ini, FirstMatchWinsAndKeysKeepInnerBlanks) {
    const auto ini = parse("a key = 1\na key = 2\n");
    EXPECT_STREQ(value(ini, nullptr, "A KEY"), "1");
}

TEST(Ini, BinaryDataIsHarmless) {
    std::string bytes;
    // 37 is odd, so the 512 steps go through all 256 byte values twice, including NUL, line ends,
    // brackets and quotes.
    for (int i = 0; i < 512; ++i)
        bytes += static_cast<char>((i * 37) & 0xFF);
    const auto ini = kaxo::IniFile::parse({bytes.data(), bytes.size()});
    (void)ini.lookup(nullptr, "x");
    (void)ini.lookup("\x01", "\x02");
}
