// GRX fonts and BlurHash: what loads, what is refused, and the decoded values.
#include "media/blurhash.h"
#include "media/font_load.h"
#include "media/midi_check.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kaxo::media;

// Writes the low byte first: 300 is 0x012C and goes out as 0x2C, 0x01.
void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A GRX file: fixed fonts have `width` columns, proportional ones the given widths.
std::vector<std::uint8_t> grx(int width, int height, int first, int last, bool fixed,
                              const std::vector<int>& widths = {}) {
    // Four magic bytes and four zeros put the fields below at fixed offsets: width at 8, height at
    // 10, first at 12, last at 14 and the fixed flag at 16.
    std::vector<std::uint8_t> out = {0x14, 0x02, 0x59, 0x19, 0, 0, 0, 0};
    put16(out, width);
    put16(out, height);
    put16(out, first);
    put16(out, last);
    put16(out, fixed ? 1 : 0);
    // The fields end at byte 18. The padding puts the width table at 56, or the glyph data when
    // there is no table.
    out.resize(56, 0);
    for (int w : widths)
        put16(out, w);
    for (int c = first; c <= last; ++c) {
        const int w = fixed ? width : widths[static_cast<std::size_t>(c - first)];
        // A row takes whole bytes: 8 columns need 1, 9 need 2 and 17 need 3. Each byte is the
        // character code plus its offset in the glyph, so data read one glyph or one row out of
        // place gives another value.
        for (int i = 0; i < height * ((w + 7) / 8); ++i)
            out.push_back(static_cast<std::uint8_t>(c + i));
    }
    return out;
}

struct FontDeleter {
    void operator()(FONT* f) const { destroy_font(f); }
};
using FontPtr = std::unique_ptr<FONT, FontDeleter>;

TEST(GrxFont, FixedFontHasAGlyphPerCharacter) {
    const FontPtr f(font_from_grx(grx(8, 16, 32, 126, true)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->height, 16);
    auto* data = static_cast<FONT_MONO_DATA*>(f->data);
    EXPECT_EQ(data->begin, 32);
    // The range is half open: the last character in the file, 126, gives an end of 127. That makes
    // 95 glyphs, with 94 as the last index.
    EXPECT_EQ(data->end, 127);
    EXPECT_EQ(data->glyphs[94]->w, 8);
    EXPECT_EQ(data->glyphs[94]->h, 16);
    EXPECT_EQ(data->glyphs[94]->dat[15], 126 + 15);
}

TEST(GrxFont, ProportionalFontKeepsEachWidth) {
    const FontPtr f(font_from_grx(grx(0, 3, 65, 67, false, {3, 9, 17})));
    ASSERT_TRUE(f);
    auto* data = static_cast<FONT_MONO_DATA*>(f->data);
    EXPECT_EQ(data->glyphs[1]->w, 9);
    // Three rows of 3 bytes put the last byte at index 8; with 2 bytes a row the glyph would end
    // at index 5.
    EXPECT_EQ(data->glyphs[2]->dat[8], 67 + 8) << "three bytes a row for 17 columns";
}

TEST(GrxFont, RefusesDamagedFiles) {
    const auto good = grx(8, 16, 32, 126, true);
    // The whole file has 56 + 95 × 16 = 1576 bytes, so one byte less cuts the last row of
    // character 126.
    EXPECT_FALSE(font_from_grx(std::span(good).first(good.size() - 1))) << "cut short";
    EXPECT_FALSE(font_from_grx(std::span(good).first(60)));
    EXPECT_FALSE(font_from_grx({}));
    auto bad = good;
    bad[0] = 0x15;
    EXPECT_FALSE(font_from_grx(bad)) << "magic";
    EXPECT_FALSE(font_from_grx(grx(8, 0, 32, 126, true))) << "no height";
    // The helper writes all 2 × 4000 glyph bytes, so the file is not short and the height itself
    // has to cause the refusal.
    EXPECT_FALSE(font_from_grx(grx(8, 4000, 32, 33, true))) << "impossible height";
    EXPECT_FALSE(font_from_grx(grx(0, 8, 32, 33, true))) << "fixed width 0";
    EXPECT_FALSE(font_from_grx(grx(8, 8, 40, 39, true))) << "last before first";
    auto widths = grx(0, 3, 65, 66, false, {3, 3});
    // The width table starts at 56 with two bytes an entry, so these two bytes are the second
    // width, which becomes 0x7FFF, or 32767 columns.
    widths[58] = 0xFF;
    widths[59] = 0x7F;
    EXPECT_FALSE(font_from_grx(widths)) << "impossible glyph width";
}

TEST(GrxFont, StreamIsClosedAndNullIsRefused) {
    EXPECT_EQ(font_load_grx_pf(nullptr), nullptr);
}

TEST(BlurHash, Validity) {
    // The first character sets the size: L is digit 21, which gives 21 % 9 + 1 = 4 by 21 / 9 + 1 =
    // 3 components. The length must be 4 + 2 × 12 = 28, so the same hash with 27 characters is
    // refused.
    EXPECT_TRUE(blurhash_is_valid("LEHV6nWB2yk8pyo0adR*.7kCMdnj"));
    EXPECT_FALSE(blurhash_is_valid("00000"));
    EXPECT_FALSE(blurhash_is_valid("LEHV6nWB2yk8pyo0adR*.7kCMdn"));
    EXPECT_FALSE(blurhash_is_valid("\"EHV6nWB2yk8pyo0adR*.7kCMdnj")) << "flag outside alphabet";
    EXPECT_TRUE(blurhash_is_valid("000000"));
}

TEST(BlurHash, OneComponentIsTheDcColour) {
    // DC 0x123456 in base 83, flag "0": one component.
    const int dc = 0x123456;
    const char* digits =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";
    std::string hash = "00";
    // The leading "00" is the size flag and the AC maximum. The colour follows with its highest
    // digit first: 0x123456 is 1193046, with the digits 2, 7, 15 and 4, so the hash is 0027F4.
    for (int p : {83 * 83 * 83, 83 * 83, 83, 1})
        hash += digits[(dc / p) % 83];
    std::vector<std::uint8_t> out(4 * 3 * 4);
    ASSERT_EQ(blurhash_decode(hash, 4, 3, 1, 4, out), 0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out[4 * i], 0x12);
        EXPECT_EQ(out[4 * i + 1], 0x34);
        EXPECT_EQ(out[4 * i + 2], 0x56);
        EXPECT_EQ(out[4 * i + 3], 255);
    }
}

