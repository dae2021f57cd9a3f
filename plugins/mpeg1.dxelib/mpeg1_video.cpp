// The MPEG-1 video decoder: sequence and picture headers, slices, macroblocks, motion vectors
// and half-pel prediction, reordering for display and timing. The block layer is in
// mpeg1_block.cpp.
#include "mpeg1_video.h"
#include "mpeg1_kernels.h"
#include "mpeg1_vlc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int start_picture = 0x00;
constexpr int start_slice_first = 0x01;
constexpr int start_slice_last = 0xAF;
constexpr int start_user_data = 0xB2;
constexpr int start_sequence = 0xB3;
constexpr int start_extension = 0xB5;

constexpr int sequence_header_bits = 1088; // fixed fields and both matrices
constexpr int end_of_slice_zero_bits = 23; // a start code follows when these are all zero

constexpr int address_stuffing = 34;
constexpr int address_escape = 35;
constexpr int address_escape_step = 33;

enum : int {
    mb_intra = 0x01,
    mb_pattern = 0x02,
    mb_backward = 0x04,
    mb_forward = 0x08,
    mb_quant = 0x10,
};

constexpr std::uint8_t black_luma = 16;
constexpr std::uint8_t neutral_chroma = 128;

constexpr mpeg1_code address_increment_codes[] = {
    {"1", 1},
    {"011", 2},
    {"010", 3},
    {"0011", 4},
    {"0010", 5},
    {"00011", 6},
    {"00010", 7},
    {"0000111", 8},
    {"0000110", 9},
    {"00001011", 10},
    {"00001010", 11},
    {"00001001", 12},
    {"00001000", 13},
    {"00000111", 14},
    {"00000110", 15},
    {"0000010111", 16},
    {"0000010110", 17},
    {"0000010101", 18},
    {"0000010100", 19},
    {"0000010011", 20},
    {"0000010010", 21},
    {"00000100011", 22},
    {"00000100010", 23},
    {"00000100001", 24},
    {"00000100000", 25},
    {"00000011111", 26},
    {"00000011110", 27},
    {"00000011101", 28},
    {"00000011100", 29},
    {"00000011011", 30},
    {"00000011010", 31},
    {"00000011001", 32},
    {"00000011000", 33},
    {"00000001111", address_stuffing},
    {"00000001000", address_escape},
};

constexpr mpeg1_code type_i_codes[] = {
    {"1", mb_intra},
    {"01", mb_quant | mb_intra},
};

constexpr mpeg1_code type_p_codes[] = {
    {"1", mb_forward | mb_pattern},
    {"01", mb_pattern},
    {"001", mb_forward},
    {"00011", mb_intra},
    {"00010", mb_quant | mb_forward | mb_pattern},
    {"00001", mb_quant | mb_pattern},
    {"000001", mb_quant | mb_intra},
};

constexpr mpeg1_code type_b_codes[] = {
    {"11", mb_forward | mb_backward | mb_pattern},
    {"10", mb_forward | mb_backward},
    {"011", mb_backward | mb_pattern},
    {"010", mb_backward},
    {"0011", mb_forward | mb_pattern},
    {"0010", mb_forward},
    {"00011", mb_intra},
    {"00010", mb_quant | mb_forward | mb_backward | mb_pattern},
    {"000011", mb_quant | mb_forward | mb_pattern},
    {"000010", mb_quant | mb_backward | mb_pattern},
    {"000001", mb_quant | mb_intra},
};

