// The script class `Ogg`: an Ogg Vorbis file decoded as one mono channel into a 16-bit audio
// stream of the sound output, resampled to the mixer's rate where the mixer would play the
// file's own rate flat. Decoding happens only in `Play()`, which fills every stream buffer that
// the mixer has finished with, so a script calls it once a frame.
#include "vorbis_api.h"

#include "core/kaxo.h"
#include "core/log.h"
#include "media/sound_rate.h"
#include "ogg_mono.h"
#include "ogg_open.h"
#include "script/define.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kaxo {

namespace {

constexpr std::uint32_t default_buffer_size = 16384;
// Larger buffers would only delay the sound by minutes; they are refused like 0.
constexpr std::uint32_t max_buffer_size = 1u << 20;
constexpr int sample_bits = 16;
constexpr int full_volume = 255;
constexpr int centre_pan = 128;
// The sound output's 16-bit samples are unsigned, silence in the middle.
constexpr std::uint16_t silence = 0x8000;
// How much is decoded at a time for a stream whose rate the mixer does not take.
constexpr std::size_t decode_step = 4096;

struct StreamStopper {
    void operator()(AUDIOSTREAM* s) const noexcept { stop_audio_stream(s); }
};

struct OggRecord {
    static constexpr const char* tag = "Ogg";
    // Members go in reverse order: the stream stops before the decoder closes.
    vorbis::Decoder decoder;
    std::unique_ptr<AUDIOSTREAM, StreamStopper> stream; // none without sound output
    std::uint32_t buffer_size = default_buffer_size;
    std::optional<vorbis::MonoDecoder> mono;
    // For a file at a rate that the mixer would play flat: the conversion to the stream's rate
    // and what it gave that no stream buffer has taken yet.
    std::unique_ptr<media::Resampler> resampler;
    std::vector<float> decoded;
    std::size_t taken = 0; // of `decoded`
    bool at_end = false;
    // Where the stream is in the file: the sample where it started (again) and the points that
    // its buffers took since. The decoder itself is further on, by what it holds of a frame and
    // what waits to be resampled.
    std::int64_t start_sample = 0;
    std::int64_t points_taken = 0;
    double file_rate = 1;
    double stream_rate = 1;
    std::int64_t length = 0;

    // The next `out.size()` values of the stream; silence after the end of the file.
    void fill(std::span<std::uint16_t> out);
    // After a seek to `sample`: what was decoded before it is no longer played.
    void restart(std::int64_t sample) {
        decoded.clear();
        taken = 0;
        at_end = false;
        if (resampler) resampler->clear();
        start_sample = sample;
        points_taken = 0;
    }
    std::int64_t current_sample() const {
        const auto played = static_cast<std::int64_t>(
            static_cast<double>(points_taken) * file_rate / stream_rate + 0.5);
        return std::min(length, start_sample + played);
    }
    void close() {
        stream.reset();
        mono.reset();
        decoder.reset();
    }
    ~OggRecord() { close(); }
};

void OggRecord::fill(std::span<std::uint16_t> out) {
    if (!resampler) {
        // The file's rate goes to the mixer as it is: straight into the buffer.
        if (decoded.size() < out.size()) decoded.resize(out.size());
        const std::size_t got = at_end ? 0 : mono->decode(std::span(decoded).first(out.size()));
        at_end = got == 0;
        for (std::size_t i = 0; i < got; ++i)
            out[i] = media::unsigned_point(decoded[i]);
        std::fill(out.begin() + static_cast<long>(got), out.end(), silence);
        points_taken += static_cast<std::int64_t>(got);
        return;
    }
    std::vector<float> step(decode_step);
    while (decoded.size() - taken < out.size() && !at_end) {
        // No more of the file than the buffer needs: at a rate far below the mixer's, a step of
        // the file's samples becomes a great many of the stream's.
        const double needed = static_cast<double>(out.size() - (decoded.size() - taken));
        const auto input = static_cast<std::size_t>(
            std::clamp(std::ceil(needed * file_rate / stream_rate), 1.0, double{decode_step}));
        const std::size_t got = mono->decode(std::span(step).first(input));
        if (got == 0) {
            at_end = true;
            resampler->flush(decoded);
        } else {
            resampler->process(std::span(step).first(got), decoded);
        }
    }
    const std::size_t ready = std::min(out.size(), decoded.size() - taken);
    for (std::size_t i = 0; i < ready; ++i)
        out[i] = media::unsigned_point(decoded[taken + i]);
    std::fill(out.begin() + static_cast<long>(ready), out.end(), silence);
    taken += ready;
    points_taken += static_cast<std::int64_t>(ready);
    if (taken == decoded.size()) {
        decoded.clear();
        taken = 0;
    }
}

OggRecord& open_record(script::Call& call) {
    OggRecord& record = call.self<OggRecord>();
    if (!record.decoder) script::fail("OGG is closed");
    return record;
}

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    const std::string path = call.string(1);
    std::uint32_t buffer_size = default_buffer_size;
    if (call.is_number(2)) buffer_size = call.uint32(2);
    auto record = std::make_unique<OggRecord>();
    record->buffer_size = buffer_size;
    int error = 0;
    record->decoder = vorbis::open_ogg(path.c_str(), &error);
    if (!record->decoder) script::fail("Could not open '%s'", path.c_str());
    // The file is judged before the buffer size, so that a missing file is named as such.
    if (buffer_size == 0 || buffer_size > max_buffer_size)
        script::fail("Buffer size must be 1 to %u samples (was %u)", max_buffer_size, buffer_size);
    stb_vorbis* v = record->decoder.get();
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const stb_vorbis_comment comment = stb_vorbis_get_comment(v);
    record->mono.emplace(v);
    if (Kaxo.sound_available) {
        const int own_rate = static_cast<int>(info.sample_rate);
        const int rate = media::playback_rate(own_rate);
        if (rate != own_rate)
            record->resampler = std::make_unique<media::Resampler>(own_rate, rate);
        record->file_rate = own_rate;
        record->stream_rate = rate;
        record->stream.reset(play_audio_stream(static_cast<int>(buffer_size), sample_bits, 0, rate,
                                               full_volume, centre_pan));
        if (!record->stream) throw std::bad_alloc();
    }
    record->length = stb_vorbis_stream_length_in_samples(v);
    const double samples = static_cast<double>(record->length);
    const double seconds = stb_vorbis_stream_length_in_seconds(v);
    script::push_record(J, std::move(record), script::Prototype::constructor);

