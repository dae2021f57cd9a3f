// The QOI module: QOI bitmaps for the media library (file type "qoi" and a datafile object),
// and `SaveQoiImage`, which writes the render target.
#include "qoi.h"

#include "core/log.h"
#include "core/save.h"
#include "core/util.h"
#include "media/bitmap.h"
#include "media/image_load.h"
#include "media/picture.h"
#include "qoi_module.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace kaxo::qoi {

namespace {

constexpr int rgba = 4;

// Read whole with one plain read: the media library's file streams move big files in small
// steps, which would take longer than decoding them.
BITMAP* load_file(const char* name, RGB*) {
    const Buffer bytes = read_file(name);
    return bytes ? load_bytes(bytes.bytes()) : nullptr;
}

void* load_datafile(PACKFILE* stream, long) {
    return load_pf(stream);
}

void destroy_datafile(void* data) {
    destroy_bitmap(static_cast<BITMAP*>(data));
}

void save_qoi_image(script::Call& call) {
    const std::string path = call.string(1);
    if (const Saved saved = save_bitmap(media::target(), path.c_str()); !saved)
        script::fail("Can't save screen to QOI file '%s': %s", path.c_str(),
                     saved.message().c_str());
}

} // namespace

BITMAP* load_pf(PACKFILE* stream) {
    try {
        return load_bytes(media::read_stream(stream));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BITMAP* load_bytes(std::span<const std::uint8_t> bytes) {
    try {
        Desc desc;
        // A bitmap is bounded as every loaded picture is, below the format's own limit.
        if (!read_header(bytes, desc) || !media::plausible_picture_size(desc.width, desc.height))
            return nullptr;
        media::BitmapPtr bmp =
            media::new_bitmap(32, static_cast<int>(desc.width), static_cast<int>(desc.height));
        const std::size_t width = desc.width, height = desc.height;
        const auto row = [&](std::size_t y) {
            return reinterpret_cast<std::uint32_t*>(bmp->line[y]);
        };
        // A memory bitmap keeps its rows in one block, which the decoder then fills in one pass.
        const auto start = reinterpret_cast<std::uintptr_t>(row(0));
        bool one_block = true;
        for (std::size_t y = 1; y < height && one_block; ++y)
            one_block = reinterpret_cast<std::uintptr_t>(row(y)) == start + y * width * 4;
        std::vector<std::uint32_t> apart;
        if (!one_block) apart.resize(width * height);
        const std::span<std::uint32_t> pixels =
            one_block ? std::span(row(0), width * height) : std::span(apart);
        if (!decode_packed(bytes, {_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32,
                                   _rgb_a_shift_32, pixels}))
            return nullptr;
        if (!one_block) {
            for (std::size_t y = 0; y < height; ++y)
                std::copy_n(apart.data() + y * width, width, row(y));
        }
        return bmp.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Saved save_bitmap(BITMAP* bmp, const char* path) {
    try {
        const std::vector<std::uint8_t> pixels = media::true_colours(bmp);
        const Desc desc{static_cast<std::uint32_t>(bmp->w), static_cast<std::uint32_t>(bmp->h),
                        rgba, srgb};
        const std::vector<std::uint8_t> bytes = encode(pixels, desc);
        if (bytes.empty()) return Saved::failure(EIO);
        return save_file(path, bytes);
    } catch (const std::bad_alloc&) {
        return Saved::failure(ENOMEM);
    }
}

void register_qoi_types() {
    register_bitmap_file_type("qoi", load_file, nullptr);
    register_datafile_object(DAT_ID('Q', 'O', 'I', ' '), load_datafile, destroy_datafile);
}

void init_qoi(js_State* J) {
    message(">>> %s\n", "init_qoi");
    register_qoi_types();
    static constexpr script::Function functions[] = {
        {"SaveQoiImage", 1, script::native<save_qoi_image>},
    };
    script::define_functions(J, functions);
}

} // namespace kaxo::qoi
