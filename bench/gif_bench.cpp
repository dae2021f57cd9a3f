// Playing every frame of a large GIF onto a 32-bit bitmap the way `GIFAnim` draws them, against
// ffmpeg's single-threaded decoding of the same file, in one run. Like is compared with like:
// our user time around the playing alone, against the user time that ffmpeg's own -benchmark
// reports for its decoding, without its start-up. Each figure is the best of several rounds
// taken in turns, so that a busy machine slows both alike. The GIF is made by ffmpeg first.
// Usage: gif_bench [folder]: the GIF is made there (in the system's temporary folder when none
// is named) and removed at the end.
#include "ffmpeg_decode.h"
#include "gifanim.dxelib/gif.h"
#include "gifanim.dxelib/gif_draw.h"

#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace kaxo::gif;
using kaxo::bench::ffmpeg_decode_seconds;
using kaxo::bench::user_seconds;

constexpr int rounds = 5;

BITMAP* target = nullptr;

void draw(const gif_draw_info* line) {
    draw_line(*line, target, 0, 0);
}

// Every frame of the file onto the bitmap; our user time in seconds, or -1 when it failed.
double play_all(const std::string& path, int& frames) {
    auto state = std::make_unique<gif_state>();
    const double start = user_seconds();
    gif_init(state.get(), gif_rgb565);
    if (!gif_open_file(state.get(), path.c_str(), draw)) return -1;
    frames = gif_get_info(state.get()).frame_count;
    for (int i = 0; i < frames; ++i)
        if (gif_play_frame(state.get(), nullptr, nullptr) < 0) return -1;
    gif_close(state.get());
    return user_seconds() - start;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const std::string path =
        (folder / ("kaxo-gif-bench-" + std::to_string(getpid()) + ".gif")).string();
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=800x600:rate=25:duration=8 "
        "-lavfi 'split[a][b];[a]palettegen[p];[b][p]paletteuse' '" +
        path + "'";
    if (std::system(make.c_str()) != 0) return 1;
    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    target = create_bitmap_ex(32, 800, 600);

    double ours = 1e300, theirs = 1e300;
    int frames = 0, their_frames = 0;
    for (int r = 0; r < rounds; ++r) {
        const double mine = play_all(path, frames);
        const double t = ffmpeg_decode_seconds(path, their_frames);
        if (mine < 0 || t < 0) {
            std::fprintf(stderr, "gif: %s could not decode the file\n", mine < 0 ? "we" : "ffmpeg");
            return 2;
        }
        ours = std::min(ours, mine);
        theirs = std::min(theirs, t);
    }
    if (frames != their_frames)
        std::printf("gif: we play %d frames, ffmpeg decodes %d\n", frames, their_frames);
    std::printf("gif: %d frames of 800x600: ours %.1f ms, ffmpeg -threads 1 decoding %.1f ms\n",
                frames, 1e3 * ours, 1e3 * theirs);
    std::printf("RATIO gif %.3f\n", ours / theirs);
    destroy_bitmap(target);
    std::remove(path.c_str());
}
