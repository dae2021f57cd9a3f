// The MPEG-1 player judged against ffmpeg: clips that ffmpeg makes are decoded by both, and
// every picture and the audio must follow ffmpeg's closely. Our arithmetic rounds differently
// in places, so pictures are compared by PSNR and audio by its gain and what differs beside it.
#include "mpeg1_clips.h"
#include "mpeg1_sound_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using namespace mpeg1_test;

namespace {

// ffmpeg's own fixed-point and floating-point decoders agree to about 70 dB.
constexpr double least_audio_snr = 60;

struct Clip {
    const char* name;
    const char* source; // ffmpeg's test picture
    int width, height;  // 0: no video
    const char* rate;   // pictures per second as ffmpeg takes it
    double framerate;   // as the sequence header states it
    const char* video;  // encoder options
    const char* audio;  // encoder and its options; null: no audio
    int samplerate;
    int channels;
    // The worst picture of the clip, in dB from ffmpeg's, as this decoder reaches it: the two
    // inverse transforms round differently, and predicted pictures carry that on.
    double least_psnr;
};

// Sizes that are no multiple of 16, I, P and B pictures, I pictures only, closed groups,
// custom matrices, high and low rates; audio at rates that reach all four allocation tables,
// mono, stereo, joint stereo (which the encoder switches from frame to frame), dual channel
// and frames with a CRC.
constexpr const char* custom_matrices =
    "-intra_matrix 8,16,19,22,26,27,29,34,16,16,22,24,27,29,34,37,19,22,26,27,29,34,34,38,22,22,"
    "26,27,29,34,37,40,22,26,27,29,32,35,40,48,26,27,29,32,35,40,48,58,26,27,29,34,38,46,56,69,"
    "27,29,35,38,46,56,69,90 -inter_matrix 16,17,18,19,20,21,22,23,17,18,19,20,21,22,23,24,18,"
    "19,20,21,22,23,24,25,19,20,21,22,23,24,26,27,20,21,22,23,25,26,27,28,21,22,23,24,26,27,28,"
    "30,22,23,24,26,27,28,30,31,23,24,25,27,28,30,31,33";

const Clip clips[] = {
    {"ipb_stereo_b", "testsrc", 160, 120, "25", 25, "-bf 2 -g 12 -b:v 400k", "mp2 -b:a 192k", 44100,
     2, 51.5},
    {"odd_size_mono_a", "testsrc", 100, 75, "25", 25, "-bf 1 -g 9 -b:v 300k", "mp2 -b:a 64k", 48000,
     1, 49.5},
    {"custom_matrices_c", "testsrc", 64, 48, "25", 25, "-bf 2 -g 6 -q:v 3", "mp2 -b:a 64k", 44100,
     2, 48.5},
    {"video_only", "testsrc", 48, 40, "25", 25, "-bf 0 -g 5 -b:v 200k", nullptr, 0, 0, 47},
    {"audio_only_mono_d", "testsrc", 0, 0, "25", 0, "", "mp2 -b:a 32k", 32000, 1, 0},
    {"stereo_48k_a", "testsrc", 32, 32, "25", 25, "-bf 2 -g 15", "mp2 -b:a 128k", 48000, 2, 46.5},
    // One macroblock across: the last slice begins at the picture's last macroblock.
    {"one_macroblock_wide", "testsrc", 16, 48, "25", 25, "-bf 2 -g 8 -b:v 100k", nullptr, 0, 0, 47},
    // The last macroblock of the last coded picture takes fewer bits than a start code.
    {"film_23976", "testsrc2", 368, 208, "24000/1001", 23.976, "-bf 2 -b:v 800k", nullptr, 0, 0,
     54},
    {"ntsc_2997_joint", "testsrc2", 176, 120, "30000/1001", 29.97, "-bf 2 -g 15 -b:v 600k",
     "libtwolame -mode joint_stereo -b:a 128k", 44100, 2, 50.5},
    {"closed_gop_dual_crc", "testsrc", 120, 90, "25", 25,
     "-bf 2 -g 10 -flags +cgop -sc_threshold 1000000000 -b:v 400k",
     "libtwolame -mode dual_channel -error_protection 1 -b:a 192k", 48000, 2, 51},
    {"intra_only_high", "testsrc", 200, 150, "25", 25, "-g 1 -q:v 1", "mp2 -b:a 384k", 48000, 2,
     54},
    {"low_rate", "testsrc2", 176, 144, "25", 25, "-bf 2 -g 25 -b:v 64k -maxrate 64k -bufsize 320k",
     "libtwolame -mode mono -error_protection 1 -b:a 48k", 32000, 1, 52.5},
    {"high_rate_joint_crc", "testsrc2", 320, 240, "30000/1001", 29.97, "-bf 1 -g 18 -b:v 6000k",
     "libtwolame -mode joint_stereo -error_protection 1 -b:a 256k", 48000, 2, 53},
};

std::string make_clip(const TempDir& dir, const Clip& clip) {
    const std::string out = dir.path(std::string(clip.name) + ".mpg");
    std::string command = "ffmpeg -y";
    if (clip.width)
        command += " -f lavfi -i " + std::string(clip.source) +
                   "=size=" + std::to_string(clip.width) + "x" + std::to_string(clip.height) +
                   ":rate=" + clip.rate;
    if (clip.audio)
        command += " -f lavfi -i sine=frequency=523:beep_factor=3:sample_rate=" +
                   std::to_string(clip.samplerate);
    command += " -t 2";
    if (clip.width) {
        command += " -c:v mpeg1video " + std::string(clip.video);
        if (std::string(clip.name).find("custom") != std::string::npos)
            command += std::string(" ") + custom_matrices;
    }
    if (clip.audio)
        command += " -ac " + std::to_string(clip.channels) + " -c:a " + std::string(clip.audio);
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
        EXPECT_GE(p, clip.least_psnr) << "picture " << i;
        EXPECT_NEAR(ours.times[i], static_cast<double>(i) / clip.framerate, 1e-9)
            << "time of picture " << i;
    }
    if (clip.width) RecordProperty("worst_psnr", std::to_string(worst));

