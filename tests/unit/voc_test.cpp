/*
 * Builds Creative Voice files byte by byte in memory, loads them with load_voc_bytes and compares
 * the resulting sample's format and points with tables of expected values. A file is the header
 * followed by blocks and, as a rule, a zero byte that ends it. The first test holds files that
 * must load, including ones with odd tails; the second holds files for which the loader must
 * return null.
 */
#include "media/voc_load.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 20 bytes of magic and the 6 after them make 26, the offset of the first block that the
// header itself states. The numbers are little-endian: version 0x0114, then its check value,
// ~0x0114 + 0x1234 = 0x111F in 16 bits.
Bytes header() {
    const std::string magic = "Creative Voice File\x1A";
    Bytes b;
    b.reserve(64);
    b.insert(b.end(), magic.begin(), magic.end());
    b.insert(b.end(), {26, 0, 0x14, 0x01, 0x1F, 0x11});
    return b;
}

// The length takes three bytes, lowest first, and counts the data without these four bytes in
// front: five bytes of data give type, 5, 0, 0.
Bytes block(std::uint8_t type, const Bytes& data) {
    Bytes b;
    b.reserve(4 + data.size());
    b.push_back(type);
    for (int shift = 0; shift < 24; shift += 8)
        b.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// With `terminated` false the file ends right behind its last block, without the zero byte.
Bytes voc(const std::vector<Bytes>& blocks, bool terminated = true) {
    Bytes b = header();
    for (const Bytes& k : blocks)
        b.insert(b.end(), k.begin(), k.end());
    if (terminated) b.push_back(0);
    return b;
}

// Sound at 10,000 Hz (time constant 156), 8-bit PCM.
const Bytes sound8 = block(1, {156, 0, 0x10, 0x20, 0x30});
// The time constant 0x3C00 is 15360, and 65536 - 15360 = 50176, which gives 2551 Hz; the last
// byte, 1, means stereo. The rate holds for the sound block that follows, whose own time constant
// of 0 is passed over.
const Bytes stereo_announced = block(8, {0x00, 0x3C, 0, 1}); // 256000000 / (2 * 50176)

// 16-bit mono sound at 8000 Hz in a typed block, as sox writes it: its length counts 8 bytes
// fewer than it holds, so that its last 8 bytes, here `tail`, follow it with the terminator.
Bytes sox16(const Bytes& tail) {
    // Twelve bytes of format (rate 0x1F40 = 8000, 16 bits, one channel, codec 4, four reserved)
    // come before the points -32768 and 32767.
    Bytes sound = {0x40, 0x1F, 0, 0, 16, 1, 4, 0, 0, 0, 0, 0, 0x00, 0x80, 0xFF, 0x7F};
    sound.insert(sound.end(), tail.begin(), tail.end());
    Bytes b = header();
    const Bytes typed = block(9, sound);
    b.insert(b.end(), typed.begin(), typed.end());
    // Reaches back over the data and the three length bytes to the lowest of them. With an 8-byte
    // tail the data is 24 bytes, so the index is 54 - 24 - 3 = 27 and the length becomes 16. This
    // must come before the terminator is added, which would shift the index, and it needs no
    // borrow as long as the low byte is at least 8.
    b[b.size() - sound.size() - 3] -= 8;
    b.push_back(0);
    return b;
}

struct SampleDeleter {
    void operator()(SAMPLE* s) const { destroy_sample(s); }
};
using SamplePtr = std::unique_ptr<SAMPLE, SampleDeleter>;

// `len` counts frames, so stereo has twice as many points. Points of both widths are widened to
// int, so that one table type serves 8 and 16 bits.
std::vector<int> values(const SAMPLE* s) {
    std::vector<int> v;
    const std::size_t count = s->len * (s->stereo ? 2 : 1);
    for (std::size_t i = 0; i < count; ++i)
        v.push_back(s->bits == 8 ? static_cast<const std::uint8_t*>(s->data)[i]
                                 : static_cast<const std::uint16_t*>(s->data)[i]);
    return v;
}

} // namespace