// Bits 32, 16, 8, 4: the luminance blocks top left, top right, bottom left, bottom right;
// 2: Cb; 1: Cr.
constexpr mpeg1_code block_pattern_codes[] = {
    {"01011", 1},      {"01001", 2},      {"001101", 3},    {"1101", 4},       {"0010111", 5},
    {"0010011", 6},    {"00011111", 7},   {"1100", 8},      {"0010110", 9},    {"0010010", 10},
    {"00011110", 11},  {"10011", 12},     {"00011011", 13}, {"00010111", 14},  {"00010011", 15},
    {"1011", 16},      {"0010101", 17},   {"0010001", 18},  {"00011101", 19},  {"10001", 20},
    {"00011001", 21},  {"00010101", 22},  {"00010001", 23}, {"001111", 24},    {"00001111", 25},
    {"00001101", 26},  {"000000011", 27}, {"01111", 28},    {"00001011", 29},  {"00000111", 30},
    {"000000111", 31}, {"1010", 32},      {"0010100", 33},  {"0010000", 34},   {"00011100", 35},
    {"001110", 36},    {"00001110", 37},  {"00001100", 38}, {"000000010", 39}, {"10000", 40},
    {"00011000", 41},  {"00010100", 42},  {"00010000", 43}, {"01110", 44},     {"00001010", 45},
    {"00000110", 46},  {"000000110", 47}, {"10010", 48},    {"00011010", 49},  {"00010110", 50},
    {"00010010", 51},  {"01101", 52},     {"00001001", 53}, {"00000101", 54},  {"000000101", 55},
    {"01100", 56},     {"00001000", 57},  {"00000100", 58}, {"000000100", 59}, {"111", 60},
    {"01010", 61},     {"01000", 62},     {"001100", 63},
};

// The sign is part of these codes.
constexpr mpeg1_code motion_codes[] = {
    {"00000011001", -16},
    {"00000011011", -15},
    {"00000011101", -14},
    {"00000011111", -13},
    {"00000100001", -12},
    {"00000100011", -11},
    {"0000010011", -10},
    {"0000010101", -9},
    {"0000010111", -8},
    {"00000111", -7},
    {"00001001", -6},
    {"00001011", -5},
    {"0000111", -4},
    {"00011", -3},
    {"0011", -2},
    {"011", -1},
    {"1", 0},
    {"010", 1},
    {"0010", 2},
    {"00010", 3},
    {"0000110", 4},
    {"00001010", 5},
    {"00001000", 6},
    {"00000110", 7},
    {"0000010110", 8},
    {"0000010100", 9},
    {"0000010010", 10},
    {"00000100010", 11},
    {"00000100000", 12},
    {"00000011110", 13},
    {"00000011100", 14},
    {"00000011010", 15},
    {"00000011000", 16},
};

constexpr auto address_increment_tree = mpeg1_tree<address_increment_codes>();
constexpr auto type_i_tree = mpeg1_tree<type_i_codes>();
constexpr auto type_p_tree = mpeg1_tree<type_p_codes>();
constexpr auto type_b_tree = mpeg1_tree<type_b_codes>();
constexpr auto block_pattern_tree = mpeg1_tree<block_pattern_codes>();
constexpr auto motion_tree = mpeg1_tree<motion_codes>();
constexpr auto address_increment = mpeg1_lookup<address_increment_tree, 8>();
constexpr auto type_i = mpeg1_lookup<type_i_tree, 2>();
constexpr auto type_p = mpeg1_lookup<type_p_tree, 6>();
constexpr auto type_b = mpeg1_lookup<type_b_tree, 6>();
constexpr auto block_pattern = mpeg1_lookup<block_pattern_tree, 9>();
constexpr auto motion = mpeg1_lookup<motion_tree, 8>();

// Pictures per second for the picture rate codes 1 to 8; the others give 0.
constexpr double picture_rates[16] = {
    0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 0, 0, 0, 0, 0, 0, 0,
};

// Weights of the default intra quantizer matrix, row-major (the row is the vertical frequency).
constexpr std::uint8_t default_intra_matrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, //
    16, 16, 22, 24, 27, 29, 34, 37, //
    19, 22, 26, 27, 29, 34, 34, 38, //
    22, 22, 26, 27, 29, 34, 37, 40, //
    22, 26, 27, 29, 32, 35, 40, 48, //
    26, 27, 29, 32, 35, 40, 48, 58, //
    26, 27, 29, 34, 38, 46, 56, 69, //
    27, 29, 35, 38, 46, 56, 69, 83, //
};
constexpr std::uint8_t default_non_intra_weight = 16;

// Pictures of a stream whose picture rate code is reserved are timed at this rate: all at time
// 0, they would be shown at once and no seek could tell them apart.
constexpr double fallback_picture_rate = 25;

double clock_rate(const mpeg1_video* video) {
    return video->framerate > 0 ? video->framerate : fallback_picture_rate;
}

// The luma plane, then the planes of all three frames follow one another.
int frame_bytes(const mpeg1_video* v) {
    return v->luma_width * v->luma_height + 2 * v->chroma_width * v->chroma_height;
}

