// The player. Packets are demultiplexed lazily: a decoder whose ring runs short asks the
// demultiplexer for packets until one of its own type arrives, and packets of the other
// decoder's type are appended to that decoder's ring on the way.
#include "mpeg1_player.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// A ring that nobody drains (a decoder without a sink, a stream whose pictures never end) is
// emptied rather than left to grow with the stream.
constexpr std::uint64_t ring_backlog_limit = 8 * 1024 * 1024;

// The stream whose first time stamp the times count from.
int origin_type(const mpeg1_player* player) {
    return player->video_reader ? mpeg1_packet_video_1
                                : mpeg1_packet_audio_1 + player->audio_stream_index;
}

// Appends a packet's payload to a decoder's ring, with its time stamp. An input that cannot be
// scanned ahead takes its origin from the first stamp of its stream as it comes; until then,
// and for streams without stamps, the decoders count.
void append(mpeg1_player* player, mpeg1_bits* ring, const mpeg1_packet* packet) {
    if (mpeg1_bits_remaining(ring) + packet->length > ring_backlog_limit) mpeg1_bits_rewind(ring);
    const std::uint64_t begin = mpeg1_bits_stream_end(ring);
    mpeg1_bits_append(ring, packet->data, packet->length);
    if (packet->pts == -1) return;
    if (std::isnan(player->stamp_origin) && !player->origin_scanned &&
        packet->type == origin_type(player))
        player->stamp_origin = packet->pts;
    if (!std::isnan(player->stamp_origin))
        mpeg1_stamps_add(&ring->stamps, begin, begin + packet->length,
                         packet->pts - player->stamp_origin);
}

void append_video(mpeg1_player* player, const mpeg1_packet* packet) {
    append(player, player->video_reader, packet);
}

void append_audio(mpeg1_player* player, const mpeg1_packet* packet) {
    append(player, player->audio_reader, packet);
}

void route_packets(mpeg1_player* player, int wanted) {
    while (mpeg1_packet* packet = mpeg1_demux_next_packet(player->demux)) {
        if (player->video_reader && packet->type == player->video_packet_type)
            append_video(player, packet);
        else if (player->audio_reader && packet->type == player->audio_packet_type)
            append_audio(player, packet);
        if (packet->type == wanted) return;
    }
    if (mpeg1_demux_at_end(player->demux)) {
        if (player->video_reader) mpeg1_bits_mark_end(player->video_reader);
        if (player->audio_reader) mpeg1_bits_mark_end(player->audio_reader);
    }
}

void refill_video(mpeg1_bits*, void* user) {
    auto* player = static_cast<mpeg1_player*>(user);
    route_packets(player, player->video_packet_type);
}

void refill_audio(mpeg1_bits*, void* user) {
    auto* player = static_cast<mpeg1_player*>(user);
    route_packets(player, player->audio_packet_type);
}

void end_or_loop(mpeg1_player* player) {
    if (player->loop)
        mpeg1_player_rewind(player);
    else
        player->has_ended = 1;
}

bool video_on(mpeg1_player* player) {
    return mpeg1_player_init_decoders(player) && player->video && player->video_packet_type;
}

bool audio_on(mpeg1_player* player) {
    return mpeg1_player_init_decoders(player) && player->audio && player->audio_packet_type;
}

// One step of a stream in a run: a picture or sound frame, the one waiting or the next one
// decoded while the decoder's time lies before the target, goes to its sink once its own time
// does. False when none went; `failed` when the decoder had none to give.
template <class Unit, class Decode, class Sink>
bool deliver(mpeg1_player* player, Unit*& pending, double decoder_time, double target,
             Decode decode, Sink sink, void* user, bool& failed) {
    if (!pending) {
        if (decoder_time >= target) return false;
        pending = decode();
        if (!pending) {
            failed = true;
            return false;
        }
    }
    if (pending->time >= target) return false;
    Unit* unit = pending;
    pending = nullptr;
    sink(player, unit, user);
    return true;
}

} // namespace

