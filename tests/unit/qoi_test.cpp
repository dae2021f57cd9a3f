// The QOI codec: chunk choice, limits and round trips.
#include "qoi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace kaxo::qoi;

// Gives count copies of one RGBA colour, four bytes a pixel, so the Desc passed along with it must
// say 4 channels.
std::vector<std::uint8_t> pixels(std::size_t count, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 std::uint8_t a) {
    std::vector<std::uint8_t> out;
    out.reserve(4 * count);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(r);
        out.push_back(g);
        out.push_back(b);
        out.push_back(a);
    }
    return out;
}

// The pixel before the first counts as opaque black, so a first pixel of 0, 0, 0, 255 is already a
// repeat and takes one run byte instead of a colour chunk. The size is the header of 14 bytes,
// that byte and the end marker of 8.
TEST(Qoi, OneBlackPixelIsARunOfOne) {
    const auto bytes = encode(pixels(1, 0, 0, 0, 255), {1, 1, 4, srgb});
    ASSERT_EQ(bytes.size(), 14u + 1 + 8);
    // A run chunk stores its length less one in the low six bits: a run of 1 is 0xC0 | 0.
    EXPECT_EQ(bytes[14], 0xC0);
    const std::uint8_t header[] = {'q', 'o', 'i', 'f', 0, 0, 0, 1, 0, 0, 0, 1, 4, 0};
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), bytes.begin()));
    EXPECT_EQ(bytes.back(), 1);
}

// Six bits could count to 64, but the bytes for 63 and 64 would be 0xFE and 0xFF, which are the
// tags of the RGB and RGBA chunks. So 62 pixels fit in one byte, while 63 need a full run (0xC0 |
// 61) and a run of one.
TEST(Qoi, RunsEndAtSixtyTwo) {
    EXPECT_EQ(encode(pixels(62, 0, 0, 0, 255), {62, 1, 4, srgb}).size(), 14u + 1 + 8);
    const auto two = encode(pixels(63, 0, 0, 0, 255), {63, 1, 4, srgb});
    ASSERT_EQ(two.size(), 14u + 2 + 8);
    EXPECT_EQ(two[14], 0xC0 | 61);
    EXPECT_EQ(two[15], 0xC0);
}

TEST(Qoi, ChoosesTheShortestChunk) {
    // black (run), +1 each (DIFF), +20/+22/+18 (LUMA), far (RGB), new alpha (RGBA), back (INDEX)
    const std::vector<std::uint8_t> px = {0,   0,  0,   255, 1,  1,  1,  255, 21, 23, 19, 255,
                                          200, 10, 100, 255, 50, 50, 50, 7,   1,  1,  1,  255};
    const auto bytes = encode(px, {6, 1, 4, srgb});
    const std::vector<std::uint8_t> chunks(bytes.begin() + 14, bytes.end() - 8);
    // DIFF adds 2 to each difference, so +1 becomes 3. LUMA stores green plus 32 (22 gives 54),
    // then red and blue relative to green plus 8: 20 - 22 + 8 = 6 and 18 - 22 + 8 = 4. The step to
    // 200, 10, 100 has a green difference of -13, but red relative to it is far outside -8..7, so
    // the colour is written out. The last pixel hashes to 2820 % 64 = 4, a slot that no pixel in
    // between has overwritten.
    const std::vector<std::uint8_t> want = {
        0xC0,
        0x40 | 3 << 4 | 3 << 2 | 3,
        0x80 | (22 + 32),
        (20 - 22 + 8) << 4 | (18 - 22 + 8),
        0xFE,
        200,
        10,
        100,
        0xFF,
        50,
        50,
        50,
        7,
        static_cast<std::uint8_t>((1 * 3 + 1 * 5 + 1 * 7 + 255 * 11) % 64)};
    EXPECT_EQ(chunks, want);
}

