// The script class `MPEG1`: one open stream, played by `Play(x, y)` once per frame. Pictures are
// converted into a frame bitmap and blitted to the render target; audio goes into a ring sample
// that a looping voice plays, at the mixer's rate where the mixer would play the stream's own
// rate flat. While the voice sounds, the pictures follow its position (mpeg1_sound_ring.h);
// without sound they follow the program's clock.
#include "mpeg1_module.h"

#include "core/kaxo.h"
#include "core/log.h"
#include "media/palette_map.h"
#include "media/sound_rate.h"
#include "mpeg1_colour.h"
#include "mpeg1_player.h"
#include "mpeg1_ring_converter.h"
#include "mpeg1_sound_ring.h"
#include "script/define.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr int full_volume = 255;
constexpr int centre_pan = 128;
constexpr int pixel_bytes = 4;

struct Mpeg1State {
    static constexpr const char* tag = "MPEG1";
    mpeg1_player* player = nullptr;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint64_t last_tick = 0; // 0: the clock has not been started
    BITMAP* frame = nullptr;     // none for a stream without video
    bool audio_on = false;
    SAMPLE* ring = nullptr;
    int voice = -1;
    std::unique_ptr<Mpeg1RingConverter> converter; // when the ring plays at the mixer's rate
    std::optional<Mpeg1SoundRing> ring_writer;     // over the ring sample's data
    std::uint64_t voice_tick = 0;                  // `Kaxo.ticks` when the voice was last followed
    bool voice_once = false; // the stream has ended: the voice plays the ring to its end, once

    Mpeg1State() = default;
    Mpeg1State(const Mpeg1State&) = delete;
    Mpeg1State& operator=(const Mpeg1State&) = delete;
    ~Mpeg1State() { close(); }

    void close() {
        if (voice >= 0) {
            voice_stop(voice);
            deallocate_voice(voice);
            voice = -1;
        }
        ring_writer.reset();
        if (ring) destroy_sample(ring);
        ring = nullptr;
        if (frame) destroy_bitmap(frame);
        frame = nullptr;
        mpeg1_player_free(player);
        player = nullptr;
    }

    void silence_ring() { ring_writer->silence(); }

    // The stream starts again: the voice loops over the ring as long as it plays.
    void restart_ring() {
        if (voice_once) voice_set_playmode(voice, PLAYMODE_LOOP);
        voice_once = false;
        ring_writer->restart();
    }

    // Whether the pictures follow the voice: sound is on, the stream has some, and a driver
    // plays it (the silent one moves no voice).
    bool paced_by_voice() const {
        return audio_on && player->audio && digi_driver && digi_driver->id != DIGI_NONE;
    }
    // Starts the voice over the silent ring when it does not play yet, and follows it.
    void follow_voice() {
        const std::uint64_t now = kaxo::ticks();
        if (voice_get_position(voice) < 0) {
            voice_set_position(voice, 0);
            voice_start(voice);
            ring_writer->voice_restarted();
            voice_tick = now;
        }
        ring_writer->follow_voice(voice_get_position(voice),
                                  static_cast<double>(now - voice_tick) / 1000.0);
        voice_tick = now;
    }
};

void show_frame(mpeg1_player*, mpeg1_frame* picture, void* user) {
    auto* state = static_cast<Mpeg1State*>(user);
    if (!state->frame || !Kaxo.current_bm) return;
    mpeg1_frame_to_bgra(picture, state->frame->line[0],
                        static_cast<std::size_t>(picture->width) * pixel_bytes);
    kaxo::media::blit_colours(state->frame, Kaxo.current_bm, 0, 0, state->x, state->y,
                              static_cast<int>(picture->width), static_cast<int>(picture->height));
}

void feed_audio(mpeg1_player* player, mpeg1_samples* samples, void* user) {
    auto* state = static_cast<Mpeg1State*>(user);
    if (!state->audio_on) return;
    if (voice_get_position(state->voice) < 0) state->follow_voice();
    state->ring_writer->write(*samples, mpeg1_player_time(player));
}

