// The MPEG-1 stages on their own: the bit reader, code trees, the inverse transform, colour
// conversion, audio headers and synthesis, time stamps and packets, and the video decoder's
// handling of held pictures and cleared frames.
#include "mpeg1_audio.h"
#include "mpeg1_bits.h"
#include "mpeg1_colour.h"
#include "mpeg1_demux.h"
#include "mpeg1_player.h"
#include "mpeg1_video.h"
#include "mpeg1_vlc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A deleter without state, so that a Reader gives its handle back through mpeg1_bits_free even
// when a failed ASSERT leaves the test early.
struct ReaderFree {
    void operator()(mpeg1_bits* r) const { mpeg1_bits_free(r); }
};
using Reader = std::unique_ptr<mpeg1_bits, ReaderFree>;

// The reader gets a bare pointer into `bytes`, so the vector has to live at least as long as the
// reader. The tests pass a named vector declared before the Reader; locals are destroyed in
// reverse order, so the reader goes first. A temporary would also bind to the const reference, but
// its storage ends with the statement.
Reader memory(const Bytes& bytes) {
    return Reader(mpeg1_bits_open_memory(bytes.data(), bytes.size(), false));
}

// Bits written most significant first, for building streams by hand.
class BitWriter {
  public:
    // Appends the low n bits of value, so n may be 0 to 32, and higher bits are dropped. On an
    // empty writer put(5, 3) writes 101, which leaves the byte 0xA0 and fill_ at 3.
    void put(std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            // A byte is added once a bit needs it, and as 0. The loop then has to set just the 1
            // bits, and trailing bits that are not written stay 0.
            if (fill_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> fill_);
            fill_ = (fill_ + 1) % 8;
        }
    }
    // One bit per character: '1' gives 1 and whatever else gives 0, so a space put in for
    // readability would count as a bit.
    void bits(const char* text) {
        for (; *text; ++text)
            put(*text == '1', 1);
    }
    // Makes the next put open a new byte; the rest of the current one is 0 already. With fill_ at
    // 0 nothing changes, so aligning twice adds no byte.
    void align() { fill_ = 0; }
    void start_code(int code) {
        align();
        put(0x000001, 24);
        put(static_cast<std::uint32_t>(code), 8);
    }
    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    // Bits used in the last byte, 0 to 7. At 0 the next put starts a new byte.
    int fill_ = 0;
};

TEST(Mpeg1Bits, ReadsAcrossBytesMostSignificantFirst) {
    const Bytes bytes = {0xA5, 0x3C, 0xFF};
    Reader r = memory(bytes);
    // Leaves 5, 3C, FF: the 12-bit read then starts in the middle of a byte and crosses a byte
    // border.
    mpeg1_bits_skip(r.get(), 4);
    EXPECT_EQ(mpeg1_bits_read(r.get(), 12), 0x53Cu);
    EXPECT_EQ(mpeg1_bits_read(r.get(), 8), 0xFFu);
}

TEST(Mpeg1Bits, ReadPastTheEndGivesZeroAndEnds) {
    const Bytes bytes = {0xFF, 0xFF};
    Reader r = memory(bytes);
    mpeg1_bits_skip(r.get(), 4);
    // 16 - 4 = 12 bits are left, one fewer than asked for. A read that cannot be met in full gives
    // no part of them. Its 0 could also be real data, so mpeg1_bits_at_end is what tells the two
    // apart.
    EXPECT_EQ(mpeg1_bits_read(r.get(), 13), 0u);
    EXPECT_EQ(r->bit_index, 4u) << "the position stays";
    EXPECT_TRUE(mpeg1_bits_at_end(r.get()));
    EXPECT_EQ(mpeg1_bits_read(r.get(), 12), 0xFFFu) << "what is there can still be read";
}

