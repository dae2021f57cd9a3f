// The system-stream demultiplexer. Payloads are never copied here: a packet points into the
// reader's buffer, and skipping the previous payload waits for the next call so that the caller
// can copy it first.
#include "mpeg1_demux.h"

#include <cstdlib>

namespace {

constexpr int start_pack = 0xBA;
constexpr int start_system = 0xBB;
constexpr int pack_header_bytes = 8;
constexpr int system_header_bytes = 7;
constexpr int packet_header_bytes = 16; // loaded before a packet header is read
constexpr double clock_hz = 90000.0;
constexpr std::uint8_t stuffing_byte = 0xFF;
constexpr std::uint64_t first_window = 64 * 1024;
constexpr std::uint64_t last_window = 4 * 1024 * 1024;
constexpr int seek_rounds = 32;
constexpr std::uint64_t seek_margin = 256; // a seek never lands closer than this to the end
constexpr int picture_coding_type_mask = 0x38;
constexpr int first_packet_code = 0xBC;
constexpr int first_audio_stream = 0xC0, last_audio_stream = 0xDF;
constexpr int first_video_stream = 0xE0, last_video_stream = 0xEF;
// How far past the first system header the streams are counted.
constexpr std::uint64_t stream_count_scan = 256 * 1024;
constexpr int picture_coding_intra = 1;

bool accepted(int code) {
    return code == mpeg1_packet_private ||
           (code >= mpeg1_packet_audio_1 && code <= mpeg1_packet_audio_4) ||
           code == mpeg1_packet_video_1;
}

void drop_packets(mpeg1_demux* demux) {
    demux->current_packet.length = 0;
    demux->next_packet.length = 0;
}

std::uint64_t input_size(const mpeg1_demux* demux) {
    return demux->reader->mode == mpeg1_mode_file ? demux->reader->total_size
                                                  : demux->reader->length;
}

// Where the demultiplexer stands, so that a scan can return there: behind the payload of the
// packet last handed out, with any pending packet kept.
struct Position {
    std::uint64_t offset;
    int start_code;
    mpeg1_packet pending;
};

Position remember(mpeg1_demux* demux) {
    mpeg1_packet& current = demux->current_packet;
    if (current.length && mpeg1_bits_available(demux->reader, current.length * 8))
        mpeg1_bits_skip(demux->reader, current.length * 8);
    current.length = 0;
    return {mpeg1_bits_tell(demux->reader), demux->start_code, demux->next_packet};
}

void restore(mpeg1_demux* demux, const Position& position) {
    mpeg1_bits_seek(demux->reader, position.offset);
    demux->start_code = position.start_code;
    demux->current_packet.length = 0;
    demux->next_packet = position.pending;
}

bool payload_loaded(mpeg1_demux* demux, std::size_t length) {
    return mpeg1_bits_available(demux->reader, static_cast<std::uint64_t>(length) * 8);
}

mpeg1_packet* make_current(mpeg1_demux* demux) {
    mpeg1_bits* reader = demux->reader;
    demux->current_packet = demux->next_packet;
    demux->current_packet.data = reader->bytes + (reader->bit_index >> 3);
    demux->next_packet.length = 0;
    return &demux->current_packet;
}

// True when an intra picture starts in the payload.
bool begins_intra_picture(const mpeg1_packet* packet) {
    const std::uint8_t* b = packet->data;
    for (std::size_t i = 0; i + 6 <= packet->length; ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] == 0)
            return ((b[i + 5] & picture_coding_type_mask) >> 3) == picture_coding_intra;
    return false;
}

bool read_header_fields(mpeg1_demux* demux, int code, int bytes) {
    mpeg1_bits* reader = demux->reader;
    if (demux->start_code != code) {
        demux->start_code = mpeg1_bits_find_start_code(reader, code);
        if (demux->start_code == -1) return false;
    }
    if (!mpeg1_bits_available(reader, static_cast<std::uint64_t>(bytes) * 8)) return false;
    demux->start_code = -1;
    return true;
}

// The stream bounds of a system header whose start code was just read, when it is loaded.
bool read_stream_bounds(mpeg1_bits* reader, int* audio, int* video) {
    if (!mpeg1_bits_available(reader, static_cast<std::uint64_t>(system_header_bytes) * 8))
        return false;
    mpeg1_bits_skip(reader, 16 + 24); // header length; marker, rate bound, marker
    *audio = static_cast<int>(mpeg1_bits_read(reader, 6));
    mpeg1_bits_skip(reader, 5); // fixed, constrained, two lock flags, marker
    *video = static_cast<int>(mpeg1_bits_read(reader, 5));
    return true;
}