void read_matrix(mpeg1_video* video, std::uint8_t* matrix, const std::uint8_t* fallback) {
    if (mpeg1_bits_read(video->reader, 1)) {
        for (int i = 0; i < 64; ++i)
            matrix[mpeg1_zigzag[i]] = static_cast<std::uint8_t>(mpeg1_bits_read(video->reader, 8));
    } else if (fallback) {
        std::memcpy(matrix, fallback, 64);
    } else {
        std::memset(matrix, default_non_intra_weight, 64);
    }
}

// The longest header must be loaded, unless the input ends sooner.
bool sequence_header_loaded(mpeg1_bits* reader) {
    return mpeg1_bits_available(reader, sequence_header_bits) || mpeg1_bits_at_end(reader);
}

bool read_sequence_header(mpeg1_video* video) {
    mpeg1_bits* reader = video->reader;
    if (!sequence_header_loaded(reader)) return false;
    video->start_code = -1;
    const int width = static_cast<int>(mpeg1_bits_read(reader, 12));
    const int height = static_cast<int>(mpeg1_bits_read(reader, 12));
    if (width <= 0 || height <= 0) return false;
    mpeg1_bits_skip(reader, 4);
    video->framerate = picture_rates[mpeg1_bits_read(reader, 4)];
    mpeg1_bits_skip(reader, 30);
    read_matrix(video, video->intra_matrix, default_intra_matrix);
    read_matrix(video, video->non_intra_matrix, nullptr);

    video->width = width;
    video->height = height;
    video->mb_width = (width + 15) >> 4;
    video->mb_height = (height + 15) >> 4;
    video->mb_size = video->mb_width * video->mb_height;
    video->luma_width = video->mb_width << 4;
    video->luma_height = video->mb_height << 4;
    video->chroma_width = video->mb_width << 3;
    video->chroma_height = video->mb_height << 3;

    const std::size_t bytes = static_cast<std::size_t>(frame_bytes(video));
    video->frames_data = static_cast<std::uint8_t*>(std::malloc(3 * bytes));
    if (!video->frames_data) return false;
    // Samples that no picture writes (damaged streams) show black, not stale memory.
    const std::size_t luma = static_cast<std::size_t>(video->luma_width) * video->luma_height;
    for (int f = 0; f < 3; ++f) {
        std::uint8_t* base = video->frames_data + f * bytes;
        std::memset(base, black_luma, luma);
        std::memset(base + luma, neutral_chroma, bytes - luma);
    }
    mpeg1_video_setup_frame(video, &video->frame_current, video->frames_data);
    mpeg1_video_setup_frame(video, &video->frame_forward, video->frames_data + bytes);
    mpeg1_video_setup_frame(video, &video->frame_backward, video->frames_data + 2 * bytes);
    video->has_sequence_header = 1;
    return true;
}

// A sequence header after the first one: its matrices hold for the pictures that follow it. One
// of another picture size ends the pictures (the frames and what draws them keep their size);
// one without a size is damaged and passed over.
void read_later_sequence_header(mpeg1_video* video) {
    mpeg1_bits* reader = video->reader;
    video->start_code = -1;
    const int width = static_cast<int>(mpeg1_bits_read(reader, 12));
    const int height = static_cast<int>(mpeg1_bits_read(reader, 12));
    if (width <= 0 || height <= 0) return;
    if (width != video->width || height != video->height) {
        video->size_changed = 1;
        return;
    }
    mpeg1_bits_skip(reader, 4 + 4 + 30); // aspect ratio, picture rate, rate, buffer, constrained
    read_matrix(video, video->intra_matrix, default_intra_matrix);
    read_matrix(video, video->non_intra_matrix, nullptr);
}

// Searches for the next picture start code and reads the sequence headers met on the way.
// False when none is found, or when a sequence header must wait for more data (the start code
// field keeps it, so a later call resumes there).
bool find_picture(mpeg1_video* video) {
    mpeg1_bits* reader = video->reader;
    for (;;) {
        if (video->start_code != start_sequence)
            video->start_code = mpeg1_bits_next_start_code(reader);
        if (video->start_code == -1 || video->start_code == start_picture) break;
        if (video->start_code == start_sequence) {
            if (!sequence_header_loaded(reader)) return false;
            read_later_sequence_header(video);
            if (video->size_changed) return false;
        }
    }
    return video->start_code == start_picture;
}

