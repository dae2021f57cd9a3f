// How fast drawing is while a blender is installed, and how fast QOI, BMP, TGA and JPEG images
// load, each as a ratio measured in one run: ours against the media library's own path or reader,
// against libjpeg-turbo's own decoding, or against ffmpeg's decoding. Usage: media_bench [big.qoi];
// without a file a large picture is made with ImageMagick and ffmpeg first, in the system's
// temporary folder.
#include "core/buffer.h"
#include "core/kaxo.h"
#include "core/streams.h"
#include "ffmpeg_decode.h"
#include "media/blend.h"
#include "media/image_load.h"
#include "media/palette_map.h"
#include "media/transparency.h"
#include "qoi.h"
#include "qoi_module.h"

#include <allegro.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace kaxo::media;
using Clock = std::chrono::steady_clock;

constexpr int repeats = 7;

// The best of a few runs, in milliseconds.
double time_ms(const std::function<void()>& body) {
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        body();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// Two bodies timed in turns, so that a busy machine slows both alike: the best of each.
std::pair<double, double> time_pair(const std::function<void()>& first,
                                    const std::function<void()>& second) {
    double a = 1e30, b = 1e30;
    for (int r = 0; r < repeats; ++r) {
        a = std::min(a, time_ms(first));
        b = std::min(b, time_ms(second));
    }
    return {a, b};
}

void use_mode(int mode) {
    Kaxo.transparency = mode;
    update_transparency();
}

// A ratio of times, or for a speed-up its inverse, as a line for people and one for bench/run.
void report(const char* key, const char* what, double ours, double theirs, const char* against,
            bool speed_up) {
    const double figure = speed_up ? theirs / ours : ours / theirs;
    std::printf("%-52s %8.2f ms vs %8.2f ms (%s): %s %.2f\n", what, ours, theirs, against,
                speed_up ? "speed-up" : "ratio", figure);
    std::printf("RATIO %s %.3f\n", key, figure);
}

void shapes(BITMAP* screen_bitmap) {
    constexpr int count = 200;
    const auto draw = [&](bool ours) {
        for (int i = 0; i < count; ++i) {
            const int colour = static_cast<int>(0xFF000000u | static_cast<unsigned>(i * 0x10305));
            if (ours) {
                fill_rect(screen_bitmap, i, i, i + 300, i + 200, colour);
                const SolidWhenOpaque solid(colour);
                circlefill(screen_bitmap, 320, 240, 150, colour);
            } else {
                rectfill(screen_bitmap, i, i, i + 300, i + 200, colour);
                circlefill(screen_bitmap, 320, 240, 150, colour);
            }
        }
    };
    double solid = 1e30, mode1 = 1e30;
    for (int r = 0; r < repeats; ++r) {
        use_mode(0);
        solid = std::min(solid, time_ms([&] { draw(false); }));
        use_mode(1);
        mode1 = std::min(mode1, time_ms([&] { draw(true); }));
    }
    const double library = time_ms([&] { draw(false); });
    report("mode1_opaque", "opaque boxes and circles, mode 1 / mode 0", mode1, solid, "mode 0",
           false);
    std::printf("%-52s %8.2f ms (for comparison: %.1f times mode 0)\n",
                "  the same left to the library", library, library / solid);
}

void translucent(BITMAP* screen_bitmap) {
    BITMAP* sprite = create_bitmap_ex(32, 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            putpixel(sprite, x, y,
                     static_cast<int>(static_cast<unsigned>(x * 4) << 24 | 0x00804020u));
    use_mode(1);
    constexpr int sprites = 2000;
    const auto [ours, library] = time_pair(
        [&] {
            for (int i = 0; i < sprites; ++i)
                draw_translucent(screen_bitmap, sprite, (i * 37) % 600, (i * 53) % 440);
        },
        [&] {
            for (int i = 0; i < sprites; ++i)
                draw_trans_sprite(screen_bitmap, sprite, (i * 37) % 600, (i * 53) % 440);
        });
    report("drawtrans", "DrawTrans of 64 x 64 sprites, mode 1", ours, library, "library", true);
    constexpr int boxes = 100;
    const auto [box_ours, box_library] = time_pair(
        [&] {
            for (int i = 0; i < boxes; ++i)
                fill_rect(screen_bitmap, 0, 0, 639, 479, static_cast<int>(0x80102030u + i));
        },
        [&] {
            for (int i = 0; i < boxes; ++i)
                rectfill(screen_bitmap, 0, 0, 639, 479, static_cast<int>(0x80102030u + i));
        });
    report("translucent_boxes", "translucent FilledBox of the screen, mode 1", box_ours,
           box_library, "library", true);
    destroy_bitmap(sprite);
}

// Loading the picture as `new Bitmap(path)` does, against ffmpeg decoding it. Like is compared
// with like: our user time around the loading alone, against the user time that ffmpeg's own
// -benchmark reports for its decoding, without its start-up and the probing of the file. Each
// is the best of several rounds taken in turns.
void qoi_loading(std::string path) {
    namespace fs = std::filesystem;
    std::string made;
    if (path.empty()) {
        const std::string stem =
            (fs::temp_directory_path() / ("kaxo-qoi-bench-" + std::to_string(getpid()))).string();
        path = stem + ".qoi";
        made = stem + ".png";
        const std::string make = "convert -size 3000x2000 -seed 7 plasma:fractal '" + made +
                                 "' && ffmpeg -nostdin -loglevel error -y -i '" + made +
                                 "' -c:v qoi '" + path + "'";
        if (std::system(make.c_str()) != 0) {
            std::puts("no QOI picture could be made (ImageMagick and ffmpeg are needed)");
            return;
        }
    }
    // The module registers the file type, as it does for scripts.
    kaxo::qoi::register_qoi_types();
    // A load takes tens of milliseconds, so that more rounds are needed than for the others.
    constexpr int rounds = 15;
    double ours = 1e30, theirs = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const double start = kaxo::bench::user_seconds();
        BITMAP* bmp = load_bitmap(path.c_str(), nullptr);
        if (!bmp) std::abort();
        destroy_bitmap(bmp);
        ours = std::min(ours, kaxo::bench::user_seconds() - start);
        int pictures = 0;
        const double t = kaxo::bench::ffmpeg_decode_seconds(path, pictures);
        if (t < 0 || pictures != 1) {
            std::puts("ffmpeg could not decode the QOI picture");
            return;
        }
        theirs = std::min(theirs, t);
    }
    report("qoi", "loading a large QOI picture into a bitmap", 1e3 * ours, 1e3 * theirs,
           "ffmpeg's decoding", false);
    if (!made.empty()) {
        fs::remove(made);
        fs::remove(path);
    }
}

std::vector<std::uint8_t> bytes_of(const std::string& path) {
    std::vector<std::uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t block[65536];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0)
            out.insert(out.end(), block, block + got);
        std::fclose(f);
    }
    return out;
}

