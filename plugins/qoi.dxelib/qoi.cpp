#include "qoi.h"

#include "core/byte_reader.h"
#include "core/save.h"

#include <algorithm>
#include <array>

namespace kaxo::qoi {

namespace {

constexpr std::uint8_t op_index = 0x00;
constexpr std::uint8_t op_diff = 0x40;
constexpr std::uint8_t op_luma = 0x80;
constexpr std::uint8_t op_run = 0xC0;
constexpr std::uint8_t op_rgb = 0xFE;
constexpr std::uint8_t op_rgba = 0xFF;
constexpr std::uint8_t op_mask = 0xC0;
constexpr int max_run = 62;
constexpr std::size_t header_size = 14;
constexpr std::array<std::uint8_t, 8> end_marker = {0, 0, 0, 0, 0, 0, 0, 1};
constexpr std::size_t min_stream = header_size + end_marker.size();
constexpr std::array<std::uint8_t, 4> magic = {'q', 'o', 'i', 'f'};

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Pixel&) const = default;
};

unsigned slot(const Pixel& p) {
    return (p.r * 3u + p.g * 5u + p.b * 7u + p.a * 11u) % 64;
}

bool acceptable(const Desc& d) {
    return d.width != 0 && d.height != 0 && (d.channels == 3 || d.channels == 4) &&
           d.colorspace <= linear && d.height < pixel_limit / d.width;
}

} // namespace

void put_u32be(std::span<std::uint8_t> bytes, std::size_t& at, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes[at++] = static_cast<std::uint8_t>(value >> shift);
}

std::vector<std::uint8_t> encode(std::span<const std::uint8_t> pixels, const Desc& desc) {
    if (!acceptable(desc)) return {};
    const std::size_t count = static_cast<std::size_t>(desc.width) * desc.height;
    if (pixels.size() < count * desc.channels) return {};
    std::vector<std::uint8_t> out(count * (desc.channels + 1u) + header_size + end_marker.size());
    std::size_t at = 0;
    for (std::uint8_t m : magic)
        out[at++] = m;
    put_u32be(out, at, desc.width);
    put_u32be(out, at, desc.height);
    out[at++] = desc.channels;
    out[at++] = desc.colorspace;

    std::array<Pixel, 64> index{};
    for (Pixel& p : index)
        p = Pixel{0, 0, 0, 0};
    Pixel previous;
    int run = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* px = pixels.data() + i * desc.channels;
        Pixel p{px[0], px[1], px[2], desc.channels == 4 ? px[3] : std::uint8_t{255}};
        if (p == previous) {
            ++run;
            if (run == max_run || i + 1 == count) {
                out[at++] = static_cast<std::uint8_t>(op_run | (run - 1));
                run = 0;
            }
            continue;
        }
        if (run > 0) {
            out[at++] = static_cast<std::uint8_t>(op_run | (run - 1));
            run = 0;
        }
        const unsigned s = slot(p);
        if (index[static_cast<std::size_t>(s)] == p) {
            out[at++] = static_cast<std::uint8_t>(op_index | s);
        } else {
            index[static_cast<std::size_t>(s)] = p;
            if (p.a == previous.a) {
                const int dr = static_cast<std::int8_t>(p.r - previous.r);
                const int dg = static_cast<std::int8_t>(p.g - previous.g);
                const int db = static_cast<std::int8_t>(p.b - previous.b);
                const int dr_dg = dr - dg, db_dg = db - dg;
                if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
                    out[at++] = static_cast<std::uint8_t>(op_diff | (dr + 2) << 4 | (dg + 2) << 2 |
                                                          (db + 2));
                } else if (dg >= -32 && dg <= 31 && dr_dg >= -8 && dr_dg <= 7 && db_dg >= -8 &&
                           db_dg <= 7) {
                    out[at++] = static_cast<std::uint8_t>(op_luma | (dg + 32));
                    out[at++] = static_cast<std::uint8_t>((dr_dg + 8) << 4 | (db_dg + 8));
                } else {
                    out[at++] = op_rgb;
                    out[at++] = p.r;
                    out[at++] = p.g;
                    out[at++] = p.b;
                }
            } else {
                out[at++] = op_rgba;
                out[at++] = p.r;
                out[at++] = p.g;
                out[at++] = p.b;
                out[at++] = p.a;
            }
        }
        previous = p;
    }
    for (std::uint8_t m : end_marker)
        out[at++] = m;
    out.resize(at);
    return out;
}

