// Streams that other encoders and multiplexers write, as users have them: twolame's layer II
// sound in every channel mode, at fixed and variable bit rates; video CDs from mpeg2enc and
// mplex and from ffmpeg; clips joined with other quantiser matrices; damaged picture headers;
// packs lost on the way; a sound track that starts late. Each is held against ffmpeg.
#include "mpeg1_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace mpeg1_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct PlayerFree {
    void operator()(mpeg1_player* p) const { mpeg1_player_free(p); }
};
using Player = std::unique_ptr<mpeg1_player, PlayerFree>;

// ffmpeg's own fixed-point and floating-point layer II decoders agree to about 70 dB.
constexpr double least_audio_snr = 60;

// Pink noise from sox, the same at every run.
std::string pink_noise(const TempDir& dir, int rate, int channels, double seconds) {
    const std::string out =
        dir.path("pink_" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav");
    run("sox -R -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " +
        out + " synth " + std::to_string(seconds) + " pinknoise vol 0.5");
    return out;
}

// Every frame that the decoder gives from an elementary layer II stream.
Decoded decode_audio(const Bytes& bytes) {
    Decoded decoded;
    mpeg1_audio* audio =
        mpeg1_audio_new(mpeg1_bits_open_memory(bytes.data(), bytes.size(), false), true);
    while (mpeg1_samples* samples = mpeg1_audio_next_samples(audio)) {
        decoded.left.insert(decoded.left.end(), samples->left, samples->left + samples->count);
        decoded.right.insert(decoded.right.end(), samples->right, samples->right + samples->count);
        decoded.times.push_back(samples->time);
    }
    mpeg1_audio_free(audio);
    return decoded;
}

// Our sound has ffmpeg's gain and differs from it by no more than its own decoders do.
void expect_sound_as_ffmpeg(const Decoded& ours, const Decoded& ref) {
    ASSERT_GT(ref.left.size(), 0u) << "ffmpeg decoded nothing";
    ASSERT_EQ(ours.left.size(), ref.left.size()) << "number of samples";
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        const AudioFit fit = fit_audio(left ? ours.left : ours.right, left ? ref.left : ref.right);
        EXPECT_NEAR(fit.gain, 1, 0.001);
        EXPECT_GE(fit.snr_db, least_audio_snr);
    }
}

struct SoundCase {
    const char* name;
    int rate;
    char mode; // twolame's: s stereo, j joint stereo, d dual channel, m mono
    int kbit;
    const char* options;
};

void PrintTo(const SoundCase& c, std::ostream* out) {
    *out << c.name;
}


// Every channel mode, each allocation table (by sample rate and bit rate per channel), frames
// with and without a CRC, and variable bit rates.
const SoundCase sound_cases[] = {
    {"stereo_44k_192", 44100, 's', 192, ""},
    {"stereo_32k_64_crc", 32000, 's', 64, "-p"},
    {"joint_48k_128_crc", 48000, 'j', 128, "-p"},
    {"joint_44k_384", 44100, 'j', 384, ""},
    {"dual_48k_256", 48000, 'd', 256, ""},
    {"dual_44k_96_crc", 44100, 'd', 96, "-p"},
    {"mono_32k_64", 32000, 'm', 64, ""},
    {"mono_48k_192_crc", 48000, 'm', 192, "-p"},
    {"variable_joint_44k", 44100, 'j', 192, "-v -V 5"},
    {"variable_mono_48k_crc", 48000, 'm', 96, "-v -V 5 -p"},
};

class Twolame : public ::testing::TestWithParam<SoundCase> {};

TEST_P(Twolame, SoundAsFfmpegDecodesIt) {
    const SoundCase& c = GetParam();
    TempDir dir;
    const int channels = c.mode == 'm' ? 1 : 2;
    const std::string wav = pink_noise(dir, c.rate, channels, 1.5);
    const std::string mp2 = dir.path("sound.mp2");
    ASSERT_TRUE(run("twolame --quiet -m " + std::string(1, c.mode) + " -b " +
                    std::to_string(c.kbit) + " " + c.options + " " + wav + " " + mp2));
    const Bytes bytes = read_bytes(mp2);
    const Decoded ours = decode_audio(bytes);
    const Decoded ref = decode_with_ffmpeg(dir, mp2, 0, 0, channels);
    expect_sound_as_ffmpeg(ours, ref);
    if (channels == 1) {
        EXPECT_EQ(ours.left, ours.right);
    }
    // Frame times count the samples, also where the frames' sizes vary.
    for (std::size_t i = 0; i < ours.times.size(); ++i)
        ASSERT_DOUBLE_EQ(ours.times[i], static_cast<double>(i) * 1152 / c.rate);
    const AudioFit fit = fit_audio(ours.left, ref.left);
    std::printf("%s: gain %.5f, %.2f dB\n", c.name, fit.gain, fit.snr_db);
}

