// The MPEG-1 player: ties the system-stream demultiplexer to the video and audio decoders.
// Packets are pulled only when a decoder runs dry; pictures follow the playback clock and audio
// runs ahead of it by a lead time; every decoded frame goes to a caller's sink.
#pragma once

#include "mpeg1_audio.h"
#include "mpeg1_bits.h"
#include "mpeg1_demux.h"
#include "mpeg1_video.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct mpeg1_player;

using mpeg1_video_sink = void (*)(mpeg1_player* player, mpeg1_frame* frame, void* user);
using mpeg1_audio_sink = void (*)(mpeg1_player* player, mpeg1_samples* samples, void* user);

struct mpeg1_player {
    mpeg1_demux* demux;
    double time;
    int has_ended;
    int loop;
    int has_decoders;
    int video_packet_type;
    mpeg1_bits* video_reader;
    mpeg1_video* video;
    int audio_enabled;
    int audio_stream_index;
    int audio_packet_type;
    double audio_lead_time;
    mpeg1_bits* audio_reader;
    mpeg1_audio* audio;
    mpeg1_video_sink video_sink;
    void* video_sink_user;
    mpeg1_audio_sink audio_sink;
    void* audio_sink_user;
    // The time stamp that stream times count from: the first one of the video stream, or of
    // the audio stream when there is no video (NaN: not known, and times are counted); and
    // whether the input was scanned for it.
    double stamp_origin;
    int origin_scanned;
    // A picture or audio frame decoded whose time the clock has not reached yet: a time stamp
    // put it later than the count (lost packets, sound that starts late). It goes to its sink
    // once the clock gets there and nothing more is decoded from that stream meanwhile.
    mpeg1_frame* pending_frame;
    mpeg1_samples* pending_samples;
};

inline constexpr std::size_t mpeg1_ring_size = 128 * 1024;

mpeg1_player* mpeg1_player_new(mpeg1_bits* reader, bool destroy_when_done);
mpeg1_player* mpeg1_player_open_path(const char* path);
void mpeg1_player_free(mpeg1_player* player);

bool mpeg1_player_init_decoders(mpeg1_player* player);
bool mpeg1_player_has_headers(mpeg1_player* player);
double mpeg1_player_framerate(mpeg1_player* player);
double mpeg1_player_time(const mpeg1_player* player);
bool mpeg1_player_ended(const mpeg1_player* player);

void mpeg1_player_set_audio_lead(mpeg1_player* player, double seconds);
void mpeg1_player_set_video_sink(mpeg1_player* player, mpeg1_video_sink sink, void* user);
void mpeg1_player_set_audio_sink(mpeg1_player* player, mpeg1_audio_sink sink, void* user);
void mpeg1_player_enable_audio(mpeg1_player* player, bool flag);

void mpeg1_player_run(mpeg1_player* player, double elapsed);
mpeg1_frame* mpeg1_player_next_video(mpeg1_player* player);
void mpeg1_player_rewind(mpeg1_player* player);
bool mpeg1_player_seek(mpeg1_player* player, double seconds, bool exact);

// Called from outside the player by the tests alone, which open clips from memory and from files,
// read the stream's properties, loop, switch audio streams and step the player by hand or one frame
// at a time.
mpeg1_player* mpeg1_player_open_file(std::FILE* file, bool close_when_done);
mpeg1_player* mpeg1_player_open_memory(const std::uint8_t* bytes, std::size_t length,
                                       bool free_when_done);
int mpeg1_player_width(mpeg1_player* player);
int mpeg1_player_samplerate(mpeg1_player* player);
int mpeg1_player_audio_streams(mpeg1_player* player);
double mpeg1_player_duration(mpeg1_player* player);
void mpeg1_player_set_loop(mpeg1_player* player, bool flag);
void mpeg1_player_select_audio(mpeg1_player* player, int index);
void mpeg1_player_advance(mpeg1_player* player, double elapsed);
mpeg1_samples* mpeg1_player_next_audio(mpeg1_player* player);
mpeg1_frame* mpeg1_player_seek_frame(mpeg1_player* player, double seconds, bool exact);