mpeg1_player* mpeg1_player_new(mpeg1_bits* reader, bool destroy_when_done) {
    auto* player = static_cast<mpeg1_player*>(std::calloc(1, sizeof(mpeg1_player)));
    if (!player) {
        if (destroy_when_done) mpeg1_bits_free(reader);
        throw std::bad_alloc();
    }
    player->demux = mpeg1_demux_new(reader, destroy_when_done);
    if (!player->demux) {
        if (destroy_when_done) mpeg1_bits_free(reader);
        std::free(player);
        throw std::bad_alloc();
    }
    player->audio_enabled = 1;
    player->stamp_origin = NAN;
    try {
        mpeg1_player_init_decoders(player);
    } catch (...) {
        mpeg1_player_free(player);
        throw;
    }
    return player;
}

mpeg1_player* mpeg1_player_open_path(const char* path) {
    mpeg1_bits* reader = mpeg1_bits_open_path(path);
    return reader ? mpeg1_player_new(reader, true) : nullptr;
}

mpeg1_player* mpeg1_player_open_file(std::FILE* file, bool close_when_done) {
    mpeg1_bits* reader = mpeg1_bits_open_file(file, close_when_done);
    if (!reader) throw std::bad_alloc();
    return mpeg1_player_new(reader, true);
}

mpeg1_player* mpeg1_player_open_memory(const std::uint8_t* bytes, std::size_t length,
                                       bool free_when_done) {
    mpeg1_bits* reader = mpeg1_bits_open_memory(bytes, length, free_when_done);
    if (!reader) throw std::bad_alloc();
    return mpeg1_player_new(reader, true);
}

void mpeg1_player_free(mpeg1_player* player) {
    if (!player) return;
    mpeg1_video_free(player->video);
    if (!player->video) mpeg1_bits_free(player->video_reader);
    mpeg1_audio_free(player->audio);
    if (!player->audio) mpeg1_bits_free(player->audio_reader);
    mpeg1_demux_free(player->demux);
    std::free(player);
}

bool mpeg1_player_init_decoders(mpeg1_player* player) {
    if (player->has_decoders) return true;
    mpeg1_demux* demux = player->demux;
    if (!mpeg1_demux_probe_headers(demux)) return false;
    if (demux->num_video_streams > 0) {
        player->video_packet_type = mpeg1_packet_video_1;
        player->video_reader = mpeg1_bits_new_ring(mpeg1_ring_size);
        if (!player->video_reader) throw std::bad_alloc();
        mpeg1_bits_set_refill(player->video_reader, refill_video, player);
    }
    if (demux->num_audio_streams > 0) {
        if (player->audio_enabled)
            player->audio_packet_type = mpeg1_packet_audio_1 + player->audio_stream_index;
        player->audio_reader = mpeg1_bits_new_ring(mpeg1_ring_size);
        if (!player->audio_reader) throw std::bad_alloc();
        mpeg1_bits_set_refill(player->audio_reader, refill_audio, player);
    }
    // Scanned for before the decoders pull the first packets through the rings, where the
    // input can be read from its start and back again.
    const int mode = demux->reader->mode;
    if ((player->video_reader || player->audio_reader) &&
        (mode == mpeg1_mode_file || mode == mpeg1_mode_memory)) {
        const double start = mpeg1_demux_start_time(demux, origin_type(player));
        if (start >= 0) player->stamp_origin = start;
        player->origin_scanned = 1;
    }
    player->has_decoders = 1;
    if (player->video_reader) {
        player->video = mpeg1_video_new(player->video_reader, true);
        if (!player->video) throw std::bad_alloc();
    }
    if (player->audio_reader) {
        player->audio = mpeg1_audio_new(player->audio_reader, true);
        if (!player->audio) throw std::bad_alloc();
    }
    return true;
}

bool mpeg1_player_has_headers(mpeg1_player* player) {
    if (!mpeg1_player_init_decoders(player) || !player->demux->has_headers) return false;
    if (player->video && !mpeg1_video_has_header(player->video)) return false;
    if (player->audio && !mpeg1_audio_has_header(player->audio)) return false;
    return true;
}

int mpeg1_player_width(mpeg1_player* player) {
    return mpeg1_player_init_decoders(player) && player->video ? mpeg1_video_width(player->video)
                                                               : 0;
}