TEST(Mpeg1Bits, StartCodes) {
    // The code 00 00 01 B3 is complete but fills bytes 1 to 4, the last four of five, so the
    // search runs to the end without reporting it.
    const Bytes tail = {0x12, 0x00, 0x00, 0x01, 0xB3};
    Reader r = memory(tail);
    EXPECT_EQ(mpeg1_bits_next_start_code(r.get()), -1) << "the last four bytes are never tested";
    EXPECT_TRUE(mpeg1_bits_at_end(r.get()));

    // The second code stands at bytes 5 to 8, behind a spare zero at byte 4 that the search has to
    // step over. The 0x77 and the final 0 keep it out of the last four bytes. The peek for 0x00
    // has to look past the 0xB3 code to find it.
    const Bytes two = {0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x00, 0x01, 0x00, 0x77, 0x00};
    Reader s = memory(two);
    EXPECT_EQ(mpeg1_bits_peek_start_code(s.get(), 0x00), 0x00);
    EXPECT_EQ(s->bit_index, 0u) << "a peek leaves the position";
    EXPECT_EQ(mpeg1_bits_next_start_code(s.get()), 0xB3);
    EXPECT_EQ(mpeg1_bits_next_start_code(s.get()), 0x00);
    EXPECT_EQ(mpeg1_bits_read(s.get(), 8), 0x77u);
}

TEST(Mpeg1Bits, RingsAndAppends) {
    Reader ring(mpeg1_bits_new_ring(4));
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(mpeg1_bits_append(ring.get(), data.data(), data.size()), data.size());
    EXPECT_GE(ring->capacity, data.size()) << "grows by doubling";
    mpeg1_bits_mark_end(ring.get());
    EXPECT_EQ(ring->total_size, ring->length);
    EXPECT_EQ(mpeg1_bits_read(ring.get(), 16), 0x0102u);
    // Two of nine bytes have been read, so the append leaves 9 - 2 + 1 = 8, and reading goes on
    // with the third byte. mark_end had fixed total_size; the new byte sets it back to 0.
    mpeg1_bits_append(ring.get(), data.data(), 1);
    EXPECT_EQ(ring->total_size, 0u) << "more data: the end is no longer known";
    EXPECT_EQ(ring->length, 8u) << "consumed bytes were dropped";
    EXPECT_EQ(mpeg1_bits_read(ring.get(), 8), 3u);

    // A reader over fixed memory takes no more data: the append reports 0 bytes and the length
    // stays at 9.
    Reader fixed = memory(data);
    EXPECT_EQ(mpeg1_bits_append(fixed.get(), data.data(), 1), 0u);
    EXPECT_EQ(fixed->length, data.size());
}

TEST(Mpeg1Bits, FileSeekDropsTheBuffer) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Each byte holds its own offset modulo 256, so a value read back shows where the reader
    // stands. At offset 200001 that is 65, since 781 * 256 = 199936.
    for (int i = 0; i < 300000; ++i)
        std::fputc(i & 0xFF, file);
    Reader r(mpeg1_bits_open_file(file, true));
    EXPECT_EQ(mpeg1_bits_size(r.get()), 300000u);
    EXPECT_EQ(mpeg1_bits_read(r.get(), 8), 0u);
    mpeg1_bits_seek(r.get(), 200001);
    // The seek itself loads nothing: the buffer is empty until the next read, yet tell already
    // reports the new offset.
    EXPECT_EQ(r->length, 0u);
    EXPECT_EQ(mpeg1_bits_tell(r.get()), 200001u);
    EXPECT_EQ(mpeg1_bits_read(r.get(), 8), 200001u & 0xFF);
    EXPECT_EQ(mpeg1_bits_tell(r.get()), 200002u);
}

// The values include a negative one and one that does not fit in 8 bits, so a tree that stored
// them too narrowly would fail. The tree is constexpr and thus built by the compiler.
constexpr mpeg1_code sample_codes[] = {{"1", 7}, {"01", -3}, {"0011", 300}};
constexpr auto sample_tree = mpeg1_tree<sample_codes>();

