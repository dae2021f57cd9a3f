// Sound output and input: the start of the sound drivers with its report, the `Sample` class
// and the recording functions. Only a program that installs a recording driver
// (`install_sound_input_drivers`) records; in any other the input functions do nothing.
#include "core/arrays.h"
#include "core/kaxo.h"
#include "core/log.h"
#include "core/util.h"
#include "core/zip_names.h"
#include "media/image_load.h"
#include "media/media.h"
#include "media/sample_check.h"
#include "media/sound_rate.h"
#include "media/voc_load.h"
#include "script/define.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <atomic>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace kaxo::media {

namespace {

constexpr const char* sample_tag = "Sample";
constexpr int own_frequency = 1000;
constexpr int rec_bits_8 = 8;
constexpr int rec_bits_16 = 16;

struct SampleDeleter {
    void operator()(SAMPLE* s) const noexcept { destroy_sample(s); }
};
using SamplePtr = std::unique_ptr<SAMPLE, SampleDeleter>;

struct PackCloser {
    void operator()(PACKFILE* f) const noexcept { pack_fclose(f); }
};

// What a recording has: the buffer of the newest recorded block and its layout.
struct Recording {
    std::vector<std::uint8_t> buffer;
    int samples = 0;
    bool sixteen_bits = false;
    bool stereo = false;
};
Recording recording;
// Set by the recording driver, which may run at interrupt time or on a thread of its own.
std::atomic<bool> input_ready = false;
bool install_input = false;
constexpr std::uint8_t silence_8 = 0x80;
constexpr std::uint16_t silence_16 = 0x8000;

void sound_input_ready() {
    input_ready = true;
}

// A sample as the script sees it, with what the mixer plays of it: a copy at the mixer's rate
// when the mixer would play the sample's own rate flat.
struct LoadedSample {
    SamplePtr own;
    SamplePtr played; // none when the mixer plays the sample's own rate exactly
    SAMPLE* voice_sample() const { return played ? played.get() : own.get(); }
};

// The copies that voices may play, with the rates of the samples that they stand for: a
// voice's position is told in points of the sample's own rate.
std::unordered_map<const SAMPLE*, int> own_rates;

// Collected while it plays, a sample is stopped first: a voice must never read freed memory.
void finalize_sample(js_State*, void* data) {
    auto* sample = static_cast<LoadedSample*>(data);
    if (Kaxo.sound_available) stop_sample(sample->voice_sample());
    own_rates.erase(sample->played.get());
    delete sample;
}

const LoadedSample& this_sample(script::Call& call) {
    return *static_cast<const LoadedSample*>(call.userdata(0, sample_tag));
}

SamplePtr load_entry(const std::string& name) {
    const std::unique_ptr<PACKFILE, PackCloser> stream(open_zipfile1(name.c_str()));
    if (!stream) return nullptr;
    const char* extension = ut_file_extension(name.c_str());
    if (strcasecmp(extension, "voc") == 0) {
        const StreamBytes bytes = read_stream(stream.get());
        return SamplePtr(load_voc_bytes(bytes));
    }
    if (strcasecmp(extension, "wav") == 0) return SamplePtr(load_checked_wav(read_zip_entry(name)));
    return nullptr;
}

// The library's VOC reader takes only a file's first block, and no stereo: VOC files are read
// here; WAV files are checked before the library reads them, as it trusts their chunk sizes.
SamplePtr load_file(const std::string& name) {
    const char* extension = ut_file_extension(name.c_str());
    if (strcasecmp(extension, "wav") == 0)
        return SamplePtr(load_checked_wav(read_file(name.c_str())));
    if (strcasecmp(extension, "voc") != 0) return SamplePtr(load_sample(name.c_str()));
    const Buffer bytes = read_file(name.c_str());
    if (!bytes) return nullptr;
    return SamplePtr(load_voc_bytes(bytes.bytes()));
}

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    const std::string name = call.string(1);
    if (longer_than_a_path(name.size())) script::fail("Can't load sample '%s'", name.c_str());
    auto sample = std::make_unique<LoadedSample>();
    sample->own = name.find('=') != std::string::npos ? load_entry(name) : load_file(name);
    if (!sample->own) script::fail("Can't load sample '%s'", name.c_str());
    const SAMPLE* s = sample->own.get();
    if (const int rate = playback_rate(s->freq); rate != s->freq) {
        sample->played.reset(resampled_sample(*s, rate));
        if (!sample->played) throw std::bad_alloc();
        own_rates.emplace(sample->played.get(), s->freq);
    }
    try {
        script::push_userdata(J, sample_tag, sample.get(), finalize_sample,
                              script::Prototype::constructor);
    } catch (...) {
        own_rates.erase(sample->played.get());
        throw;
    }
    sample.release();
    script::push(J, std::string_view(name));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    script::push(J, static_cast<double>(s->len));
    script::define_property(J, -2, "length", script::descriptive_attributes);
    script::push(J, static_cast<double>(s->freq));
    script::define_property(J, -2, "frequency", script::descriptive_attributes);
    script::push(J, static_cast<double>(s->bits));
    script::define_property(J, -2, "bits", script::descriptive_attributes);
    script::push(J, s->stereo != 0);
    script::define_property(J, -2, "stereo", script::descriptive_attributes);
    call.result_pushed();
}

