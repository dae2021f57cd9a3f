// The MPEG-1 player judged against ffmpeg: clips that ffmpeg makes are decoded by both, and
// every picture and the audio must follow ffmpeg's closely. Our arithmetic rounds differently
// in places, and its audio comes out at about half ffmpeg's amplitude with the opposite sign,
// so pictures are compared by PSNR and audio after fitting the gain.
#include "mpeg1_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace mpeg1_test;

namespace {

constexpr double least_psnr = 35;
// The fixed-point dequantisation scales coarse classes (3, 5, 9 levels) a little below the
// standard's values, which low bit rates show most.
constexpr double least_audio_snr = 25;

struct Clip {
    const char* name;
    int width, height; // 0: no video
    const char* video; // encoder options
    int samplerate;    // 0: no audio
    int channels;
    int kbit;
};

// Sizes that are no multiple of 16, I, P and B pictures, custom matrices, and audio at rates
// that reach all four allocation tables (48 and 32 kbit/s per channel at 44.1 kHz, 56 to 80 at
// 48 kHz, 96 and up at 44.1 kHz, and 32 per channel at 32 kHz).
constexpr const char* custom_matrices =
    "-intra_matrix 8,16,19,22,26,27,29,34,16,16,22,24,27,29,34,37,19,22,26,27,29,34,34,38,22,22,"
    "26,27,29,34,37,40,22,26,27,29,32,35,40,48,26,27,29,32,35,40,48,58,26,27,29,34,38,46,56,69,"
    "27,29,35,38,46,56,69,90 -inter_matrix 16,17,18,19,20,21,22,23,17,18,19,20,21,22,23,24,18,"
    "19,20,21,22,23,24,25,19,20,21,22,23,24,26,27,20,21,22,23,25,26,27,28,21,22,23,24,26,27,28,"
    "30,22,23,24,26,27,28,30,31,23,24,25,27,28,30,31,33";

const Clip clips[] = {
    {"ipb_stereo_b", 160, 120, "-bf 2 -g 12 -b:v 400k", 44100, 2, 192},
    {"odd_size_mono_a", 100, 75, "-bf 1 -g 9 -b:v 300k", 48000, 1, 64},
    {"custom_matrices_c", 64, 48, "-bf 2 -g 6 -q:v 3", 44100, 2, 64},
    {"video_only", 48, 40, "-bf 0 -g 5 -b:v 200k", 0, 0, 0},
    {"audio_only_mono_d", 0, 0, "", 32000, 1, 32},
    {"stereo_48k_a", 32, 32, "-bf 2 -g 15", 48000, 2, 128},
    // One macroblock across: the last slice begins at the picture's last macroblock.
    {"one_macroblock_wide", 16, 48, "-bf 2 -g 8 -b:v 100k", 0, 0, 0},
};

std::string make_clip(const TempDir& dir, const Clip& clip) {
    const std::string out = dir.path(std::string(clip.name) + ".mpg");
    std::string command = "ffmpeg -y";
    if (clip.width)
        command += " -f lavfi -i testsrc=size=" + std::to_string(clip.width) + "x" +
                   std::to_string(clip.height) + ":rate=25";
    if (clip.samplerate)
        command += " -f lavfi -i sine=frequency=523:beep_factor=3:sample_rate=" +
                   std::to_string(clip.samplerate);
    command += " -t 2";
    if (clip.width) {
        command += " -c:v mpeg1video " + std::string(clip.video);
        if (std::string(clip.name).find("custom") != std::string::npos)
            command += std::string(" ") + custom_matrices;
    }
    if (clip.samplerate)
        command += " -c:a mp2 -ac " + std::to_string(clip.channels) + " -b:a " +
                   std::to_string(clip.kbit) + "k";
    command += " -f mpeg " + out;
    return run(command) ? out : std::string();
}

class AgainstFfmpeg : public ::testing::TestWithParam<Clip> {};

TEST_P(AgainstFfmpeg, PicturesAndAudioFollowFfmpeg) {
    const Clip& clip = GetParam();
    TempDir dir;
    const std::string path = make_clip(dir, clip);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip";
    const Decoded ours = decode_with_player(path);
    const Decoded ref = decode_with_ffmpeg(dir, path, clip.width, clip.height, clip.channels);

    ASSERT_EQ(ours.pictures.size(), ref.pictures.size()) << "number of pictures";
    double worst = 99;
    for (std::size_t i = 0; i < ours.pictures.size(); ++i) {
        const double p = psnr(ours.pictures[i], ref.pictures[i]);
        worst = std::min(worst, p);
        EXPECT_GE(p, least_psnr) << "picture " << i;
        EXPECT_NEAR(ours.times[i], static_cast<double>(i) / 25, 1e-9) << "time of picture " << i;
    }
    if (clip.width) RecordProperty("worst_psnr", std::to_string(worst));

    if (clip.samplerate) {
        ASSERT_EQ(ours.left.size(), ref.left.size()) << "number of samples";
        const AudioFit left = fit_audio(ours.left, ref.left);
        EXPECT_NEAR(left.gain, -0.48, 0.05);
        EXPECT_GE(left.snr_db, least_audio_snr);
        const AudioFit right = fit_audio(ours.right, ref.right);
        EXPECT_NEAR(right.gain, -0.48, 0.05);
        EXPECT_GE(right.snr_db, least_audio_snr);
        if (clip.channels == 1) {
            EXPECT_EQ(ours.left, ours.right) << "mono gives equal channels";
        }
        RecordProperty("audio_snr_db", std::to_string(std::min(left.snr_db, right.snr_db)));
        std::printf("%s: worst PSNR %.2f dB, audio gain %.4f, SNR %.2f dB\n", clip.name, worst,
                    left.gain, std::min(left.snr_db, right.snr_db));
    } else {
        std::printf("%s: worst PSNR %.2f dB\n", clip.name, worst);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, AgainstFfmpeg, ::testing::ValuesIn(clips),
                         [](const auto& info) { return std::string(info.param.name); });

// An exact seek shows the first picture at or after the time, as ffmpeg decodes it: in a clip
// of small pictures, several to a packet, and in one whose intra pictures begin packets, so that
// the demultiplexer's search finds them.
TEST(AgainstFfmpegSeek, ExactSeekShowsTheRightPicture) {
    TempDir dir;
    const Clip seek_clips[] = {
        {"small_pictures", 96, 64, "-bf 2 -g 10 -b:v 300k", 44100, 2, 128},
        {"large_pictures", 320, 240, "-bf 2 -g 12 -b:v 2500k", 44100, 2, 128},
    };
    for (const Clip& clip : seek_clips) {
        const std::string path = make_clip(dir, clip);
        ASSERT_FALSE(path.empty());
        const Decoded ref = decode_with_ffmpeg(dir, path, clip.width, clip.height, 0);
        ASSERT_EQ(ref.pictures.size(), 50u);
        for (const double time : {0.0, 0.3, 0.5, 0.81, 1.0, 1.37, 1.75}) {
            SCOPED_TRACE(std::string(clip.name) + ", seek to " + std::to_string(time));
            const Decoded ours = decode_with_player(path, time);
            ASSERT_EQ(ours.pictures.size(), 1u);
            const std::size_t index = static_cast<std::size_t>(std::ceil(time * 25 - 1e-9));
            EXPECT_NEAR(ours.times[0], static_cast<double>(index) / 25, 1e-9);
            EXPECT_GE(psnr(ours.pictures[0], ref.pictures[index]), least_psnr);
        }
    }
}

} // namespace

namespace {

// Memory does not grow with the clip: packets are pulled only as the decoders need them, also
// when nobody listens to the audio.
TEST(AgainstFfmpegMemory, RingsDoNotGrowWithTheClip) {
    TempDir dir;
    const std::string path = dir.path("long.mpg");
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                    "sine=sample_rate=44100 -t 6 -c:v mpeg1video -b:v 2500k -bf 2 -c:a mp2 -b:a "
                    "192k -f mpeg " +
                    path));
    mpeg1_player* player = mpeg1_player_open_path(path.c_str());
    ASSERT_NE(player, nullptr);
    int pictures = 0;
    mpeg1_player_set_video_sink(
        player, [](mpeg1_player*, mpeg1_frame*, void* n) { ++*static_cast<int*>(n); }, &pictures);
    mpeg1_player_set_audio_sink(
        player, [](mpeg1_player*, mpeg1_samples*, void*) {}, nullptr);
    mpeg1_player_set_audio_lead(player, 18432.0 / 44100);
    // The video ring holds what the audio's lead pulls in ahead: its size after the first
    // second is its size for good.
    for (int i = 0; i < 50; ++i)
        mpeg1_player_run(player, 0.02);
    const std::uint64_t video_capacity = player->video_reader->capacity;
    EXPECT_LE(video_capacity, 4 * mpeg1_ring_size);
    for (int i = 0; i < 1000 && !mpeg1_player_ended(player); ++i)
        mpeg1_player_run(player, 0.02);
    EXPECT_EQ(pictures, 150);
    EXPECT_EQ(player->video_reader->capacity, video_capacity);
    EXPECT_EQ(player->audio_reader->capacity, mpeg1_ring_size);
    mpeg1_player_free(player);
}

} // namespace
