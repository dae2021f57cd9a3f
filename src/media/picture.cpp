#include "media/picture.h"

#include "core/byte_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <strings.h>

namespace kaxo::media {

namespace {

// A pixel of two or four bytes, little-endian, in rows that were checked to be whole.
std::uint32_t pixel_at(const std::uint8_t* in, int size) {
    const std::uint32_t low = in[0] | in[1] << 8;
    return size == 2 ? low : low | in[2] << 16 | std::uint32_t{in[3]} << 24;
}

constexpr std::uint32_t opaque = 0xFF000000;

std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return opaque | r << 16 | g << 8 | b;
}

// A channel of `bits` bits widened to 8 by repeating its bits, so that the largest value
// becomes 255, as other readers widen them; a channel without bits reads as 0.
std::uint32_t widen(std::uint32_t v, int bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return (v >> (bits - 8)) & 255;
    std::uint32_t out = 0;
    for (int at = 8 - bits; at > -bits; at -= bits)
        out |= at >= 0 ? v << at : v >> -at;
    return out & 255;
}

// The pixels that a decoder fills, in the place that its target gave.
struct Canvas {
    int width = 0, height = 0;
    bool alpha = false;
    bool cut = false;
    bool indexed = false;
    std::uint32_t* pixels = nullptr;

    std::size_t size() const { return static_cast<std::size_t>(width) * height; }
    std::uint32_t* begin() const { return pixels; }
    std::uint32_t* end() const { return pixels + size(); }
};

Canvas new_canvas(PictureTarget& target, std::int64_t width, std::int64_t height, bool alpha) {
    require(plausible_picture_size(width, height));
    Canvas canvas;
    canvas.width = static_cast<int>(width);
    canvas.height = static_cast<int>(height);
    canvas.alpha = alpha;
    canvas.pixels = target.place(canvas.width, canvas.height);
    return canvas;
}

std::uint32_t* row_of(const Canvas& picture, std::int64_t y) {
    return picture.pixels + static_cast<std::size_t>(y) * picture.width;
}

// ---- BMP --------------------------------------------------------------------------------------

constexpr std::uint32_t bmp_rgb = 0, bmp_rle8 = 1, bmp_rle4 = 2, bmp_bitfields = 3,
                        bmp_alpha_bitfields = 6;

struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, bits = 0;

    static Channel of(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (mask) {
            c.shift = std::countr_zero(mask);
            c.bits = std::popcount(mask);
        }
        return c;
    }
    // Channels of two to four bits are moved to the top of the byte, as other readers do.
    std::uint32_t value(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask) >> shift;
        return bits < 5 && bits > 1 ? v << (8 - bits) : widen(v, bits);
    }
};

struct BmpHeader {
    std::int64_t width = 0, height = 0;
    int bits = 0;
    std::uint32_t compression = bmp_rgb, colours = 0;
    std::array<std::uint32_t, 4> masks{};
    bool os2 = false;
    // Bytes of a palette entry: the oldest header has no fourth byte.
    std::size_t entry = 4;
};

BmpHeader read_bmp_header(ByteReader& r) {
    BmpHeader h;
    const std::uint32_t info = r.le32();
    if (info == 12) {
        h.width = r.le16();
        h.height = r.le16();
        r.skip(2);
        h.bits = static_cast<int>(r.le16());
        h.os2 = true;
        h.entry = 3;
        return h;
    }
    // The info headers that programs write: the old two-kind OS/2 ones and the Windows ones.
    constexpr std::uint32_t largest_info = 124;
    constexpr std::array<std::uint32_t, 7> kinds = {16, 40, 52, 56, 64, 108, largest_info};
    require(std::find(kinds.begin(), kinds.end(), info) != kinds.end());
    // The fields that a shorter header lacks read as zero.
    std::array<std::uint8_t, largest_info - 4> fields{};
    const std::span<const std::uint8_t> b = r.take(info - 4);
    std::copy(b.begin(), b.end(), fields.begin());
    ByteReader f(fields);
    h.width = static_cast<std::int32_t>(f.le32());
    h.height = static_cast<std::int32_t>(f.le32());
    f.skip(2);
    h.bits = f.le16();
    h.compression = f.le32();
    f.skip(12);
    h.colours = f.le32();
    f.skip(4);
    for (std::uint32_t& mask : h.masks)
        mask = f.le32();
    h.os2 = info == 16 || info == 64;
    // OS/2's compression 3 is its own Huffman code, and 4 its 24-bit run-length: neither is read.
    if (h.os2) require(h.compression <= bmp_rle4);
    // The classic header keeps its masks after itself.
    if (info == 40 && h.compression == bmp_bitfields)
        for (std::size_t i = 0; i < 3; ++i)
            h.masks[i] = r.le32();
    if (info == 40 && h.compression == bmp_alpha_bitfields)
        for (std::size_t i = 0; i < 4; ++i)
            h.masks[i] = r.le32();
    return h;
}