    script::push(J, std::string_view(path));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    const std::pair<const char*, double> numbers[] = {
        {"channels", info.channels},
        {"numsamples", samples},
        {"duration", seconds},
        {"samplerate", info.sample_rate},
        {"maxframesize", info.max_frame_size},
        {"buffersize", buffer_size},
    };
    for (const auto& [name, value] : numbers) {
        script::push(J, value);
        script::define_property(J, -2, name, script::descriptive_attributes);
    }
    script::push(J, std::string_view(comment.vendor ? comment.vendor : ""));
    script::define_property(J, -2, "vendor", script::descriptive_attributes);
    script::push_new_array(J);
    for (int i = 0; i < comment.comment_list_length; ++i) {
        script::push(J, std::string_view(comment.comment_list[i]));
        script::set_index(J, -2, i);
    }
    script::define_property(J, -2, "comments", script::descriptive_attributes);
    call.result_pushed();
}

void play(script::Call& call) {
    OggRecord& record = open_record(call);
    if (!record.stream) return;
    while (void* free_buffer = get_audio_stream_buffer(record.stream.get())) {
        record.fill(std::span(static_cast<std::uint16_t*>(free_buffer), record.buffer_size));
        free_audio_stream_buffer(record.stream.get());
    }
}

void seek(script::Call& call) {
    const std::int32_t sample = call.int32(1);
    OggRecord& record = open_record(call);
    const unsigned int length = stb_vorbis_stream_length_in_samples(record.decoder.get());
    if (sample < 0 || static_cast<std::uint32_t>(sample) >= length)
        script::fail("Index out of range: %ld", static_cast<long>(sample));
    // A seek that fails on a damaged stream leaves the decoder where it stopped, if it knows.
    const bool sought = stb_vorbis_seek(record.decoder.get(), static_cast<unsigned int>(sample));
    record.restart(sought ? sample
                          : std::max(0, stb_vorbis_get_sample_offset(record.decoder.get())));
}

void rewind(script::Call& call) {
    OggRecord& record = open_record(call);
    stb_vorbis_seek_start(record.decoder.get());
    record.restart(0);
}

void current_sample(script::Call& call) {
    call.result(static_cast<double>(open_record(call).current_sample()));
}

void close(script::Call& call) {
    call.self<OggRecord>().close();
}

constexpr script::Function methods[] = {
    {"Close", 0, script::native<close>},   {"CurrentSample", 0, script::native<current_sample>},
    {"Rewind", 0, script::native<rewind>}, {"Play", 0, script::native<play>},
    {"Seek", 1, script::native<seek>},
};

} // namespace

void init_vorbis(js_State* J) {
    message(">>> %s\n", "init_vorbis");
    script::define_class(J, {"Ogg", "VORBIS", 2, script::native<construct>, methods});
}

} // namespace kaxo
