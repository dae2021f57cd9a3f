#include "media/flic_check.h"

#include "core/util.h"
#include "media/picture.h"

#include <allegro.h>

namespace kaxo::media {

namespace {

constexpr std::size_t header_bytes = 128, frame_header = 16, chunk_header = 6;
constexpr std::uint16_t fli_magic = 0xAF11, flc_magic = 0xAF12;
constexpr std::uint16_t frame_magic = 0xF1FA, prefix_magic = 0xF100;
constexpr int palette_entries = 256;

enum Chunk : std::uint16_t {
    delta_flc = 7,
    color_64 = 11,
    delta_fli = 12,
    black = 13,
    byte_run = 15,
    copy = 16,
    color_256 = 4,
};

// Reads inside one chunk's data; every read that would pass its end fails.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool u8(int& v) {
        if (at_ >= bytes_.size()) return false;
        v = bytes_[at_++];
        return true;
    }
    bool s8(int& v) {
        if (!u8(v)) return false;
        v = static_cast<std::int8_t>(v);
        return true;
    }
    bool u16(int& v) {
        if (bytes_.size() - at_ < 2) return false;
        v = bytes_[at_] | bytes_[at_ + 1] << 8;
        at_ += 2;
        return true;
    }
    bool skip(std::size_t n) {
        if (bytes_.size() - at_ < n) return false;
        at_ += n;
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

std::uint32_t u32_at(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}
int u16_at(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

// Colour packets: a count of packets, each an entry skip, an entry count (0: 256) and the
// entries' three bytes each.
bool colours_fit(Reader in) {
    int packets = 0, index = 0;
    if (!in.u16(packets)) return false;
    for (int p = 0; p < packets; ++p) {
        int skip = 0, count = 0;
        if (!in.u8(skip) || !in.u8(count)) return false;
        if (count == 0) count = palette_entries;
        index += skip;
        if (index + count > palette_entries || !in.skip(3 * static_cast<std::size_t>(count)))
            return false;
        index += count;
    }
    return true;
}

// Byte runs fill every line from its left edge: after a packet count that the format no longer
// uses, runs (positive: one byte repeated) and literals (negative: that many bytes).
bool byte_runs_fit(Reader in, int width, int height) {
    for (int y = 0; y < height; ++y) {
        int unused = 0;
        if (!in.u8(unused)) return false;
        for (int x = 0; x < width;) {
            int size = 0;
            if (!in.s8(size) || size == 0) return false;
            const int n = size > 0 ? size : -size;
            if (x + n > width || !in.skip(size > 0 ? 1 : static_cast<std::size_t>(n))) return false;
            x += n;
        }
    }
    return true;
}

// FLI line deltas: the first line and a count of lines, each with packets of a pixel skip and a
// size (positive: that many bytes; negative: one byte repeated).
bool fli_deltas_fit(Reader in, int width, int height) {
    int first = 0, lines = 0;
    if (!in.u16(first) || !in.u16(lines) || first + lines > height) return false;
    for (int line = 0; line < lines; ++line) {
        int packets = 0, x = 0;
        if (!in.u8(packets)) return false;
        for (int p = 0; p < packets; ++p) {
            int skip = 0, size = 0;
            if (!in.u8(skip) || !in.s8(size)) return false;
            const int n = size >= 0 ? size : -size;
            x += skip;
            if (x + n > width || !in.skip(size >= 0 ? static_cast<std::size_t>(n) : 1))
                return false;
            x += n;
        }
    }
    return true;
}

// FLC word deltas: a count of lines; before each line's packet count, words that skip lines
// (top bits 11) or set the line's last pixel (top bits 10); packets of a pixel skip and a size
// in words (positive: that many words; negative: one word repeated).
bool flc_deltas_fit(Reader in, int width, int height) {
    int lines = 0, y = 0;
    if (!in.u16(lines)) return false;
    for (int line = 0; line < lines; ++line) {
        int word = 0;
        for (;;) {
            if (!in.u16(word)) return false;
            if ((word & 0xC000) == 0xC000) {
                y += 0x10000 - word;
                if (y >= height) return false;
            } else if ((word & 0xC000) == 0x8000) {
                if (y >= height) return false;
            } else {
                break;
            }
        }
        if (y >= height) return false;
        int x = 0;
        for (int p = 0; p < word; ++p) {
            int skip = 0, size = 0;
            if (!in.u8(skip) || !in.s8(size)) return false;
            const int n = 2 * (size >= 0 ? size : -size);
            x += skip;
            if (x + n > width || !in.skip(size >= 0 ? static_cast<std::size_t>(n) : 2))
                return false;
            x += n;
        }
        ++y;
    }
    return true;
}

bool chunk_fits(int type, std::span<const std::uint8_t> data, int width, int height) {
    const Reader in(data);
    switch (type) {
    case color_256:
    case color_64: return colours_fit(in);
    case byte_run: return byte_runs_fit(in, width, height);
    case delta_fli: return fli_deltas_fit(in, width, height);
    case delta_flc: return flc_deltas_fit(in, width, height);
    case copy: return data.size() >= static_cast<std::size_t>(width) * height;
    default: return true; // black, stamps and chunks that the player passes over
    }
}

} // namespace

bool flic_is_well_formed(std::span<const std::uint8_t> file) {
    if (file.size() < header_bytes) return false;
    const int magic = u16_at(&file[4]);
    const int frames = u16_at(&file[6]);
    const int width = u16_at(&file[8]), height = u16_at(&file[10]);
    if ((magic != fli_magic && magic != flc_magic) || width == 0 || height == 0 ||
        !plausible_picture_size(width, height))
        return false;
    if (frames == 0) return false;
    std::size_t at = header_bytes;
    // Every frame that the header counts, then the ring frame that leads back to the first,
    // which the player never reads and writers may leave out.
    for (int f = 0; f <= frames; ++f) {
        if (file.size() - at < frame_header) {
            if (f < frames) return false;
            break;
        }
        const std::uint8_t* frame = &file[at];
        const std::uint32_t size = u32_at(frame);
        if (size < frame_header || size > file.size() - at) return false;
        // A prefix chunk of settings is passed over; anything else is no frame.
        if (u16_at(frame + 4) == prefix_magic) {
            at += size;
            --f;
            continue;
        }
        if (u16_at(frame + 4) != frame_magic) return false;
        const int chunks = u16_at(frame + 6);
        std::size_t c = at + frame_header;
        const std::size_t end = at + size;
        for (int i = 0; i < chunks; ++i) {
            if (end - c < chunk_header) return false;
            const std::uint32_t chunk_size = u32_at(&file[c]);
            if (chunk_size < chunk_header || chunk_size > end - c) return false;
            if (!chunk_fits(u16_at(&file[c + 4]),
                            file.subspan(c + chunk_header, chunk_size - chunk_header), width,
                            height))
                return false;
            c += chunk_size;
        }
        at += size;
    }
    return true;
}

int open_checked_fli(const char* path) {
    const Buffer file = read_file(path);
    if (!file || !flic_is_well_formed(file.bytes())) return FLI_ERROR;
    return open_fli(path);
}

} // namespace kaxo::media
