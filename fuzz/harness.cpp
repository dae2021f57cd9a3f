#include "harness.h"

#include "core/buffer.h"
#include "core/streams.h"
#include "media/picture_formats.h"
#include "qoi.h"
#include "webp.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

namespace {

constexpr const char* qoi_types[] = {"qoi"};
constexpr const char* webp_types[] = {"wep", "web", "webp"};
// The Linux program's picture formats, which the harnesses load pictures and fonts through.
constexpr kaxo::media::PictureFormat picture_formats[] = {
    kaxo::media::bmp_format,
    kaxo::media::pcx_format,
    kaxo::media::tga_format,
    kaxo::media::jpeg_format,
    kaxo::media::png_format,
    {qoi_types, "QOI", kaxo::qoi::load_pf, "SaveQoiImage", kaxo::qoi::save_bitmap},
    {webp_types, "WEBP", kaxo::webp::load_pf, "SaveWebpImage", kaxo::webp::save_bitmap},
};

BITMAP* the_canvas = nullptr;

// Keeps a sum of bytes read, so that the reads stay in the program.
void keep(unsigned sum) {
    static volatile unsigned kept;
    kept = kept + sum;
}

} // namespace

void start_media() {
    if (the_canvas) return;
    install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit);
    // The FLIC player and the MIDI measure run on the library's timer, as in the program.
    install_timer();
    set_color_depth(32);
    kaxo::media::set_picture_formats(picture_formats);
    the_canvas = create_bitmap_ex(32, 320, 200);
}

BITMAP* canvas() {
    return the_canvas;
}

PACKFILE* memory_stream(Bytes bytes) {
    kaxo::Buffer buffer = kaxo::Buffer::allocate(bytes.size());
    if (!buffer) return nullptr;
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    return kaxo::open_memory_stream(std::move(buffer));
}

std::string as_file(Bytes bytes, const char* extension) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kaxo-fuzz-" + std::to_string(getpid()) + "." + extension))
                                 .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
    return path;
}

void touch(const void* data, std::size_t size) {
    const auto* p = static_cast<const volatile std::uint8_t*>(data);
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += p[i];
    keep(sum);
}

void draw(BITMAP* bmp) {
    BITMAP* c = the_canvas;
    clear_to_color(c, makecol32(40, 80, 120));
    // Blits convert between depths; sprites and stretching want the canvas's depth.
    blit(bmp, c, 0, 0, 0, 0, bmp->w, bmp->h);
    if (bitmap_color_depth(bmp) == 32 || bitmap_color_depth(bmp) == 8)
        draw_sprite(c, bmp, 7 - bmp->w / 2, 5 - bmp->h / 2);
    if (bitmap_color_depth(bmp) == 32) stretch_blit(bmp, c, 0, 0, bmp->w, bmp->h, 10, 10, 33, 17);
    const int w = std::min(bmp->w, 64), h = std::min(bmp->h, 64);
    unsigned sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum += static_cast<unsigned>(getpixel(bmp, x, y));
    keep(sum);
}

void draw_every_glyph(FONT* font) {
    BITMAP* c = the_canvas;
    const int ranges = get_font_ranges(font);
    for (int r = 0; r < ranges; ++r) {
        const int first = get_font_range_begin(font, r), last = get_font_range_end(font, r);
        // A long range is sampled: its glyphs are alike, and the run must stay fast.
        const int step = std::max(1, (last - first) / 512);
        for (int code = first; code <= last && code >= 0; code += step) {
            char text[8];
            usetc(text + usetc(text, code), 0);
            textout_ex(c, font, text, 3, 4, makecol32(255, 255, 255), makecol32(0, 0, 0));
            textout_ex(c, font, text, -2, 190, makecol32(255, 0, 0), -1);
            (void)text_length(font, text);
        }
    }
    (void)text_height(font);
}

} // namespace fuzz
