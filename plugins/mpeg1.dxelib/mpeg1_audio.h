// The MPEG-1 layer II audio decoder: turns an audio elementary stream into frames of 1152
// stereo samples as floats (nominally -1 to 1), each stamped with a time from the sample count.
// Dequantisation is integer fixed point; the synthesis filter runs in single precision over a
// ring buffer that moves backwards instead of shifting.
#pragma once

#include "mpeg1_bits.h"

#include <cmath>
#include <cstdint>

inline constexpr int mpeg1_samples_per_frame = 1152;

// One quantization class: its levels, whether three codes share one grouped code word, and the
// bits of one code (or of one group).
struct mpeg1_quant_spec {
    std::uint16_t levels;
    std::uint8_t group;
    std::uint8_t bits;
};

struct mpeg1_samples {
    double time;
    std::uint32_t count;
    float left[mpeg1_samples_per_frame];
    float right[mpeg1_samples_per_frame];
};

struct mpeg1_audio {
    double time;
    std::int64_t samples_decoded;
    int samplerate_index; // 0 44100 Hz, 1 48000 Hz, 2 32000 Hz; 3 until the first header
    int bitrate_index;    // 0 to 13 for 32 to 384 kbit/s
    int version, layer;
    int mode; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int bound;
    int v_pos;
    int next_frame_size;
    int has_header;
    mpeg1_bits* reader;
    int destroy_reader;
    const mpeg1_quant_spec* allocation[2][32];
    std::uint8_t scale_factor_info[2][32];
    int scale_factor[2][32][3];
    int sample[2][32][3];
    mpeg1_samples samples;
    float D[1024];
    float V[2][1024];
    float U[32];
    // The time stamp of the frame whose header was read (NaN: none) and where that frame ends,
    // as a stream position of the reader.
    double frame_stamp;
    std::uint64_t frame_end;
    // No frame was returned since the decoder was rewound or given a time: the first one
    // takes its stamp also where that lies before the count, as sound that begins a little
    // before the pictures does.
    int starting;
};

mpeg1_audio* mpeg1_audio_new(mpeg1_bits* reader, bool destroy_reader);
void mpeg1_audio_free(mpeg1_audio* audio);
bool mpeg1_audio_has_header(mpeg1_audio* audio);
int mpeg1_audio_samplerate(mpeg1_audio* audio);
double mpeg1_audio_time(const mpeg1_audio* audio);
void mpeg1_audio_set_time(mpeg1_audio* audio, double seconds);
void mpeg1_audio_rewind(mpeg1_audio* audio);
bool mpeg1_audio_at_end(const mpeg1_audio* audio);
mpeg1_samples* mpeg1_audio_next_samples(mpeg1_audio* audio);
// Reads a frame header; the frame's byte count behind the header, or 0.
int mpeg1_audio_read_header(mpeg1_audio* audio);
// V[i] = Σ cos((16 + i)(2k + 1)π/64) × s[k] for i = 0 to 63.
void mpeg1_audio_matrix(const float* s, float* v);

// A decoded value (nominally -1 to 1) as a point of the media library's unsigned 16-bit
// samples, at the level that ffmpeg gives it: s x 32768 rounded to the nearest, held within 16
// bits (a lossy frame's peaks overshoot full scale a little), with the sign bit flipped.
inline std::uint16_t mpeg1_sample_point(float s) {
    const float scaled = s * 32768.0f;
    if (!(scaled == scaled)) return 0x8000u; // not a number: silence
    const float held = scaled > 32767.0f ? 32767.0f : scaled < -32768.0f ? -32768.0f : scaled;
    const auto v = static_cast<std::int32_t>(std::lrint(held));
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(v) & 0xFFFFu) ^ 0x8000u);
}
