/*
 * Decodes a GIF in two layers that share one `gif_state`. `parse` walks headers and blocks through
 * a buffering `Cursor` until it stands at an image's data; then `decode_frame` pulls codes through
 * `CodeReader`, expands them and hands the pixels to `LineWriter`, which calls the draw callback
 * once per finished line. Both layers use `file_buffer`, the first for reading ahead and the
 * second for building strings, so a `Cursor` must be settled and finished before decoding starts.
 * The source position carries playback from one call to the next: position 0 means that the header
 * is read again, and `gif_init` and an open call must come first.
 */
#include "gif.h"

#include "core/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

namespace kaxo::gif {

namespace {

// Both markers lie above 4095, the highest 12-bit code, so neither can be mistaken for a real
// prefix in `code_prefix`.
constexpr std::uint16_t free_code = 5911;
constexpr std::uint16_t root_code = 5912;
// Ties the code width to the tables: 1 << 12 is 4096, equal to `max_codes`, so a code that was
// read can index them without a further check.
constexpr int max_code_bits = 12;
constexpr int header_size = 13;
constexpr int info_header_size = 11; // signature, canvas size and the flags byte
constexpr int descriptor_size = 9;
constexpr int trailing_slack = 32; // unknown bytes this close to the end count as the end
constexpr std::int32_t delay_unit_ms = 10;
constexpr std::int32_t default_delay_ms = 100;
constexpr std::int32_t min_scan_delay = 2;
constexpr std::int32_t no_min_delay = 10000;

constexpr std::uint8_t extension_block = 0x21;
constexpr std::uint8_t image_block = 0x2C;
constexpr std::uint8_t trailer_block = 0x3B;
constexpr std::uint8_t graphic_control = 0xF9;
constexpr std::uint8_t comment_label = 0xFE;
constexpr std::uint8_t application_label = 0xFF;
constexpr std::uint8_t plain_text_label = 0x01;

constexpr std::uint8_t palette_flag = 0x80;
constexpr std::uint8_t interlace_flag = 0x40;

int palette_bytes(std::uint8_t flags) {
    // The low three bits give the entry count as a power of two: 0 gives 2 entries or 6 bytes, 7
    // gives 256 entries or 768 bytes, which is exactly `palette_size`.
    return 3 * (1 << ((flags & 7) + 1));
}

// A reader over the source that goes through the state's file buffer while a header or the
// blocks before an image are parsed; `settle` leaves the source just after what was consumed.
class Cursor {
  public:
    // Nothing is read yet; the cursor only notes where the source stands, and the first request
    // fills the buffer.
    explicit Cursor(gif_state& s) : s_(s), start_(s.source.position) {}

    bool byte(std::uint8_t& out) {
        if (at_ == length_ && !refill()) return false;
        out = s_.file_buffer[at_++];
        return true;
    }

    // Copies in pieces because a request may straddle the end of the buffer. On false, part of
    // `out` may already be written and those bytes are consumed.
    bool bytes(std::uint8_t* out, int count) {
        while (count > 0) {
            if (at_ == length_ && !refill()) return false;
            const int n = std::min(count, length_ - at_);
            std::memcpy(out, s_.file_buffer + at_, static_cast<std::size_t>(n));
            out += n;
            at_ += n;
            count -= n;
        }
        return true;
    }

    bool skip(int count) {
        while (count > 0) {
            if (at_ == length_ && !refill()) return false;
            const int n = std::min(count, length_ - at_);
            at_ += n;
            count -= n;
        }
        return true;
    }

    // Skips sub-blocks up to and including the zero-length terminator; the first sub-block's
    // payload position and length are reported when asked for.
    bool skip_sub_blocks(std::int32_t* first_position = nullptr,
                         std::int16_t* first_length = nullptr) {
        for (bool first = true;; first = false) {
            std::uint8_t length;
            if (!byte(length)) return false;
            if (length == 0) return true;
            // The two outputs go together: `first_length` is written whenever `first_position` is
            // given. An empty chain leaves both untouched, which `parse` relies on to tell an
            // empty comment from a real one.
            if (first && first_position) {
                *first_position = position();
                *first_length = length;
            }
            if (!skip(length)) return false;
        }
    }