TEST(Qoi, RoundTripsRandomImages) {
    // A fixed seed makes the same pictures on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (std::uint8_t channels : {3, 4}) {
        const Desc desc{37, 23, channels, linear};
        std::vector<std::uint8_t> px(desc.width * desc.height * channels);
        // Few distinct values, so that every kind of chunk occurs.
        for (auto& v : px)
            v = static_cast<std::uint8_t>(random() % 4 * 60 + random() % 3);
        const auto bytes = encode(px, desc);
        Desc got;
        // A channel argument of 0 asks for the layout named in the header, which makes the result
        // comparable with the input byte for byte.
        EXPECT_EQ(decode(bytes, got, 0), px);
        EXPECT_EQ(got.width, desc.width);
        EXPECT_EQ(got.height, desc.height);
        EXPECT_EQ(got.channels, channels);
        EXPECT_EQ(got.colorspace, linear);
        // Converting to the other layout is checked by size alone: 37 x 23 is 851 pixels, so 3404
        // bytes as RGBA or 2553 as RGB.
        EXPECT_EQ(decode(bytes, got, channels == 3 ? 4 : 3).size(),
                  desc.width * desc.height * (channels == 3 ? 4u : 3u));
    }
}

// Both encode and decode report a refusal as an empty vector. Each case spoils one property of an
// input, and the good stream is decoded first to show that it is accepted unspoilt.
TEST(Qoi, RefusesWhatTheFormatForbids) {
    const auto one = pixels(1, 1, 2, 3, 4);
    EXPECT_TRUE(encode(one, {0, 1, 4, srgb}).empty());
    EXPECT_TRUE(encode(one, {1, 1, 5, srgb}).empty());
    EXPECT_TRUE(encode(one, {1, 1, 4, 2}).empty());
    EXPECT_TRUE(encode(one, {20000, 20000, 4, srgb}).empty()) << "not below the pixel limit";

    auto good = encode(one, {1, 1, 4, srgb});
    Desc desc;
    EXPECT_FALSE(decode(good, desc, 4).empty());
    // 22 bytes are the header and the end marker with no chunk between them.
    EXPECT_TRUE(decode(std::span(good).first(21), desc, 4).empty()) << "shorter than 22 bytes";
    EXPECT_TRUE(decode(good, desc, 2).empty());
    auto bad = good;
    // Bytes 12 and 13 of the header are the channels and the colorspace.
    bad[13] = 2;
    EXPECT_TRUE(decode(bad, desc, 4).empty()) << "colorspace 2";
    bad = good;
    bad[0] = 'Q';
    EXPECT_TRUE(decode(bad, desc, 4).empty()) << "magic";
    // 20000 x 20000 in the header.
    bad = good;
    // The width starts after the four magic bytes; put_u32be moves the offset on, so the second
    // call writes the height at byte 8.
    std::size_t at = 4;
    put_u32be(bad, at, 20000);
    put_u32be(bad, at, 20000);
    EXPECT_TRUE(decode(bad, desc, 4).empty());
}

TEST(Qoi, MissingChunksRepeatTheLastPixel) {
    // A picture of 3 x 1 with a single RGB chunk before the end marker: two pixels have no chunk
    // and take the colour 9, 8, 7.
    const std::vector<std::uint8_t> bytes = {'q', 'o',  'i', 'f', 0, 0, 0, 3, 0, 0, 0, 1, 4,
                                             0,   0xFE, 9,   8,   7, 0, 0, 0, 0, 0, 0, 0, 1};
    Desc desc;
    const auto px = decode(bytes, desc, 3);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{9, 8, 7, 9, 8, 7, 9, 8, 7}));
}

TEST(Qoi, AStreamCutShortIsRefused) {
    const auto bytes = encode(pixels(5, 1, 2, 3, 4), {5, 1, 4, srgb});
    Desc desc;
    // The stream has 28 bytes: header, an RGBA chunk of 5, a run of 4 in one byte, and the marker.
    // The 27 left exceed the minimum and still hold the chunks whole, so the broken end marker has
    // to be what refuses them.
    EXPECT_TRUE(decode(std::span(bytes).first(bytes.size() - 1), desc, 4).empty());
}

