/*
 * Builds small GIF files in memory, runs them through the decoder and checks the lines, delays,
 * results and error codes that come back; the half-size scaler is checked by itself at the end.
 * Opening registers Lines::draw as the callback, and playing passes a Lines object as the user
 * pointer to which draw appends. Lines pile up over successive plays, so the tests find a row by
 * its running count. A play is expected to give 1 while more data follows, 0 at the end and -1 on
 * an error.
 */
#include "gif_builder.h"
#include "gifanim.dxelib/gif.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace kaxo::gif;

namespace {

// Records what the decoder hands out, line by line.
struct Lines {
    struct Line {
        int frame_x, frame_y, row, width;
        std::vector<std::uint8_t> pixels;
        std::uint16_t first_colour;
        bool transparency;
        int transparent;
    };
    std::vector<Line> lines;

    // Copies the row out of the decoder's buffer, so that a line can be compared after later rows
    // were drawn. The colour is looked up now, through the palette in force for this frame.
    // Reading pixels[0] needs a frame at least one pixel wide.
    static void draw(const gif_draw_info* d) {
        auto* self = static_cast<Lines*>(d->user);
        self->lines.push_back({d->frame_x, d->frame_y, d->line_y, d->frame_width,
                               std::vector<std::uint8_t>(d->pixels, d->pixels + d->frame_width),
                               gif_palette_entry(d->palette, d->pixels[0]),
                               d->has_transparency != 0, d->transparent_index});
    }
};

// Keeps the file's bytes alive as long as the state that reads them, since play is never given the
// bytes again. A test that wants damaged data replaces bytes before it calls open.
struct Decoder {
    std::unique_ptr<gif_state> state = std::make_unique<gif_state>();
    std::vector<std::uint8_t> bytes;

    explicit Decoder(const test_gif::File& f, std::uint8_t type = gif_rgb565) : bytes(build(f)) {
        gif_init(state.get(), type);
    }
    bool open() {
        return gif_open_memory(state.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()),
                               Lines::draw);
    }
    int play(Lines& lines, std::int32_t* delay = nullptr) {
        return gif_play_frame(state.get(), delay, &lines);
    }
};

// Delays are given in hundredths of a second and come back in milliseconds: 5 and 10 are expected
// as 50 and 100. The second frame covers columns 1 to 2 and rows 2 to 3, so its offset and size
// both differ from the first frame's.
test_gif::File two_frames() {
    test_gif::File f;
    f.frames = {test_gif::solid(4, 4, 1, 5), test_gif::solid(2, 2, 2, 10)};
    f.frames[1].x = 1;
    f.frames[1].y = 2;
    return f;
}

} // namespace

TEST(Gif, SignaturesAndCanvasLimits) {
    struct Case {
        const char* signature;
        int width;
        bool opens;
        std::uint32_t error;
    } cases[] = {{"GIF89a", 4, true, gif_ok},
                 {"GIF87a", 4, true, gif_ok},
                 {"GIF88a", 4, false, gif_bad_signature},
                 {"PNG89a", 4, false, gif_bad_signature},
                 {"GIF89a", 2048, true, gif_ok},
                 {"GIF89a", 2049, false, gif_too_wide}};
    for (const Case& c : cases) {
        // The frame stays 4 x 4 in every case, so that nothing but the signature or the canvas
        // width can decide the result.
        test_gif::File f;
        f.signature = c.signature;
        f.width = c.width;
        f.frames = {test_gif::solid(4, 4, 1)};
        Decoder d(f);
        EXPECT_EQ(d.open(), c.opens) << c.signature << ' ' << c.width;
        EXPECT_EQ(gif_get_last_error(d.state.get()), c.error) << c.signature << ' ' << c.width;
        if (c.opens) {
            EXPECT_EQ(gif_get_canvas_width(d.state.get()), c.width);
        }
    }
}