    // File offset of the next byte to consume.
    std::int32_t position() const { return start_ + at_; }
    // The source itself is up to a whole buffer ahead of what was consumed, so code that reads
    // from it directly must wait for this seek.
    void settle() { s_.seek(&s_.source, position()); }

  private:
    bool refill() {
        // Called only when the buffer is used up, so the old length is exactly what was consumed
        // from it. If the read brings nothing, `position` still gives the right offset, because
        // `at_` and `length_` are then both zero.
        start_ += length_;
        at_ = 0;
        length_ = std::max<std::int32_t>(0, s_.read(&s_.source, s_.file_buffer, file_buffer_size));
        return length_ > 0;
    }

    gif_state& s_;
    // File offset of `file_buffer[0]`; the next byte to consume is `at_` bytes further on, and
    // `at_` never passes `length_`.
    std::int32_t start_;
    int at_ = 0;
    int length_ = 0;
};

void convert_palette(const gif_state& s, const std::uint8_t* rgb, int entries,
                     std::uint8_t* palette) {
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        if (s.palette_type == gif_rgb888) {
            std::memcpy(palette + 3 * i, rgb + 3 * i, 3);
            continue;
        }
        // Drops the low bits of each channel. For example 255, 128, 0 becomes 31, 32, 0 and packs
        // to 0xFC00; plain RGB565 stores it as 00 FC, the order `gif_palette_entry` expects, and
        // the swapped type as FC 00.
        const auto c = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        const std::uint8_t low = c & 0xFF, high = c >> 8;
        palette[2 * i] = s.palette_type == gif_rgb565_swapped ? high : low;
        palette[2 * i + 1] = s.palette_type == gif_rgb565_swapped ? low : high;
    }
}

bool read_palette(gif_state& s, Cursor& c, std::uint8_t flags, std::uint8_t* palette) {
    // The raw colours go to a buffer of their own, and the palette is changed only once all of
    // them have arrived. Entries beyond the count in `flags` keep their earlier contents.
    std::uint8_t rgb[palette_size];
    const int size = palette_bytes(flags);
    if (!c.bytes(rgb, size)) return false;
    convert_palette(s, rgb, size / 3, palette);
    return true;
}

enum class Parsed { image, end, failed };

Parsed failure(gif_state& s, std::uint32_t error) {
    s.error = error;
    return Parsed::failed;
}

// Reads the header (at position 0) and the blocks up to the next image descriptor, leaving the
// source at the image's first data sub-block. In info mode only the header's first part is read.
Parsed parse(gif_state& s, bool info) {
    // These belong to a single frame, so each call clears them: without a control block the delay
    // stays 0, and without a local palette the lines use the global one.
    s.end_of_data = 0;
    s.local_palette_in_use = 0;
    s.frame_delay = 0;
    Cursor c(s);

    // Only a source at the very start has a header in front of it; later calls resume between two
    // blocks.
    if (s.source.position == 0) {
        std::uint8_t h[header_size];
        if (!c.bytes(h, info ? info_header_size : header_size)) return failure(s, gif_early_eof);
        if (std::memcmp(h, "GIF8", 4) != 0 || (h[4] != '7' && h[4] != '9'))
            return failure(s, gif_bad_signature);
        ByteReader screen(std::span<const std::uint8_t>(h).subspan(6));
        s.canvas_width = screen.le16();
        s.canvas_height = screen.le16();
        s.frame_width = s.canvas_width;
        s.frame_height = s.canvas_height;
        // Bits 4 to 6 hold the depth less one, so a flags byte of 0xF7 gives 7 + 1 = 8 bits.
        s.colour_bits = ((h[10] >> 4) & 7) + 1;
        // Must come before `h[11]` is used, since info mode has filled only the first 11 bytes.
        // The cursor is not settled here, so `finish_open` has to rewind the source.
        if (info) return Parsed::image;
        s.control_flags = 0;
        s.background_index = h[11];
        if ((h[10] & palette_flag) && !read_palette(s, c, h[10], s.global_palette))
            return failure(s, gif_early_eof);
    }

    std::uint8_t block;
    bool pending = false; // `block` already holds the next block byte
    for (;;) {
        // Taken before the block byte is consumed, so that the check for trailing bytes measures
        // from the unknown byte itself.
        const std::int32_t block_position = c.position();
        if (!pending && !c.byte(block)) return failure(s, gif_early_eof);
        pending = false;
        if (block == extension_block) {
            std::uint8_t label;
            if (!c.byte(label)) return failure(s, gif_early_eof);
            if (label == graphic_control) {
                std::uint8_t size;
                if (!c.byte(size)) return failure(s, gif_early_eof);
                if (size != 4) {
                    // Not a control block after all: its size byte starts the next block.
                    block = size;
                    pending = true;
                    continue;
                }
                std::uint8_t g[5]; // flags, delay, transparent index, terminator
                if (!c.bytes(g, 5)) return failure(s, gif_early_eof);
                ByteReader control(g);
                s.control_flags = control.u8();
                // The file counts in hundredths of a second: 7 becomes 70 ms. A stored 0 is
                // reported as 100 ms, so a caller that waits for the delay does not spin through
                // the frames.
                s.frame_delay = control.le16() * delay_unit_ms;
                if (s.frame_delay == 0) s.frame_delay = default_delay_ms;
                if (g[0] & 1) s.transparent_index = g[3];
            } else if (label == comment_label) {
                std::int32_t position = 0;
                std::int16_t length = 0;
                if (!c.skip_sub_blocks(&position, &length)) return failure(s, gif_early_eof);
                // Only the first comment with any content is kept. Zero can stand for none because
                // the header occupies offset 0, and the check also keeps a replay or an earlier
                // `gif_get_info` scan from being overwritten.
                if (s.comment_position == 0 && position != 0) {
                    s.comment_position = position;
                    s.comment_length = length;
                }
            } else if (label == application_label || label == plain_text_label) {
                if (!c.skip_sub_blocks()) return failure(s, gif_early_eof);
            } else {
                return failure(s, gif_decode_error);
            }
        } else if (block == image_block) {
            std::uint8_t d[descriptor_size];
            if (!c.bytes(d, descriptor_size)) return failure(s, gif_early_eof);
            ByteReader descriptor(d);
            s.frame_x = descriptor.le16();
            s.frame_y = descriptor.le16();
            s.frame_width = descriptor.le16();
            s.frame_height = descriptor.le16();
            s.image_flags = descriptor.u8();
            if (s.image_flags & palette_flag) {
                if (!read_palette(s, c, s.image_flags, s.local_palette))
                    return failure(s, gif_early_eof);
                s.local_palette_in_use = 1;
            }
            if (!c.byte(s.code_size)) return failure(s, gif_early_eof);
            // The image data is read straight from the source by `fill_image_data`, so the source
            // has to be moved back from the cursor's read-ahead to the first sub-block.
            c.settle();
            return Parsed::image;
        } else if (block == trailer_block) {
            s.error = gif_no_more_frames;
            return Parsed::end;
        } else {
            // With 32 as the limit, an unknown byte that has 31 bytes left, itself included, ends
            // the animation quietly, while one with 32 left is a decode error.
            if (s.source.size - block_position < trailing_slack) {
                s.error = gif_no_more_frames;
                return Parsed::end;
            }
            return failure(s, gif_decode_error);
        }
    }
}

// The frame's image data, read sub-block by sub-block into the state's image buffer.
void fill_image_data(gif_state& s) {
    // Once the terminator has been consumed, the next byte belongs to another block and must not
    // be read as a sub-block length.
    if (s.end_of_data) return;
    const int unread = s.data_length - s.data_offset;
    std::memmove(s.image_data, s.image_data + s.data_offset, static_cast<std::size_t>(unread));
    s.data_length = unread;
    s.data_offset = 0;
    constexpr int max_sub_block = 255;
    // A sub-block is read only if the longest possible one would still fit, so the 1530 bytes take
    // six full ones. Whole sub-blocks also leave the source on a length byte, where
    // `skip_image_data` can take over.
    while (!s.end_of_data && s.data_length + max_sub_block <= image_buffer_size) {
        std::uint8_t length = 0;
        if (s.read(&s.source, &length, 1) != 1 || length == 0) {
            s.end_of_data = 1; // the terminator, or a file that ends early
            break;
        }
        const std::int32_t got = s.read(&s.source, s.image_data + s.data_length, length);
        s.data_length += std::max<std::int32_t>(got, 0);
        if (got != length) s.end_of_data = 1;
    }
}

// Moves the source past the rest of the frame's data sub-blocks.
void skip_image_data(gif_state& s) {
    // If the decoder has already met the terminator there is nothing to skip. Otherwise the source
    // stands on a length byte, and sub-blocks still waiting in `image_data` are already behind it.
    while (!s.end_of_data) {
        std::uint8_t length = 0;
        const std::int32_t at = s.source.position;
        if (s.read(&s.source, &length, 1) != 1 || length == 0) break;
        if (at + 1 + length >= s.source.size) {
            // The seek functions in this file stop at the last byte, so this lands on `size - 1`,
            // which `gif_play_frame` takes as the end of the animation.
            s.seek(&s.source, s.source.size);
            break;
        }
        s.seek(&s.source, at + 1 + length);
    }
    s.end_of_data = 1;
}

// The frame row of the `n`th decoded line of an interlaced frame of `height` lines.
std::int32_t interlaced_row(std::int32_t n, std::int32_t height) {
    struct Pass {
        std::int32_t first, step;
    };
    constexpr Pass passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const Pass& p : passes) {
        const std::int32_t rows = (height - p.first + p.step - 1) / p.step;
        if (n < rows) return p.first + n * p.step;
        n -= std::max<std::int32_t>(rows, 0);
    }
    return 0;
}