int read_motion_component(mpeg1_video* video, int r_size, int previous) {
    const int code = mpeg1_bits_read_code(video->reader, motion);
    int d = code;
    if (code != 0 && r_size != 0) {
        const int r = static_cast<int>(mpeg1_bits_read(video->reader, r_size));
        d = ((std::abs(code) - 1) << r_size) + r + 1;
        if (code < 0) d = -d;
    }
    const int limit = 16 << r_size;
    int vector = previous + d;
    if (vector > limit - 1)
        vector -= 2 * limit;
    else if (vector < -limit)
        vector += 2 * limit;
    return vector;
}

void read_motion_vectors(mpeg1_video* video) {
    mpeg1_motion& fw = video->motion_forward;
    mpeg1_motion& bw = video->motion_backward;
    if (fw.is_set) {
        fw.h = read_motion_component(video, fw.r_size, fw.h);
        fw.v = read_motion_component(video, fw.r_size, fw.v);
    } else if (video->picture_type == mpeg1_picture_predicted) {
        fw.h = fw.v = 0;
    }
    if (bw.is_set) {
        bw.h = read_motion_component(video, bw.r_size, bw.h);
        bw.v = read_motion_component(video, bw.r_size, bw.v);
    }
}

template <bool Average>
void copy_block(const mpeg1_video* video, const mpeg1_plane& source, const mpeg1_plane& target,
                int h, int v, int n) {
    const int w = static_cast<int>(source.width);
    const int plane_height = static_cast<int>(source.height);
    const int hh = h & 1, vh = v & 1;
    const int sx = video->mb_col * n + (h >> 1), sy = video->mb_row * n + (v >> 1);
    const int tx = video->mb_col * n, ty = video->mb_row * n;
    if (sx < 0 || sy < 0 || sx + n + hh > w || sy + n + vh > plane_height) return;
    if (tx + n > w || ty + n > plane_height) return;
    mpeg1_active_kernels->predict[n == 16 ? 0 : 1][Average][hh | vh << 1](
        source.data + sy * w + sx, target.data + ty * w + tx, w);
}

template <bool Average>
void copy_macroblock(const mpeg1_video* video, const mpeg1_frame& source, int h, int v) {
    const mpeg1_frame& target = video->frame_current;
    copy_block<Average>(video, source.y, target.y, h, v, 16);
    copy_block<Average>(video, source.cr, target.cr, h / 2, v / 2, 8);
    copy_block<Average>(video, source.cb, target.cb, h / 2, v / 2, 8);
}

void predict_macroblock(mpeg1_video* video) {
    const mpeg1_motion& fw = video->motion_forward;
    const mpeg1_motion& bw = video->motion_backward;
    const int fh = fw.full_px ? fw.h * 2 : fw.h, fv = fw.full_px ? fw.v * 2 : fw.v;
    const int bh = bw.full_px ? bw.h * 2 : bw.h, bv = bw.full_px ? bw.v * 2 : bw.v;
    if (video->picture_type != mpeg1_picture_bidirectional) {
        copy_macroblock<false>(video, video->frame_forward, fh, fv);
    } else if (!fw.is_set) {
        copy_macroblock<false>(video, video->frame_backward, bh, bv);
    } else {
        copy_macroblock<false>(video, video->frame_forward, fh, fv);
        if (bw.is_set) copy_macroblock<true>(video, video->frame_backward, bh, bv);
    }
}

void reset_dc_predictors(mpeg1_video* video) {
    video->dc_predictor[0] = video->dc_predictor[1] = video->dc_predictor[2] = 128;
}

void set_position(mpeg1_video* video, int address) {
    video->mb_row = address / video->mb_width;
    video->mb_col = address % video->mb_width;
}

