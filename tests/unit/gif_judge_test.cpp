// GIFs made by other encoders, decoded by ours and by ffmpeg: every frame must match after
// ffmpeg's colours are rounded to RGB565 the way our palettes are.
#include "gifanim.dxelib/gif.h"
#include "judge_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace kaxo::gif;

namespace {

using GifJudge = JudgeDir;

struct Canvas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    // Static so that it fits the decoder's plain callback; the canvas comes through the user
    // pointer given to gif_play_frame. It is called for one line at a time, and parts of a frame
    // beyond the canvas are left out.
    static void draw(const gif_draw_info* d) {
        auto* c = static_cast<Canvas*>(d->user);
        const int y = d->frame_y + d->line_y;
        if (y >= c->height) return;
        for (int i = 0; i < d->frame_width; ++i) {
            const int x = d->frame_x + i;
            if (x >= c->width) break;
            // Skipping leaves what earlier frames drew, which is how a transparent pixel shows the
            // picture below.
            if (d->has_transparency && d->pixels[i] == d->transparent_index) continue;
            const std::uint16_t v = gif_palette_entry(d->palette, d->pixels[i]);
            std::uint8_t* p = &c->rgb[static_cast<std::size_t>((y * c->width + x) * 3)];
            // Widens RGB565 with zeros in the low bits, so white, 0xFFFF, becomes 248, 252, 248.
            // The test clears the same bits in ffmpeg's colours before comparing.
            p[0] = static_cast<std::uint8_t>(((v >> 11) & 31) * 8);
            p[1] = static_cast<std::uint8_t>(((v >> 5) & 63) * 4);
            p[2] = static_cast<std::uint8_t>((v & 31) * 8);
        }
    }
};

// Our frames, each the canvas after drawing it over the ones before.
std::vector<std::vector<std::uint8_t>> ours(const std::string& file, int& width, int& height) {
    auto s = std::make_unique<gif_state>();
    gif_init(s.get(), gif_rgb565);
    std::vector<std::vector<std::uint8_t>> frames;
    if (!gif_open_file(s.get(), file.c_str(), Canvas::draw)) return frames;
    Canvas canvas;
    canvas.width = width = gif_get_canvas_width(s.get());
    canvas.height = height = gif_get_canvas_height(s.get());
    canvas.rgb.assign(static_cast<std::size_t>(width * height * 3), 0);
    const int count = gif_get_info(s.get()).frame_count;
    for (int i = 0; i < count; ++i) {
        if (gif_play_frame(s.get(), nullptr, &canvas) < 0) break;
        // A copy is kept because the same canvas is drawn on again for the next frame.
        frames.push_back(canvas.rgb);
    }
    gif_close(s.get());
    return frames;
}

std::vector<std::uint8_t> read_all(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST_F(GifJudge, FramesMatchFfmpeg) {
    // Ten frames a second for 0.6 seconds are the six frames asked for below.
    const std::string source = "testsrc2=size=96x64:rate=10:duration=0.6";
    run("ffmpeg -y -f lavfi -i " + source + " -frames:v 6 " + path("plain.gif"));
    // A palette computed from each single frame and renewed with new=1 gives frames with palettes
    // of their own, where the file above shares one.
    run("ffmpeg -y -f lavfi -i " + source +
        " -frames:v 6 -lavfi 'split[a][b];[a]palettegen=stats_mode=single[p];"
        "[b][p]paletteuse=new=1' " +
        path("local.gif"));
    run("gifsicle --interlace " + path("plain.gif") + " -o " + path("interlaced.gif"));
    run("gifsicle --transparent '#000000' --careful " + path("local.gif") + " -o " +
        path("transparent.gif"));
    // Random colours leave no run to compress: the code table fills up again and again.
    run("ffmpeg -y -f lavfi -i "
        "\"color=size=200x150:rate=10:duration=0.2,geq=r='random(1)*255':g='random(2)*255':"
        "b='random(3)*255'\" -frames:v 2 -lavfi 'split[a][b];[a]palettegen[p];[b][p]paletteuse="
        "dither=none' " +
        path("noise.gif"));
    // The optimiser rewrites the same pictures with its own encoder, so the decoder sees a second
    // way of coding noise.
    run("gifsicle -O3 " + path("noise.gif") + " -o " + path("noise-gifsicle.gif"));

    for (const char* name : {"plain.gif", "local.gif", "interlaced.gif", "transparent.gif",
                             "noise.gif", "noise-gifsicle.gif"}) {
        SCOPED_TRACE(name);
        int width = 0, height = 0;
        const auto frames = ours(path(name), width, height);
        ASSERT_FALSE(frames.empty());
        // Passthrough writes each decoded frame once, without repeating or dropping any to keep a
        // steady rate, so the frames can be paired by number.
        run("ffmpeg -y -i " + path(name) + " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 " +
            path("frames.raw"));
        const std::vector<std::uint8_t> theirs = read_all(path("frames.raw"));
        const std::size_t frame_size = static_cast<std::size_t>(width * height * 3);
        // Besides comparing the number of frames, this keeps the index into theirs within bounds
        // in the loop below.
        ASSERT_EQ(theirs.size(), frame_size * frames.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < frame_size; ++i) {
                const int bits = i % 3 == 1 ? 2 : 3; // green keeps six bits
                // Clears the bits that RGB565 drops: 205 becomes 200 in red or blue, where three
                // bits go, and 204 in green, where two go.
                const int expected = theirs[f * frame_size + i] >> bits << bits;
                // Differences are counted instead of asserted one by one, so a bad frame gives a
                // single message with the extent of the damage.
                wrong += frames[f][i] != expected;
            }
            EXPECT_EQ(wrong, 0u) << "frame " << f;
        }
    }
}