TEST(Mpeg1Vlc, TreesDecodeTheirCodesAndUndefinedOnesAsZero) {
    BitWriter w;
    w.bits("1"
           "01"
           "0011"
           "0010"
           "1");
    const Bytes bytes = w.bytes();
    Reader r = memory(bytes);
    EXPECT_EQ(mpeg1_bits_read_vlc(r.get(), sample_tree.data()), 7);
    EXPECT_EQ(mpeg1_bits_read_vlc(r.get(), sample_tree.data()), -3);
    EXPECT_EQ(mpeg1_bits_read_vlc(r.get(), sample_tree.data()), 300);
    EXPECT_EQ(mpeg1_bits_read_vlc(r.get(), sample_tree.data()), 0) << "0010 is undefined";
    // Shows that the undefined code used up its four bits. Had it taken just three, "01" would
    // come next and give -3.
    EXPECT_EQ(mpeg1_bits_read_vlc(r.get(), sample_tree.data()), 7);
    // Near the end of the data the slow path must agree: "0011" then missing bits read as 0.
    const Bytes short_bytes = {0x30};
    Reader s = memory(short_bytes);
    EXPECT_EQ(mpeg1_bits_read_vlc(s.get(), sample_tree.data()), 300);
}

// The exact inverse transform of prescaled coefficients, for comparison.
void reference_idct(const double* coefficient, double* out) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    const double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5);
                    sum += cu * cv * coefficient[v * 8 + u] *
                           std::cos((2 * x + 1) * u * M_PI / 16) *
                           std::cos((2 * y + 1) * v * M_PI / 16);
                }
            out[y * 8 + x] = sum / 4;
        }
}

TEST(Mpeg1Idct, FollowsTheExactTransform) {
    // Scale factors for each row and column that the fast transform expects to find multiplied
    // into its input already. The factor for index 0 is 1, and so is the one for index 4, as √2 ·
    // cos(π/4) = 1.
    const double s[8] = {1,
                         std::sqrt(2) * std::cos(M_PI / 16),
                         std::sqrt(2) * std::cos(2 * M_PI / 16),
                         std::sqrt(2) * std::cos(3 * M_PI / 16),
                         std::sqrt(2) * std::cos(4 * M_PI / 16),
                         std::sqrt(2) * std::cos(5 * M_PI / 16),
                         std::sqrt(2) * std::cos(6 * M_PI / 16),
                         std::sqrt(2) * std::cos(7 * M_PI / 16)};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(-60, 60);
    int worst = 0;
    for (int trial = 0; trial < 200; ++trial) {
        std::int32_t block[64];
        double coefficient[64], expected[64];
        for (int i = 0; i < 64; ++i) {
            // Three trials in four fill just the first ten coefficients, the first row and two of
            // the second; each fourth trial fills all 64.
            const int q = (i < 10 || trial % 4 == 0) ? level(random) : 0;
            coefficient[i] = q;
            // The factor 32 is part of the prescale: with the shift by 8 at the end it gives 32 /
            // 256 = 1/8, the same DC gain as in reference_idct. The product of the factors is
            // rounded first, so index 9 gets 62 for 61.56.
            block[i] = q * static_cast<std::int32_t>(std::lround(32 * s[i / 8] * s[i % 8]));
        }
        reference_idct(coefficient, expected);
        mpeg1_video_idct(block);
        for (int i = 0; i < 64; ++i)
            worst =
                std::max(worst, static_cast<int>(std::lround(std::abs(block[i] - expected[i]))));
    }
    // The prescale table is rounded to integers; that and the 8-bit constants set the error.
    EXPECT_LE(worst, 4) << "largest difference from the exact transform";

    // With DC alone the result has to be exact, without the tolerance above. The shift rounds down
    // after 128 is added: 255 gives 383 >> 8 = 1, and -5000 gives -4872 >> 8 = -20.
    for (const int dc : {0, 255, 128 * 256, -5000, 2047 * 32}) {
        std::int32_t block[64] = {dc};
        mpeg1_video_idct(block);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(block[i], (dc + 128) >> 8) << "flat block " << dc;
    }
}