double mpeg1_player_framerate(mpeg1_player* player) {
    return mpeg1_player_init_decoders(player) && player->video
               ? mpeg1_video_framerate(player->video)
               : 0;
}

int mpeg1_player_samplerate(mpeg1_player* player) {
    return mpeg1_player_init_decoders(player) && player->audio
               ? mpeg1_audio_samplerate(player->audio)
               : 0;
}

int mpeg1_player_audio_streams(mpeg1_player* player) {
    return mpeg1_demux_audio_streams(player->demux);
}

double mpeg1_player_duration(mpeg1_player* player) {
    return mpeg1_demux_duration(player->demux, mpeg1_packet_video_1);
}

double mpeg1_player_time(const mpeg1_player* player) {
    return player->time;
}
bool mpeg1_player_ended(const mpeg1_player* player) {
    return player->has_ended;
}

void mpeg1_player_set_loop(mpeg1_player* player, bool flag) {
    player->loop = flag;
}

void mpeg1_player_set_audio_lead(mpeg1_player* player, double seconds) {
    player->audio_lead_time = seconds;
}

void mpeg1_player_set_video_sink(mpeg1_player* player, mpeg1_video_sink sink, void* user) {
    player->video_sink = sink;
    player->video_sink_user = user;
}

void mpeg1_player_set_audio_sink(mpeg1_player* player, mpeg1_audio_sink sink, void* user) {
    player->audio_sink = sink;
    player->audio_sink_user = user;
}

void mpeg1_player_enable_audio(mpeg1_player* player, bool flag) {
    player->audio_enabled = flag;
    player->audio_packet_type = flag && player->has_decoders && player->audio
                                    ? mpeg1_packet_audio_1 + player->audio_stream_index
                                    : 0;
}

void mpeg1_player_select_audio(mpeg1_player* player, int index) {
    if (index < 0 || index > 3) return;
    player->audio_stream_index = index;
    mpeg1_player_enable_audio(player, player->audio_enabled);
}

void mpeg1_player_run(mpeg1_player* player, double elapsed) {
    // A stream whose system header announces neither video nor audio has nothing to play.
    if (player->has_decoders && !player->video && !player->audio) {
        end_or_loop(player);
        return;
    }
    const bool decode_video = player->video_sink && player->video && player->video_packet_type;
    const bool decode_audio = player->audio_sink && player->audio && player->audio_packet_type;
    if (!decode_video && !decode_audio) return;
    const double video_target = player->time + elapsed;
    const double audio_target = video_target + player->audio_lead_time;
    bool video_failed = false, audio_failed = false;
    bool decoded, decoded_any = false;
    do {
        decoded = false;
        if (decode_video)
            decoded |= deliver(
                player, player->pending_frame, mpeg1_video_time(player->video), video_target,
                [player] { return mpeg1_video_next_frame(player->video); }, player->video_sink,
                player->video_sink_user, video_failed);
        if (decode_audio)
            decoded |= deliver(
                player, player->pending_samples, mpeg1_audio_time(player->audio), audio_target,
                [player] { return mpeg1_audio_next_samples(player->audio); }, player->audio_sink,
                player->audio_sink_user, audio_failed);
        decoded_any = decoded_any || decoded;
    } while (decoded);
    // An ended stream keeps its clock. Whether the end is reached depends on how far this
    // call's targets lie, so a later call with a shorter elapsed time would otherwise find the
    // audio still ahead of its target and move the clock on.
    if (player->has_ended && !decoded_any) return;
    // Audio decoded ahead has still to be heard: the stream ends once the clock reaches it.
    const bool audio_done =
        !decode_audio || (audio_failed && mpeg1_audio_time(player->audio) <= video_target);
    // Pictures that ended before the input (at a change of picture size) end a stream whose
    // sound is not decoded; sound goes on to the end of the input.
    const bool input_done = mpeg1_demux_at_end(player->demux) ||
                            (decode_video && !decode_audio && mpeg1_video_at_end(player->video));
    if ((!decode_video || video_failed) && audio_done && input_done)
        end_or_loop(player);
    else
        player->time += elapsed;
}

void mpeg1_player_advance(mpeg1_player* player, double elapsed) {
    if (mpeg1_player_init_decoders(player)) mpeg1_player_run(player, elapsed);
}

