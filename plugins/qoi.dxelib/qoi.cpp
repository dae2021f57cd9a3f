#include "qoi.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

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

int slot(const Pixel& p) {
    return (p.r * 3 + p.g * 5 + p.b * 7 + p.a * 11) % 64;
}

bool acceptable(const Desc& d) {
    return d.width != 0 && d.height != 0 && (d.channels == 3 || d.channels == 4) &&
           d.colorspace <= linear && d.height < pixel_limit / d.width;
}

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

} // namespace

void put_u32be(std::span<std::uint8_t> bytes, std::size_t& at, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes[at++] = static_cast<std::uint8_t>(value >> shift);
}

std::uint32_t get_u32be(std::span<const std::uint8_t> bytes, std::size_t& at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | bytes[at++];
    return value;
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
        const int s = slot(p);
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

std::vector<std::uint8_t> decode(std::span<const std::uint8_t> data, Desc& desc, int channels) {
    if (data.size() < min_stream || (channels != 0 && channels != 3 && channels != 4)) return {};
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (data[i] != magic[i]) return {};
    }
    // A stream without its end marker was cut short.
    if (!std::equal(end_marker.begin(), end_marker.end(), data.end() - end_marker.size()))
        return {};
    std::size_t at = magic.size();
    desc.width = get_u32be(data, at);
    desc.height = get_u32be(data, at);
    desc.channels = data[at++];
    desc.colorspace = data[at++];
    if (!acceptable(desc)) return {};
    const std::size_t out_channels =
        channels == 0 ? desc.channels : static_cast<std::size_t>(channels);
    const std::size_t count = static_cast<std::size_t>(desc.width) * desc.height;
    std::vector<std::uint8_t> out(count * out_channels);

    std::array<Pixel, 64> index{};
    for (Pixel& p : index)
        p = Pixel{0, 0, 0, 0};
    Pixel p;
    int run = 0;
    // Every chunk is at most 5 bytes long and the end marker 8, so no read leaves the data.
    const std::size_t chunks_end = data.size() - end_marker.size();
    std::uint8_t* o = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        if (run > 0) {
            --run;
        } else if (at < chunks_end) {
            const std::uint8_t b1 = data[at++];
            if (b1 == op_rgb) {
                p.r = data[at++];
                p.g = data[at++];
                p.b = data[at++];
            } else if (b1 == op_rgba) {
                p.r = data[at++];
                p.g = data[at++];
                p.b = data[at++];
                p.a = data[at++];
            } else if ((b1 & op_mask) == op_index) {
                p = index[b1];
            } else if ((b1 & op_mask) == op_diff) {
                p.r = static_cast<std::uint8_t>(p.r + ((b1 >> 4) & 3) - 2);
                p.g = static_cast<std::uint8_t>(p.g + ((b1 >> 2) & 3) - 2);
                p.b = static_cast<std::uint8_t>(p.b + (b1 & 3) - 2);
            } else if ((b1 & op_mask) == op_luma) {
                const std::uint8_t b2 = data[at++];
                const int dg = (b1 & 0x3F) - 32;
                p.r = static_cast<std::uint8_t>(p.r + dg - 8 + ((b2 >> 4) & 0x0F));
                p.g = static_cast<std::uint8_t>(p.g + dg);
                p.b = static_cast<std::uint8_t>(p.b + dg - 8 + (b2 & 0x0F));
            } else {
                run = b1 & 0x3F;
            }
            index[static_cast<std::size_t>(slot(p))] = p;
        }
        *o++ = p.r;
        *o++ = p.g;
        *o++ = p.b;
        if (out_channels == 4) *o++ = p.a;
    }
    return out;
}

std::size_t write_file(const char* path, std::span<const std::uint8_t> pixels, const Desc& desc) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
    if (!file) return 0;
    const std::vector<std::uint8_t> bytes = encode(pixels, desc);
    if (bytes.empty()) return 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return 0;
    // A full disk may only show when the buffered rest is written at the close.
    if (std::fclose(file.release()) != 0) return 0;
    return bytes.size();
}

} // namespace kaxo::qoi