class LineWriter {
  public:
    explicit LineWriter(gif_state& s) : s_(s) {
        s.pixels_left = s.frame_width;
        s.lines_left = s.frame_height;
    }

    bool done() const { return s_.lines_left <= 0; }

    // Appends a code's pixels; bytes beyond the frame's last line are dropped.
    void write(const std::uint8_t* pixels, int count) {
        while (count > 0 && !done()) {
            const int column = s_.frame_width - s_.pixels_left;
            const int n = std::min(count, s_.pixels_left);
            // Columns past the line buffer are counted but not kept.
            const int kept = std::clamp(max_canvas_width - column, 0, n);
            // In a frame 3000 pixels wide, 20 pixels that start at column 2040 have only 8 copied,
            // yet all 20 count towards the line, so the following line still starts at the right
            // pixel.
            std::memcpy(s_.line_buffer + column, pixels, static_cast<std::size_t>(kept));
            pixels += n;
            count -= n;
            s_.pixels_left -= n;
            if (s_.pixels_left == 0) finish_line();
        }
    }

  private:
    void finish_line() {
        const std::int32_t n = s_.frame_height - s_.lines_left;
        gif_draw_info line{};
        line.frame_x = s_.frame_x;
        line.frame_y = s_.frame_y;
        line.line_y = (s_.image_flags & interlace_flag) ? interlaced_row(n, s_.frame_height) : n;
        line.frame_width = std::min(s_.frame_width, max_canvas_width);
        // The pixels and the palette point into the state and are reused for later lines and
        // frames, so a callback that needs them longer has to copy them.
        line.pixels = s_.line_buffer;
        line.palette = s_.local_palette_in_use ? s_.local_palette : s_.global_palette;
        line.transparent_index = s_.transparent_index;
        line.has_transparency = s_.control_flags & 1;
        line.disposal = (s_.control_flags >> 2) & 7;
        line.background_index = s_.background_index;
        line.user = s_.user;
        // Without a callback the frame is still decoded in full, and the counters below move on
        // just the same.
        if (s_.draw) s_.draw(&line);
        s_.pixels_left = s_.frame_width;
        --s_.lines_left;
    }