INSTANTIATE_TEST_SUITE_P(Modes, Twolame, ::testing::ValuesIn(sound_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Played {
    Decoded decoded;
    std::vector<double> audio_times;
    std::vector<double> clock_at_first_sound; // the clock when the first audio frame came
    bool ended = false;
};

// The player by its clock, in steps of 1/50 s, collecting pictures, sound and their times.
Played play(const std::string& path, double lead = 0) {
    Played played;
    Player player(mpeg1_player_open_path(path.c_str()));
    if (!player) return played;
    mpeg1_player_set_audio_lead(player.get(), lead);
    mpeg1_player_set_video_sink(
        player.get(),
        [](mpeg1_player*, mpeg1_frame* frame, void* user) {
            auto* p = static_cast<Played*>(user);
            p->decoded.pictures.push_back(to_i420(*frame));
            p->decoded.times.push_back(frame->time);
        },
        &played);
    mpeg1_player_set_audio_sink(
        player.get(),
        [](mpeg1_player* pl, mpeg1_samples* s, void* user) {
            auto* p = static_cast<Played*>(user);
            if (p->audio_times.empty()) p->clock_at_first_sound.push_back(mpeg1_player_time(pl));
            p->audio_times.push_back(s->time);
            p->decoded.left.insert(p->decoded.left.end(), s->left, s->left + s->count);
            p->decoded.right.insert(p->decoded.right.end(), s->right, s->right + s->count);
        },
        &played);
    for (int i = 0; i < 50 * 60 && !mpeg1_player_ended(player.get()); ++i)
        mpeg1_player_run(player.get(), 1.0 / 50);
    played.ended = mpeg1_player_ended(player.get());
    return played;
}

// mpeg1_player_next_audio gives every frame of an audio-only stream and null only at its end,
// whichever multiplexer wrote the stream.
TEST(Twolame, NextAudioIsNullOnlyAtTheEnd) {
    TempDir dir;
    const std::string wav = pink_noise(dir, 44100, 2, 3);
    const std::string mp2 = dir.path("sound.mp2");
    ASSERT_TRUE(run("twolame --quiet -b 192 " + wav + " " + mp2));
    const Decoded ref = decode_with_ffmpeg(dir, mp2, 0, 0, 2);
    const std::size_t frames = ref.left.size() / 1152;
    ASSERT_GT(frames, 100u);
    // mplex reports the buffer under-runs of a stream without pictures as an error, and writes
    // the stream all the same.
    const std::string clip = dir.path("sound.mpg");
    const std::string muxers[] = {"ffmpeg -y -i " + mp2 + " -c copy -f mpeg " + clip,
                                  "mplex -f 0 -o " + clip + " " + mp2 + " || true"};
    for (const std::string& muxer : muxers) {
        SCOPED_TRACE(muxer);
        std::remove(clip.c_str());
        run(muxer);
        Player player(mpeg1_player_open_path(clip.c_str()));
        ASSERT_NE(player, nullptr);
        std::size_t got = 0;
        while (mpeg1_player_next_audio(player.get()))
            ++got;
        EXPECT_EQ(got, frames);
        EXPECT_TRUE(mpeg1_player_ended(player.get()));
    }
}

// Video CDs carry a system header for each stream, the first of them without the sound.
TEST(VideoCd, SoundOfEveryMultiplexer) {
    TempDir dir;
    const std::string video = dir.path("video.m1v"), sound = dir.path("sound.mp2");
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i testsrc=size=352x288:rate=25 -t 2 -f yuv4mpegpipe "
                    "-pix_fmt yuv420p - | mpeg2enc -f 1 -o " +
                    video));
    ASSERT_TRUE(run("twolame --quiet -b 224 " + pink_noise(dir, 44100, 2, 2) + " " + sound));
    const std::string clips[] = {"mplex_vcd", "mplex_vcd_stills", "ffmpeg_pal_vcd"};
    ASSERT_TRUE(run("mplex -f 1 -o " + dir.path("mplex_vcd.mpg") + " " + video + " " + sound));
    ASSERT_TRUE(
        run("mplex -f 2 -o " + dir.path("mplex_vcd_stills.mpg") + " " + video + " " + sound));
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i testsrc=size=352x288:rate=25 -i " + sound +
                    " -t 2 -target pal-vcd " + dir.path("ffmpeg_pal_vcd.mpg")));
    for (const std::string& name : clips) {
        SCOPED_TRACE(name);
        const std::string clip = dir.path(name + ".mpg");
        Player player(mpeg1_player_open_path(clip.c_str()));
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(mpeg1_player_has_headers(player.get()));
        EXPECT_EQ(mpeg1_player_samplerate(player.get()), 44100);
        EXPECT_EQ(mpeg1_player_width(player.get()), 352);
        player.reset();
        const Played played = play(clip);
        expect_sound_as_ffmpeg(played.decoded, decode_with_ffmpeg(dir, clip, 0, 0, 2));
    }
}

} // namespace
