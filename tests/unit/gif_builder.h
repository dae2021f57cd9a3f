// Writes small GIF files for tests: each frame's pixels go out as plain root codes with a clear
// code before the table would widen, which any decoder must accept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace test_gif {

// build does not compare pixels with width and height, so a test can also describe a frame with
// too few or too many. For an interlaced frame the rows must already be in the order of the
// passes.
struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // width × height palette indices, in file order
    int delay = 10;                   // hundredths of a second; < 0: no control block
    int transparent = -1;
    bool interlaced = false;
    std::vector<std::uint8_t> local_palette; // 3 × 2^n bytes, or empty
};

// Black, yellow, blue and white.
inline constexpr std::uint8_t default_palette[] = {0, 0, 0, 255, 255, 0, 0, 0, 255, 255, 255, 255};

struct File {
    std::string signature = "GIF89a";
    int width = 4, height = 4;
    std::vector<std::uint8_t> palette{std::begin(default_palette), std::end(default_palette)};
    std::vector<Frame> frames;
    std::string comment;         // one comment block before the frames when not empty
    std::size_t application = 0; // bytes of an application block before the frames
    bool trailer = true;
};

// GIF stores numbers low byte first: 600, or 0x258, goes out as 0x58 0x02.
inline void push16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// The smallest n for which 3 * 2^(n + 1) bytes hold the palette, the form in which GIF stores its
// size. 6 bytes give 0, 12 give 1, and 9 also give 1, leaving a gap that build fills.
inline int size_bits(std::size_t bytes) {
    int n = 0;
    while ((3u << (n + 1)) < bytes)
        ++n;
    return n;
}

// Each piece has its length in front and a zero length ends the chain. 600 bytes become 255, 255
// and 90; empty data is just the zero.
inline void push_sub_blocks(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& data) {
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(at),
                   data.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
}

// LSB-first codes of a fixed width.
class BitWriter {
  public:
    void put(int code, int bits) {
        for (int i = 0; i < bits; ++i) {
            // A new byte begins when the last is full. A 9-bit 256 gives 0x00 0x01, and the next
            // code goes on at bit 1 of the second byte.
            if (count_ % 8 == 0) bytes_.push_back(0);
            if (code >> i & 1) bytes_.back() |= static_cast<std::uint8_t>(1 << (count_ % 8));
            ++count_;
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

// Fixed at 8 whatever the palette, so any byte can be a pixel, even an index beyond the palette.
constexpr int code_size = 8;

inline std::vector<std::uint8_t> lzw(const std::vector<std::uint8_t>& pixels) {
    const int clear = 1 << code_size, bits = code_size + 1;
    // 512 - 256 - 2 = 254. A decoder adds an entry for each code after the first, from 258 on, so
    // a run fills the table up to 510 and the codes stay 9 bits wide.
    const std::size_t run = (1u << bits) - clear - 2; // codes before the table would widen
    BitWriter w;
    for (std::size_t at = 0; at < pixels.size(); at += run) {
        w.put(clear, bits);
        for (std::size_t i = at; i < std::min(pixels.size(), at + run); ++i)
            w.put(pixels[i], bits);
    }
    // The end code, 257. Without pixels it is the sole code written.
    w.put(clear + 1, bits);
    return w.bytes();
}

inline std::vector<std::uint8_t> build(const File& f) {
    std::vector<std::uint8_t> out(f.signature.begin(), f.signature.end());
    push16(out, f.width);
    push16(out, f.height);
    const int bits = size_bits(f.palette.size());
    out.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | bits));
    out.push_back(0); // background
    out.push_back(0); // aspect
    std::vector<std::uint8_t> palette = f.palette;
    // The header has promised a full power of two, so a short palette is filled up with black. At
    // most 768 bytes fit: a larger size would spill out of the three bits that hold it.
    palette.resize(3u << (bits + 1));
    out.insert(out.end(), palette.begin(), palette.end());
    if (f.application) {
        out.insert(out.end(), {0x21, 0xFF});
        push_sub_blocks(out, std::vector<std::uint8_t>(f.application, 'a'));
    }
    if (!f.comment.empty()) {
        out.insert(out.end(), {0x21, 0xFE});
        push_sub_blocks(out, std::vector<std::uint8_t>(f.comment.begin(), f.comment.end()));
    }
    for (const Frame& fr : f.frames) {
        // The control block applies to the image after it, so it must come first. It also carries
        // the transparent index, which is therefore lost when delay is negative.
        if (fr.delay >= 0) {
            out.insert(out.end(), {0x21, 0xF9, 4});
            out.push_back(fr.transparent >= 0 ? 1 : 0);
            push16(out, fr.delay);
            out.push_back(static_cast<std::uint8_t>(fr.transparent >= 0 ? fr.transparent : 0));
            out.push_back(0);
        }
        out.push_back(0x2C);
        push16(out, fr.x);
        push16(out, fr.y);
        push16(out, fr.width);
        push16(out, fr.height);
        // Bit 6 marks interlacing, bit 7 a local palette, with that palette's size in the low
        // three bits.
        std::uint8_t flags = fr.interlaced ? 0x40 : 0;
        if (!fr.local_palette.empty())
            flags |= static_cast<std::uint8_t>(0x80 | size_bits(fr.local_palette.size()));
        out.push_back(flags);
        if (!fr.local_palette.empty()) {
            std::vector<std::uint8_t> local = fr.local_palette;
            local.resize(3u << (size_bits(local.size()) + 1));
            out.insert(out.end(), local.begin(), local.end());
        }
        out.push_back(code_size);
        push_sub_blocks(out, lzw(fr.pixels));
    }
    if (f.trailer) out.push_back(0x3B);
    return out;
}

// All pixels are alike, so the frame may be made interlaced afterwards without putting its rows in
// another order.
inline Frame solid(int width, int height, std::uint8_t index, int delay = 10) {
    Frame fr;
    fr.width = width;
    fr.height = height;
    fr.pixels.assign(static_cast<std::size_t>(width * height), index);
    fr.delay = delay;
    return fr;
}

} // namespace test_gif
