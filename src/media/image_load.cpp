#include "media/image_load.h"

#include "media/image_codecs.h"
#include "media/media.h"

#include <allegro.h>
#include <jpgalleg.h>
#include <loadpng.h>

#include <climits>
#include <cstring>
#include <new>
#include <strings.h>

namespace kaxo::media {

namespace {

constexpr long read_step = 65536;

std::span<const ImageCodec> codecs;

bool same_type(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

BITMAP* load_jpeg(PACKFILE* stream) {
    std::vector<std::uint8_t> bytes = read_stream(stream);
    if (bytes.empty() || bytes.size() > INT_MAX) return nullptr;
    return load_memory_jpg(bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

} // namespace

std::vector<std::uint8_t> read_stream(PACKFILE* stream) {
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + read_step);
        const long got = pack_fread(bytes.data() + used, read_step, stream);
        bytes.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < read_step) return bytes;
    }
}

void set_image_codecs(std::span<const ImageCodec> table) {
    codecs = table;
}

const ImageCodec* find_image_codec(std::string_view type) {
    for (const ImageCodec& codec : codecs) {
        for (const char* name : codec.types) {
            if (same_type(type, name)) return &codec;
        }
    }
    return nullptr;
}

void register_jpeg_type(js_State*) {
    jpgalleg_init();
}

void register_png_type(js_State*) {
    register_png_file_type();
}

} // namespace kaxo::media

extern "C" BITMAP* image_load_pf(PACKFILE* stream, RGB* palette, const char* type) {
    using namespace kaxo::media;
    if (!stream || !type) return nullptr;
    const std::string_view name = type;
    try {
        if (same_type(name, "bmp")) return load_bmp_pf(stream, palette);
        if (same_type(name, "pcx")) return load_pcx_pf(stream, palette);
        if (same_type(name, "tga")) return load_tga_pf(stream, palette);
        if (same_type(name, "jpg")) return load_jpeg(stream);
        if (same_type(name, "png")) return load_png_pf(stream, palette);
        if (const ImageCodec* codec = find_image_codec(name)) return codec->load(stream);
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}