    gif_state& s_;
};

class CodeReader {
  public:
    explicit CodeReader(gif_state& s) : s_(s) {}

    // The next code of `bits` bits, least significant bit first; -1 when the data has ended.
    int read(int bits) {
        // Bits left over from one call stay in the window, and a code may span bytes or
        // sub-blocks. With 3-bit codes the byte 0x8C gives 4, then 1, and leaves two bits for the
        // next code. At most 11 + 8 = 19 bits are held, well within 32.
        while (count_ < bits) {
            if (s_.data_offset == s_.data_length) {
                fill_image_data(s_);
                if (s_.data_offset == s_.data_length) return -1;
            }
            window_ |= static_cast<std::uint32_t>(s_.image_data[s_.data_offset++]) << count_;
            count_ += 8;
        }
        const int code = static_cast<int>(window_ & ((1u << bits) - 1));
        window_ >>= bits;
        count_ -= bits;
        return code;
    }

  private:
    gif_state& s_;
    std::uint32_t window_ = 0;
    int count_ = 0;
};

void decode_frame(gif_state& s) {
    s.data_offset = 0;
    s.data_length = 0;
    if (s.frame_width <= 0 || s.frame_height <= 0) return;
    // The upper limit keeps the first width, `code_size + 1`, within 12 bits and the clear and end
    // codes inside the tables. On an early return `gif_play_frame` still skips the data, so the
    // next frame can be found.
    if (s.code_size < 1 || s.code_size >= max_code_bits) return; // no such LZW stream
    LineWriter out(s);
    CodeReader in(s);
    const int clear = 1 << s.code_size;
    const int end = clear + 1;
    int next = 0, bits = 0, previous = -1;
    // Resets the table to single-pixel codes. The clear and end codes themselves stay marked free,
    // and the first new string goes into `clear + 2`. Bits already in the reader's window are
    // kept, because the stream simply goes on after a clear code.
    auto restart = [&] {
        for (int i = 0; i < clear; ++i) {
            s.code_prefix[i] = root_code;
            s.code_first[i] = s.code_last[i] = static_cast<std::uint8_t>(i);
        }
        std::fill(s.code_prefix + clear, s.code_prefix + max_codes, free_code);
        next = clear + 2;
        bits = s.code_size + 1;
        previous = -1;
    };
    // The string of a code, built backwards from its end into the file buffer.
    auto emit = [&](int code) {
        // Each entry stores its last pixel and the code of the string before it, so the walk
        // yields pixels in reverse and fills the buffer from the top down.
        int top = file_buffer_size;
        for (int c = code;;) {
            s.file_buffer[--top] = s.code_last[c];
            if (s.code_prefix[c] == root_code) break;
            c = s.code_prefix[c];
            if (top == 0) return; // a chain longer than the table: damaged data
        }
        out.write(s.file_buffer + top, file_buffer_size - top);
    };

    restart();
    while (!out.done()) {
        const int code = in.read(bits);
        if (code < 0 || code == end) break;
        if (code == clear) {
            restart();
            continue;
        }
        const bool known = s.code_prefix[code] != free_code;
        // The first code after a restart has no predecessor to extend, so it must already be in
        // the table and adds no entry.
        if (previous < 0) {
            if (!known) break;
            emit(code);
            previous = code;
            continue;
        }
        if (next < max_codes) {
            if (!known && code != next) break; // refers past the table's next entry
            // The new entry is the previous string plus the first pixel of the current one. If the
            // code is the entry being made, that pixel is the previous string's own first. With
            // code size 2, codes 4, 1, 6 clear, emit 1, then define 6 as 1 followed by 1. The
            // entry must exist before `emit`, which may be asked for it at once.
            s.code_prefix[next] = static_cast<std::uint16_t>(previous);
            s.code_first[next] = s.code_first[previous];
            s.code_last[next] = known ? s.code_first[code] : s.code_first[previous];
            ++next;
            // Codes widen as soon as the next entry needs another bit: when `next` reaches 8,
            // reading goes from 3 to 4 bits. At 12 bits the width stays, and the full table is
            // used unchanged until a clear code.
            if (next == (1 << bits) && bits < max_code_bits) ++bits;
        } else if (!known) {
            break;
        }
        emit(code);
        previous = code;
    }
}

} // namespace