PACKFILE* stream_of(const std::vector<std::uint8_t>& bytes) {
    kaxo::Buffer buffer = kaxo::Buffer::allocate(bytes.size());
    if (!buffer) std::abort();
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    return kaxo::open_memory_stream(std::move(buffer));
}

// The colours of a 32-bit bitmap, without alpha (the library's readers leave it 0). Of palette
// pictures only the 6 bits of each component that the library's reader keeps.
std::uint64_t colour_sum(BITMAP* bmp, bool palette) {
    const std::uint32_t kept = palette ? 0xFCFCFC : 0xFFFFFF;
    std::uint64_t sum = 0;
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x)
            sum = sum * 31 + (static_cast<std::uint32_t>(getpixel(bmp, x, y)) & kept);
    return sum;
}

// libjpeg-turbo's own decoding of the file's bytes into a buffer of 32-bit pixels, the way its
// documentation shows, with its defaults (accurate integer transform, smooth upsampling).
std::vector<std::uint32_t> jpeg_library(const std::vector<std::uint8_t>& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    std::vector<std::uint32_t> pixels(std::size_t{info.output_width} * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            pixels.data() + std::size_t{info.output_scanline} * info.output_width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// The same sum as colour_sum over pixels 0xAARRGGBB, row after row.
std::uint64_t colour_sum(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t sum = 0;
    for (const std::uint32_t p : pixels)
        sum = sum * 31 + (p & 0xFFFFFF);
    return sum;
}

// Large pictures loaded as the Bitmap constructor loads them (our decoder with its checks, from
// the bytes of the file), against the media library's reader alone over the same bytes. Both
// must give the same colours.
void picture_loading() {
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("kaxo_bench_pictures_" + std::to_string(getpid())))
                                .string();
    const std::string make =
        "mkdir -p " + dir + " && cd " + dir +
        " && convert -size 3000x2000 -seed 7 plasma:fractal big.ppm"
        " && convert big.ppm -dither None -colors 200 -compress RLE BMP3:rle8.bmp"
        " && convert big.ppm -type TrueColor BMP3:plain.bmp"
        " && convert big.ppm -dither None -colors 64 few.ppm"
        " && ffmpeg -nostdin -loglevel error -y -i few.ppm -pix_fmt bgr24 -rle 1 rle.tga"
        " && convert big.ppm -quality 90 baseline.jpg"
        " && convert big.ppm -quality 90 -interlace JPEG progressive.jpg";
    if (std::system(make.c_str()) != 0) {
        std::puts("no pictures could be made (ImageMagick and ffmpeg are needed)");
        return;
    }
    const struct {
        const char *key, *what, *file, *type;
        BITMAP* (*library)(PACKFILE*, RGB*);
        bool palette;
    } cases[] = {
        {"bmp_rle8", "loading a 3000 x 2000 RLE8 BMP", "rle8.bmp", "bmp", load_bmp_pf, true},
        {"bmp_plain", "loading a 3000 x 2000 24-bit BMP", "plain.bmp", "bmp", load_bmp_pf, false},
        {"tga_rle", "loading a 3000 x 2000 run-length TGA", "rle.tga", "tga", load_tga_pf, false},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = bytes_of(dir + "/" + c.file);
        const auto load = [&](bool ours) {
            PACKFILE* stream = stream_of(bytes);
            PALETTE palette;
            BITMAP* bmp =
                ours ? image_load_pf(stream, nullptr, c.type) : c.library(stream, palette);
            pack_fclose(stream);
            if (!bmp) std::abort();
            return bmp;
        };
        BITMAP* ours = load(true);
        BITMAP* library = load(false);
        const bool same = colour_sum(ours, c.palette) == colour_sum(library, c.palette);
        destroy_bitmap(ours);
        destroy_bitmap(library);
        const auto [ours_ms, library_ms] =
            time_pair([&] { destroy_bitmap(load(true)); }, [&] { destroy_bitmap(load(false)); });
        report(c.key, c.what, ours_ms, library_ms, "library", false);
        std::printf("%-52s %s\n", "  the same colours by checksum", same ? "yes" : "NO");
        // Other pixels are no figure: the figure misses its target.
        if (!same) std::printf("RATIO %s 999\n", c.key);
    }
    // JPEG as the Bitmap constructor loads it, against libjpeg-turbo decoding the same bytes.
    const struct {
        const char *key, *what, *file;
    } jpegs[] = {
        {"jpg_baseline", "loading a 3000 x 2000 baseline JPEG", "baseline.jpg"},
        {"jpg_progressive", "loading a 3000 x 2000 progressive JPEG", "progressive.jpg"},
    };
    for (const auto& c : jpegs) {
        const std::vector<std::uint8_t> bytes = bytes_of(dir + "/" + c.file);
        const auto load = [&] {
            PACKFILE* stream = stream_of(bytes);
            BITMAP* bmp = image_load_pf(stream, nullptr, "jpg");
            pack_fclose(stream);
            if (!bmp) std::abort();
            return bmp;
        };
        BITMAP* ours = load();
        const bool same = colour_sum(ours, false) == colour_sum(jpeg_library(bytes));
        destroy_bitmap(ours);
        const auto [ours_ms, library_ms] =
            time_pair([&] { destroy_bitmap(load()); }, [&] { (void)jpeg_library(bytes); });
        report(c.key, c.what, ours_ms, library_ms, "libjpeg-turbo", false);
        std::printf("%-52s %s\n", "  the same colours by checksum", same ? "yes" : "NO");
        if (!same) std::printf("RATIO %s 999\n", c.key);
    }
    std::system(("rm -rf " + dir).c_str());
}

} // namespace