TEST(Mpeg1Colour, StudioRangeAndLayouts) {
    // A 3 × 2 picture: the odd last column is left alone.
    std::uint8_t y[16 * 16], cr[8 * 8], cb[8 * 8];
    // Chroma at 128 is neutral, so the first part gives greys whose B, G and R are equal.
    std::fill(std::begin(cr), std::end(cr), 128);
    std::fill(std::begin(cb), std::end(cb), 128);
    std::fill(std::begin(y), std::end(y), 16);
    // The two samples lie on either side of full white: 235 comes out as 254 and 236 as 255. Index
    // 16 is the first sample of the second row, as the luma stride is 16 although the picture is 3
    // wide.
    y[1] = 235;
    y[16] = 236;
    mpeg1_frame frame{0, 3, 2, {16, 16, y}, {8, 8, cr}, {8, 8, cb}};
    std::uint8_t out[2 * 3 * 4];
    std::fill(std::begin(out), std::end(out), 0x77);
    // Rows are 3 * 4 = 12 bytes apart. The fourth byte of each pixel and the whole third column
    // keep the 0x77 they were filled with.
    mpeg1_frame_to_bgra(&frame, out, 12);
    const std::uint8_t expected[] = {0,    0,    0,    0x77, 254,  254,  254,  0x77,
                                     0x77, 0x77, 0x77, 0x77, 255,  255,  255,  0x77,
                                     0,    0,    0,    0x77, 0x77, 0x77, 0x77, 0x77};
    EXPECT_TRUE(std::equal(std::begin(out), std::end(out), expected));

    // Two blocks of a 4 × 2 picture: bright red that clamps, and a dark blue that clamps.
    frame.width = 4;
    // One chroma sample covers 2 × 2 luma samples, so cr[0] belongs to columns 0 and 1, and cb[1]
    // to columns 2 and 3. The blue checked below is therefore that of pixel 2, at byte 2 * 3 + 2.
    y[0] = 255;
    cr[0] = 255;
    y[2] = 0;
    cb[1] = 0;
    std::uint8_t rgb[2 * 4 * 3] = {};
    mpeg1_frame_to_rgb(&frame, rgb, 12);
    EXPECT_EQ(rgb[0], 255) << "R clamps high";
    EXPECT_EQ(rgb[2 * 3 + 2], 0) << "B clamps low";
    std::uint8_t argb[4] = {9, 9, 9, 9};
    // Uses the bright red block again, as y[0] and cr[0] are still 255. Rows are now 2 * 4 = 8
    // bytes apart.
    frame.width = frame.height = 2;
    std::uint8_t argb_rows[16];
    std::fill(std::begin(argb_rows), std::end(argb_rows), 9);
    mpeg1_frame_to_argb(&frame, argb_rows, 8);
    std::copy(argb_rows, argb_rows + 4, argb);
    EXPECT_EQ(argb[0], 9) << "A is never written";
    EXPECT_EQ(argb[1], 255);
}

// A layer II header: sync, MPEG-1, layer II, the given fields.
Bytes audio_header(int protection, int bitrate, int samplerate, int padding, int mode) {
    BitWriter w;
    w.put(0x7FF, 11);
    w.put(3, 2);
    w.put(2, 2);
    w.put(static_cast<std::uint32_t>(protection), 1);
    w.put(static_cast<std::uint32_t>(bitrate), 4);
    w.put(static_cast<std::uint32_t>(samplerate), 2);
    w.put(static_cast<std::uint32_t>(padding), 1);
    w.put(0, 1);
    w.put(static_cast<std::uint32_t>(mode), 2);
    w.put(1, 2);
    w.put(0, 4);
    Bytes bytes = w.bytes();
    bytes.resize(2000, 0x55);
    return bytes;
}