using Palette = std::array<std::uint32_t, 256>;

// A target that wants the indices of a paletted picture gets each index in place of its colour.
void index_palette(Palette& palette) {
    std::iota(palette.begin(), palette.end(), std::uint32_t{0});
}

// Runs of a run-length BMP, into palette indices. Pixels that a run puts past the end of its row
// are dropped, as other readers drop them (a writer may pad each row to an even count); a move
// that leaves the picture, pixels after its last row and data that stops before its end marker
// or its last row are refused.
// `row_of_line(y)` is the picture's row for the file's row y; every pixel starts as colour 0.
template <class RowOf>
void bmp_runs(ByteReader& r, Canvas& picture, const Palette& palette, bool rle4,
              RowOf row_of_line) {
    const std::int64_t width = picture.width, height = picture.height;
    std::fill(picture.begin(), picture.end(), palette[0]);
    std::int64_t x = 0, y = 0;
    for (;;) {
        if (r.left() == 0) {
            require(y >= height);
            break;
        }
        const std::uint8_t count = r.u8(), value = r.u8();
        if (count > 0) {
            require(y < height);
            std::uint32_t* row = row_of_line(y);
            const std::int64_t end = std::min<std::int64_t>(x + count, width);
            if (!rle4) {
                if (x < end) std::fill(row + x, row + end, palette[value]);
            } else {
                const std::uint32_t pair[2] = {palette[value >> 4], palette[value & 15]};
                for (std::int64_t i = x; i < end; ++i)
                    row[i] = pair[(i - x) & 1];
            }
            picture.cut |= x + count > width;
            x += count;
        } else if (value == 0) {
            require(y < height);
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += r.u8();
            y += r.u8();
            require(x < width && y < height);
        } else {
            require(y < height);
            const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
            const std::uint8_t* data = r.take(bytes).data();
            std::uint32_t* row = row_of_line(y);
            const std::int64_t end = std::min<std::int64_t>(x + value, width);
            for (std::int64_t i = x; i < end; ++i) {
                const std::int64_t k = i - x;
                row[i] = palette[rle4 ? (k & 1 ? data[k / 2] & 15 : data[k / 2] >> 4) : data[k]];
            }
            picture.cut |= x + value > width;
            x += value;
            if (bytes & 1) r.skip(1);
        }
    }
}