void play(script::Call& call) {
    const int volume = call.int16(1), pan = call.int16(2);
    const bool loop = call.boolean(3);
    const LoadedSample& sample = this_sample(call);
    if (!Kaxo.sound_available) {
        call.result_null();
        return;
    }
    const int voice = play_sample(sample.voice_sample(), volume, pan, own_frequency, loop);
    if (voice < 0) {
        call.result_null();
        return;
    }
    call.result(voice);
}

void stop(script::Call& call) {
    const LoadedSample& sample = this_sample(call);
    if (Kaxo.sound_available) stop_sample(sample.voice_sample());
}

double stored_value(const SAMPLE* s, std::size_t i) {
    if (s->bits == rec_bits_16) return static_cast<const std::uint16_t*>(s->data)[i];
    return static_cast<const std::uint8_t*>(s->data)[i];
}

void get(script::Call& call) {
    js_State* J = call.state();
    const std::uint32_t index = call.uint32(1);
    const SAMPLE* s = this_sample(call).own.get();
    if (index >= s->len)
        script::fail("Sample index %d out of range, %ld max.", static_cast<int>(index),
                     static_cast<long>(s->len));
    const std::size_t left = s->stereo ? 2 * static_cast<std::size_t>(index) : index;
    const std::size_t right = s->stereo ? left + 1 : left;
    script::push_new_array(J);
    script::push(J, stored_value(s, left));
    script::set_index(J, -2, 0);
    script::push(J, stored_value(s, right));
    script::set_index(J, -2, 1);
    call.result_pushed();
}

void voice_get_position_(script::Call& call) {
    const std::uint32_t voice = call.uint32(1);
    if (!Kaxo.sound_available || voice >= VIRTUAL_VOICES) {
        call.result(-1);
        return;
    }
    const int position = voice_get_position(static_cast<int>(voice));
    const SAMPLE* playing = position >= 0 ? voice_check(static_cast<int>(voice)) : nullptr;
    const auto copy = own_rates.find(playing);
    if (copy == own_rates.end()) {
        call.result(position);
        return;
    }
    call.result(
        static_cast<double>(static_cast<std::int64_t>(position) * copy->second / playing->freq));
}

void sound_input_source(script::Call& call) {
    const int source = call.int16(1);
    if (!Kaxo.sndin_available) return;
    if (set_sound_input_source(source) < 0)
        script::fail("Cannot select sound source: hardware does not provide an input select "
                     "register");
}

void free_recording() {
    recording.buffer = {};
    recording.samples = 0;
}

void sound_start_input(script::Call& call) {
    const int rate = call.int16(1), bits = call.int16(2);
    const bool stereo = call.boolean(3);
    if (!Kaxo.sndin_available) return;
    if (bits != rec_bits_8 && bits != rec_bits_16) script::fail("wrong bit size");
    // A new start replaces a running recording, whose buffer goes with it.
    if (!recording.buffer.empty()) {
        stop_sound_input();
        free_recording();
    }
    digi_recorder = sound_input_ready;
    const int samples = start_sound_input(rate, bits, stereo);
    if (samples <= 0) script::fail("Cannot record sound: wrong parameters?");
    recording.sixteen_bits = bits == rec_bits_16;
    recording.stereo = stereo;
    recording.samples = samples;
    // Until the first block arrives, a read gives silence: the middle of the unsigned range.
    const std::size_t values = static_cast<std::size_t>(samples) * (stereo ? 2 : 1);
    if (recording.sixteen_bits) {
        recording.buffer.resize(2 * values);
        for (std::size_t i = 0; i < values; ++i) {
            recording.buffer[2 * i] = static_cast<std::uint8_t>(silence_16);
            recording.buffer[2 * i + 1] = static_cast<std::uint8_t>(silence_16 >> 8);
        }
    } else {
        recording.buffer.assign(values, silence_8);
    }
    input_ready = true;
}

void sound_stop_input(script::Call&) {
    if (!Kaxo.sndin_available) return;
    stop_sound_input();
    free_recording();
}

// The newest recorded block, or nothing when there is none to read.
bool take_recording() {
    if (!Kaxo.sndin_available || recording.buffer.empty() || !input_ready) return false;
    read_sound_input(recording.buffer.data());
    input_ready = false;
    return true;
}

