// The MPEG-1 system-stream demultiplexer: reads pack and system headers and hands out packets
// one at a time (stream type, presentation time, payload inside the reader's buffer). It also
// finds the start time and duration of a stream by scanning, and seeks to a time by estimating
// byte positions from measured time stamps.
#pragma once

#include "mpeg1_bits.h"

#include <cstddef>
#include <cstdint>

enum : int {
    mpeg1_packet_private = 0xBD,
    mpeg1_packet_audio_1 = 0xC0,
    mpeg1_packet_audio_4 = 0xC3,
    mpeg1_packet_video_1 = 0xE0,
};

struct mpeg1_packet {
    int type;
    double pts; // seconds; -1 when the packet has none
    std::size_t length;
    std::uint8_t* data; // inside the reader's buffer, valid until the reader moves on
};

struct mpeg1_demux {
    mpeg1_bits* reader;
    int destroy_reader;
    double system_clock_ref;
    std::uint64_t last_file_size;
    double last_decoded_pts;
    double start_time;
    double duration;
    int start_code;
    int has_pack_header;
    int has_system_header;
    int has_headers;
    int num_audio_streams;
    int num_video_streams;
    mpeg1_packet current_packet; // its length is the payload still to be skipped
    mpeg1_packet next_packet;    // header read, payload not yet loaded (length 0: none)
};

mpeg1_demux* mpeg1_demux_new(mpeg1_bits* reader, bool destroy_reader);
void mpeg1_demux_free(mpeg1_demux* demux);
void mpeg1_demux_rewind(mpeg1_demux* demux);
void mpeg1_demux_seek_offset(mpeg1_demux* demux, std::uint64_t offset);
bool mpeg1_demux_at_end(const mpeg1_demux* demux);
bool mpeg1_demux_probe_headers(mpeg1_demux* demux);
int mpeg1_demux_video_streams(mpeg1_demux* demux);
int mpeg1_demux_audio_streams(mpeg1_demux* demux);
mpeg1_packet* mpeg1_demux_next_packet(mpeg1_demux* demux);
mpeg1_packet* mpeg1_demux_read_packet_header(mpeg1_demux* demux, int type);
mpeg1_packet* mpeg1_demux_take_pending(mpeg1_demux* demux);
double mpeg1_demux_read_timestamp(mpeg1_demux* demux);
double mpeg1_demux_start_time(mpeg1_demux* demux, int type);
double mpeg1_demux_find_start_time(mpeg1_demux* demux, int type);
double mpeg1_demux_duration(mpeg1_demux* demux, int type);
mpeg1_packet* mpeg1_demux_seek(mpeg1_demux* demux, double seconds, int type, bool force_intra);