Canvas decode_bmp_data(std::span<const std::uint8_t> file, PictureTarget& target) {
    ByteReader r(file);
    require(r.u8() == 'B' && r.u8() == 'M');
    r.skip(8);
    const std::uint32_t offset = r.le32();
    BmpHeader h = read_bmp_header(r);
    const bool top_down = h.height < 0;
    const std::int64_t width = h.width, height = top_down ? -h.height : h.height;
    require(plausible_picture_size(width, height));
    const int bits = h.bits;
    const bool indexed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    const bool rle = h.compression == bmp_rle8 || h.compression == bmp_rle4;
    const bool fields = h.compression == bmp_bitfields || h.compression == bmp_alpha_bitfields;
    require(h.compression == bmp_rgb || rle || fields);
    require(indexed || bits == 16 || bits == 24 || bits == 32);
    require(!rle || (h.compression == bmp_rle8 ? bits == 8 : bits == 4));
    require(!fields || bits == 16 || bits == 32);

    Palette palette;
    palette.fill(opaque);
    if (indexed) {
        require(h.colours <= 256);
        const std::size_t count = h.colours ? h.colours : std::size_t{1} << bits;
        // A palette shorter than its count ends where the pixels begin.
        for (std::size_t i = 0; i < count; ++i) {
            if (offset > 0 && r.at() + h.entry > offset) break;
            const std::span<const std::uint8_t> e = r.take(h.entry);
            palette[i] = rgb(e[2], e[1], e[0]);
        }
    }
    if (offset > 0) r.seek(offset);

    if (bits == 16 && !fields) h.masks = {0x7C00, 0x03E0, 0x001F, 0};
    if (bits == 32 && !fields) h.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    // Only the bit-field kinds carry an alpha mask; 32-bit files without one may still use
    // their fourth byte as alpha, which counts when it is not zero throughout.
    const bool fourth_byte = bits == 32 && !fields;
    const bool alpha_mask = fields && h.masks[3] != 0;
    // Each channel's bits lie together, and red, green and blue have some: other readers
    // refuse masks of any other kind for pixels of 16 and 32 bits.
    const auto contiguous = [](std::uint32_t mask) {
        const std::uint32_t bits = mask >> std::countr_zero(mask | 0x80000000U);
        return (bits & (bits + 1)) == 0;
    };
    if (bits == 16 || bits == 32)
        require(std::all_of(h.masks.begin(), h.masks.end(), contiguous) && h.masks[0] != 0 &&
                h.masks[1] != 0 && h.masks[2] != 0);
    // Every row of an uncompressed picture must be there, the last one may lack its padding:
    // a file too short for the picture that its header claims is refused before the picture
    // is allocated.
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    const std::int64_t last_row = (width * bits + 7) / 8;
    require(rle || static_cast<std::int64_t>(r.left()) >= stride * (height - 1) + last_row);

    const bool indices = indexed && target.wants_indices();
    if (indices) index_palette(palette);
    Canvas picture = new_canvas(target, width, height, alpha_mask || fourth_byte);
    picture.indexed = indices;
    const auto picture_row = [&](std::int64_t file_row) {
        return row_of(picture, top_down ? file_row : height - 1 - file_row);
    };

    if (rle) {
        bmp_runs(r, picture, palette, h.compression == bmp_rle4, picture_row);
        return picture;
    }

    const std::uint8_t* data = file.data() + r.at();
    const Channel red = Channel::of(h.masks[0]), green = Channel::of(h.masks[1]),
                  blue = Channel::of(h.masks[2]), alpha = Channel::of(h.masks[3]);
    const bool plain_32 = bits == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 &&
                          h.masks[2] == 0xFF && (h.masks[3] == 0 || h.masks[3] == 0xFF000000);
    bool any_alpha = false;
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* in = data + y * stride;
        std::uint32_t* out = picture_row(y);
        if (indexed) {
            const int per_byte = 8 / bits, mask = (1 << bits) - 1;
            for (std::int64_t x = 0; x < width; ++x) {
                const int shift = 8 - bits * (static_cast<int>(x % per_byte) + 1);
                out[x] = palette[(in[x / per_byte] >> shift) & mask];
            }
        } else if (bits == 24) {
            for (std::int64_t x = 0; x < width; ++x, in += 3)
                out[x] = rgb(in[2], in[1], in[0]);
        } else if (plain_32) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
            if (fourth_byte) {
                for (std::int64_t x = 0; x < width; ++x)
                    any_alpha |= (out[x] >> 24) != 0;
            } else if (!alpha_mask) {
                for (std::int64_t x = 0; x < width; ++x)
                    out[x] |= opaque;
            }
        } else {
            const int size = bits / 8;
            for (std::int64_t x = 0; x < width; ++x, in += size) {
                const std::uint32_t v = pixel_at(in, size);
                const std::uint32_t a = alpha_mask ? alpha.value(v) : 255;
                out[x] = a << 24 | red.value(v) << 16 | green.value(v) << 8 | blue.value(v);
            }
        }
    }
    if (fourth_byte && !any_alpha) {
        for (std::uint32_t& p : picture)
            p |= opaque;
        picture.alpha = false;
    }
    return picture;
}

// ---- PCX --------------------------------------------------------------------------------------

