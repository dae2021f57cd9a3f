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
#include <sstream>
#include <string>
#include <vector>

using namespace mpeg1_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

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

void write_bytes(const std::string& path, const Bytes& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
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
// whichever multiplexer wrote the stream, also where the frames' bit rates vary.
TEST(Twolame, NextAudioIsNullOnlyAtTheEnd) {
    TempDir dir;
    const std::string wav = pink_noise(dir, 44100, 2, 3);
    const std::string mp2 = dir.path("sound.mp2");
    ASSERT_TRUE(run("twolame --quiet -v -V 5 " + wav + " " + mp2));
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

constexpr const char* other_matrices =
    " -intra_matrix 8,16,19,22,26,27,29,34,16,16,22,24,27,29,34,37,19,22,26,27,29,34,34,38,22,"
    "22,26,27,29,34,37,40,22,26,27,29,32,35,40,48,26,27,29,32,35,40,48,58,26,27,29,34,38,46,56,"
    "69,27,29,35,38,46,56,69,90 -inter_matrix 16,17,18,19,20,21,22,23,17,18,19,20,21,22,23,24,"
    "18,19,20,21,22,23,24,25,19,20,21,22,23,24,26,27,20,21,22,23,25,26,27,28,21,22,23,24,26,27,"
    "28,30,22,23,24,26,27,28,30,31,23,24,25,27,28,30,31,33";

// Two clips joined, the second with quantiser matrices of its own: every picture as ffmpeg's.
// When the second has another picture size, the pictures end at the join.
TEST(LaterSequenceHeaders, MatricesHoldFromTheirHeaderOn) {
    TempDir dir;
    auto encode = [&](const std::string& name, const std::string& size,
                      const std::string& options) {
        return run("ffmpeg -y -f lavfi -i testsrc2=size=" + size +
                   ":rate=25 -t 1 -c:v mpeg1video -bf 2 -g 12 -q:v 4 " + options +
                   " -f mpeg1video " + dir.path(name));
    };
    ASSERT_TRUE(encode("a.m1v", "176x144", ""));
    ASSERT_TRUE(encode("b.m1v", "176x144", other_matrices));
    ASSERT_TRUE(encode("c.m1v", "160x120", ""));
    auto join = [&](const std::string& second) {
        const std::string joined = dir.path("joined.m1v"), clip = dir.path("joined.mpg");
        Bytes bytes = read_bytes(dir.path("a.m1v"));
        const Bytes more = read_bytes(dir.path(second));
        bytes.insert(bytes.end(), more.begin(), more.end());
        write_bytes(joined, bytes);
        run("ffmpeg -y -f mpegvideo -i " + joined + " -c copy -f mpeg " + clip);
        return clip;
    };

    const std::string same_size = join("b.m1v");
    const Played played = play(same_size);
    const Decoded ref = decode_with_ffmpeg(dir, same_size, 176, 144, 0);
    ASSERT_EQ(played.decoded.pictures.size(), 50u);
    ASSERT_EQ(ref.pictures.size(), 50u);
    double worst = 99;
    for (std::size_t i = 0; i < 50; ++i)
        worst = std::min(worst, psnr(played.decoded.pictures[i], ref.pictures[i]));
    EXPECT_GE(worst, 45);
    std::printf("joined with other matrices: worst picture %.2f dB\n", worst);
    // A seek into either clip shows the picture that playing shows there.
    for (const double time : {0.5, 1.2, 1.6}) {
        SCOPED_TRACE(time);
        const Decoded sought = decode_with_player(same_size, time);
        ASSERT_EQ(sought.pictures.size(), 1u);
        const auto index = static_cast<std::size_t>(std::lround(sought.times[0] * 25));
        ASSERT_LT(index, played.decoded.pictures.size());
        EXPECT_TRUE(sought.pictures[0] == played.decoded.pictures[index]);
    }

    const Played other_size = play(join("c.m1v"));
    EXPECT_EQ(other_size.decoded.pictures.size(), 25u);
    for (std::size_t i = 0; i < other_size.decoded.pictures.size(); ++i)
        EXPECT_TRUE(other_size.decoded.pictures[i] == played.decoded.pictures[i]) << i;
    EXPECT_TRUE(other_size.ended);
}

// A seek at or past the duration shows the last picture, also where that picture lies just
// before the duration.
TEST(SeekToTheEnd, AtAndPastTheDuration) {
    TempDir dir;
    const std::string clip = dir.path("vcd.mpg");
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i "
                    "sine=sample_rate=44100 -t 6 -target pal-vcd " +
                    clip));
    const Played played = play(clip);
    ASSERT_FALSE(played.decoded.pictures.empty());
    for (const double past : {0.0, 1e-9, 0.02, 1.0, 1000.0}) {
        SCOPED_TRACE(past);
        Player player(mpeg1_player_open_path(clip.c_str()));
        ASSERT_NE(player, nullptr);
        const double duration = mpeg1_player_duration(player.get());
        ASSERT_GT(duration, 5.5);
        Decoded shown;
        mpeg1_player_set_video_sink(
            player.get(),
            [](mpeg1_player*, mpeg1_frame* frame, void* user) {
                static_cast<Decoded*>(user)->pictures.push_back(to_i420(*frame));
                static_cast<Decoded*>(user)->times.push_back(frame->time);
            },
            &shown);
        ASSERT_TRUE(mpeg1_player_seek(player.get(), duration + past, true));
        ASSERT_EQ(shown.pictures.size(), 1u);
        EXPECT_TRUE(shown.pictures[0] == played.decoded.pictures.back());
        EXPECT_DOUBLE_EQ(shown.times[0], played.decoded.times.back());
    }
}