TEST(Gif, TooShortAndEmptyInputs) {
    // No bytes at all, half a signature, and a whole signature followed by one of the two width
    // bytes: the last one shows that a valid signature doesn't hide a cut header.
    const std::vector<std::uint8_t> inputs[] = {
        {}, {'G', 'I', 'F'}, {'G', 'I', 'F', '8', '9', 'a', 4}};
    for (const auto& bytes : inputs) {
        auto s = std::make_unique<gif_state>();
        gif_init(s.get(), gif_rgb565);
        EXPECT_FALSE(gif_open_memory(s.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                     Lines::draw));
        EXPECT_EQ(gif_get_last_error(s.get()), gif_early_eof);
    }
}

TEST(Gif, PlaysFramesInOrderAndStartsOver) {
    Decoder d(two_frames());
    ASSERT_TRUE(d.open());
    Lines lines;
    std::int32_t delay = 0;
    EXPECT_EQ(d.play(lines, &delay), 1);
    EXPECT_EQ(delay, 50);
    ASSERT_EQ(lines.lines.size(), 4u);
    EXPECT_EQ(lines.lines[0].pixels, (std::vector<std::uint8_t>{1, 1, 1, 1}));
    // Yellow in RGB565.
    EXPECT_EQ(lines.lines[0].first_colour, 0xFFE0);
    // The last frame is drawn and still gives 0; the result tells whether more follows, not
    // whether something was drawn.
    EXPECT_EQ(d.play(lines, &delay), 0);
    EXPECT_EQ(delay, 100);
    ASSERT_EQ(lines.lines.size(), 6u);
    EXPECT_EQ(lines.lines[4].frame_x, 1);
    EXPECT_EQ(lines.lines[4].frame_y, 2);
    EXPECT_EQ(lines.lines[4].width, 2);
    EXPECT_EQ(d.play(lines, &delay), 1) << "the first frame again";
    EXPECT_EQ(delay, 50);
    EXPECT_EQ(lines.lines.size(), 10u);
}

TEST(Gif, PaletteTypes) {
    test_gif::File f;
    f.palette = {0x12, 0x34, 0x56, 255, 255, 0};
    f.frames = {test_gif::solid(1, 1, 0)};
    // 0x12 gives 2, 0x34 gives 13 and 0x56 gives 10, packed as 0x11AA; the swapped type must give
    // 0xAA11.
    const std::uint16_t c = (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3);
    Decoder plain(f, gif_rgb565), swapped(f, gif_rgb565_swapped), rgb(f, gif_rgb888);
    for (Decoder* d : {&plain, &swapped, &rgb})
        ASSERT_TRUE(d->open());
    // All three decoders draw one line each into the same list, so the order of the plays decides
    // which index belongs to which palette type.
    Lines lines;
    plain.play(lines);
    swapped.play(lines);
    rgb.play(lines);
    EXPECT_EQ(lines.lines[0].first_colour, c);
    EXPECT_EQ(lines.lines[1].first_colour, static_cast<std::uint16_t>(c << 8 | c >> 8));
    // This type keeps three bytes per colour, so the table itself is compared instead of a 16-bit
    // entry.
    EXPECT_EQ(std::memcmp(rgb.state->global_palette, "\x12\x34\x56", 3), 0);
}