// A multiplexer may write one system header for each stream, the first of them announcing
// only the video (as video CDs have it): the streams are counted from every system header of
// the stream's beginning, taking the most that any of them announces, and a kind that none
// announces counts the streams whose packets are there.
void count_streams(mpeg1_demux* demux) {
    mpeg1_bits* reader = demux->reader;
    if (reader->mode != mpeg1_mode_file && reader->mode != mpeg1_mode_memory) return;
    const Position position = remember(demux);
    const std::uint64_t begin = mpeg1_bits_tell(reader);
    std::uint32_t audio_ids = 0, video_ids = 0;
    while (mpeg1_bits_tell(reader) - begin < stream_count_scan) {
        const int code = mpeg1_bits_next_start_code(reader);
        if (code == -1) break;
        if (code == start_system) {
            int audio = 0, video = 0;
            if (!read_stream_bounds(reader, &audio, &video)) break;
            if (audio > demux->num_audio_streams) demux->num_audio_streams = audio;
            if (video > demux->num_video_streams) demux->num_video_streams = video;
        } else if (code >= first_packet_code) {
            if (code >= first_audio_stream && code <= last_audio_stream)
                audio_ids |= 1u << (code - first_audio_stream);
            else if (code >= first_video_stream && code <= last_video_stream)
                video_ids |= 1u << (code - first_video_stream);
            // The payload is passed over whole, so that no byte of it is taken for a start code.
            // A payload that runs past the end of a cut file ends the count: what lies inside it
            // is no system header.
            if (!mpeg1_bits_available(reader, 16)) break;
            const std::uint64_t payload =
                static_cast<std::uint64_t>(mpeg1_bits_read(reader, 16)) * 8;
            if (!mpeg1_bits_available(reader, payload)) break;
            mpeg1_bits_skip(reader, payload);
        }
    }
    if (demux->num_audio_streams == 0) demux->num_audio_streams = __builtin_popcount(audio_ids);
    if (demux->num_video_streams == 0) demux->num_video_streams = __builtin_popcount(video_ids);
    restore(demux, position);
}

} // namespace

mpeg1_demux* mpeg1_demux_new(mpeg1_bits* reader, bool destroy_reader) {
    auto* demux = static_cast<mpeg1_demux*>(std::calloc(1, sizeof(mpeg1_demux)));
    if (!demux) return nullptr;
    demux->reader = reader;
    demux->destroy_reader = destroy_reader;
    demux->start_time = -1;
    demux->duration = -1;
    demux->start_code = -1;
    mpeg1_demux_probe_headers(demux);
    return demux;
}

void mpeg1_demux_free(mpeg1_demux* demux) {
    if (!demux) return;
    if (demux->destroy_reader) mpeg1_bits_free(demux->reader);
    std::free(demux);
}

void mpeg1_demux_rewind(mpeg1_demux* demux) {
    mpeg1_demux_seek_offset(demux, 0);
}

void mpeg1_demux_seek_offset(mpeg1_demux* demux, std::uint64_t offset) {
    mpeg1_bits_seek(demux->reader, offset);
    drop_packets(demux);
    demux->start_code = -1;
}

bool mpeg1_demux_at_end(const mpeg1_demux* demux) {
    return mpeg1_bits_at_end(demux->reader);
}

bool mpeg1_demux_probe_headers(mpeg1_demux* demux) {
    if (demux->has_headers) return true;
    mpeg1_bits* reader = demux->reader;
    if (!demux->has_pack_header) {
        if (!read_header_fields(demux, start_pack, pack_header_bytes)) return false;
        if (mpeg1_bits_read(reader, 4) != 0b0010) return false; // not MPEG-1
        demux->system_clock_ref = mpeg1_demux_read_timestamp(demux);
        mpeg1_bits_skip(reader, 1 + 22 + 1); // marker, mux rate, marker
        demux->has_pack_header = 1;
    }
    if (!demux->has_system_header) {
        if (!read_header_fields(demux, start_system, system_header_bytes)) return false;
        read_stream_bounds(reader, &demux->num_audio_streams, &demux->num_video_streams);
        demux->has_system_header = 1;
        count_streams(demux);
    }
    demux->has_headers = 1;
    return true;
}