void gif_init(gif_state* state, std::uint8_t palette_type) {
    // The open functions do not clear the error or the comment position, so a state must pass
    // through here before it is used for another file.
    std::memset(state, 0, sizeof *state);
    state->palette_type = palette_type;
}

std::int32_t gif_file_read(gif_source* source, std::uint8_t* buffer, std::int32_t length) {
    // Keeps the request within what is left of the file; a negative length or a position at the
    // end reads nothing.
    const std::int32_t n = std::clamp(source->size - source->position, 0, std::max(length, 0));
    if (n == 0) return 0;
    const auto got =
        static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(n), source->file));
    source->position += got;
    return got;
}

std::int32_t gif_file_seek(gif_source* source, std::int32_t position) {
    // The highest reachable position is the last byte, not the one after it, which is why playback
    // tests against `size - 1`. The outer `max` gives 0 for an empty source.
    position = std::max(std::min(position, source->size - 1), 0);
    source->position = position;
    std::fseek(source->file, position, SEEK_SET);
    return position;
}

void gif_file_close(void* handle) {
    std::fclose(static_cast<std::FILE*>(handle));
}

std::int32_t gif_mem_read(gif_source* source, std::uint8_t* buffer, std::int32_t length) {
    const std::int32_t n = std::clamp(source->size - source->position, 0, std::max(length, 0));
    if (n == 0) return 0;
    std::memcpy(buffer, source->data + source->position, static_cast<std::size_t>(n));
    source->position += n;
    return n;
}