TEST(Mpeg1Audio, HeaderGivesTheFrameSize) {
    struct Case {
        // `size` is what remains of the frame after the 4 header bytes and, where there is one,
        // the 2-byte CRC. At 384 kbit/s and 48 kHz: 144 * 384000 / 48000 = 1152, less 4 is 1148.
        // At 128 kbit/s and 44.1 kHz: 417 and 1 for padding, less 4 is 414, or 412 with a CRC. A
        // size of 0 marks a refused header.
        int protection, bitrate, samplerate, padding, mode, size, bound;
    };
    const Case cases[] = {
        {1, 14, 1, 0, 0, 1148, 32}, // 384 kbit/s, 48 kHz, no CRC
        {1, 8, 0, 1, 3, 414, 0},    // 128 kbit/s, 44.1 kHz, padded, mono
        {0, 8, 0, 1, 1, 412, 8},    // with CRC; joint stereo, mode extension 1
        {1, 0, 0, 0, 0, 0, 0},      // free format is refused
        {1, 15, 0, 0, 0, 0, 0},     // so is index 15
        {1, 8, 3, 0, 0, 0, 0},      // and sample rate index 3
    };
    for (const Case& c : cases) {
        Bytes bytes = audio_header(c.protection, c.bitrate, c.samplerate, c.padding, c.mode);
        mpeg1_audio* audio =
            mpeg1_audio_new(mpeg1_bits_open_memory(bytes.data(), bytes.size(), false), true);
        // Nothing has been decoded yet: creating the decoder already reads the first header.
        EXPECT_EQ(audio->next_frame_size, c.size) << "bitrate index " << c.bitrate;
        if (c.size) {
            // `bound` is the first subband that both channels share: 32 for plain stereo, 0 for
            // mono, and (1 + 1) * 4 = 8 for joint stereo with extension 1. It is compared for
            // accepted headers alone.
            EXPECT_EQ(audio->bound, c.bound);
        }
        mpeg1_audio_free(audio);
    }
}

TEST(Mpeg1Audio, FastMatrixingFollowsTheFormula) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-30000, 30000);
    float s[32], v[64];
    for (float& x : s)
        x = value(random);
    mpeg1_audio_matrix(s, v);
    // Two outputs are easy to check by hand. For i = 16 each cosine is that of an odd multiple of
    // π/2, so V[16] is 0; for i = 48 each is -1, so V[48] is minus the sum of the inputs.
    for (int i = 0; i < 64; ++i) {
        double sum = 0;
        for (int k = 0; k < 32; ++k)
            sum += std::cos((16 + i) * (2 * k + 1) * M_PI / 64) * s[k];
        // The sums can reach 32 * 30000 = 960000, where single precision no longer holds small
        // fractions; hence an absolute tolerance of 2.
        EXPECT_NEAR(v[i], sum, 2.0) << "V[" << i << "]";
    }
}

// Full scale at ±1, rounded, and held within 16 bits, as ffmpeg's conversion to 16-bit samples
// gives them: a peak beyond full scale stays at the top, never wraps to the other side.
TEST(Mpeg1Audio, SamplePointsOfTheRing) {
    // Silence lies at the middle of an unsigned 16-bit range, and the result is 0x8000 plus the
    // rounded sample * 32768. So 0.5 adds 0x4000, while 1.0 would reach 0x10000 and is held at
    // 0xFFFF.
    EXPECT_EQ(mpeg1_sample_point(0.0f), 0x8000);
    EXPECT_EQ(mpeg1_sample_point(0.5f), 0xC000);
    EXPECT_EQ(mpeg1_sample_point(-0.5f), 0x4000);
    EXPECT_EQ(mpeg1_sample_point(-1.0f), 0x0000);
    EXPECT_EQ(mpeg1_sample_point(1.0f), 0xFFFF);
    EXPECT_EQ(mpeg1_sample_point(1.2f), 0xFFFF);
    EXPECT_EQ(mpeg1_sample_point(-7.0f), 0x0000);
    EXPECT_EQ(mpeg1_sample_point(100.0f / 32768), 0x8000 + 100);
    EXPECT_EQ(mpeg1_sample_point(100.6f / 32768), 0x8000 + 101);
    // Not a number is treated as silence.
    EXPECT_EQ(mpeg1_sample_point(std::nanf("")), 0x8000);
}