// False when no macroblock could be placed: the rest of the slice is not decodable.
bool read_macroblock(mpeg1_video* video) {
    mpeg1_bits* reader = video->reader;
    int increment = 0;
    int code = mpeg1_bits_read_code(reader, address_increment);
    for (;;) {
        if (code == address_stuffing) {
        } else if (code == address_escape) {
            increment += address_escape_step;
            if (increment > video->mb_size) return false;
        } else {
            break;
        }
        code = mpeg1_bits_read_code(reader, address_increment);
    }
    increment += code;

    if (video->slice_begin) {
        video->slice_begin = 0;
        video->macroblock_address += increment;
    } else {
        if (video->macroblock_address + increment >= video->mb_size) return false;
        if (increment > 1) {
            reset_dc_predictors(video);
            if (video->picture_type == mpeg1_picture_predicted)
                video->motion_forward.h = video->motion_forward.v = 0;
            for (int a = video->macroblock_address + 1; a < video->macroblock_address + increment;
                 ++a) {
                if (a < 0) continue;
                set_position(video, a);
                predict_macroblock(video);
            }
        }
        video->macroblock_address += increment;
    }
    if (video->macroblock_address < 0 || video->macroblock_address >= video->mb_size) return false;
    set_position(video, video->macroblock_address);

    const int type =
        video->picture_type == mpeg1_picture_intra       ? mpeg1_bits_read_code(reader, type_i)
        : video->picture_type == mpeg1_picture_predicted ? mpeg1_bits_read_code(reader, type_p)
                                                         : mpeg1_bits_read_code(reader, type_b);
    video->macroblock_type = type;
    video->motion_forward.is_set = (type & mb_forward) != 0;
    video->motion_backward.is_set = (type & mb_backward) != 0;
    video->macroblock_intra = (type & mb_intra) != 0;
    if (type & mb_quant) video->quantizer_scale = static_cast<int>(mpeg1_bits_read(reader, 5));

    int pattern;
    if (video->macroblock_intra) {
        video->motion_forward.h = video->motion_forward.v = 0;
        video->motion_backward.h = video->motion_backward.v = 0;
        pattern = (type & mb_pattern) ? mpeg1_bits_read_code(reader, block_pattern) : 0x3F;
    } else {
        reset_dc_predictors(video);
        read_motion_vectors(video);
        predict_macroblock(video);
        pattern = (type & mb_pattern) ? mpeg1_bits_read_code(reader, block_pattern) : 0;
    }
    for (int b = 0; b < 6; ++b)
        if (pattern & (0x20 >> b)) mpeg1_video_read_block(video, b);
    return true;
}

// Whether another macroblock follows in the slice: 23 zero bits begin a start code. At the end
// of the stream, where no start code follows, fewer bits than that may be left behind the last
// macroblock of the picture, and they hold it unless they are the zero bits that pad the byte.
bool macroblock_follows(mpeg1_bits* reader) {
    if (mpeg1_bits_peek_nonzero(reader, end_of_slice_zero_bits)) return true;
    const std::uint64_t left = mpeg1_bits_loaded(reader);
    if (left == 0 || left >= end_of_slice_zero_bits || !mpeg1_bits_at_end(reader)) return false;
    return (mpeg1_bits_peek32(reader) >> (32 - left)) != 0;
}

void read_slice(mpeg1_video* video, int slice) {
    mpeg1_bits* reader = video->reader;
    video->slice_begin = 1;
    video->macroblock_address = (slice - 1) * video->mb_width - 1;
    video->motion_forward.h = video->motion_forward.v = 0;
    video->motion_backward.h = video->motion_backward.v = 0;
    reset_dc_predictors(video);
    video->quantizer_scale = static_cast<int>(mpeg1_bits_read(reader, 5));
    while (mpeg1_bits_read(reader, 1))
        mpeg1_bits_skip(reader, 8);
    do {
        if (!read_macroblock(video)) break;
    } while (video->macroblock_address < video->mb_size - 1 && macroblock_follows(reader));
}

bool read_direction(mpeg1_video* video, mpeg1_motion& motion) {
    motion.full_px = static_cast<int>(mpeg1_bits_read(video->reader, 1));
    const int f_code = static_cast<int>(mpeg1_bits_read(video->reader, 3));
    if (f_code == 0) return false;
    motion.r_size = f_code - 1;
    return true;
}