TEST(Qoi, AFileThatCannotBeWrittenInFullFails) {
    const auto px = pixels(64 * 64, 1, 2, 3, 4);
    // /dev/full can be opened but fails writes with ENOSPC. The picture codes to only 94 bytes, so
    // with buffered output the error may not show before the flush or close.
    EXPECT_EQ(write_file("/dev/full", px, {64, 64, 4, srgb}), 0u);
    EXPECT_EQ(write_file("/nonexistent/dir/x.qoi", px, {64, 64, 4, srgb}), 0u);
    std::string pattern = (std::filesystem::temp_directory_path() / "qoi_testXXXXXX").string();
    char* name = pattern.data();
    // mkstemp fills in the X's in place, hence the writable string, and creates the file. Its
    // descriptor is closed because write_file opens the file by name.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_GT(write_file(name, px, {64, 64, 4, srgb}), 0u);
    std::remove(name);
}

// A stream whose chunks could not reach its pixels even as runs of 62 (the longest) is refused
// before its picture is made; one just long enough loads.
TEST(Qoi, StreamsTooShortForTheirPixelsAreRefused) {
    // Builds a square picture, width being used for both sides, whose chunks are just the given
    // number of full runs.
    const auto stream = [](std::uint32_t width, std::size_t runs) {
        std::vector<std::uint8_t> bytes(14);
        std::size_t at = 0;
        for (const char c : {'q', 'o', 'i', 'f'})
            bytes[at++] = static_cast<std::uint8_t>(c);
        put_u32be(bytes, at, width);
        put_u32be(bytes, at, width);
        bytes[at++] = 4;
        bytes[at++] = srgb;
        bytes.insert(bytes.end(), runs, 0xFD); // a run of 62
        bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0, 1});
        return bytes;
    };
    Desc desc;
    EXPECT_FALSE(read_header(stream(20000, 0), desc));
    // 1000 * 1000 / 62 rounds down to 16129 runs, which reach 999,998 pixels, two too few. One
    // more run reaches 1,000,060, and the decoder must drop the 60 beyond the picture.
    EXPECT_FALSE(read_header(stream(1000, 1000 * 1000 / 62), desc));
    const auto whole = stream(1000, 1000 * 1000 / 62 + 1);
    ASSERT_TRUE(read_header(whole, desc));
    const auto pixels = decode(whole, desc, 4);
    ASSERT_EQ(pixels.size(), 1000u * 1000 * 4);
    // Runs from the start repeat the initial opaque black: three zero bytes and a 255 for each
    // pixel.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 3 * 1000 * 1000);
}

// Packed pixels at any shifts hold the bytes that the byte decoder gives, in runs, in pixels the
// chunks do not reach and past a row; a room of another size is refused.
TEST(Qoi, PacksPixelsAtTheShiftsAsked) {
    std::mt19937 random(11);
    const Desc desc{29, 13, 4, srgb};
    std::vector<std::uint8_t> px(desc.width * desc.height * 4);
    for (auto& v : px)
        v = static_cast<std::uint8_t>(random() % 3 * 100 + random() % 2);
    auto bytes = encode(px, desc);
    // Without its last chunks, the last pixels repeat the one before.
    bytes.erase(bytes.end() - 8 - 6, bytes.end() - 8);
    Desc got;
    // The cut stream no longer gives px back, so the byte decoder's result is the reference; px
    // serves just for the size.
    const auto want = decode(bytes, got, 4);
    ASSERT_EQ(want.size(), px.size());
    for (const std::array<int, 4> shifts :
         {std::array{16, 8, 0, 24}, std::array{0, 8, 16, 24}, std::array{24, 16, 8, 0}}) {
        std::vector<std::uint32_t> packed(desc.width * desc.height);
        ASSERT_TRUE(decode_packed(bytes, {shifts[0], shifts[1], shifts[2], shifts[3], packed}));
        std::vector<std::uint8_t> unpacked;
        for (std::uint32_t v : packed) {
            // The shifts stand in the order red, green, blue, alpha, so reading the words through
            // them restores RGBA byte order whatever the packing or the machine's byte order.
            for (int shift : shifts)
                unpacked.push_back(static_cast<std::uint8_t>(v >> shift));
        }
        EXPECT_EQ(unpacked, want) << shifts[0] << " " << shifts[1] << " " << shifts[2];
        // The room must be exactly width x height words; one word less is refused.
        EXPECT_FALSE(decode_packed(bytes, {shifts[0], shifts[1], shifts[2], shifts[3],
                                           std::span(packed).first(packed.size() - 1)}));
    }
}

} // namespace
