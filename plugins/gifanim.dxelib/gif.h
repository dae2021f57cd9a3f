// A GIF87a/GIF89a decoder that plays a file frame by frame without building whole images: for
// every decoded line it calls a draw callback with the line's palette indices, the frame's
// palette (RGB565 or RGB888) and the frame's transparency and disposal data, and the caller
// decides where the pixels go. It reads through read and seek callbacks over a file or a memory
// block, keeps all of its state in one fixed-size record and allocates nothing. Any input, a
// damaged or hostile one included, ends in an error code, never in a write past a buffer.
#pragma once

#include <cstdint>
#include <cstdio>

namespace kaxo::gif {

inline constexpr int max_canvas_width = 2048;
inline constexpr int line_buffer_size = max_canvas_width + 8;
inline constexpr int file_buffer_size = 4096;
inline constexpr int palette_size = 768;
inline constexpr int image_buffer_size = 1530;
inline constexpr int max_codes = 4096;

enum gif_error : std::uint32_t {
    gif_ok = 0,
    gif_decode_error = 1,   // an unknown extension or block, or damaged image data
    gif_too_wide = 2,       // canvas wider than max_canvas_width
    gif_early_eof = 6,      // the file ended inside a header or block
    gif_no_more_frames = 7, // the trailer, or trailing bytes that are no block
    gif_bad_signature = 8,
};

enum gif_palette_type : std::uint8_t {
    gif_rgb565 = 0,
    gif_rgb565_swapped = 1,
    gif_rgb888 = 2,
};

struct gif_source {
    std::int32_t position;
    std::int32_t size;
    const std::uint8_t* data; // memory sources
    std::FILE* file;          // file sources
};

struct gif_draw_info {
    std::int32_t frame_x, frame_y;
    std::int32_t line_y;      // the line's row within the frame, after interlacing
    std::int32_t frame_width; // pixels in `pixels`: never more than max_canvas_width
    const std::uint8_t* pixels;
    const std::uint8_t* palette; // 256 entries of the palette type
    std::uint8_t transparent_index;
    std::uint8_t has_transparency;
    std::uint8_t disposal;
    std::uint8_t background_index;
    void* user;
};

struct gif_frame_info {
    std::int32_t frame_count;
    std::int32_t duration;  // milliseconds
    std::int32_t max_delay; // 0 when there is no delay
    std::int32_t min_delay; // 10000 when there is no delay
};

using gif_read_fn = std::int32_t (*)(gif_source* source, std::uint8_t* buffer, std::int32_t length);
using gif_seek_fn = std::int32_t (*)(gif_source* source, std::int32_t position);
using gif_draw_fn = void (*)(const gif_draw_info* line);
using gif_close_fn = void (*)(void* handle);

struct gif_state {
    std::int32_t frame_width, frame_height;
    std::int32_t canvas_width, canvas_height;
    std::int32_t frame_x, frame_y;
    std::int32_t colour_bits;
    std::uint32_t error;
    std::int32_t frame_delay; // milliseconds
    std::int32_t pixels_left, lines_left;
    std::int32_t data_offset, data_length;
    std::int32_t comment_position; // 0: none
    std::int16_t comment_length;
    gif_read_fn read;
    gif_seek_fn seek;
    gif_draw_fn draw;
    gif_close_fn close;
    gif_source source;
    void* user;
    std::uint8_t line_buffer[line_buffer_size];
    std::uint8_t file_buffer[file_buffer_size];
    std::uint8_t global_palette[palette_size];
    std::uint8_t local_palette[palette_size];
    std::uint8_t image_data[image_buffer_size];
    std::uint16_t code_prefix[max_codes];
    std::uint8_t code_first[max_codes];
    std::uint8_t code_last[max_codes];
    std::uint8_t end_of_data;
    std::uint8_t control_flags;
    std::uint8_t background_index;
    std::uint8_t transparent_index;
    std::uint8_t code_size;
    std::uint8_t image_flags;
    std::uint8_t local_palette_in_use;
    std::uint8_t palette_type;
};

void gif_init(gif_state* state, std::uint8_t palette_type);
// Open the file for reading, or a memory block that stays the caller's; 1 on success, 0 with
// the error code set otherwise.
int gif_open_file(gif_state* state, const char* path, gif_draw_fn draw);
int gif_open_memory(gif_state* state, const std::uint8_t* data, std::int32_t size,
                    gif_draw_fn draw);
// Decodes the next frame: 1 more frames follow, 0 this was the last (or there is none), -1 error.
// After the last frame the next call starts again with the first.
int gif_play_frame(gif_state* state, std::int32_t* delay, void* user);
// Scans the whole file for the frame count and delays; the next frame starts from the header.
gif_frame_info gif_get_info(gif_state* state);
// Copies the first comment's first sub-block and a NUL into `buffer` (comment_length + 1
// bytes); returns the length.
int gif_get_comment(gif_state* state, char* buffer);
void gif_close(gif_state* state);
void gif_reset(gif_state* state);
int gif_get_canvas_width(const gif_state* state);
int gif_get_canvas_height(const gif_state* state);
std::uint32_t gif_get_last_error(const gif_state* state);
void gif_set_draw_callback(gif_state* state, gif_draw_fn draw);
// Averages every 2 × 2 block of two lines of RGB565 pixels into one pixel at the pair's index.
void gif_scale_half(const std::uint16_t* line0, const std::uint16_t* line1,
                    std::uint16_t* destination, int pixels, bool swap);

std::int32_t gif_file_read(gif_source* source, std::uint8_t* buffer, std::int32_t length);
std::int32_t gif_file_seek(gif_source* source, std::int32_t position);
void gif_file_close(void* handle);
std::int32_t gif_mem_read(gif_source* source, std::uint8_t* buffer, std::int32_t length);
std::int32_t gif_mem_seek(gif_source* source, std::int32_t position);

// An RGB565 entry of a 16-bit palette.
inline std::uint16_t gif_palette_entry(const std::uint8_t* palette, std::uint8_t index) {
    return static_cast<std::uint16_t>(palette[2 * index] | palette[2 * index + 1] << 8);
}

} // namespace kaxo::gif