// Decodes the picture whose start code was just read; false when it is not decoded (a coding
// type that the standard forbids, a zero f_code), in which case it counts as no picture.
bool read_picture(mpeg1_video* video) {
    mpeg1_bits* reader = video->reader;
    // The start code's first byte decides which packet's stamp the picture takes.
    video->picture_stamp = NAN;
    mpeg1_stamps_take(&reader->stamps, mpeg1_bits_stream_position(reader) - 4,
                      &video->picture_stamp);
    mpeg1_bits_skip(reader, 10);
    video->picture_type = static_cast<int>(mpeg1_bits_read(reader, 3));
    mpeg1_bits_skip(reader, 16);
    // A picture that is not decoded still moves the decoder on: the next call searches for
    // the next picture instead of reading this one again.
    video->start_code = -1;
    const int type = video->picture_type;
    if (type < mpeg1_picture_intra || type > mpeg1_picture_bidirectional) return false;
    if (type != mpeg1_picture_intra && !read_direction(video, video->motion_forward)) return false;
    if (type == mpeg1_picture_bidirectional && !read_direction(video, video->motion_backward))
        return false;

    const mpeg1_frame remembered = video->frame_forward;
    const bool reference = type != mpeg1_picture_bidirectional;
    if (reference) video->frame_forward = video->frame_backward;

    // Every slice up to the next other start code is decoded, also one that begins at the
    // picture's last macroblock.
    for (;;) {
        const int code = mpeg1_bits_next_start_code(reader);
        video->start_code = code;
        if (code >= start_slice_first && code <= start_slice_last)
            read_slice(video, code);
        else if (code != start_user_data && code != start_extension)
            break;
    }

    if (reference) {
        video->frame_backward = video->frame_current;
        video->frame_current = remembered;
    }
    return true;
}

// The time of the picture about to be returned: its stamp, where that lies ahead of the count
// (pictures were lost before it), else the count. A multiplexer that knows no reordering
// stamps pictures with their decoding time: reference pictures early, which the count
// outweighs, and B pictures one picture late, so a B picture's stamp counts from two ahead.
void stamp_time(mpeg1_video* video, mpeg1_frame* frame, double stamp, bool bidirectional) {
    const double rate = clock_rate(video);
    if (!std::isnan(stamp)) {
        const std::int64_t stamped = mpeg1_whole(std::round(rate * stamp));
        if (stamped - video->frames_decoded >= (bidirectional ? 2 : 1) &&
            stamped - video->frames_decoded <= mpeg1_whole(rate * mpeg1_longest_gap))
            video->frames_decoded = stamped;
    }
    frame->time = mpeg1_seconds(static_cast<double>(video->frames_decoded), rate);
    video->frames_decoded += 1;
    video->time = mpeg1_seconds(static_cast<double>(video->frames_decoded), rate);
}

} // namespace

extern const std::uint8_t mpeg1_zigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, //
    17, 24, 32, 25, 18, 11, 4,  5,  //
    12, 19, 26, 33, 40, 48, 41, 34, //
    27, 20, 13, 6,  7,  14, 21, 28, //
    35, 42, 49, 56, 57, 50, 43, 36, //
    29, 22, 15, 23, 30, 37, 44, 51, //
    58, 59, 52, 45, 38, 31, 39, 46, //
    53, 60, 61, 54, 47, 55, 62, 63, //
};

mpeg1_video* mpeg1_video_new(mpeg1_bits* reader, bool destroy_reader) {
    auto* video = static_cast<mpeg1_video*>(std::calloc(1, sizeof(mpeg1_video)));
    if (!video) return nullptr;
    video->reader = reader;
    video->destroy_reader = destroy_reader;
    video->start_code = -1;
    video->picture_stamp = video->reference_stamp = NAN;
    mpeg1_video_has_header(video);
    return video;
}

void mpeg1_video_free(mpeg1_video* video) {
    if (!video) return;
    if (video->destroy_reader) mpeg1_bits_free(video->reader);
    std::free(video->frames_data);
    std::free(video);
}

bool mpeg1_video_has_header(mpeg1_video* video) {
    if (video->has_sequence_header) return true;
    if (video->start_code != start_sequence) {
        video->start_code = mpeg1_bits_find_start_code(video->reader, start_sequence);
        if (video->start_code == -1) return false;
    }
    return read_sequence_header(video);
}

double mpeg1_video_framerate(mpeg1_video* video) {
    return mpeg1_video_has_header(video) ? video->framerate : 0;
}

int mpeg1_video_width(mpeg1_video* video) {
    return mpeg1_video_has_header(video) ? video->width : 0;
}

int mpeg1_video_height(mpeg1_video* video) {
    return mpeg1_video_has_header(video) ? video->height : 0;
}