TEST(Mpeg1Demux, TimeStampsAndPacketHeaders) {
    BitWriter w;
    w.start_code(0xBA); // pack header
    w.bits("0010");
    // The clock reference is split into 3, 15 and 15 bits with a marker bit after each part. With
    // the rate field on the next line the pack header has 8 bytes after its start code.
    w.put(0, 3), w.put(1, 1), w.put(0, 15), w.put(1, 1), w.put(0, 15), w.put(1, 1);
    w.put(1, 1), w.put(1000, 22), w.put(1, 1);
    w.start_code(0xBB); // system header: one audio and one video stream
    // The length 6 counts the bytes after the length field itself: 3 for the rate and its markers,
    // 2 for the stream bounds and flags, 1 for the closing 0xFF.
    w.put(6, 16), w.put(1, 1), w.put(1000, 22), w.put(1, 1), w.put(1, 6), w.put(0x1F, 5);
    w.put(1, 5), w.put(0xFF, 8);
    // Writes one packet with a length field that matches its content. A prefix starting with 'B'
    // adds the 2-byte buffer field. A pts of 0 stands for no time stamp, so a packet stamped with
    // time 0 cannot be written this way.
    auto packet = [&](int type, const char* prefix_bits, std::uint64_t pts, int payload) {
        w.start_code(type);
        const bool buffer = prefix_bits[0] == 'B';
        const int header = (buffer ? 2 : 0) + (pts ? 5 : 1) + 2; // + two stuffing bytes
        w.put(static_cast<std::uint32_t>(header + payload), 16);
        w.put(0xFFFF, 16);
        if (buffer) w.bits("0110000000000000");
        if (pts) {
            w.bits("0010");
            w.put(static_cast<std::uint32_t>(pts >> 30) & 7, 3), w.put(1, 1);
            w.put(static_cast<std::uint32_t>(pts >> 15) & 0x7FFF, 15), w.put(1, 1);
            w.put(static_cast<std::uint32_t>(pts) & 0x7FFF, 15), w.put(1, 1);
        } else {
            w.put(0x0F, 8);
        }
        for (int i = 0; i < payload; ++i)
            w.put(0xA0 + static_cast<std::uint32_t>(i), 8);
    };
    // 2^32 needs the 33rd bit of the time stamp; a reader that kept 32 bits would give 0. At 90000
    // ticks per second it is 47721.858844 s.
    packet(0xE0, "B", std::uint64_t{1} << 32, 3);
    packet(0xBE, "", 0, 4); // padding: never handed out
    packet(0xE1, "", 0, 4); // a second video stream: never handed out
    packet(0xC0, "", 90000, 2);
    w.start_code(0xB9);
    // Moves the end code out of the last four bytes, which the start code search never tests.
    w.put(0, 32);
    const Bytes bytes = w.bytes();

    mpeg1_demux* demux =
        mpeg1_demux_new(mpeg1_bits_open_memory(bytes.data(), bytes.size(), false), true);
    EXPECT_EQ(mpeg1_demux_video_streams(demux), 1);
    EXPECT_EQ(mpeg1_demux_audio_streams(demux), 1);
    mpeg1_packet* p = mpeg1_demux_next_packet(demux);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, 0xE0);
    EXPECT_NEAR(p->pts, 47721.858844, 1e-6);
    ASSERT_EQ(p->length, 3u);
    EXPECT_EQ(p->data[0], 0xA0);
    // The next packet handed out is the audio one: the padding and the second video stream written
    // between the two are passed over.
    p = mpeg1_demux_next_packet(demux);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, 0xC0);
    EXPECT_DOUBLE_EQ(p->pts, 1.0);
    EXPECT_EQ(p->length, 2u);
    EXPECT_EQ(mpeg1_demux_next_packet(demux), nullptr);
    mpeg1_demux_free(demux);

    // A packet whose declared length is shorter than its own header is passed over.
    Bytes damaged = bytes;
    // Pack start code and body, system header start code and body, then the packet's own start
    // code: 28. The length there was 2 + 5 + 2 + 3 = 12; it becomes 2, less than the 9 bytes of
    // header that follow it.
    const std::size_t first = 4 + 8 + 4 + 8 + 4; // the first packet's length field
    damaged[first] = 0;
    damaged[first + 1] = 2;
    demux = mpeg1_demux_new(mpeg1_bits_open_memory(damaged.data(), damaged.size(), false), true);
    p = mpeg1_demux_next_packet(demux);
    ASSERT_NE(p, nullptr);
    // The damaged video packet does not end the stream: reading picks up again at a later start
    // code, and the audio packet is the first to come out.
    EXPECT_EQ(p->type, 0xC0);
    mpeg1_demux_free(demux);
}

