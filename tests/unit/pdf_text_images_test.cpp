/*
 * Checks how UTF-8 text becomes the byte strings a PDF holds, in one-byte font encodings or as
 * UTF-16, and how PPM files become 8-bit RGB samples. Bad text is replaced and conversion goes on,
 * while a bad image throws Failure.
 */
#include "genpdf.dxelib/pdf_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kaxo::pdf;

namespace {
// A literal passed here ends at its first zero byte, so sample data must contain none.
std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}
} // namespace

TEST(PdfText, Utf8BecomesTheFontsEncodings) {
    // The literals are split before "e" because a hex escape would take it as another digit.
    EXPECT_EQ(to_win_ansi("Gr\xC3\xBC\xC3\x9F"
                          "e \xE2\x82\xAC \xE2\x80\x93"),
              "Gr\xFC\xDF"
              "e \x80 \x96");
    EXPECT_EQ(to_win_ansi("\xE4\xB8\xAD x \xF0\x9F\x98\x80"), "? x ?") << "beyond the encoding";
    EXPECT_EQ(to_win_ansi("bad \xC3 \xFF end"), "bad ? ? end") << "damaged sequences";
    EXPECT_EQ(to_font_specific("a\xC3\xBF\xE2\x82\xAC"), "a\xFF?");
    using namespace std::string_literals;
    // U+1F600 less 0x10000 is 0xF600, whose upper and lower ten bits give D83D and DE00. The s
    // suffix keeps the zero bytes.
    EXPECT_EQ(to_utf16_text("A\xCE\xA9\xF0\x9F\x98\x80"), "\xFE\xFF\0A\x03\xA9\xD8\x3D\xDE\x00"s)
        << "a character beyond 16 bits takes a surrogate pair";
    EXPECT_EQ(to_utf16_text("\xC3 \xED\xA0\x80"), "\xFE\xFF\xFF\xFD\0 \xFF\xFD"s)
        << "damaged sequences and a lone surrogate";
    // "\ud83d\ude00" in a script: the interpreter holds the pair's two halves.
    EXPECT_EQ(to_utf16_text("\xED\xA0\xBD\xED\xB8\x80"), "\xFE\xFF\xD8\x3D\xDE\x00"s)
        << "a surrogate pair written as two escapes";
}

TEST(PdfImages, Ppm) {
    const RgbImage p6 = decode_ppm(bytes("P6\n# c\n2 1\n255\n\x01\x02\x03\x04\x05\x06"));
    EXPECT_EQ(p6.width, 2);
    EXPECT_EQ(p6.rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    // With a maximum of 15, the sample 5 becomes 5 * 255 / 15 = 85.
    const RgbImage p3 = decode_ppm(bytes("P3 1 1 15 15 0 5"));
    EXPECT_EQ(p3.rgb, (std::vector<std::uint8_t>{255, 0, 85})) << "scaled to 8 bits";
    EXPECT_THROW(decode_ppm(bytes("P6 2 1 255 \x01\x02")), Failure) << "too few samples";
    EXPECT_THROW(decode_ppm(bytes("P6 99999 99999 255 ")), Failure) << "too large";
}