TEST(Voc, BlocksMakeOneSample) {
    struct Case {
        const char* what;
        Bytes file;
        int bits, frequency;
        bool stereo;
        std::vector<int> values;
    };
    // Silence stores its length less one, so {2, 0, 156} makes three points at the unsigned
    // middle, 0x80; in 16-bit stereo a stored 0 makes one frame, two points of 0x8000. Signed
    // 16-bit points move up by 32768: the bytes 0x01, 0x00 become 0x8001.
    const Case cases[] = {
        {"sound, continuation and a marker",
         voc({sound8, block(2, {0x40}), block(4, {1, 0})}),
         8,
         10000,
         false,
         {0x10, 0x20, 0x30, 0x40}},
        {"silence of three samples",
         voc({sound8, block(3, {2, 0, 156})}),
         8,
         10000,
         false,
         {0x10, 0x20, 0x30, 0x80, 0x80, 0x80}},
        {"no terminator", voc({sound8}, false), 8, 10000, false, {0x10, 0x20, 0x30}},
        {"stereo announced by an extended block",
         voc({stereo_announced, block(1, {0, 0, 1, 2, 3, 4})}),
         8,
         2551,
         true,
         {1, 2, 3, 4}},
        {"16-bit stereo, signed in the file",
         voc({block(9, {0x44, 0xAC, 0, 0, 16, 2, 4, 0, 0, 0, 0, 0, 0x00, 0x80, 0xFF, 0x7F}),
              block(3, {0, 0, 0})}),
         16,
         44100,
         true,
         {0x0000, 0xFFFF, 0x8000, 0x8000}},
        // sox and ffmpeg read the sound that the length holds, whatever the tail's first byte.
        {"sox's tail, read as a sound block",
         sox16({1, 0xB6, 0x8A, 0xC5, 0xD8, 0xD6, 0x4A, 0xEB}),
         16,
         8000,
         false,
         {0x0000, 0xFFFF}},
        {"sox's tail, read as a continuation past the end",
         sox16({2, 0xB6, 0x8A, 0xC5, 0xD8, 0xD6, 0x4A, 0xEB}),
         16,
         8000,
         false,
         {0x0000, 0xFFFF}},
        {"sox's tail, read as a sound block of another format",
         sox16({1, 2, 0, 0, 0x9C, 0, 0x10, 0x20}),
         16,
         8000,
         false,
         {0x0000, 0xFFFF}},
        {"sox's tail, read as a block of no known kind",
         sox16({0x2A, 0xB6, 0x8A, 0xC5, 0xD8, 0xD6, 0x4A, 0xEB}),
         16,
         8000,
         false,
         {0x0000, 0xFFFF}},
        {"a continuation of 4 bytes after a typed block",
         voc({block(9, {0x40, 0x1F, 0, 0, 16, 1, 4, 0, 0, 0, 0, 0, 0x00, 0x80}),
              block(2, {0xFF, 0x7F, 0x01, 0x00})}),
         16,
         8000,
         false,
         {0x0000, 0xFFFF, 0x8001}},
        {"a block of no known kind",
         voc({sound8, block(0x2A, {1, 2}), block(2, {0x40})}),
         8,
         10000,
         false,
         {0x10, 0x20, 0x30, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SamplePtr s(kaxo::media::load_voc_bytes(c.file));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->bits, c.bits);
        EXPECT_EQ(s->freq, c.frequency);
        EXPECT_EQ(s->stereo != 0, c.stereo);
        EXPECT_EQ(values(s.get()), c.values);
    }
}

TEST(Voc, DamagedOrUnplayableFilesAreRefused) {
    Bytes cut = voc({sound8, block(2, {0x40, 0x50})});
    // Takes off the terminator and both data bytes, so the last block announces two bytes and has
    // none.
    cut.resize(cut.size() - 3);
    const std::pair<const char*, Bytes> cases[] = {
        {"no VOC file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}},
        {"a block cut short", cut},
        {"a block after a typed one cut short",
         [] {
             Bytes b = sox16({1, 0xB6, 0x8A, 0xC5, 0xD8, 0xD6, 0x4A, 0xEB});
             // A ninth byte before the terminator means that what follows the block no longer has
             // the size of sox's tail. It is then read as a block, whose length 0xC58AB6 runs far
             // past the end.
             b.insert(b.end() - 1, 0x11);
             return b;
         }()},
        {"compressed sound", voc({block(1, {156, 1, 0x10, 0x20})})},
        {"a continuation of nothing", voc({block(2, {0x10})})},
        {"blocks of different formats",
         voc({sound8, block(9, {0x10, 0x27, 0, 0, 16, 1, 4, 0, 0, 0, 0, 0, 0, 0})})},
        {"no sound at all", voc({block(5, {'h', 'i', 0})})},
        {"16-bit ADPCM", voc({block(9, {0x10, 0x27, 0, 0, 16, 1, 3, 0, 0, 0, 0, 0, 0, 0})})},
        // 256,000,000 samples a second, beyond what the sound library can count.
        {"an extended block's rate past a million", voc({block(8, {0xFF, 0xFF, 0, 0}), sound8})},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(SamplePtr(kaxo::media::load_voc_bytes(file)), nullptr);
    }
}