// A sequence header for a 32 × 32 picture at 25 pictures per second, default matrices.
void sequence_header(BitWriter& w) {
    w.start_code(0xB3);
    w.put(32, 12), w.put(32, 12), w.put(1, 4), w.put(3, 4);
    w.put(1000, 18), w.put(1, 1), w.put(20, 10), w.put(0, 1), w.put(0, 1), w.put(0, 1);
}

// Types are 1 for I, 2 for P and 3 for B. P and B carry a forward vector range, and B a backward
// one as well. The header ends inside a byte; the next start_code aligns, which leaves zero bits
// behind it.
void picture_header(BitWriter& w, int type) {
    w.start_code(0x00);
    w.put(0, 10), w.put(static_cast<std::uint32_t>(type), 3), w.put(0xFFFF, 16);
    if (type > 1) w.put(0, 1), w.put(1, 3);
    if (type > 2) w.put(0, 1), w.put(1, 3);
}

TEST(Mpeg1Video, HeldPictureComesOutAtTheEndAndFramesStartBlack) {
    // I, then B: the held I picture is still shown at the end. Neither picture has slices, so
    // every sample shows the cleared frame memory.
    BitWriter w;
    sequence_header(w);
    picture_header(w, 1);
    picture_header(w, 3);
    w.start_code(0xB7);
    w.put(0, 32);
    const Bytes bytes = w.bytes();
    mpeg1_video* video =
        mpeg1_video_new(mpeg1_bits_open_memory(bytes.data(), bytes.size(), false), true);
    ASSERT_TRUE(mpeg1_video_has_header(video));
    EXPECT_EQ(mpeg1_video_width(video), 32);
    EXPECT_EQ(mpeg1_video_framerate(video), 25);
    int pictures = 0;
    while (mpeg1_frame* frame = mpeg1_video_next_frame(video)) {
        // Both headers carry temporal reference 0, so the time follows from the order in which
        // pictures come out: 0 for the first and 0.04 for the second.
        EXPECT_DOUBLE_EQ(frame->time, pictures / 25.0);
        // The width is a multiple of 16, so rows have no padding and the whole plane can be walked
        // as one array.
        for (unsigned i = 0; i < 32 * 32; ++i)
            ASSERT_EQ(frame->y.data[i], 16);
        for (unsigned i = 0; i < 16 * 16; ++i)
            ASSERT_EQ(frame->cb.data[i], 128);
        ++pictures;
    }
    EXPECT_EQ(pictures, 2) << "the B picture and the held I picture";
    mpeg1_video_free(video);
}

