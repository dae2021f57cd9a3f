// Playing every frame of a large GIF onto a 32-bit bitmap the way `GIFAnim` draws them, against
// `ffmpeg -threads 1` decoding the same file, in one run. The GIF is made by ffmpeg first.
#include "gifanim.dxelib/gif.h"
#include "gifanim.dxelib/gif_draw.h"

#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace kaxo::gif;
using Clock = std::chrono::steady_clock;

constexpr int repeats = 3;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

BITMAP* target = nullptr;

void draw(const gif_draw_info* line) {
    draw_line(*line, target, 0, 0);
}

double play_all(const std::string& path, int& frames) {
    auto state = std::make_unique<gif_state>();
    const auto start = Clock::now();
    gif_init(state.get(), gif_rgb565);
    if (!gif_open_file(state.get(), path.c_str(), draw)) return -1;
    frames = gif_get_info(state.get()).frame_count;
    for (int i = 0; i < frames; ++i)
        if (gif_play_frame(state.get(), nullptr, nullptr) < 0) return -1;
    gif_close(state.get());
    return ms_since(start);
}

} // namespace

int main() {
    const std::string path = "/tmp/kaxo_bench_large.gif";
    const std::string make =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=800x600:rate=25:duration=8 "
        "-lavfi 'split[a][b];[a]palettegen[p];[b][p]paletteuse' " +
        path;
    if (std::system(make.c_str()) != 0) return 1;
    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    target = create_bitmap_ex(32, 800, 600);

    double ours = 1e300, theirs = 1e300;
    int frames = 0;
    for (int r = 0; r < repeats; ++r) {
        ours = std::min(ours, play_all(path, frames));
        const auto start = Clock::now();
        if (std::system(("ffmpeg -loglevel error -threads 1 -i " + path + " -f null -").c_str()) !=
            0)
            return 1;
        theirs = std::min(theirs, ms_since(start));
    }
    std::printf("gif: %d frames of 800x600: ours %.1f ms, ffmpeg -threads 1 %.1f ms\n", frames,
                ours, theirs);
    std::printf("RATIO gif %.3f\n", ours / theirs);
    destroy_bitmap(target);
    std::remove(path.c_str());
}