int mpeg1_demux_video_streams(mpeg1_demux* demux) {
    return mpeg1_demux_probe_headers(demux) ? demux->num_video_streams : 0;
}

int mpeg1_demux_audio_streams(mpeg1_demux* demux) {
    return mpeg1_demux_probe_headers(demux) ? demux->num_audio_streams : 0;
}

double mpeg1_demux_read_timestamp(mpeg1_demux* demux) {
    mpeg1_bits* reader = demux->reader;
    std::uint64_t clock = static_cast<std::uint64_t>(mpeg1_bits_read(reader, 3)) << 30;
    mpeg1_bits_skip(reader, 1);
    clock |= static_cast<std::uint64_t>(mpeg1_bits_read(reader, 15)) << 15;
    mpeg1_bits_skip(reader, 1);
    clock |= mpeg1_bits_read(reader, 15);
    mpeg1_bits_skip(reader, 1);
    return static_cast<double>(clock) / clock_hz;
}

mpeg1_packet* mpeg1_demux_read_packet_header(mpeg1_demux* demux, int type) {
    mpeg1_bits* reader = demux->reader;
    // The longest header must be loaded, unless the input ends sooner: the last packet of a
    // stream may be shorter than that.
    if (!mpeg1_bits_available(reader, packet_header_bytes * 8) && !mpeg1_bits_at_end(reader))
        return nullptr;
    demux->start_code = -1;
    mpeg1_packet& next = demux->next_packet;
    next.type = type;
    next.length = 0;
    long length = static_cast<long>(mpeg1_bits_read(reader, 16));
    length -= mpeg1_bits_skip_equal_bytes(reader, stuffing_byte);
    if (mpeg1_bits_read(reader, 2) == 0b01) {
        mpeg1_bits_skip(reader, 16);
        length -= 2;
    }
    double pts = -1;
    switch (mpeg1_bits_read(reader, 2)) {
    case 0b11:
        pts = mpeg1_demux_read_timestamp(demux);
        mpeg1_bits_skip(reader, 40);
        length -= 10;
        break;
    case 0b10:
        pts = mpeg1_demux_read_timestamp(demux);
        length -= 5;
        break;
    case 0b00:
        mpeg1_bits_skip(reader, 4);
        length -= 1;
        break;
    default: return nullptr;
    }
    if (pts != -1) demux->last_decoded_pts = pts;
    // A length below the header's own size belongs to a damaged packet: it is passed over.
    if (length < 0) return nullptr;
    next.pts = pts;
    next.length = static_cast<std::size_t>(length);
    if (payload_loaded(demux, next.length)) return make_current(demux);
    return nullptr;
}

mpeg1_packet* mpeg1_demux_take_pending(mpeg1_demux* demux) {
    if (demux->next_packet.length == 0 || !payload_loaded(demux, demux->next_packet.length))
        return nullptr;
    return make_current(demux);
}

mpeg1_packet* mpeg1_demux_next_packet(mpeg1_demux* demux) {
    if (!mpeg1_demux_probe_headers(demux)) return nullptr;
    mpeg1_bits* reader = demux->reader;
    mpeg1_packet& current = demux->current_packet;
    if (current.length) {
        if (!payload_loaded(demux, current.length)) return nullptr;
        mpeg1_bits_skip(reader, static_cast<std::uint64_t>(current.length) * 8);
        current.length = 0;
    }
    if (demux->next_packet.length) return mpeg1_demux_take_pending(demux);
    for (;;) {
        if (demux->start_code == -1) {
            int code;
            do
                code = mpeg1_bits_next_start_code(reader);
            while (code != -1 && !accepted(code));
            if (code == -1) return nullptr;
            demux->start_code = code;
        }
        mpeg1_packet* packet = mpeg1_demux_read_packet_header(demux, demux->start_code);
        if (packet) return packet;
        // Short of data (the start code is kept) or waiting for the payload: try later. A
        // damaged header is passed over and the search goes on.
        if (demux->start_code != -1 || demux->next_packet.length) return nullptr;
        if (mpeg1_bits_at_end(reader)) return nullptr;
    }
}

double mpeg1_demux_start_time(mpeg1_demux* demux, int type) {
    return demux->start_time != -1 ? demux->start_time : mpeg1_demux_find_start_time(demux, type);
}