TEST(Mpeg1Video, DcOnlyIntraSliceAndAbandonedBlocks) {
    // One intra slice over the first row: macroblock 0 has every block with DC size 0 (only
    // end of block), so its area is 128. The Cr block of macroblock 1, the picture's last
    // coded block, runs past position 63: it is abandoned, and its coefficients must not stay
    // behind for the next block.
    BitWriter w;
    sequence_header(w);
    picture_header(w, 1);
    // Start code 1 is the slice of the first macroblock row; the second row gets none.
    w.start_code(0x01);
    w.put(8, 5), w.put(0, 1); // quantizer scale 8, no extra information
    for (int mb = 0; mb < 2; ++mb) {
        w.bits("1"
               "1"); // address increment 1, type intra
        for (int b = 0; b < 4; ++b)
            w.bits("100"
                   "10"); // luma DC size 0, end of block
        w.bits("00"
               "10"); // Cb DC size 0, end of block
        w.bits("00"); // Cr DC size 0
        if (mb == 0)
            w.bits("10");
        else
            for (int i = 0; i < 2; ++i)
                w.bits("000001"
                       "011111"
                       "00000001"); // run 31, level 1
    }
    w.start_code(0xB7);
    w.put(0, 32);
    const Bytes bytes = w.bytes();
    mpeg1_video* video =
        mpeg1_video_new(mpeg1_bits_open_memory(bytes.data(), bytes.size(), false), true);
    mpeg1_frame* frame = mpeg1_video_next_frame(video);
    ASSERT_NE(frame, nullptr);
    // DC size 0 means no difference from the predictor, so each block keeps the predictor's
    // starting value, which shows as 128.
    EXPECT_EQ(frame->y.data[0], 128);
    // The last luma sample of macroblock 0, at stride 32, and below it the last Cr sample of the
    // same macroblock, at stride 16.
    EXPECT_EQ(frame->y.data[15 * 32 + 15], 128);
    EXPECT_EQ(frame->cr.data[7 * 16 + 7], 128);
    // Row 0, column 24, in macroblock 1: its luma was finished before the Cr block was abandoned
    // and is kept.
    EXPECT_EQ(frame->y.data[16 + 8], 128);
    // Looks into the decoder's working block directly, as no later block follows whose samples
    // would show leftovers.
    for (std::int32_t c : video->block)
        ASSERT_EQ(c, 0);
    mpeg1_video_free(video);
}

TEST(Mpeg1Player, AudioSelectionAndLoop) {
    BitWriter w;
    w.start_code(0xBA);
    w.bits("0010"), w.put(0, 18), w.put(0, 18), w.put(0, 24);
    w.start_code(0xBB);
    // Announces four audio streams and no video. No packets follow, so a run meets the end of the
    // stream at once.
    w.put(6, 16), w.put(0, 24), w.put(4, 6), w.put(0, 5), w.put(0, 5), w.put(0, 8);
    w.start_code(0xB9);
    w.put(0, 32), w.put(0, 32);
    const Bytes bytes = w.bytes();
    mpeg1_player* player = mpeg1_player_open_memory(bytes.data(), bytes.size(), false);
    EXPECT_EQ(mpeg1_player_audio_streams(player), 4);
    mpeg1_player_select_audio(player, 3);
    // Packet types for audio count up from 0xC0, so index 3 is 0xC3, the last of the four.
    EXPECT_EQ(player->audio_packet_type, 0xC3);
    mpeg1_player_select_audio(player, 4);
    EXPECT_EQ(player->audio_packet_type, 0xC3) << "index 4 is ignored";
    mpeg1_player_set_audio_sink(
        player, [](mpeg1_player*, mpeg1_samples*, void*) {}, nullptr);
    mpeg1_player_set_loop(player, true);
    // Reaches the end and goes back to the start, with the clock at 0 again. The run after looping
    // is switched off meets the same end and stops there, so the order of the two runs matters.
    mpeg1_player_run(player, 0.5);
    EXPECT_FALSE(mpeg1_player_ended(player)) << "looping rewinds instead of ending";
    EXPECT_EQ(mpeg1_player_time(player), 0);
    mpeg1_player_set_loop(player, false);
    mpeg1_player_run(player, 0.5);
    EXPECT_TRUE(mpeg1_player_ended(player));
    mpeg1_player_free(player);
}

} // namespace