TEST(Gif, InterlacedRowOrder) {
    test_gif::File f;
    f.width = 1;
    f.height = 10;
    test_gif::Frame fr = test_gif::solid(1, 10, 0);
    fr.interlaced = true;
    for (int i = 0; i < 10; ++i)
        fr.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    f.frames = {fr};
    Decoder d(f);
    ASSERT_TRUE(d.open());
    Lines lines;
    d.play(lines);
    std::vector<int> rows;
    for (const auto& l : lines.lines)
        rows.push_back(l.row);
    // Four passes: every eighth row from 0 (0, 8), every eighth from 4 (4), every fourth from 2
    // (2, 6), then the odd rows. Ten rows are enough for the first pass to have a second step.
    EXPECT_EQ(rows, (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

TEST(Gif, CodeThatRefersToTheEntryBeingDefined) {
    // Code size 2: clear 4, end 5, first free entry 6, three-bit codes.
    test_gif::BitWriter w;
    for (int code : {4, 1, 6, 2, 5})
        w.put(code, 3);
    // Written by hand: a 4 x 1 canvas, a global palette of four colours (the low bits of 0x81 give
    // 2 to the power 1 + 1), an image descriptor from 0x2C on for one 4 x 1 frame, and the code
    // size 2.
    std::vector<std::uint8_t> gif = {'G', 'I',  'F', '8', '9', 'a', 4, 0, 1, 0, 0x81, 0,
                                     0,   0,    0,   0,   9,   9,   9, 7, 7, 7, 5,    5,
                                     5,   0x2C, 0,   0,   0,   0,   4, 0, 1, 0, 0,    2};
    test_gif::push_sub_blocks(gif, w.bytes());
    gif.push_back(0x3B);
    auto s = std::make_unique<gif_state>();
    gif_init(s.get(), gif_rgb565);
    ASSERT_TRUE(
        gif_open_memory(s.get(), gif.data(), static_cast<std::int32_t>(gif.size()), Lines::draw));
    Lines lines;
    EXPECT_EQ(gif_play_frame(s.get(), nullptr, &lines), 0);
    ASSERT_EQ(lines.lines.size(), 1u);
    // Code 1 gives a 1. Code 6 isn't in the table yet, so it means the previous string plus its
    // own first pixel: 1, 1. Code 2 gives the last pixel, which makes four.
    EXPECT_EQ(lines.lines[0].pixels, (std::vector<std::uint8_t>{1, 1, 1, 2}));
}

TEST(Gif, DelaysAndTheFrameScan) {
    test_gif::File f;
    f.frames = {test_gif::solid(4, 4, 1, 5), test_gif::solid(4, 4, 2, 10),
                test_gif::solid(4, 4, 3, 20)};
    Decoder d(f);
    ASSERT_TRUE(d.open());
    const gif_frame_info info = gif_get_info(d.state.get());
    EXPECT_EQ(info.frame_count, 3);
    // 50 + 100 + 200 milliseconds.
    EXPECT_EQ(info.duration, 350);
    EXPECT_EQ(info.max_delay, 200);
    EXPECT_EQ(info.min_delay, 50);
    Lines lines;
    std::int32_t delay;
    EXPECT_EQ(d.play(lines, &delay), 1) << "after the scan the first frame comes";
    EXPECT_EQ(lines.lines.front().pixels[0], 1);

    test_gif::File zero;
    zero.frames = {test_gif::solid(4, 4, 1, 0)};
    Decoder z(zero);
    ASSERT_TRUE(z.open());
    const gif_frame_info zi = gif_get_info(z.state.get());
    // A delay of zero is treated in two ways: the scan counts it as 20 ms, while playing the frame
    // reports 100 ms. The duration therefore isn't the sum of the played delays for such files.
    EXPECT_EQ(zi.duration, 20);
    EXPECT_EQ(zi.min_delay, 20);
    z.play(lines, &delay);
    EXPECT_EQ(delay, 100);

    test_gif::File none;
    none.frames = {test_gif::solid(4, 4, 1, -1)};
    Decoder n(none);
    ASSERT_TRUE(n.open());
    const gif_frame_info ni = gif_get_info(n.state.get());
    EXPECT_EQ(ni.frame_count, 1);
    EXPECT_EQ(ni.max_delay, 0);
    // The frame is counted, but with a delay argument of -1 the scan finds no delay: the minimum
    // stays at 10000 and the maximum at 0, so the minimum can exceed the maximum.
    EXPECT_EQ(ni.min_delay, 10000);
}

TEST(Gif, TransparencyAndLocalPalettes) {
    test_gif::File f;
    test_gif::Frame fr = test_gif::solid(2, 1, 3);
    fr.transparent = 3;
    // Four colours, and index 3, which fills the frame, is pure green. The same index is the
    // transparent one: the decoder still hands out the raw row and leaves it to the callback to
    // skip such pixels.
    fr.local_palette = {10, 20, 30, 0, 0, 0, 255, 0, 0, 0, 255, 0};
    f.frames = {test_gif::solid(4, 4, 1), fr};
    Decoder d(f);
    ASSERT_TRUE(d.open());
    Lines lines;
    d.play(lines);
    d.play(lines);
    const auto& l = lines.lines.back();
    EXPECT_TRUE(l.transparency);
    EXPECT_EQ(l.transparent, 3);
    EXPECT_EQ(l.first_colour, 0x07E0) << "green from the local palette";
}

TEST(Gif, Comments) {
    test_gif::File f;
    // A sub-block holds at most 255 bytes, so 300 characters take two of them, 255 and 45. The
    // 256-byte buffer below has room for one full sub-block and a terminator.
    f.comment = std::string(300, 'c');
    f.comment.replace(0, 5, "hello");
    f.frames = {test_gif::solid(4, 4, 1)};
    Decoder d(f);
    ASSERT_TRUE(d.open());
    Lines lines;
    d.play(lines);
    char buffer[256];
    EXPECT_EQ(gif_get_comment(d.state.get(), buffer), 255) << "the first sub-block";
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(d.play(lines), 0) << "the comment read kept the position";

    test_gif::File plain;
    plain.frames = {test_gif::solid(4, 4, 1)};
    Decoder p(plain);
    ASSERT_TRUE(p.open());
    EXPECT_EQ(gif_get_comment(p.state.get(), buffer), 0);
    // The buffer still held the first file's comment, so an empty string here shows that a
    // terminator is written even when there is no comment.
    EXPECT_STREQ(buffer, "");
}

TEST(Gif, LongBlocksTinyFilesAndFramesBeyondTheBuffers) {
    test_gif::File big;
    big.application = 10000;
    big.comment = std::string(5000, 'x');
    big.frames = {test_gif::solid(4, 4, 1), test_gif::solid(4, 4, 2)};
    Decoder b(big);
    ASSERT_TRUE(b.open());
    Lines lines;
    EXPECT_EQ(b.play(lines), 1);
    EXPECT_EQ(b.play(lines), 0);
    // Both long extensions are skipped over many sub-blocks, and two frames of four rows each
    // still arrive.
    EXPECT_EQ(lines.lines.size(), 8u);

    test_gif::File tiny;
    tiny.width = tiny.height = 1;
    tiny.frames = {test_gif::solid(1, 1, 1, -1)};
    Decoder t(tiny);
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.play(lines), 0);
    EXPECT_EQ(lines.lines.size(), 9u);

    // A frame wider than the line buffer and the canvas: lines are cut, not overrun.
    test_gif::File wide;
    wide.frames = {test_gif::solid(3000, 2, 1)};
    Decoder w(wide);
    ASSERT_TRUE(w.open());
    Lines wl;
    EXPECT_EQ(w.play(wl), 0);
    ASSERT_EQ(wl.lines.size(), 2u);
    EXPECT_EQ(wl.lines[0].width, max_canvas_width);
}

TEST(Gif, DamagedFiles) {
    test_gif::File f = two_frames();
    const std::vector<std::uint8_t> good = build(f);
    // Each cut must end in an error or a short frame, and the sanitizers watch the buffers.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        // A fresh state for every length, so that no cut inherits anything from the one before.
        auto s = std::make_unique<gif_state>();
        gif_init(s.get(), gif_rgb565);
        if (!gif_open_memory(s.get(), good.data(), static_cast<std::int32_t>(cut), Lines::draw))
            continue;
        Lines lines;
        // Four plays of a file with two frames also go past its end and through the restart.
        for (int i = 0; i < 4; ++i)
            if (gif_play_frame(s.get(), nullptr, &lines) < 0) break;
        gif_get_info(s.get());
    }
    // An unknown extension label, and a code size out of range.
    std::vector<std::uint8_t> bad = good;
    // Six bytes of signature and seven of screen descriptor, then four palette entries of three
    // bytes. The first block starts at 25, and the byte after its introducer is the extension's
    // label.
    const std::size_t blocks = 13 + 12;
    bad[blocks + 1] = 0x77;
    Decoder d(f);
    d.bytes = bad;
    ASSERT_TRUE(d.open());
    Lines lines;
    EXPECT_EQ(d.play(lines), -1);
    EXPECT_EQ(gif_get_last_error(d.state.get()), gif_decode_error);

    std::vector<std::uint8_t> wide_codes = good;
    // Past the 8-byte graphic control extension and the 10-byte image descriptor lies the code
    // size byte. LZW codes in a GIF have at most 12 bits, so a starting size of 12 leaves no room
    // for the extra bit that the first codes need.
    wide_codes[blocks + 8 + 10] = 12;
    Decoder c(f);
    c.bytes = wide_codes;
    ASSERT_TRUE(c.open());
    // A bad code size isn't reported as a failure: the frame may come out short, but the play must
    // not return an error.
    EXPECT_GE(c.play(lines), 0);
}

TEST(Gif, TrailingBytesThatAreNoBlock) {
    test_gif::File f;
    f.frames = {test_gif::solid(4, 4, 1)};
    f.trailer = false;
    std::vector<std::uint8_t> bytes = build(f);
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    auto s = std::make_unique<gif_state>();
    gif_init(s.get(), gif_rgb565);
    ASSERT_TRUE(gif_open_memory(s.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                Lines::draw));
    Lines lines;
    // Bytes remain after the frame, so the play says that more follows. The next one finds no
    // block there, draws nothing and gives 0 with gif_no_more_frames, and the third draws the
    // frame again: 4 + 4 lines.
    EXPECT_EQ(gif_play_frame(s.get(), nullptr, &lines), 1);
    EXPECT_EQ(gif_play_frame(s.get(), nullptr, &lines), 0);
    EXPECT_EQ(gif_get_last_error(s.get()), gif_no_more_frames);
    EXPECT_EQ(gif_play_frame(s.get(), nullptr, &lines), 1) << "starts over";
    EXPECT_EQ(lines.lines.size(), 8u);
}

TEST(Gif, OpensReadOnlyFiles) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char dir[] = "/tmp/gif-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/ro.gif";
    const std::vector<std::uint8_t> bytes = build(two_frames());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    chmod(path.c_str(), 0444);
    auto s = std::make_unique<gif_state>();
    gif_init(s.get(), gif_rgb565);
    EXPECT_TRUE(gif_open_file(s.get(), path.c_str(), Lines::draw));
    Lines lines;
    EXPECT_EQ(gif_play_frame(s.get(), nullptr, &lines), 1);
    // The same state is used for the missing file next, so the first one is closed before that.
    gif_close(s.get());
    EXPECT_FALSE(gif_open_file(s.get(), (std::string(dir) + "/missing.gif").c_str(), Lines::draw));
    std::remove(path.c_str());
    rmdir(dir);
}

TEST(Gif, ScaleHalf) {
    const std::uint16_t top[] = {0xF800, 0xF800, 0x001F, 0x0000};
    const std::uint16_t bottom[] = {0x0000, 0x0000, 0x001F, 0x0000};
    std::uint16_t out[2];
    // Each output pixel is the rounded mean of a 2 x 2 block, taken per colour component; 4 is the
    // source width, so two pixels are written.
    gif_scale_half(top, bottom, out, 4, false);
    EXPECT_EQ(out[0], (16 << 11)) << "(31 + 31 + 2) / 4 = 16";
    EXPECT_EQ(out[1], 16);
    gif_scale_half(top, bottom, out, 4, true);
    // The unswapped value is 0x8000, whose low byte is zero, so shifting right by 8 gives the
    // swapped 0x0080.
    EXPECT_EQ(out[0], static_cast<std::uint16_t>((16 << 11) >> 8));
}