mpeg1_frame* mpeg1_player_next_video(mpeg1_player* player) {
    if (!video_on(player)) return nullptr;
    mpeg1_frame* frame =
        player->pending_frame ? player->pending_frame : mpeg1_video_next_frame(player->video);
    player->pending_frame = nullptr;
    if (frame)
        player->time = frame->time;
    else if (mpeg1_demux_at_end(player->demux))
        end_or_loop(player);
    return frame;
}

mpeg1_samples* mpeg1_player_next_audio(mpeg1_player* player) {
    if (!audio_on(player)) return nullptr;
    mpeg1_samples* samples =
        player->pending_samples ? player->pending_samples : mpeg1_audio_next_samples(player->audio);
    player->pending_samples = nullptr;
    if (samples)
        player->time = samples->time;
    else if (mpeg1_demux_at_end(player->demux))
        end_or_loop(player);
    return samples;
}

void mpeg1_player_rewind(mpeg1_player* player) {
    if (player->video) mpeg1_video_rewind(player->video);
    if (player->audio) mpeg1_audio_rewind(player->audio);
    mpeg1_demux_rewind(player->demux);
    player->time = 0;
    player->has_ended = 0;
    player->pending_frame = nullptr;
    player->pending_samples = nullptr;
}

mpeg1_frame* mpeg1_player_seek_frame(mpeg1_player* player, double seconds, bool exact) {
    if (!video_on(player)) return nullptr;
    mpeg1_demux* demux = player->demux;
    const int type = player->video_packet_type;
    const double start = mpeg1_demux_start_time(demux, type);
    const double duration = mpeg1_demux_duration(demux, type);
    double time = seconds > 0 ? seconds : 0;
    if (time > duration) time = duration;
    mpeg1_packet* packet = mpeg1_demux_seek(demux, time, type, true);
    bool from_start = false;
    if (!packet) {
        // No packet in the searched windows begins with an intra picture (small pictures share
        // packets): decode from the first picture of the stream instead.
        mpeg1_demux_seek_offset(demux, 0);
        do
            packet = mpeg1_demux_next_packet(demux);
        while (packet && packet->type != type);
        if (!packet) return nullptr;
        from_start = true;
    }

    const int audio_type = player->audio_packet_type;
    player->audio_packet_type = 0;
    player->pending_frame = nullptr;
    player->pending_samples = nullptr;
    mpeg1_video* video = player->video;
    mpeg1_video_restart(video, from_start ? 0 : packet->pts - start, !from_start);
    append_video(player, packet);
    mpeg1_frame* frame = mpeg1_video_next_frame(video);
    // A time beyond the last picture (which may lie a rounding before the duration) shows
    // that picture: the seek goes to the end.
    if (exact)
        while (frame && time > frame->time) {
            mpeg1_frame* next = mpeg1_video_next_frame(video);
            if (!next) break;
            frame = next;
        }
    player->audio_packet_type = audio_type;
    if (frame) player->time = frame->time;
    player->has_ended = 0;
    return frame;
}

bool mpeg1_player_seek(mpeg1_player* player, double seconds, bool exact) {
    mpeg1_frame* frame = mpeg1_player_seek_frame(player, seconds, exact);
    if (!frame) return false;
    if (player->video_sink) player->video_sink(player, frame, player->video_sink_user);
    if (!player->audio_packet_type || !player->audio) return true;

    mpeg1_demux* demux = player->demux;
    const double start = mpeg1_demux_start_time(demux, player->video_packet_type);
    mpeg1_audio* audio = player->audio;
    mpeg1_audio_rewind(audio);
    mpeg1_packet* packet;
    for (;;) {
        packet = mpeg1_demux_next_packet(demux);
        if (!packet) return true;
        if (packet->type == player->video_packet_type) {
            append_video(player, packet);
        } else if (packet->type == player->audio_packet_type && packet->pts != -1 &&
                   packet->pts - start > player->time) {
            break;
        }
    }
    mpeg1_audio_set_time(audio, packet->pts - start);
    append_audio(player, packet);
    if (player->has_decoders) mpeg1_player_run(player, 0);
    return true;
}
