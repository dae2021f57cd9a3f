// Decoding speed of the MPEG-1 video decoder as a ratio to ffmpeg's single-threaded decoder,
// both timed in this one run on the same clip: 20 seconds of 640 × 480 with B pictures at
// 2500 kbit/s, made by ffmpeg unless a clip is named on the command line. The ratio must stay
// at or below 1.5; the exit status says whether it did.
#include "mpeg1_player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int rounds = 5;
constexpr double allowed_ratio = 1.5;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every picture of the clip through the player, audio switched off.
int decode_all(const char* path) {
    mpeg1_player* player = mpeg1_player_open_path(path);
    if (!player) return -1;
    mpeg1_player_enable_audio(player, false);
    int pictures = 0;
    while (mpeg1_player_next_video(player))
        ++pictures;
    mpeg1_player_free(player);
    return pictures;
}

} // namespace

int main(int argc, char** argv) {
    std::string clip = argc > 1 ? argv[1] : "";
    if (clip.empty()) {
        clip = "/tmp/kaxo-mpeg1-bench.mpg";
        const std::string make =
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=640x480:rate=25 -t 20 "
            "-c:v mpeg1video -b:v 2500k -bf 2 -g 15 -f mpeg " +
            clip;
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "ffmpeg could not make the clip\n");
            return 2;
        }
    }
    const std::string judge = "ffmpeg -v error -threads 1 -i " + clip + " -an -f null -";
    double ours = 1e9, theirs = 1e9;
    int pictures = 0;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        pictures = decode_all(clip.c_str());
        ours = std::min(ours, seconds_since(start));
        start = std::chrono::steady_clock::now();
        if (std::system(judge.c_str()) != 0) return 2;
        theirs = std::min(theirs, seconds_since(start));
    }
    const double ratio = ours / theirs;
    std::printf("%d pictures: %.3f s, ffmpeg %.3f s, ratio %.2f (at most %.1f)\n", pictures, ours,
                theirs, ratio, allowed_ratio);
    std::printf("RATIO mpeg1 %.3f\n", ratio);
    return ratio <= allowed_ratio ? 0 : 1;
}