double mpeg1_video_time(const mpeg1_video* video) {
    return video->time;
}

void mpeg1_video_set_time(mpeg1_video* video, double seconds) {
    // A time stamp names its picture only to within the rounding of its 90 kHz ticks (and of
    // the subtraction of the start time): the nearest picture is the one it names, and the
    // clock continues from that picture's own time.
    const double rate = clock_rate(video);
    video->frames_decoded = mpeg1_whole(std::round(rate * seconds));
    video->time = mpeg1_seconds(static_cast<double>(video->frames_decoded), rate);
}

void mpeg1_video_set_no_delay(mpeg1_video* video, bool flag) {
    video->assume_no_b_frames = flag;
}

void mpeg1_video_rewind(mpeg1_video* video) {
    mpeg1_video_restart(video, 0, false);
}

void mpeg1_video_restart(mpeg1_video* video, double seconds, bool seeking) {
    mpeg1_bits_rewind(video->reader);
    video->start_code = -1;
    video->has_reference_frame = 0;
    video->references_since_seek = 0;
    video->seeking = seeking;
    video->size_changed = 0;
    mpeg1_video_set_time(video, seconds);
}

bool mpeg1_video_at_end(const mpeg1_video* video) {
    return video->size_changed || mpeg1_bits_at_end(video->reader);
}

mpeg1_frame* mpeg1_video_next_frame(mpeg1_video* video) {
    if (!mpeg1_video_has_header(video)) return nullptr;
    mpeg1_bits* reader = video->reader;
    mpeg1_frame* frame = nullptr;
    double stamp = NAN;
    bool bidirectional = false;
    while (!frame) {
        if (video->size_changed || (video->start_code != start_picture && !find_picture(video))) {
            // The held reference is the last picture in display order, also when the stream
            // ends with B pictures.
            const bool ended =
                video->size_changed || (video->start_code == -1 && mpeg1_bits_at_end(reader));
            if (ended && video->has_reference_frame && !video->assume_no_b_frames) {
                video->has_reference_frame = 0;
                frame = &video->frame_backward;
                stamp = video->reference_stamp;
                break;
            }
            return nullptr;
        }
        // Drop what was consumed before looking ahead: the look-ahead keeps every byte it loads.
        mpeg1_bits_compact(reader);
        if (mpeg1_bits_peek_start_code(reader, start_picture) == -1 && !mpeg1_bits_at_end(reader))
            return nullptr;
        if (!read_picture(video)) continue;
        bidirectional = video->picture_type == mpeg1_picture_bidirectional;
        if (video->seeking) {
            if (bidirectional) continue;
            if (++video->references_since_seek >= 2) video->seeking = 0;
        }
        if (video->assume_no_b_frames) {
            frame = bidirectional ? &video->frame_current : &video->frame_backward;
            stamp = video->picture_stamp;
        } else if (bidirectional) {
            frame = &video->frame_current;
            stamp = video->picture_stamp;
        } else {
            bidirectional = false; // the picture returned is the previous reference
            if (video->has_reference_frame) {
                frame = &video->frame_forward;
                stamp = video->reference_stamp;
            }
            video->has_reference_frame = 1;
            video->reference_stamp = video->picture_stamp;
        }
    }
    stamp_time(video, frame, stamp, bidirectional);
    return frame;
}

std::size_t mpeg1_video_setup_frame(const mpeg1_video* video, mpeg1_frame* frame,
                                    std::uint8_t* memory) {
    const std::size_t luma = static_cast<std::size_t>(video->luma_width) * video->luma_height;
    const std::size_t chroma = static_cast<std::size_t>(video->chroma_width) * video->chroma_height;
    frame->width = static_cast<std::uint32_t>(video->width);
    frame->height = static_cast<std::uint32_t>(video->height);
    frame->y = {static_cast<std::uint32_t>(video->luma_width),
                static_cast<std::uint32_t>(video->luma_height), memory};
    frame->cr = {static_cast<std::uint32_t>(video->chroma_width),
                 static_cast<std::uint32_t>(video->chroma_height), memory + luma};
    frame->cb = {static_cast<std::uint32_t>(video->chroma_width),
                 static_cast<std::uint32_t>(video->chroma_height), memory + luma + chroma};
    return luma + 2 * chroma;
}