// Bytes of a system stream cut at its pack headers.
std::vector<Bytes> packs(const Bytes& stream) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 4 <= stream.size(); ++i)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 && stream[i + 3] == 0xBA)
            starts.push_back(i);
    starts.push_back(stream.size());
    std::vector<Bytes> out;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        out.emplace_back(stream.begin() + static_cast<long>(starts[k]),
                         stream.begin() + static_cast<long>(starts[k + 1]));
    return out;
}

// The times of the pictures or of the sound frames that ffmpeg decodes. Decoded alone, a kind
// starts at 0; decoded together, both count from the earlier start.
std::vector<double> ffmpeg_times(const std::string& clip, bool video, bool together) {
    const std::string streams = together ? " -vf showinfo -af ashowinfo"
                                : video  ? " -an -vf showinfo"
                                         : " -vn -af ashowinfo";
    const std::string command =
        "ffmpeg -nostdin -v info -i " + clip + streams + " -vsync passthrough -f null - 2>&1";
    std::vector<double> times;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, out)) {
            const char* at = std::strstr(line, "pts_time:");
            if (at && (std::strstr(line, "ashowinfo") == nullptr) == video)
                times.push_back(std::strtod(at + 9, nullptr));
        }
        pclose(out);
    }
    return times;
}

double nearest(const std::vector<double>& times, double t) {
    double best = 1e9;
    for (const double u : times)
        best = std::min(best, std::fabs(u - t));
    return best;
}

// Packs lost on the way: each picture keeps the time that ffmpeg gives it, and the sound frames
// the time stamps of their packets, so that pictures and sound stay together after each gap.
// (ffmpeg's own sound times drift from the stamps after a gap, so the stamps judge the sound.)
TEST(LostPacks, TimesFollowTheStamps) {
    TempDir dir;
    const std::string clean = dir.path("clean.mpg"), damaged = dir.path("damaged.mpg");
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i testsrc2=size=176x144:rate=25 -f lavfi -i "
                    "sine=sample_rate=44100:frequency=440 -t 6 -c:v mpeg1video -bf 2 -g 12 "
                    "-b:v 900k -c:a mp2 -b:a 128k -f mpeg " +
                    clean));
    const std::vector<Bytes> all = packs(read_bytes(clean));
    ASSERT_GT(all.size(), 150u);
    Bytes kept;
    int dropped = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (k > 20 && k % 11 == 0 && dropped < 12) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), all[k].begin(), all[k].end());
    }
    write_bytes(damaged, kept);
    const std::vector<double> video = ffmpeg_times(damaged, true, false);
    ASSERT_GT(video.size(), 100u);
    std::vector<double> stamps;
    double start = -1;
    mpeg1_demux* demux =
        mpeg1_demux_new(mpeg1_bits_open_memory(kept.data(), kept.size(), false), true);
    while (mpeg1_packet* packet = mpeg1_demux_next_packet(demux)) {
        if (packet->pts == -1) continue;
        if (packet->type == mpeg1_packet_video_1 && start < 0) start = packet->pts;
        if (packet->type == mpeg1_packet_audio_1) stamps.push_back(packet->pts);
    }
    mpeg1_demux_free(demux);
    ASSERT_GT(stamps.size(), 20u);

    const Played played = play(damaged);
    ASSERT_GT(played.decoded.times.size(), 100u);
    double worst_picture = 0, worst_sound = 0;
    for (const double t : played.decoded.times)
        worst_picture = std::max(worst_picture, nearest(video, t));
    for (const double stamp : stamps)
        worst_sound = std::max(worst_sound, nearest(played.audio_times, stamp - start));
    // Within one picture: the count holds where a stamp lies only one picture ahead of it.
    EXPECT_LE(worst_picture, 1.01 / 25);
    EXPECT_LE(worst_sound, 1.0 / 44100);
    EXPECT_NEAR(played.decoded.times.back(), video.back(), 1e-6);
    std::printf("%d packs lost: pictures within %.4f s of ffmpeg's times, sound within %.6f s "
                "of its stamps\n",
                dropped, worst_picture, worst_sound);
}

