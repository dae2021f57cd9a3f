// The QOI module: QOI bitmaps for the media library (file type "qoi" and a datafile object),
// and `SaveQoiImage`, which writes the render target.
#include "qoi.h"

#include "core/log.h"
#include "media/bitmap.h"
#include "media/image_load.h"
#include "qoi_module.h"

#include <allegro.h>

#include <new>
#include <string>

namespace kaxo::qoi {

namespace {

constexpr int rgba = 4;

struct PackCloser {
    void operator()(PACKFILE* f) const noexcept { pack_fclose(f); }
};

BITMAP* load_file(const char* name, RGB*) {
    const std::unique_ptr<PACKFILE, PackCloser> stream(pack_fopen(name, F_READ));
    return stream ? load_pf(stream.get()) : nullptr;
}

void* load_datafile(PACKFILE* stream, long) {
    return load_pf(stream);
}

void destroy_datafile(void* data) {
    destroy_bitmap(static_cast<BITMAP*>(data));
}

void save_qoi_image(script::Call& call) {
    const std::string path = call.string(1);
    if (!save_bitmap(media::target(), path.c_str()))
        script::fail("Can't save screen to QOI file '%s'", path.c_str());
}

} // namespace

BITMAP* load_pf(PACKFILE* stream) {
    try {
        const std::vector<std::uint8_t> bytes = media::read_stream(stream);
        Desc desc;
        const std::vector<std::uint8_t> pixels = decode(bytes, desc, rgba);
        if (pixels.empty()) return nullptr;
        if (desc.width > INT_MAX || desc.height > INT_MAX) return nullptr;
        media::BitmapPtr bmp =
            media::new_bitmap(32, static_cast<int>(desc.width), static_cast<int>(desc.height));
        const std::uint8_t* p = pixels.data();
        for (int y = 0; y < bmp->h; ++y) {
            std::uint8_t* row = bmp->line[y];
            for (int x = 0; x < bmp->w; ++x, p += rgba) {
                std::uint8_t* q = row + x * rgba;
                q[_rgb_r_shift_32 / 8] = p[0];
                q[_rgb_g_shift_32 / 8] = p[1];
                q[_rgb_b_shift_32 / 8] = p[2];
                q[_rgb_a_shift_32 / 8] = p[3];
            }
        }
        return bmp.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool save_bitmap(BITMAP* bmp, const char* path) {
    try {
        const std::vector<std::uint8_t> pixels = media::true_colours(bmp);
        const Desc desc{static_cast<std::uint32_t>(bmp->w), static_cast<std::uint32_t>(bmp->h),
                        rgba, srgb};
        return write_file(path, pixels, desc) != 0;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void init_qoi(js_State* J) {
    message(">>> %s\n", "init_qoi");
    register_bitmap_file_type("qoi", load_file, nullptr);
    register_datafile_object(DAT_ID('Q', 'O', 'I', ' '), load_datafile, destroy_datafile);
    static constexpr script::Function functions[] = {
        {"SaveQoiImage", 1, script::native<save_qoi_image>},
    };
    script::define_functions(J, functions);
}

} // namespace kaxo::qoi
