// MIDI songs through the media library's one player, and raw MIDI output.
#include "core/kaxo.h"
#include "core/util.h"
#include "core/zip_names.h"
#include "media/media.h"
#include "media/midi_check.h"
#include "script/define.h"

#include <allegro.h>

#include <string>
#include <vector>

namespace kaxo::media {

namespace {

constexpr const char* midi_tag = "Midi";

// The song the player was last given, whether it loops and whether it is paused: a song
// collected while it plays is stopped first, and one that measuring another interrupts is
// started again where it was.
MIDI* playing = nullptr;
bool playing_loops = false;
bool paused = false;

// The library measures a song by playing it silently to its end, which takes the player from
// the song that plays now and leaves its clock at the measured song's end. Both are put back:
// the interrupted song goes on from the beat it had reached (paused if it was), and the clock
// reads as before.
int measured_length(MIDI* song) {
    MIDI* interrupted = Kaxo.midi_available && midi_pos >= 0 ? playing : nullptr;
    const long position = midi_pos, time = midi_time;
    const long loop_start = midi_loop_start, loop_end = midi_loop_end;
    const int length = get_midi_length(song);
    if (interrupted) {
        play_midi(interrupted, playing_loops);
        midi_seek(static_cast<int>(position));
        if (paused) midi_pause();
    }
    midi_loop_start = loop_start;
    midi_loop_end = loop_end;
    midi_pos = position;
    midi_time = time;
    return length;
}

void finalize_midi(js_State*, void* data) {
    auto* song = static_cast<MIDI*>(data);
    if (song == playing) {
        if (Kaxo.midi_available) stop_midi();
        playing = nullptr;
    }
    destroy_midi(song);
}

// The file is read whole, so that its track sizes can be checked before the library allocates
// them.
MIDI* load_song(const std::string& name) {
    const bool entry = name.find('=') != std::string::npos;
    Buffer file = entry ? read_zip_entry(name) : read_file(name.c_str());
    if (entry && !file) script::fail("Can't load midi '%s'", name.c_str());
    return load_checked_midi(std::move(file));
}

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    const std::string name = call.string(1);
    MIDI* song = load_song(name);
    if (!song) script::fail("Can't load midi '%s'", name.c_str());
    struct Owner {
        MIDI* song;
        ~Owner() {
            if (song) destroy_midi(song);
        }
    } owner{song};
    const int length = measured_length(song);
    script::push_userdata(J, midi_tag, song, finalize_midi, script::Prototype::constructor);
    owner.song = nullptr;
    script::push(J, std::string_view(name));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    script::push(J, static_cast<double>(length));
    script::define_property(J, -2, "length", script::descriptive_attributes);
    call.result_pushed();
}

void play(script::Call& call) {
    const bool loop = call.boolean(1);
    auto* song = static_cast<MIDI*>(call.userdata(0, midi_tag));
    if (!Kaxo.midi_available) return;
    play_midi(song, loop);
    playing = song;
    playing_loops = loop;
    paused = false;
}

void is_playing(script::Call& call) {
    call.result(Kaxo.midi_available && midi_pos >= 0);
}

void stop(script::Call&) {
    if (!Kaxo.midi_available) return;
    stop_midi();
    playing = nullptr;
    paused = false;
}

void pause(script::Call&) {
    if (!Kaxo.midi_available) return;
    midi_pause();
    paused = playing != nullptr;
}

void resume(script::Call&) {
    if (!Kaxo.midi_available) return;
    midi_resume();
    paused = false;
}

void out(script::Call& call) {
    js_State* J = call.state();
    if (!call.is_array(1)) script::fail("Array expected");
    const std::uint32_t count = call.length(1);
    std::vector<std::uint8_t> bytes(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        script::get_index(J, 1, static_cast<int>(i));
        bytes[i] = static_cast<std::uint8_t>(call.int16(-1));
        script::pop(J, 1);
    }
    if (!Kaxo.midi_available) return;
    std::vector<std::uint8_t> whole = midi_out_bytes(bytes);
    if (!whole.empty()) midi_out(whole.data(), static_cast<int>(whole.size()));
}

void get_time(script::Call& call) {
    call.result(Kaxo.midi_available ? static_cast<double>(midi_time) : -1.0);
}

void get_pos(script::Call& call) {
    call.result(Kaxo.midi_available ? static_cast<double>(midi_pos) : -1.0);
}

constexpr script::Function functions[] = {
    {"MidiIsPlaying", 0, script::native<is_playing>},
    {"MidiStop", 0, script::native<stop>},
    {"MidiPause", 0, script::native<pause>},
    {"MidiResume", 0, script::native<resume>},
    {"MidiOut", 1, script::native<out>},
    {"MidiGetTime", 0, script::native<get_time>},
    {"MidiGetPos", 0, script::native<get_pos>},
};

constexpr script::Function methods[] = {
    {"Play", 1, script::native<play>},
};

} // namespace

void init_midi(js_State* J) {
    playing = nullptr;
    paused = false;
    script::define_boolean_object(J, "MIDI_AVAILABLE", Kaxo.midi_available);
    script::define_functions(J, functions);
    script::define_class(J, {"Midi", "Midi", 1, script::native<construct>, methods});
}

void shutdown_midi() {
    if (Kaxo.midi_available) stop_midi();
    playing = nullptr;
}

} // namespace kaxo::media