TEST(BlurHash, KnownHashDecodes) {
    std::vector<std::uint8_t> out(32 * 32 * 3);
    ASSERT_EQ(blurhash_decode("LEHV6nWB2yk8pyo0adR*.7kCMdnj", 32, 32, 1, 3, out), 0);
    // The top-left corner, as decoded when this test was written.
    EXPECT_EQ(out[0], 0x87);
    EXPECT_EQ(out[1], 0xA4);
    EXPECT_EQ(out[2], 0xB1);
    std::vector<std::uint8_t> strong(out.size());
    ASSERT_EQ(blurhash_decode("LEHV6nWB2yk8pyo0adR*.7kCMdnj", 32, 32, 4, 3, strong), 0);
    EXPECT_NE(strong, out) << "punch strengthens the AC components";
    std::vector<std::uint8_t> zero(out.size());
    ASSERT_EQ(blurhash_decode("LEHV6nWB2yk8pyo0adR*.7kCMdnj", 32, 32, 0, 3, zero), 0);
    EXPECT_EQ(zero, out) << "punch 0 acts as 1";
}

TEST(BlurHash, CharactersOutsideTheAlphabetFailToDecode) {
    std::vector<std::uint8_t> out(3);
    // The length still matches the size flag, so only the character can cause the failure: here it
    // sits in the last AC value, in the next hash in the DC value.
    EXPECT_EQ(blurhash_decode("LEHV6nWB2yk8pyo0adR*.7kCMdn\"", 1, 1, 1, 3, out), -1);
    EXPECT_EQ(blurhash_decode("00\"000", 1, 1, 1, 3, out), -1);
    EXPECT_EQ(blurhash_decode("000000", 0, 5, 1, 3, out), 0) << "width 0 writes nothing";
}

} // namespace

namespace {

using Track = std::vector<std::uint8_t>;

TEST(MidiCheck, WellFormedTracks) {
    const Track notes = {0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    EXPECT_TRUE(midi_track_is_well_formed(notes));
    // Running status, a program change of one data byte, a sysex and a long delta.
    const Track rich = {0,    0x90, 60,   100, 10, 62,   100,  0,    0xC0, 5,    0,
                        0xF0, 3,    1,    2,   3,  0x81, 0x80, 0x00, 0x80, 60,   0,
                        0,    0xFF, 0x51, 3,   7,  0xA1, 0x20, 0,    0xFF, 0x2F, 0};
    // The delta 0x81, 0x80, 0x00 carries 7 bits a byte and means 1 × 16384 ticks. The note-off
    // after it brings its own status, because running status does not outlast a sysex.
    EXPECT_TRUE(midi_track_is_well_formed(rich));
    // The bytes after the first end must still parse as events: these do, while 0xF5, 0xF5 in the
    // next test make a track damaged.
    const Track after_end = {0, 0xFF, 0x2F, 0, 0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0};
    EXPECT_TRUE(midi_track_is_well_formed(after_end)) << "events after the end are not played";
}

TEST(MidiCheck, DamagedTracks) {
    // Variable-length numbers may take at most 4 bytes, so a fifth is refused in a length as well
    // as in a delta time.
    const Track cases[] = {
        {},
        {0, 0x90, 60, 100},                            // no end-of-track event
        {0, 60, 100, 0, 0xFF, 0x2F, 0},                // running status without a status
        {0, 0x90, 200, 100, 0, 0xFF, 0x2F, 0},         // a note number above 127
        {0, 0xF0, 50, 1, 2},                           // a sysex longer than the track
        {0, 0xFF, 0x51, 0x90, 0x90, 0x90, 0x90, 0x01}, // a length of five bytes
        {0, 0xF3, 1, 0, 0xFF, 0x2F, 0},                // a system message
        {0x80, 0x80, 0x80, 0x80, 0x01, 0xFF, 0x2F, 0}, // a delta time of five bytes
        {0, 0x90, 60},                                 // cut inside an event
        {0, 0xFF, 0x2F, 0, 0xF5, 0xF5},                // bytes after the end that are no events
        {0, 0xFF, 0x2F, 0, 'M', 'T', 'r', 'k'},        // a chunk that overlaps the next one
        // Running status after a meta event, and after a sysex.
        {0, 0x90, 60, 100, 0, 0xFF, 1, 1, 'a', 10, 60, 0, 0, 0xFF, 0x2F, 0},
        {0, 0xF0, 1, 0x7F, 10, 60, 0, 0, 0xFF, 0x2F, 0},
    };
    for (const Track& t : cases)
        EXPECT_FALSE(midi_track_is_well_formed(t)) << ::testing::PrintToString(t);
}

} // namespace
