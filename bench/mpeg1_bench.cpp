// Decoding speed of the MPEG-1 video decoder per picture, as a ratio to ffmpeg's single-threaded
// decoder, both timed in this one run on the same clips. Like is compared with like: our user
// time around the decoding alone, against the user time that ffmpeg's own -benchmark reports for
// its decoding, which leaves out its start-up and the probing of the file. Each figure is the
// best of several rounds taken in turns, so that a busy machine slows both alike.
//
// Usage: bench_mpeg1 [folder]: the clips are made there by ffmpeg (a folder of its own under
// the system's temporary folder when none is named, removed at the end).
#include "ffmpeg_decode.h"
#include "mpeg1_player.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using kaxo::bench::ffmpeg_decode_seconds;
using kaxo::bench::user_seconds;

constexpr int rounds = 5;

struct Clip {
    const char* key;              // the figure's name
    const char* what;             // for people
    const char* size;             // width x height
    const char* rate;             // pictures per second
    const char* options;          // encoder options
    double target;                // at most this many times ffmpeg's time
    const char* filter = nullptr; // applied to the test picture before encoding
};

// The bench clip, three heavier ones, one of intra pictures only and one of dense intra
// pictures (noise in every picture, some 120 KB each, where the coefficient codes take the
// time): 6 to 20 seconds each, so that every figure rests on hundreds of pictures.
const Clip clips[] = {
    {"mpeg1", "640 x 480, 2.5 Mbit/s, I P B", "640x480", "25", "-b:v 2500k -bf 2 -g 15 -t 20", 1.0},
    {"mpeg1_576p", "720 x 576, 6 Mbit/s, I P B", "720x576", "25",
     "-b:v 6000k -minrate 6000k -maxrate 6000k -bufsize 2000k -bf 2 -g 15 -t 12", 1.0},
    {"mpeg1_8mbit", "640 x 480, 8 Mbit/s, I P B", "640x480", "25",
     "-b:v 8000k -minrate 8000k -maxrate 8000k -bufsize 2000k -bf 2 -g 15 -t 12", 1.0},
    {"mpeg1_q1", "704 x 480, q 1, I P B", "704x480", "30000/1001", "-q:v 1 -bf 2 -g 15 -t 10", 1.0},
    {"mpeg1_intra", "640 x 480, I pictures only, 8 Mbit/s", "640x480", "25",
     "-b:v 8000k -minrate 8000k -maxrate 8000k -bufsize 2000k -g 1 -t 10", 1.0},
    {"mpeg1_dense", "640 x 480, noisy I pictures only at q 2", "640x480", "25", "-g 1 -q:v 2 -t 6",
     1.0, "noise=alls=10:allf=t"},
};

// Every picture of the clip through the player, audio switched off; our user time in seconds.
double decode_all(const std::string& path, int& pictures) {
    const double start = user_seconds();
    mpeg1_player* player = mpeg1_player_open_path(path.c_str());
    if (!player) return -1;
    mpeg1_player_enable_audio(player, false);
    pictures = 0;
    while (mpeg1_player_next_video(player))
        ++pictures;
    mpeg1_player_free(player);
    return user_seconds() - start;
}

bool make_clip(const std::string& path, const Clip& clip) {
    const std::string command =
        std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=") + clip.size +
        ":rate=" + clip.rate + " -f lavfi -i sine=sample_rate=44100 " +
        (clip.filter ? std::string("-vf ") + clip.filter + " " : std::string()) +
        "-c:v mpeg1video " + clip.options + " -c:a mp2 -b:a 192k -f mpeg '" + path + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path folder;
    bool own_folder = false;
    if (argc > 1) {
        folder = argv[1];
    } else {
        folder = fs::temp_directory_path() / ("kaxo-mpeg1-bench-" + std::to_string(getpid()));
        own_folder = true;
    }
    fs::create_directories(folder);
    int missed = 0;
    for (const Clip& clip : clips) {
        const std::string path = (folder / (std::string(clip.key) + ".mpg")).string();
        if (!make_clip(path, clip)) {
            std::fprintf(stderr, "%s: ffmpeg could not make the clip\n", clip.key);
            ++missed;
            continue;
        }
        double ours = 1e9, theirs = 1e9;
        int our_pictures = 0, their_pictures = 0;
        for (int i = 0; i < rounds; ++i) {
            ours = std::min(ours, decode_all(path, our_pictures));
            const double t = ffmpeg_decode_seconds(path, their_pictures);
            if (t < 0) {
                std::fprintf(stderr, "%s: ffmpeg could not decode the clip\n", clip.key);
                return 2;
            }
            theirs = std::min(theirs, t);
        }
        if (our_pictures != their_pictures)
            std::printf("%s: we decode %d pictures, ffmpeg %d\n", clip.key, our_pictures,
                        their_pictures);
        if (our_pictures <= 0 || their_pictures <= 0) {
            std::fprintf(stderr, "%s: no pictures decoded\n", clip.key);
            return 2;
        }
        const double per_picture = ours / our_pictures,
                     theirs_per_picture = theirs / their_pictures;
        const double ratio = per_picture / theirs_per_picture;
        std::printf("%s (%s): %d pictures, %.3f ms a picture, ffmpeg %.3f ms, ratio %.2f (at most "
                    "%.1f)\n",
                    clip.key, clip.what, our_pictures, 1e3 * per_picture, 1e3 * theirs_per_picture,
                    ratio, clip.target);
        std::printf("RATIO %s %.3f\n", clip.key, ratio);
        if (ratio > clip.target) ++missed;
        std::remove(path.c_str());
    }
    if (own_folder) fs::remove_all(folder);
    return missed == 0 ? 0 : 1;
}