double mpeg1_demux_find_start_time(mpeg1_demux* demux, int type) {
    const Position position = remember(demux);
    mpeg1_demux_seek_offset(demux, 0);
    while (mpeg1_packet* packet = mpeg1_demux_next_packet(demux)) {
        if (packet->type == type && packet->pts != -1) {
            demux->start_time = packet->pts;
            break;
        }
    }
    restore(demux, position);
    return demux->start_time;
}

double mpeg1_demux_duration(mpeg1_demux* demux, int type) {
    const std::uint64_t size = input_size(demux);
    if (demux->duration != -1 && size == demux->last_file_size) return demux->duration;
    const Position position = remember(demux);
    for (std::uint64_t window = first_window; window <= last_window; window *= 2) {
        const bool whole_file = window >= size;
        mpeg1_demux_seek_offset(demux, whole_file ? 0 : size - window);
        double last_pts = -1;
        while (mpeg1_packet* packet = mpeg1_demux_next_packet(demux))
            if (packet->type == type && packet->pts != -1) last_pts = packet->pts;
        if (last_pts != -1) {
            demux->duration = last_pts - mpeg1_demux_start_time(demux, type);
            break;
        }
        if (whole_file) break;
    }
    restore(demux, position);
    demux->last_file_size = size;
    return demux->duration;
}

mpeg1_packet* mpeg1_demux_seek(mpeg1_demux* demux, double seconds, int type, bool force_intra) {
    if (!mpeg1_demux_probe_headers(demux)) return nullptr;
    mpeg1_bits* reader = demux->reader;
    const double duration = mpeg1_demux_duration(demux, type);
    if (duration < 0) return nullptr;
    const std::uint64_t size = input_size(demux);
    // Bytes per second; a stream of duration 0 gets one second's worth of the whole file.
    std::int64_t byte_rate = duration > 0 ? mpeg1_whole(static_cast<double>(size) / duration)
                                          : static_cast<std::int64_t>(size);
    const double start = mpeg1_demux_start_time(demux, type);

    double time = seconds > 0 ? seconds : 0; // NaN and negative times seek to the start
    if (time > duration) time = duration;
    double target = time + start;
    double window = 1.0;
    double current_time = demux->last_decoded_pts;
    const double end_time = start + duration;
    const std::int64_t last_position =
        size >= seek_margin ? static_cast<std::int64_t>(size - seek_margin) : 0;

    // The byte rate measured between two points; unchanged when they share a time or a place,
    // or would give a rate that does not move the search.
    auto measure = [&](std::int64_t bytes, double seconds_between) {
        if (bytes == 0 || seconds_between == 0) return;
        const std::int64_t rate = mpeg1_whole(static_cast<double>(bytes) / seconds_between);
        if (rate > 0) byte_rate = rate;
    };

    for (int round = 0; round < seek_rounds; ++round) {
        const std::int64_t current_position = static_cast<std::int64_t>(mpeg1_bits_tell(reader));
        std::int64_t seek_position =
            current_position +
            mpeg1_whole((target - current_time - window) * static_cast<double>(byte_rate));
        if (seek_position < 0) seek_position = 0;
        if (seek_position > last_position) seek_position = last_position;
        mpeg1_demux_seek_offset(demux, static_cast<std::uint64_t>(seek_position));

        bool any_in_window = false;
        double first_in_window = 0;
        std::int64_t candidate = -1;
        for (;;) {
            const int code = mpeg1_bits_next_start_code(reader);
            if (code == -1) {
                if (!any_in_window) {
                    measure(seek_position - current_position, end_time - current_time);
                    current_time = end_time;
                }
                break;
            }
            if (code != type) continue;
            const std::int64_t packet_position = static_cast<std::int64_t>(mpeg1_bits_tell(reader));
            mpeg1_packet* packet = mpeg1_demux_read_packet_header(demux, type);
            demux->start_code = -1;
            demux->next_packet.length = 0;
            if (!packet || packet->pts == -1) continue;
            const double pts = packet->pts;
            if (pts > target || pts < target - window) {
                measure(seek_position - current_position, pts - current_time);
                current_time = pts;
                break;
            }
            if (!any_in_window) {
                any_in_window = true;
                first_in_window = pts;
            }
            if (!force_intra || begins_intra_picture(packet)) candidate = packet_position;
        }
        if (candidate != -1) {
            mpeg1_demux_seek_offset(demux, static_cast<std::uint64_t>(candidate));
            return mpeg1_demux_read_packet_header(demux, type);
        }
        if (any_in_window) {
            window *= 2;
            target = first_in_window;
        }
    }
    return nullptr;
}