int recorded_value(std::size_t i) {
    if (recording.sixteen_bits) return recording.buffer[2 * i] | recording.buffer[2 * i + 1] << 8;
    return recording.buffer[i];
}

void read_sound_input_(script::Call& call) {
    js_State* J = call.state();
    if (!take_recording()) {
        call.result_null();
        return;
    }
    const int channels = recording.stereo ? 2 : 1;
    const auto samples = static_cast<std::size_t>(recording.samples);
    if (channels == 2) script::push_new_array(J);
    for (int c = 0; c < channels; ++c) {
        script::push_new_array(J);
        for (std::size_t i = 0; i < samples; ++i) {
            script::push(J, static_cast<double>(recorded_value(i * channels + c)));
            script::set_index(J, -2, static_cast<int>(i));
        }
        if (channels == 2) script::set_index(J, -2, c);
    }
    call.result_pushed();
}

void read_sound_input_ints(script::Call& call) {
    js_State* J = call.state();
    if (!take_recording()) {
        call.result_null();
        return;
    }
    const int channels = recording.stereo ? 2 : 1;
    const auto samples = static_cast<std::size_t>(recording.samples);
    if (channels == 2) script::push_new_array(J);
    for (int c = 0; c < channels; ++c) {
        IntArrayPtr array(IntArray_create());
        if (!array) throw std::bad_alloc();
        for (std::size_t i = 0; i < samples; ++i) {
            if (IntArray_push(array.get(), recorded_value(i * channels + c)) < 0)
                throw std::bad_alloc();
        }
        push_intarray(J, std::move(array));
        if (channels == 2) script::set_index(J, -2, c);
    }
    call.result_pushed();
}

constexpr script::Function sample_methods[] = {
    {"Play", 0, script::native<play>},
    {"Stop", 1, script::native<stop>},
    {"Get", 1, script::native<get>},
};

constexpr script::Function input_functions[] = {
    {"VoiceGetPosition", 1, script::native<voice_get_position_>},
    {"SoundInputSource", 1, script::native<sound_input_source>},
    {"SoundStartInput", 3, script::native<sound_start_input>},
    {"SoundStopInput", 0, script::native<sound_stop_input>},
    {"ReadSoundInput", 0, script::native<read_sound_input_>},
    {"ReadSoundInputInts", 0, script::native<read_sound_input_ints>},
};

const char* name_of(const char* text) {
    return text ? text : "";
}

} // namespace

void init_sound(js_State* J) {
    Kaxo.sound_available = 0;
    Kaxo.midi_available = 0;
    Kaxo.sndin_available = 0;
    free_recording();
    if (install_sound(Kaxo.no_wave ? DIGI_NONE : DIGI_AUTODETECT,
                      Kaxo.no_fm ? MIDI_NONE : MIDI_AUTODETECT, nullptr) != 0) {
        message(">>> Sound output: %s\n", allegro_error);
    } else {
        message(">>> Sound output: PCM[%s; %s; %d], FM[%s; %s; %d]\n", name_of(digi_driver->name),
                name_of(digi_driver->desc), digi_driver->max_voices, name_of(midi_driver->name),
                name_of(midi_driver->desc), midi_driver->max_voices);
        Kaxo.sound_available = !Kaxo.no_wave;
        Kaxo.midi_available = !Kaxo.no_fm;
    }
    script::define_boolean_object(J, "SOUND_AVAILABLE", Kaxo.sound_available);
    script::define_class(J, {"Sample", "Sample", 1, script::native<construct>, sample_methods});
    if (install_input) {
        if (install_sound_input(Kaxo.no_wave ? DIGI_NONE : DIGI_AUTODETECT,
                                Kaxo.no_fm ? MIDI_NONE : MIDI_AUTODETECT) != 0) {
            message(">>> Sound input: %s\n", allegro_error);
        } else {
            Kaxo.sndin_available = 1;
            message(">>> Sound input: OK\n");
        }
    }
    // Without a recording driver the capabilities of none are none.
    const bool input = Kaxo.sndin_available;
    script::define_boolean_object(J, "SNDIN_AVAILABLE", input);
    script::define_boolean_object(J, "SNDIN_8BIT", input && (get_sound_input_cap_bits() & 8));
    script::define_boolean_object(J, "SNDIN_16BIT", input && (get_sound_input_cap_bits() & 16));
    script::define_boolean_object(J, "SNDIN_STEREO", input && get_sound_input_cap_stereo());
    script::define_functions(J, input_functions);
}

void install_sound_input_drivers() {
    install_input = true;
}

void shutdown_sound() {
    // A recording runs on the input driver alone, with or without sound output.
    if (Kaxo.sndin_available && !recording.buffer.empty()) stop_sound_input();
    free_recording();
}

} // namespace kaxo::media