std::int32_t gif_mem_seek(gif_source* source, std::int32_t position) {
    position = std::max(std::min(position, source->size - 1), 0);
    source->position = position;
    return position;
}

namespace {

int finish_open(gif_state* s) {
    // Position 0 makes `parse` read the header; the seek afterwards undoes its read-ahead, so the
    // first frame starts from the header again.
    s->source.position = 0;
    if (parse(*s, true) != Parsed::image) return 0;
    s->seek(&s->source, 0);
    if (s->canvas_width > max_canvas_width) {
        s->error = gif_too_wide;
        return 0;
    }
    return 1;
}

} // namespace

int gif_open_file(gif_state* state, const char* path, gif_draw_fn draw) {
    state->draw = draw;
    state->read = gif_file_read;
    state->seek = gif_file_seek;
    state->close = gif_file_close;
    // Only read: a file without write permission plays like any other.
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        state->error = gif_early_eof;
        return 0;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // Positions are 32-bit throughout, so a file that is too long for them is refused here.
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max() ||
        std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        state->error = gif_early_eof;
        return 0;
    }
    // From here on the state owns the file, and a failure below goes through `gif_close`; the
    // failures above close it directly.
    state->source = {0, static_cast<std::int32_t>(size), nullptr, file};
    if (!finish_open(state)) {
        gif_close(state);
        return 0;
    }
    return 1;
}

int gif_open_memory(gif_state* state, const std::uint8_t* data, std::int32_t size,
                    gif_draw_fn draw) {
    state->draw = draw;
    state->read = gif_mem_read;
    state->seek = gif_mem_seek;
    state->close = nullptr;
    // The block is not copied, so it must outlive playback. With no close callback and no file,
    // `gif_close` has nothing to release.
    state->source = {0, std::max(size, 0), data, nullptr};
    return finish_open(state);
}

int gif_play_frame(gif_state* state, std::int32_t* delay, void* user) {
    gif_state& s = *state;
    if (delay) *delay = 0;
    // Starts the animation over when the last frame left the source on the final byte, normally
    // the trailer.
    if (s.source.position >= s.source.size - 1) s.seek(&s.source, 0);
    const Parsed parsed = parse(s, false);
    if (parsed == Parsed::failed) return -1;
    s.user = user;
    if (parsed == Parsed::end) {
        s.seek(&s.source, 0); // the next call starts over
        return 0;
    }
    decode_frame(s);
    // Needed even after a complete decode: the lines may be full before the data ends, and the
    // next `parse` must begin after the terminator.
    skip_image_data(s);
    if (delay) *delay = s.frame_delay;
    // Judges by position alone. If a comment follows the last frame this gives 1, and the next
    // call then finds the trailer, returns 0 and rewinds.
    return s.source.position < s.source.size - 1 ? 1 : 0;
}