constexpr std::size_t pcx_header = 128;
// The header's own palette of 16 colours, three bytes each.
constexpr std::size_t pcx_header_palette = 16 * 3;
constexpr std::size_t pcx_palette = 769;
constexpr std::uint8_t pcx_palette_mark = 0x0C;

Canvas decode_pcx_data(std::span<const std::uint8_t> file, PictureTarget& target) {
    ByteReader h(file);
    const std::uint8_t maker = h.u8();
    h.skip(1);
    const std::uint8_t encoding = h.u8();
    const int bits = h.u8();
    const std::int64_t left = h.le16(), top = h.le16();
    const std::int64_t width = std::int64_t{h.le16()} - left + 1;
    const std::int64_t height = std::int64_t{h.le16()} - top + 1;
    h.skip(4);
    const std::span<const std::uint8_t> colours = h.take(pcx_header_palette);
    h.skip(1);
    const int planes = h.u8();
    const std::int64_t line = h.le16();
    h.seek(pcx_header);
    require(maker == 0x0A && encoding <= 1);
    const bool runs = encoding == 1;
    require(plausible_picture_size(width, height));
    const bool true_colour = bits == 8 && planes == 3;
    const bool full_palette = bits == 8 && planes == 1;
    const bool planar = bits == 1 && planes >= 1 && planes <= 4;
    const bool packed = (bits == 2 || bits == 4) && planes == 1;
    require(true_colour || full_palette || planar || packed);
    require(line * 8 >= width * bits);

    Palette palette;
    palette.fill(opaque);
    std::span<const std::uint8_t> data = file.subspan(pcx_header);
    if (full_palette) {
        // The palette closes the file, behind a mark of its own.
        require(data.size() >= pcx_palette && data[data.size() - pcx_palette] == pcx_palette_mark);
        const std::span<const std::uint8_t> p = data.last(pcx_palette - 1);
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = rgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        data = data.first(data.size() - pcx_palette);
    } else if (planar && planes == 1) {
        palette[0] = rgb(0, 0, 0);
        palette[1] = rgb(255, 255, 255);
    } else if (!true_colour) {
        for (std::size_t i = 0; i < 16; ++i)
            palette[i] = rgb(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
    }

    // Every byte of data gives at most 63 of the picture's, in a run: a file too short for its
    // picture even so is refused before the picture is made.
    constexpr std::int64_t longest_run = 63;
    require(static_cast<std::int64_t>(data.size()) * (runs ? longest_run : 1) >=
            line * planes * height);
    const bool indices = !true_colour && target.wants_indices();
    if (indices) index_palette(palette);
    Canvas picture = new_canvas(target, width, height, false);
    picture.indexed = indices;
    ByteReader r(data);
    std::vector<std::uint8_t> scan(static_cast<std::size_t>(line * planes));
    for (std::int64_t y = 0; y < height; ++y) {
        // A run ends with its line: what is left of it is dropped, but a run that leaves the
        // picture itself is damage.
        std::size_t i = 0;
        while (i < scan.size()) {
            std::uint8_t value = r.u8();
            std::size_t count = 1;
            if (runs && (value & 0xC0) == 0xC0) {
                count = value & 0x3F;
                value = r.u8();
            }
            require(y + 1 < height || count <= scan.size() - i);
            picture.cut |= count > scan.size() - i;
            count = std::min(count, scan.size() - i);
            std::fill_n(scan.begin() + static_cast<long>(i), count, value);
            i += count;
        }
        std::uint32_t* out = row_of(picture, y);
        const std::uint8_t* s = scan.data();
        if (true_colour) {
            for (std::int64_t x = 0; x < width; ++x)
                out[x] = rgb(s[x], s[line + x], s[2 * line + x]);
        } else if (full_palette) {
            for (std::int64_t x = 0; x < width; ++x)
                out[x] = palette[s[x]];
        } else if (planar) {
            for (std::int64_t x = 0; x < width; ++x) {
                int index = 0;
                for (int p = 0; p < planes; ++p)
                    index |= ((s[p * line + x / 8] >> (7 - x % 8)) & 1) << p;
                out[x] = palette[static_cast<std::size_t>(index)];
            }
        } else {
            const int per_byte = 8 / bits, mask = (1 << bits) - 1;
            for (std::int64_t x = 0; x < width; ++x) {
                const int shift = 8 - bits * (static_cast<int>(x % per_byte) + 1);
                out[x] = palette[(s[x / per_byte] >> shift) & mask];
            }
        }
    }
    return picture;
}

// ---- TGA --------------------------------------------------------------------------------------

constexpr int tga_mapped = 1, tga_true_colour = 2, tga_grey = 3, tga_runs = 8;
constexpr std::uint8_t tga_top = 0x20, tga_right = 0x10, tga_attribute_bits = 0x0F;

// One pixel of `size` bytes, little-endian, in the file's order: blue first.
std::uint32_t tga_colour(const std::uint8_t* p, int bits, bool alpha) {
    switch (bits) {
    case 15:
    case 16: {
        const std::uint32_t v = p[0] | p[1] << 8;
        return rgb(widen(v >> 10 & 31, 5), widen(v >> 5 & 31, 5), widen(v & 31, 5));
    }
    case 24: return rgb(p[2], p[1], p[0]);
    default:
        return (alpha ? std::uint32_t{p[3]} << 24 : opaque) | std::uint32_t{p[2]} << 16 |
               std::uint32_t{p[1]} << 8 | p[0];
    }
}

Canvas decode_tga_data(std::span<const std::uint8_t> file, PictureTarget& target) {
    ByteReader r(file);
    const std::size_t name = r.u8();
    const int map_type = r.u8(), kind = r.u8();
    const std::uint32_t first = r.le16(), colours = r.le16();
    const int entry = r.u8();
    r.skip(4);
    const std::int64_t width = r.le16(), height = r.le16();
    const int bits = r.u8(), descriptor = r.u8();
    const int type = kind & ~tga_runs;
    const bool runs = kind & tga_runs;
    require(map_type <= 1 && kind <= 11 && type >= tga_mapped && type <= tga_grey);
    r.skip(name);

    const bool has_alpha_bits = (descriptor & tga_attribute_bits) != 0;
    std::vector<std::uint32_t> map;
    if (map_type == 1) {
        require(entry == 15 || entry == 16 || entry == 24 || entry == 32);
        const int size = (entry + 7) / 8;
        const std::span<const std::uint8_t> m = r.take(static_cast<std::size_t>(size) * colours);
        for (std::uint32_t i = 0; i < colours; ++i)
            map.push_back(tga_colour(&m[static_cast<std::size_t>(size) * i], entry, true));
    }
    bool alpha = false;
    if (type == tga_mapped) {
        require(map_type == 1 && bits == 8);
        alpha = entry == 32;
    } else if (type == tga_true_colour) {
        require(bits == 15 || bits == 16 || bits == 24 || bits == 32);
        alpha = bits == 32 && has_alpha_bits;
    } else {
        require(bits == 8 || bits == 16);
        alpha = bits == 16;
    }
    // Every pixel has its bytes, or a packet of at least one byte holds up to 128 of them: a
    // file too short for its picture even so is refused before the picture is made.
    constexpr std::int64_t longest_packet = 128;
    const std::int64_t bytes = (bits + 7) / 8;
    require(static_cast<std::int64_t>(r.left()) * (runs ? longest_packet : 1) >=
            width * height * (runs ? 1 : bytes));
    Canvas picture = new_canvas(target, width, height, alpha);
    // The media library's own reader keeps a colour map of 256 entries on its stack.
    constexpr std::uint32_t library_map = 256;
    picture.cut |= map_type == 1 && first + colours > library_map;
    const int size = (bits + 7) / 8;

    const bool indices =
        (type == tga_mapped || (type == tga_grey && bits == 8)) && target.wants_indices();
    picture.indexed = indices;
    // Indices are read as through a map that holds each index at its own place.
    const int pixel_type = indices ? tga_mapped : type;
    const std::uint32_t map_first = indices ? 0 : first;
    if (indices) {
        map.resize(256);
        for (std::uint32_t i = 0; i < map.size(); ++i)
            map[i] = i;
    }
    const auto colour = [&](const std::uint8_t* p) -> std::uint32_t {
        if (pixel_type == tga_mapped) {
            const std::uint32_t index = p[0];
            return index >= map_first && index - map_first < map.size() ? map[index - map_first]
                                                                        : opaque;
        }
        if (type == tga_grey)
            return (bits == 16 ? std::uint32_t{p[1]} << 24 : opaque) | p[0] * 0x010101u;
        return tga_colour(p, bits, alpha);
    };
    const std::size_t total = picture.size();
    const bool top = descriptor & tga_top, right = descriptor & tga_right;
    const auto place = [&](std::size_t i, std::uint32_t c) {
        std::int64_t y = static_cast<std::int64_t>(i) / width,
                     x = static_cast<std::int64_t>(i) % width;
        if (!top) y = height - 1 - y;
        if (right) x = width - 1 - x;
        picture.pixels[static_cast<std::size_t>(y * width + x)] = c;
    };

    if (!runs) {
        const std::uint8_t* p = r.take(total * static_cast<std::size_t>(size)).data();
        for (std::int64_t row = 0; row < height; ++row) {
            std::uint32_t* out = row_of(picture, top ? row : height - 1 - row);
            for (std::int64_t x = 0; x < width; ++x, p += size)
                out[right ? width - 1 - x : x] = colour(p);
        }
        return picture;
    }
    std::size_t i = 0;
    while (i < total) {
        const std::uint8_t packet = r.u8();
        const std::size_t count = (packet & 0x7F) + 1u;
        // A run may go on into the next row, never past the picture; the media library's own
        // reader, which reads row by row, would write past its bitmap on such a run.
        require(count <= total - i);
        picture.cut |=
            i % static_cast<std::size_t>(width) + count > static_cast<std::size_t>(width);
        if (packet & 0x80) {
            const std::uint32_t c = colour(r.take(static_cast<std::size_t>(size)).data());
            for (std::size_t k = 0; k < count; ++k)
                place(i++, c);
        } else {
            const std::uint8_t* p = r.take(count * static_cast<std::size_t>(size)).data();
            for (std::size_t k = 0; k < count; ++k, p += size)
                place(i++, colour(p));
        }
    }
    return picture;
}

template <Canvas (*decode)(std::span<const std::uint8_t>, PictureTarget&)>
std::optional<PictureShape> refusing(std::span<const std::uint8_t> file, PictureTarget& target) {
    try {
        const Canvas canvas = decode(file, target);
        return PictureShape{canvas.width, canvas.height, canvas.alpha, canvas.cut, canvas.indexed};
    } catch (const BadBytes&) {
        return std::nullopt;
    }
}

struct OwnPixels final : PictureTarget {
    Picture& picture;
    explicit OwnPixels(Picture& p) : picture(p) {}
    std::uint32_t* place(int width, int height) override {
        picture.pixels.resize(static_cast<std::size_t>(width) * height);
        return picture.pixels.data();
    }
};

} // namespace

bool plausible_picture_size(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= max_picture_side && height <= max_picture_side &&
           width * height <= max_picture_pixels;
}

std::optional<PictureShape> decode_picture_into(std::span<const std::uint8_t> file,
                                                std::string_view type, PictureTarget& target) {
    const auto is = [&](const char* name) {
        return type.size() == std::strlen(name) && strncasecmp(type.data(), name, type.size()) == 0;
    };
    if (is("bmp")) return refusing<decode_bmp_data>(file, target);
    if (is("pcx")) return refusing<decode_pcx_data>(file, target);
    if (is("tga")) return refusing<decode_tga_data>(file, target);
    if (is("jpg")) return decode_jpeg(file, target);
    if (is("png")) return decode_png(file, target);
    return std::nullopt;
}

std::optional<Picture> decode_picture(std::span<const std::uint8_t> file, std::string_view type) {
    Picture picture;
    OwnPixels target(picture);
    const std::optional<PictureShape> shape = decode_picture_into(file, type, target);
    if (!shape) return std::nullopt;
    picture.width = shape->width;
    picture.height = shape->height;
    picture.alpha = shape->alpha;
    picture.cut = shape->cut;
    return picture;
}

} // namespace kaxo::media