bool read_header(std::span<const std::uint8_t> data, Desc& desc) {
    // A stream without its end marker was cut short.
    if (data.size() < min_stream || !std::ranges::equal(data.last(end_marker.size()), end_marker))
        return false;
    ByteReader in(data);
    if (!std::ranges::equal(in.take(magic.size()), magic)) return false;
    desc.width = in.be32();
    desc.height = in.be32();
    desc.channels = in.u8();
    desc.colorspace = in.u8();
    if (!acceptable(desc)) return false;
    // No chunk byte codes more pixels than a run of 62: a stream too short for its picture even
    // so was never written whole, and would have a file of a few bytes take the memory of a
    // large picture.
    constexpr std::uint64_t longest_run = 62;
    return std::uint64_t{desc.width} * desc.height <= (data.size() - min_stream) * longest_run;
}

namespace {

// Decodes the chunks of an accepted stream into `out`, which has room for exactly its pixels:
// `out.put(pixel)` for one, `out.run(pixel, n)` for a run that still fits. Both advance `out`.
// The loop is the whole cost of a load, so that the writer is inlined into it.
template <class Out>
void decode_pixels(std::span<const std::uint8_t> data, std::size_t count, Out& out) {
    std::array<Pixel, 64> index{};
    for (Pixel& p : index)
        p = Pixel{0, 0, 0, 0};
    Pixel p;
    // Every chunk is at most 5 bytes long and the end marker 8, so no read leaves the data.
    const std::uint8_t* bytes = data.data() + header_size;
    const std::uint8_t* const chunks_end = data.data() + data.size() - end_marker.size();
    std::size_t left = count;
    while (left > 0) {
        if (bytes >= chunks_end) {
            // Pixels that the chunks do not reach repeat the last one.
            out.run(p, left);
            return;
        }
        const std::uint8_t b1 = *bytes++;
        switch (b1 >> 6) {
        case op_index >> 6: p = index[b1]; break;
        case op_diff >> 6:
            p.r = static_cast<std::uint8_t>(p.r + ((b1 >> 4) & 3) - 2);
            p.g = static_cast<std::uint8_t>(p.g + ((b1 >> 2) & 3) - 2);
            p.b = static_cast<std::uint8_t>(p.b + (b1 & 3) - 2);
            break;
        case op_luma >> 6: {
            const std::uint8_t b2 = *bytes++;
            const int dg = (b1 & 0x3F) - 32;
            p.r = static_cast<std::uint8_t>(p.r + dg - 8 + (b2 >> 4));
            p.g = static_cast<std::uint8_t>(p.g + dg);
            p.b = static_cast<std::uint8_t>(p.b + dg - 8 + (b2 & 0x0F));
            break;
        }
        default:
            if (b1 == op_rgb) {
                p.r = bytes[0];
                p.g = bytes[1];
                p.b = bytes[2];
                bytes += 3;
            } else if (b1 == op_rgba) {
                p.r = bytes[0];
                p.g = bytes[1];
                p.b = bytes[2];
                p.a = bytes[3];
                bytes += 4;
            } else {
                const std::size_t n = std::min<std::size_t>((b1 & 0x3Fu) + 1, left);
                index[static_cast<std::size_t>(slot(p))] = p;
                out.run(p, n);
                left -= n;
                continue;
            }
            break;
        }
        index[static_cast<std::size_t>(slot(p))] = p;
        out.put(p);
        --left;
    }
}

// A stream of 3 channels has no alpha: its pixels are opaque, whatever alpha its chunks leave
// (an index slot never filled holds alpha 0). The decoder keeps that alpha all the same, as it
// decides the index slots of the pixels that follow; the writers below add `opaque`, all ones in
// the alpha of a stream without one and else 0.
template <bool alpha> struct Bytes {
    std::uint8_t* o;
    std::uint8_t opaque;
    void put(const Pixel& p) {
        o[0] = p.r;
        o[1] = p.g;
        o[2] = p.b;
        if constexpr (alpha) o[3] = p.a | opaque;
        o += alpha ? 4 : 3;
    }
    void run(const Pixel& p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            put(p);
    }
};

// 32-bit pixels at the shifts of `Shifts`, which has them as constants for the layout that
// bitmaps have here, so that packing costs next to nothing, or as members for any other.
template <class Shifts> struct Packed {
    Shifts shifts;
    std::uint32_t* o;
    std::uint32_t opaque;
    std::uint32_t pack(const Pixel& p) const {
        return static_cast<std::uint32_t>(p.r) << shifts.red |
               static_cast<std::uint32_t>(p.g) << shifts.green |
               static_cast<std::uint32_t>(p.b) << shifts.blue |
               static_cast<std::uint32_t>(p.a) << shifts.alpha | opaque;
    }
    void put(const Pixel& p) { *o++ = pack(p); }
    void run(const Pixel& p, std::size_t n) { o = std::fill_n(o, n, pack(p)); }
};

struct UsualShifts {
    static constexpr int red = 16, green = 8, blue = 0, alpha = 24;
};

struct AnyShifts {
    int red, green, blue, alpha;
};

} // namespace