gif_frame_info gif_get_info(gif_state* state) {
    gif_state& s = *state;
    gif_frame_info info{0, 0, 0, no_min_delay};
    s.seek(&s.source, 0);
    Cursor c(s);
    std::uint8_t h[header_size];
    // The scan walks the blocks itself instead of using `parse`, so the current frame's fields and
    // palettes stay as they are.
    if (c.bytes(h, header_size) && (!(h[10] & palette_flag) || c.skip(palette_bytes(h[10])))) {
        std::uint8_t block;
        while (c.byte(block)) {
            if (block == extension_block) {
                std::uint8_t label, size;
                if (!c.byte(label) || !c.byte(size)) break;
                // The scan knows the comment too, so that it can be read before any frame.
                if (label == comment_label && size != 0 && s.comment_position == 0) {
                    s.comment_position = c.position();
                    s.comment_length = size;
                }
                if (label == graphic_control && size == 4) {
                    std::uint8_t g[4];
                    if (!c.bytes(g, 4)) break;
                    ByteReader control(g);
                    control.skip(1);
                    // Stored delays of 0 and 1 count as 2 here, so each adds 20 ms to the
                    // duration.
                    const std::int32_t delay =
                        std::max<std::int32_t>(control.le16(), min_scan_delay) * delay_unit_ms;
                    info.duration += delay;
                    info.max_delay = std::max(info.max_delay, delay);
                    info.min_delay = std::min(info.min_delay, delay);
                    if (!c.skip_sub_blocks()) break;
                } else if (!c.skip(size) || (size != 0 && !c.skip_sub_blocks())) {
                    break;
                }
            } else if (block == image_block) {
                std::uint8_t d[descriptor_size];
                if (!c.bytes(d, descriptor_size)) break;
                // Counted before the data is walked, so a last frame that is cut short is still
                // included.
                ++info.frame_count;
                std::uint8_t code_size;
                if (((d[8] & palette_flag) && !c.skip(palette_bytes(d[8]))) || !c.byte(code_size) ||
                    !c.skip_sub_blocks())
                    break;
            } else {
                break;
            }
        }
    }
    // Whatever the scan stopped on, the next frame starts from the header.
    s.seek(&s.source, 0);
    return info;
}

int gif_get_comment(gif_state* state, char* buffer) {
    gif_state& s = *state;
    int length = 0;
    if (s.comment_position > 0) {
        // Reading the comment moves the source, so the position is put back and playback carries
        // on with the same frame.
        const std::int32_t saved = s.source.position;
        s.seek(&s.source, s.comment_position);
        length = std::max<std::int32_t>(
            0, s.read(&s.source, reinterpret_cast<std::uint8_t*>(buffer), s.comment_length));
        s.seek(&s.source, saved);
    }
    buffer[length] = '\0';
    return length;
}

void gif_close(gif_state* state) {
    if (state->close && state->source.file) state->close(state->source.file);
    // Clearing the pointer makes a second close harmless.
    state->source.file = nullptr;
}

void gif_reset(gif_state* state) {
    state->seek(&state->source, 0);
}

int gif_get_canvas_width(const gif_state* state) {
    return state->canvas_width;
}
int gif_get_canvas_height(const gif_state* state) {
    return state->canvas_height;
}
std::uint32_t gif_get_last_error(const gif_state* state) {
    return state->error;
}
void gif_set_draw_callback(gif_state* state, gif_draw_fn draw) {
    state->draw = draw;
}

void gif_scale_half(const std::uint16_t* line0, const std::uint16_t* line1,
                    std::uint16_t* destination, int pixels, bool swap) {
    constexpr std::uint32_t red = 0xF800, green = 0x07E0, blue = 0x001F;
    constexpr std::uint32_t round_red = 2u << 11, round_green = 2u << 5, round_blue = 2u;
    // An odd last column has no partner and is dropped. Each result goes to an index no higher
    // than the ones just read, so `destination` may be `line0` itself.
    for (int i = 0; i + 1 < pixels; i += 2) {
        const std::uint32_t a = line0[i], b = line0[i + 1], c = line1[i], d = line1[i + 1];
        // Channels are summed in place in 32 bits, and adding 2 units rounds to the nearest value:
        // blues of 31, 31, 30 and 30 give 124 / 4 = 31. The masks further down remove the fraction
        // that the division pushes into the lower channels.
        const std::uint32_t r = ((a & red) + (b & red) + (c & red) + (d & red) + round_red) / 4;
        const std::uint32_t g =
            ((a & green) + (b & green) + (c & green) + (d & green) + round_green) / 4;
        const std::uint32_t bl =
            ((a & blue) + (b & blue) + (c & blue) + (d & blue) + round_blue) / 4;
        auto v = static_cast<std::uint16_t>((r & red) | (g & green) | (bl & blue));
        // Only the result is swapped; the input lines must be in native byte order for the masks
        // to fit.
        if (swap) v = static_cast<std::uint16_t>(v << 8 | v >> 8);
        destination[i / 2] = v;
    }
}

} // namespace kaxo::gif