// A 640 x 480 true-colour picture onto an 8-bit bitmap, each pixel taking its nearest palette
// entry, against copying it onto a 32-bit one. The picture is smooth colour waves with seeded
// noise, so that neighbouring pixels seldom fall into one cell of the map.
void palette_mapping() {
    constexpr int w = 640, h = 480;
    set_palette(default_palette);
    // The colour fields that a 32-bit graphics mode sets, which no mode has set here; the other
    // figures keep the library's own.
    const int shifts[] = {_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32, _rgb_a_shift_32};
    _rgb_r_shift_32 = 16, _rgb_g_shift_32 = 8, _rgb_b_shift_32 = 0, _rgb_a_shift_32 = 24;
    BITMAP* picture = create_bitmap_ex(32, w, h);
    BITMAP* deep = create_bitmap_ex(32, w, h);
    BITMAP* mapped = create_bitmap_ex(8, w, h);
    unsigned noise = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const auto wave = [&](double f, double p) {
                return std::clamp(static_cast<int>(127.5 + 100 * std::sin(f * x + p * y) +
                                                   static_cast<int>(noise >> 27) - 16),
                                  0, 255);
            };
            putpixel(picture, x, y,
                     makecol32(wave(0.021, 0.013), wave(0.008, 0.031), wave(0.017, -0.02)));
        }
    blit_colours(picture, mapped, 0, 0, 0, 0, w, h); // builds the map
    constexpr int copies = 50;
    const auto [ours, copy] = time_pair(
        [&] {
            for (int i = 0; i < copies; ++i)
                blit_colours(picture, mapped, 0, 0, 0, 0, w, h);
        },
        [&] {
            for (int i = 0; i < copies; ++i)
                blit(picture, deep, 0, 0, 0, 0, w, h);
        });
    // Every pixel is held to the truly nearest entry, within the map's rounding.
    int far = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = getpixel(picture, x, y);
            const auto d = [&](int e) {
                return std::hypot(getr32(c) - getr8(e), getg32(c) - getg8(e), getb32(c) - getb8(e));
            };
            double best = 1e9;
            for (int e = 0; e < 256; ++e)
                best = std::min(best, d(e));
            if (d(getpixel(mapped, x, y)) > best + 7 * std::sqrt(3.0)) ++far;
        }
    std::printf("%-52s %d of %d\n", "  pixels further than the map's rounding", far, w * h);
    report("palette_map", "640 x 480 true colour to the 8-bit palette", ours, copy, "32-bit copy",
           false);
    destroy_bitmap(mapped);
    destroy_bitmap(deep);
    destroy_bitmap(picture);
    _rgb_r_shift_32 = shifts[0], _rgb_g_shift_32 = shifts[1], _rgb_b_shift_32 = shifts[2];
    _rgb_a_shift_32 = shifts[3];
}

int main(int argc, char** argv) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    // Pixels laid out as on the program's X11 screens (red in bits 16 to 23), where the media
    // library's defaults without a screen put red at the bottom.
    _rgb_r_shift_32 = 16, _rgb_g_shift_32 = 8, _rgb_b_shift_32 = 0, _rgb_a_shift_32 = 24;
    BITMAP* screen_bitmap = create_bitmap_ex(32, 640, 480);
    clear_to_color(screen_bitmap, 0x00336699);
    shapes(screen_bitmap);
    translucent(screen_bitmap);
    destroy_bitmap(screen_bitmap);
    palette_mapping();
    qoi_loading(argc > 1 ? argv[1] : "");
    picture_loading();
    return 0;
}