std::vector<std::uint8_t> decode(std::span<const std::uint8_t> data, Desc& desc, int channels) {
    if ((channels != 0 && channels != 3 && channels != 4) || !read_header(data, desc)) return {};
    const std::size_t out_channels =
        channels == 0 ? desc.channels : static_cast<std::size_t>(channels);
    const std::size_t count = static_cast<std::size_t>(desc.width) * desc.height;
    std::vector<std::uint8_t> out(count * out_channels);
    if (out_channels == 4) {
        Bytes<true> sink{out.data(), desc.channels == 3 ? std::uint8_t{255} : std::uint8_t{0}};
        decode_pixels(data, count, sink);
    } else {
        Bytes<false> sink{out.data(), 0};
        decode_pixels(data, count, sink);
    }
    return out;
}

bool decode_packed(std::span<const std::uint8_t> data, const PackedPixels& pixels) {
    Desc desc;
    if (!read_header(data, desc)) return false;
    const std::size_t count = static_cast<std::size_t>(desc.width) * desc.height;
    if (pixels.pixels.size() != count) return false;
    const AnyShifts any{pixels.red_shift, pixels.green_shift, pixels.blue_shift,
                        pixels.alpha_shift};
    const std::uint32_t opaque = desc.channels == 3 ? std::uint32_t{255} << any.alpha : 0;
    if (any.red == UsualShifts::red && any.green == UsualShifts::green &&
        any.blue == UsualShifts::blue && any.alpha == UsualShifts::alpha) {
        Packed<UsualShifts> sink{{}, pixels.pixels.data(), opaque};
        decode_pixels(data, count, sink);
    } else {
        Packed<AnyShifts> sink{any, pixels.pixels.data(), opaque};
        decode_pixels(data, count, sink);
    }
    return true;
}

std::size_t write_file(const char* path, std::span<const std::uint8_t> pixels, const Desc& desc) {
    const std::vector<std::uint8_t> bytes = encode(pixels, desc);
    if (bytes.empty() || !save_file(path, bytes)) return 0;
    return bytes.size();
}

} // namespace kaxo::qoi