// Sound that starts a second after the pictures plays at its time stamp, from the start as
// after a seek to it.
TEST(LateSound, StartsAtItsStamp) {
    TempDir dir;
    const std::string clip = dir.path("late.mpg");
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i testsrc2=size=96x64:rate=25:duration=4 -itsoffset 1 "
                    "-f lavfi -i sine=sample_rate=48000:frequency=440:duration=3 -c:v "
                    "mpeg1video -c:a mp2 -b:a 128k -f mpeg " +
                    clip));
    const std::vector<double> audio = ffmpeg_times(clip, false, true);
    const std::vector<double> video = ffmpeg_times(clip, true, true);
    ASSERT_FALSE(audio.empty());
    ASSERT_FALSE(video.empty());
    const double offset = audio.front() - video.front();
    ASSERT_NEAR(offset, 1, 0.05);

    constexpr double lead = 0.2;
    const Played played = play(clip, lead);
    ASSERT_FALSE(played.audio_times.empty());
    EXPECT_NEAR(played.audio_times.front(), offset, 0.5 / 48000);
    // Decoded no sooner than its lead ahead of its time.
    ASSERT_EQ(played.clock_at_first_sound.size(), 1u);
    EXPECT_GE(played.clock_at_first_sound[0], offset - lead - 1.0 / 50);

    Player player(mpeg1_player_open_path(clip.c_str()));
    ASSERT_NE(player, nullptr);
    std::vector<double> sought;
    mpeg1_player_set_video_sink(
        player.get(), [](mpeg1_player*, mpeg1_frame*, void*) {}, nullptr);
    mpeg1_player_set_audio_sink(
        player.get(),
        [](mpeg1_player*, mpeg1_samples* s, void* user) {
            static_cast<std::vector<double>*>(user)->push_back(s->time);
        },
        &sought);
    ASSERT_TRUE(mpeg1_player_seek(player.get(), 0, true));
    for (int i = 0; i < 100 && sought.empty(); ++i)
        mpeg1_player_run(player.get(), 1.0 / 50);
    ASSERT_FALSE(sought.empty());
    EXPECT_NEAR(sought.front(), played.audio_times.front(), 1e-9);
}

// Picture headers of a coding type that the standard forbids (0, 5, 6, 7) are skipped with
// their pictures: each such picture is one picture less, never a copy of another.
TEST(ForbiddenPictureTypes, AreSkippedWithTheirData) {
    TempDir dir;
    const std::string clean = dir.path("clean.mpg"), damaged = dir.path("damaged.mpg");
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i testsrc2=size=96x64:rate=25 -t 2 -c:v mpeg1video "
                    "-bf 2 -g 12 -b:v 300k -f mpeg " +
                    clean));
    Bytes bytes = read_bytes(clean);
    const Played before = play(clean);
    ASSERT_EQ(before.decoded.pictures.size(), 50u);
    // The coding type is bits 5 to 3 of the second byte behind the start code.
    const int forbidden[] = {0, 5, 6, 7};
    int changed = 0;
    for (std::size_t i = 0; i + 6 <= bytes.size() && changed < 4; ++i) {
        if (bytes[i] || bytes[i + 1] || bytes[i + 2] != 1 || bytes[i + 3]) continue;
        std::uint8_t& type_byte = bytes[i + 5];
        if (((type_byte >> 3) & 7) != 3) continue; // B pictures: nothing refers to them
        type_byte = static_cast<std::uint8_t>((type_byte & ~0x38) | forbidden[changed] << 3);
        ++changed;
    }
    ASSERT_EQ(changed, 4);
    write_bytes(damaged, bytes);
    const Played after = play(damaged);
    EXPECT_EQ(after.decoded.pictures.size(), 46u);
    EXPECT_TRUE(after.ended);
    // Every picture shown is one of the clean clip's, and each comes once.
    for (std::size_t i = 0; i < after.decoded.pictures.size(); ++i) {
        EXPECT_NE(std::find(before.decoded.pictures.begin(), before.decoded.pictures.end(),
                            after.decoded.pictures[i]),
                  before.decoded.pictures.end())
            << i;
        if (i > 0) {
            EXPECT_FALSE(after.decoded.pictures[i] == after.decoded.pictures[i - 1]) << i;
            EXPECT_GT(after.decoded.times[i], after.decoded.times[i - 1]) << i;
        }
    }
}

} // namespace
