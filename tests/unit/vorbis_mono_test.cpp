// The one channel that the `Ogg` class plays, against ffmpeg's `-ac 1` decoding of the same
// stereo files to 16 bits: loud stereo sound must not clip, and the mix must be the channels'
// average, to the step of a 16-bit sample.
#include "judge_dir.h"
#include "media/sound_rate.h"
#include "vorbis.dxelib/ogg_mono.h"
#include "vorbis.dxelib/ogg_open.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The points that the class hands to the sound output, as signed values.
std::vector<int> ours(const std::string& path) {
    int error = 0;
    kaxo::vorbis::Decoder decoder = kaxo::vorbis::open_ogg(path.c_str(), &error);
    EXPECT_TRUE(decoder) << error;
    std::vector<int> all;
    if (!decoder) return all;
    kaxo::vorbis::MonoDecoder mono(decoder.get());
    std::vector<float> step(4096);
    for (std::size_t got; (got = mono.decode(step)) > 0;) {
        for (std::size_t i = 0; i < got; ++i)
            all.push_back(kaxo::media::unsigned_point(step[i]) - 32768);
    }
    return all;
}

std::vector<int> read_s16(const std::string& path) {
    std::vector<int> all;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::int16_t v;
        while (std::fread(&v, sizeof v, 1, f) == 1)
            all.push_back(v);
        std::fclose(f);
    }
    return all;
}

using OggMono = JudgeDir;

TEST_F(OggMono, StereoIsTheAverageOfItsChannelsAsFfmpegMixesIt) {
    struct Case {
        const char* name;
        const char* left;
        const char* right;
    };
    // Both channels at 0.9 of full scale, once alike (their sum would clip) and once apart.
    const Case cases[] = {
        {"alike", "0.9*sin(2*PI*440*t)", "0.9*sin(2*PI*440*t)"},
        {"apart", "0.9*sin(2*PI*440*t)", "0.9*sin(2*PI*1250*t+1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ogg = path(std::string(c.name) + ".ogg");
        const std::string judged = path(std::string(c.name) + ".s16");
        run("ffmpeg -y -f lavfi -i 'aevalsrc=" + std::string(c.left) + "|" + c.right +
            ":s=44100:d=1.5' -c:a libvorbis -q:a 6 '" + ogg + "'");
        run("ffmpeg -y -i '" + ogg + "' -ac 1 -f s16le '" + judged + "'");
        const std::vector<int> got = ours(ogg), want = read_s16(judged);
        ASSERT_GT(want.size(), 60000u);
        ASSERT_EQ(got.size(), want.size());
        int worst = 0, peak = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::abs(got[i] - want[i]));
            peak = std::max(peak, std::abs(got[i]));
        }
        // The two decoders' floating-point arithmetic differs in the last bits, which rounds
        // a value to the neighbouring step now and then.
        EXPECT_LE(worst, 1) << "steps from ffmpeg's mix";
        EXPECT_LT(peak, 0.95 * 32768) << "the mix stays within the channels' own level";
    }
}

} // namespace
