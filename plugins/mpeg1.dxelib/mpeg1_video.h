// The MPEG-1 video decoder: turns a video elementary stream into pictures in display order,
// planar Y, Cr, Cb at 4:2:0, each stamped with a time from the picture count and the rate.
// It keeps two reference pictures and one picture being decoded in a single allocation and
// rotates them by swapping plane descriptors.
#pragma once

#include "mpeg1_bits.h"

#include <cstdint>

struct mpeg1_plane {
    std::uint32_t width; // the stride in bytes
    std::uint32_t height;
    std::uint8_t* data;
};

struct mpeg1_frame {
    double time;
    std::uint32_t width; // the picture size from the sequence header
    std::uint32_t height;
    mpeg1_plane y;
    mpeg1_plane cr;
    mpeg1_plane cb;
};

struct mpeg1_motion {
    int full_px;
    int is_set;
    int r_size;
    int h;
    int v;
};

enum mpeg1_picture_type : int {
    mpeg1_picture_intra = 1,
    mpeg1_picture_predicted = 2,
    mpeg1_picture_bidirectional = 3,
};

struct mpeg1_video {
    double framerate;
    double time;
    std::int64_t frames_decoded;
    int width, height;
    int mb_width, mb_height;
    int mb_size;
    int luma_width, luma_height;
    int chroma_width, chroma_height;
    int start_code;
    int picture_type;
    mpeg1_motion motion_forward, motion_backward;
    int has_sequence_header;
    int quantizer_scale;
    int slice_begin;
    int macroblock_address;
    int mb_row, mb_col;
    int macroblock_type;
    int macroblock_intra;
    int dc_predictor[3];
    mpeg1_bits* reader;
    int destroy_reader;
    mpeg1_frame frame_current, frame_forward, frame_backward;
    std::uint8_t* frames_data;
    std::int32_t block[64];
    std::uint8_t intra_matrix[64];
    std::uint8_t non_intra_matrix[64];
    int has_reference_frame;
    int assume_no_b_frames;
    // After a seek, B pictures that precede the restart picture in display order lack their
    // forward reference; they are dropped until two references have been decoded.
    int seeking;
    int references_since_seek;
    // The time stamp of the picture being decoded and that of the newest reference picture
    // (NaN: none).
    double picture_stamp;
    double reference_stamp;
    // A later sequence header gave another picture size: the pictures after it are not
    // decoded, as if the stream ended there.
    int size_changed;
};

mpeg1_video* mpeg1_video_new(mpeg1_bits* reader, bool destroy_reader);
void mpeg1_video_free(mpeg1_video* video);
bool mpeg1_video_has_header(mpeg1_video* video);
double mpeg1_video_framerate(mpeg1_video* video);
int mpeg1_video_width(mpeg1_video* video);
int mpeg1_video_height(mpeg1_video* video);
double mpeg1_video_time(const mpeg1_video* video);
void mpeg1_video_set_time(mpeg1_video* video, double seconds);
void mpeg1_video_set_no_delay(mpeg1_video* video, bool flag);
void mpeg1_video_rewind(mpeg1_video* video);
// Empties the reader and forgets the reference pictures for decoding from `seconds` on; when
// `seeking`, pictures are skipped until two reference pictures have been decoded again.
void mpeg1_video_restart(mpeg1_video* video, double seconds, bool seeking);
// The input has ended, or a sequence header of another picture size ended the pictures.
bool mpeg1_video_at_end(const mpeg1_video* video);
mpeg1_frame* mpeg1_video_next_frame(mpeg1_video* video);
std::size_t mpeg1_video_setup_frame(const mpeg1_video* video, mpeg1_frame* frame,
                                    std::uint8_t* memory);

// The block layer: reads, dequantises and transforms block b (0 to 3 luma, 4 Cb, 5 Cr) of the
// current macroblock into the picture being decoded.
void mpeg1_video_read_block(mpeg1_video* video, int b);
// In-place inverse transform of 64 coefficients scaled by the prescale table.
void mpeg1_video_idct(std::int32_t* block);

// The standard's zig-zag scan: scan position -> row-major index.
extern const std::uint8_t mpeg1_zigzag[64];
