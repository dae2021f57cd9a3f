#include "media/flic_check.h"

#include "core/byte_reader.h"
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

int s8(ByteReader& in) {
    return static_cast<std::int8_t>(in.u8());
}

// Colour packets: a count of packets, each an entry skip, an entry count (0: 256) and the
// entries' three bytes each.
void check_colours(ByteReader in) {
    const int packets = in.le16();
    int index = 0;
    for (int p = 0; p < packets; ++p) {
        const int skip = in.u8();
        int count = in.u8();
        if (count == 0) count = palette_entries;
        index += skip;
        require(index + count <= palette_entries);
        in.skip(3 * static_cast<std::size_t>(count));
        index += count;
    }
}

// Byte runs fill every line from its left edge: after a packet count that the format no longer
// uses, runs (positive: one byte repeated) and literals (negative: that many bytes).
void check_byte_runs(ByteReader in, int width, int height) {
    for (int y = 0; y < height; ++y) {
        in.skip(1);
        for (int x = 0; x < width;) {
            const int size = s8(in);
            require(size != 0);
            const int n = size > 0 ? size : -size;
            require(x + n <= width);
            in.skip(size > 0 ? 1 : static_cast<std::size_t>(n));
            x += n;
        }
    }
}

// FLI line deltas: the first line and a count of lines, each with packets of a pixel skip and a
// size (positive: that many bytes; negative: one byte repeated).
void check_fli_deltas(ByteReader in, int width, int height) {
    const int first = in.le16(), lines = in.le16();
    require(first + lines <= height);
    for (int line = 0; line < lines; ++line) {
        const int packets = in.u8();
        int x = 0;
        for (int p = 0; p < packets; ++p) {
            x += in.u8();
            const int size = s8(in);
            const int n = size >= 0 ? size : -size;
            require(x + n <= width);
            in.skip(size >= 0 ? static_cast<std::size_t>(n) : 1);
            x += n;
        }
    }
}

// FLC word deltas: a count of lines; before each line's packet count, words that skip lines
// (top bits 11) or set the line's last pixel (top bits 10); packets of a pixel skip and a size
// in words (positive: that many words; negative: one word repeated).
void check_flc_deltas(ByteReader in, int width, int height) {
    const int lines = in.le16();
    int y = 0;
    for (int line = 0; line < lines; ++line) {
        int word = 0;
        for (;;) {
            word = in.le16();
            if ((word & 0xC000) == 0xC000) {
                y += 0x10000 - word;
                require(y < height);
            } else if ((word & 0xC000) == 0x8000) {
                require(y < height);
            } else {
                break;
            }
        }
        require(y < height);
        int x = 0;
        for (int p = 0; p < word; ++p) {
            x += in.u8();
            const int size = s8(in);
            const int n = 2 * (size >= 0 ? size : -size);
            require(x + n <= width);
            in.skip(size >= 0 ? static_cast<std::size_t>(n) : 2);
            x += n;
        }
        ++y;
    }
}

void check_chunk(int type, std::span<const std::uint8_t> data, int width, int height) {
    const ByteReader in(data);
    switch (type) {
    case color_256:
    case color_64: return check_colours(in);
    case byte_run: return check_byte_runs(in, width, height);
    case delta_fli: return check_fli_deltas(in, width, height);
    case delta_flc: return check_flc_deltas(in, width, height);
    case copy: return require(data.size() >= static_cast<std::size_t>(width) * height);
    default: return; // black, stamps and chunks that the player passes over
    }
}

// The frames are walked as the player walks them.
void check_flic(std::span<const std::uint8_t> file) {
    ByteReader header(file);
    header.skip(4);
    const int magic = header.le16(), frames = header.le16();
    const int width = header.le16(), height = header.le16();
    header.seek(header_bytes);
    require((magic == fli_magic || magic == flc_magic) && width != 0 && height != 0 &&
            plausible_picture_size(width, height) && frames != 0);
    ByteReader in(file);
    in.seek(header_bytes);
    // Every frame that the header counts, then the ring frame that leads back to the first,
    // which the player never reads and writers may leave out.
    for (int f = 0; f <= frames; ++f) {
        if (in.left() < frame_header) {
            require(f == frames);
            break;
        }
        const std::size_t at = in.at();
        const std::uint32_t size = in.le32();
        require(size >= frame_header && size <= file.size() - at);
        ByteReader frame(file.subspan(at + 4, size - 4));
        in.seek(at + size);
        const int kind = frame.le16();
        // A prefix chunk of settings is passed over; anything else is no frame.
        if (kind == prefix_magic) {
            --f;
            continue;
        }
        require(kind == frame_magic);
        const int chunks = frame.le16();
        frame.seek(frame_header - 4);
        for (int i = 0; i < chunks; ++i) {
            const std::uint32_t chunk_size = frame.le32();
            const int type = frame.le16();
            require(chunk_size >= chunk_header);
            check_chunk(type, frame.take(chunk_size - chunk_header), width, height);
        }
    }
}

} // namespace

bool flic_is_well_formed(std::span<const std::uint8_t> file) {
    try {
        check_flic(file);
        return true;
    } catch (const BadBytes&) {
        return false;
    }
}

int open_checked_fli(const char* path) {
    const Buffer file = read_file(path);
    if (!file || !flic_is_well_formed(file.bytes())) return FLI_ERROR;
    return open_fli(path);
}

} // namespace kaxo::media