Mpeg1State& open_state(script::Call& call) {
    Mpeg1State& state = call.self<Mpeg1State>();
    if (!state.player) script::fail("MPEG1 is closed");
    return state;
}

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    const std::string name = call.string(1);
    const bool want_audio = Kaxo.sound_available && call.boolean(2);

    auto state = std::make_unique<Mpeg1State>();
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) script::fail("Could not open '%s'", name.c_str());
    mpeg1_bits* reader = mpeg1_bits_open_file(file, true);
    if (!reader) {
        std::fclose(file);
        throw std::bad_alloc();
    }
    state->player = mpeg1_player_new(reader, true);
    mpeg1_player* player = state->player;
    if (!mpeg1_player_has_headers(player))
        script::fail("MPEG1 header not found in '%s'", name.c_str());

    const int width = player->video ? mpeg1_video_width(player->video) : 0;
    const int height = player->video ? mpeg1_video_height(player->video) : 0;
    const int rate = player->audio ? mpeg1_audio_samplerate(player->audio) : 0;
    // The media library cannot make an empty bitmap; a stream without video has none.
    if (width > 0 && height > 0) {
        state->frame = create_bitmap_ex(32, width, height);
        if (!state->frame) script::fail("Out of memory");
        clear_bitmap(state->frame);
    }
    const int ring_rate = kaxo::media::playback_rate(rate);
    state->ring = create_sample(16, 0, ring_rate, mpeg1_ring_points);
    if (!state->ring) script::fail("Out of memory");
    if (ring_rate != rate) state->converter = std::make_unique<Mpeg1RingConverter>(rate, ring_rate);
    // The mixer may be reading the chunk after the voice's reported position already.
    const int guard = Kaxo.sound_available ? get_mixer_buffer_length() : 0;
    state->ring_writer.emplace(std::span(static_cast<std::uint16_t*>(state->ring->data),
                                         static_cast<std::size_t>(mpeg1_ring_points)),
                               rate, ring_rate, state->converter.get(), guard);
    state->silence_ring();
    state->voice = allocate_voice(state->ring);
    if (state->voice < 0) script::fail("Out of memory");
    voice_set_playmode(state->voice, PLAYMODE_LOOP);
    voice_set_volume(state->voice, full_volume);
    voice_set_pan(state->voice, centre_pan);

    mpeg1_player_set_video_sink(player, show_frame, state.get());
    mpeg1_player_set_audio_sink(player, feed_audio, state.get());
    // Audio is decoded ahead by half the ring: the voice plays the other half meanwhile.
    mpeg1_player_set_audio_lead(player, mpeg1_ring_lead(ring_rate));
    state->audio_on = want_audio;

    const double framerate = width > 0 ? mpeg1_player_framerate(player) : 0;
    const double duration = mpeg1_demux_duration(player->demux, mpeg1_packet_video_1);
    const bool has_video = mpeg1_demux_video_streams(player->demux) > 0;

    script::push_record(J, std::move(state), script::Prototype::constructor);
    script::push(J, std::string_view(name));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    script::push(J, static_cast<double>(width));
    script::define_property(J, -2, "width", script::descriptive_attributes);
    script::push(J, static_cast<double>(height));
    script::define_property(J, -2, "height", script::descriptive_attributes);
    script::push(J, framerate);
    script::define_property(J, -2, "framerate", script::descriptive_attributes);
    script::push(J, static_cast<double>(rate));
    script::define_property(J, -2, "samplerate", script::descriptive_attributes);
    script::push(J, duration);
    script::define_property(J, -2, "duration", script::descriptive_attributes);
    script::push(J, has_video);
    script::define_property(J, -2, "has_video", script::descriptive_attributes);
    call.result_pushed();
}

void close(script::Call& call) {
    call.self<Mpeg1State>().close();
}

void rewind(script::Call& call) {
    Mpeg1State& state = open_state(call);
    state.silence_ring();
    state.restart_ring();
    mpeg1_player_rewind(state.player);
    state.last_tick = 0;
}

void has_ended(script::Call& call) {
    call.result(mpeg1_player_ended(open_state(call).player));
}

void play(script::Call& call) {
    Mpeg1State& first = open_state(call);
    if (first.last_tick == 0) {
        first.last_tick = kaxo::ticks();
        return;
    }
    const std::uint16_t x = static_cast<std::uint16_t>(call.int16(1));
    const std::uint16_t y = static_cast<std::uint16_t>(call.int16(2));
    Mpeg1State& state = open_state(call); // the conversions may have closed it
    state.x = x;
    state.y = y;
    const std::uint64_t now = kaxo::ticks();
    double elapsed = static_cast<double>(now - state.last_tick) / 1000.0;
    state.last_tick = now;
    if (!mpeg1_player_init_decoders(state.player)) return;
    const bool paced = state.paced_by_voice();
    if (paced && !state.voice_once) {
        // The clock goes to the moment of the stream that the voice has reached, and never
        // back: sound written ahead of the voice has its place there already.
        state.follow_voice();
        const double time = mpeg1_player_time(state.player);
        elapsed = std::max(0.0, state.ring_writer->voice_time(time) - time);
    }
    mpeg1_player_run(state.player, elapsed);
    if (!paced || state.voice_once) return;
    if (!mpeg1_player_ended(state.player)) {
        state.ring_writer->drain_near_end(mpeg1_ring_lead_points / 2);
        return;
    }
    // The last of the sound plays out, then silence: once nothing more comes before the ring's
    // end, the voice plays to that end and stops there, also when `Play` is no longer called.
    state.ring_writer->end();
    if (state.ring_writer->rest_before_ring_end()) {
        voice_set_playmode(state.voice, PLAYMODE_PLAY);
        state.voice_once = true;
    }
}

void seek(script::Call& call) {
    open_state(call);
    const double seconds = call.number(1);
    Mpeg1State& state = open_state(call); // the conversion may have closed it
    if (state.paced_by_voice() && !state.voice_once) state.follow_voice();
    state.restart_ring();
    if (!mpeg1_player_seek(state.player, seconds, true)) script::fail("Seek failed");
}

void current_time(script::Call& call) {
    call.result(mpeg1_player_time(open_state(call).player));
}

constexpr script::Function methods[] = {
    {"Close", 0, script::native<close>},        {"Rewind", 0, script::native<rewind>},
    {"HasEnded", 0, script::native<has_ended>}, {"Play", 2, script::native<play>},
    {"Seek", 1, script::native<seek>},          {"CurrentTime", 0, script::native<current_time>},
};

} // namespace

extern "C" void init_mpeg1(js_State* J) {
    kaxo::message(">>> %s\n", "init_mpeg1");
    script::define_class(J, {"MPEG1", "MPEG1", 2, script::native<construct>, methods});
}