    if (clip.audio) {
        ASSERT_EQ(ours.left.size(), ref.left.size()) << "number of samples";
        const AudioFit left = fit_audio(ours.left, ref.left);
        EXPECT_NEAR(left.gain, 1, 0.001);
        EXPECT_GE(left.snr_db, least_audio_snr);
        const AudioFit right = fit_audio(ours.right, ref.right);
        EXPECT_NEAR(right.gain, 1, 0.001);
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

// An exact seek shows the picture that its time names, the first one at or after it: the very
// picture that playing from the start shows there, at its time, and as close to ffmpeg's as
// playing gets. The clips have small pictures, several to a packet, and large ones whose intra
// pictures begin packets; rates whose picture times are no whole number of time stamp ticks;
// open and closed groups.
const Clip seek_clips[] = {
    {"small_pictures", "testsrc", 96, 64, "25", 25, "-bf 2 -g 10 -b:v 300k", "mp2 -b:a 128k", 44100,
     2, 50},
    {"large_pictures", "testsrc", 320, 240, "25", 25, "-bf 2 -g 12 -b:v 2500k", "mp2 -b:a 128k",
     44100, 2, 56},
    {"seek_2997", "testsrc2", 176, 120, "30000/1001", 29.97, "-bf 2 -g 15 -b:v 1500k",
     "mp2 -b:a 128k", 48000, 2, 51},
    {"seek_23976", "testsrc2", 176, 120, "24000/1001", 23.976, "-bf 2 -g 12 -b:v 1500k",
     "mp2 -b:a 128k", 44100, 2, 51},
    {"seek_closed_gop", "testsrc", 160, 120, "25", 25,
     "-bf 2 -g 10 -flags +cgop -sc_threshold 1000000000 -b:v 1200k", "mp2 -b:a 128k", 32000, 2,
     51.5},
};

class AgainstFfmpegSeek : public ::testing::TestWithParam<Clip> {};

TEST_P(AgainstFfmpegSeek, ExactSeekShowsThePictureItsTimeNames) {
    const Clip& clip = GetParam();
    TempDir dir;
    std::mt19937 random(18);
    const std::string path = make_clip(dir, clip);
    ASSERT_FALSE(path.empty());
    const Decoded played = decode_with_player(path);
    const Decoded ref = decode_with_ffmpeg(dir, path, clip.width, clip.height, 0);
    ASSERT_EQ(played.pictures.size(), ref.pictures.size());
    // Seeks stay clear of the clip's last pictures, which a seek past the duration clamps to.
    const int last = static_cast<int>(played.pictures.size()) - 6;
    std::vector<double> times;
    for (int i = 0; i <= last; i += 3)
        times.push_back(i / clip.framerate); // a picture's own time
    std::uniform_real_distribution<double> anywhere(0, last / clip.framerate);
    for (int i = 0; i < 10; ++i)
        times.push_back(anywhere(random));
    times.push_back(0.94 - 0.54);
    double worst = 99;
    for (const double time : times) {
        SCOPED_TRACE("seek to " + std::to_string(time));
        const Decoded ours = decode_with_player(path, time);
        ASSERT_EQ(ours.pictures.size(), 1u);
        const auto index = static_cast<std::size_t>(std::ceil(time * clip.framerate - 1e-9));
        EXPECT_NEAR(ours.times[0], static_cast<double>(index) / clip.framerate, 1e-9);
        EXPECT_TRUE(ours.pictures[0] == played.pictures[index])
            << "not the picture that playing shows at " << index;
        const double p = psnr(ours.pictures[0], ref.pictures[index]);
        worst = std::min(worst, p);
        EXPECT_GE(p, clip.least_psnr);
    }
    std::printf("%s: %zu seeks, worst PSNR %.2f dB\n", clip.name, times.size(), worst);
}

INSTANTIATE_TEST_SUITE_P(Clips, AgainstFfmpegSeek, ::testing::ValuesIn(seek_clips),
                         [](const auto& info) { return std::string(info.param.name); });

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
    mpeg1_player_set_audio_lead(player, mpeg1_ring_lead(44100));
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
