// One stage of MPEG-1 playback, the one that the build names, over the bytes: the demultiplexer
// over a system stream (packets, duration, seeks), the video or the audio decoder over an
// elementary stream, or the player over a system stream as the `MPEG1` class runs it.
#include "harness.h"

#include "mpeg1_audio.h"
#include "mpeg1_demux.h"
#include "mpeg1_player.h"
#include "mpeg1_video.h"

#include <cstring>

namespace {

mpeg1_bits* reader(const std::uint8_t* data, std::size_t size) {
    return mpeg1_bits_open_memory(data, size, false);
}

void demultiplex(const std::uint8_t* data, std::size_t size) {
    mpeg1_demux* demux = mpeg1_demux_new(reader(data, size), true);
    while (mpeg1_packet* packet = mpeg1_demux_next_packet(demux))
        fuzz::touch(packet->data, packet->length);
    mpeg1_demux_duration(demux, mpeg1_packet_video_1);
    for (const double time : {0.5, 0.0, 100.0})
        mpeg1_demux_seek(demux, time, mpeg1_packet_video_1, true);
    mpeg1_demux_seek(demux, 0.2, mpeg1_packet_audio_1, false);
    mpeg1_demux_free(demux);
}

void decode_video(const std::uint8_t* data, std::size_t size) {
    mpeg1_video* video = mpeg1_video_new(reader(data, size), true);
    constexpr int most_pictures = 200;
    for (int i = 0; i < most_pictures; ++i) {
        mpeg1_frame* frame = mpeg1_video_next_frame(video);
        if (!frame) break;
        fuzz::touch(frame->y.data, static_cast<std::size_t>(frame->y.width) * frame->y.height);
    }
    mpeg1_video_free(video);
}

void decode_audio(const std::uint8_t* data, std::size_t size) {
    mpeg1_audio* audio = mpeg1_audio_new(reader(data, size), true);
    constexpr int most_frames = 400;
    for (int i = 0; i < most_frames && mpeg1_audio_next_samples(audio); ++i) {
    }
    mpeg1_audio_free(audio);
}

void show_frame(mpeg1_player*, mpeg1_frame* frame, void*) {
    fuzz::touch(frame->y.data, static_cast<std::size_t>(frame->y.width) * frame->y.height);
    fuzz::touch(frame->cb.data, static_cast<std::size_t>(frame->cb.width) * frame->cb.height);
}

void feed_audio(mpeg1_player*, mpeg1_samples*, void*) {}

// As the `MPEG1` class opens a file and plays it, a frame at a time, then seeks and rewinds.
void play(const std::uint8_t* data, std::size_t size) {
    mpeg1_player* player = mpeg1_player_new(reader(data, size), true);
    if (mpeg1_player_has_headers(player)) {
        if (player->video) (void)mpeg1_video_width(player->video);
        if (player->audio) (void)mpeg1_audio_samplerate(player->audio);
        mpeg1_player_set_video_sink(player, show_frame, nullptr);
        mpeg1_player_set_audio_sink(player, feed_audio, nullptr);
        mpeg1_player_set_audio_lead(player, 0.1);
        (void)mpeg1_player_framerate(player);
        (void)mpeg1_demux_duration(player->demux, mpeg1_packet_video_1);
        constexpr int most_steps = 60;
        for (int i = 0; i < most_steps && !mpeg1_player_ended(player); ++i)
            if (mpeg1_player_init_decoders(player)) mpeg1_player_run(player, 1.0 / 25);
        (void)mpeg1_player_seek(player, 0.3, true);
        mpeg1_player_rewind(player);
        if (mpeg1_player_init_decoders(player)) mpeg1_player_run(player, 0.1);
    }
    mpeg1_player_free(player);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr const char* stage = KAXO_FUZZ_MPEG1_STAGE;
    if (std::strcmp(stage, "demux") == 0) demultiplex(data, size);
    if (std::strcmp(stage, "video") == 0) decode_video(data, size);
    if (std::strcmp(stage, "audio") == 0) decode_audio(data, size);
    if (std::strcmp(stage, "player") == 0) play(data, size);
    return 0;
}
