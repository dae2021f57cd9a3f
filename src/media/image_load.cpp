#include "media/image_load.h"

#include "core/buffer.h"
#include "core/save.h"
#include "core/streams.h"
#include "core/util.h"
#include "media/image_codecs.h"
#include "media/jpeg_check.h"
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
constexpr long max_read_step = 16 << 20;
constexpr std::int64_t max_side = 32767;
constexpr std::int64_t max_pixels = 1 << 27;

std::span<const ImageCodec> codecs;

bool same_type(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The media library's loaders trust their headers: sizes that no picture has would let them
// allocate or write without bounds. These checks refuse such headers before the library
// reads them.
bool plausible_size(std::int64_t w, std::int64_t h) {
    return w > 0 && h > 0 && w <= max_side && h <= max_side && w * h <= max_pixels;
}

bool plausible_bmp(std::span<const std::uint8_t> b) {
    constexpr std::size_t file_header = 14;
    if (b.size() < file_header + 12 || b[0] != 'B' || b[1] != 'M') return false;
    const std::uint32_t info = le(b, 14, 4);
    std::int64_t w, h;
    int bits;
    std::uint32_t compression = 0, colours = 0;
    if (info == 12) {
        w = static_cast<std::int16_t>(le(b, 18, 2));
        h = static_cast<std::int16_t>(le(b, 20, 2));
        bits = static_cast<int>(le(b, 24, 2));
    } else {
        if (info < 40 || info > 124 || b.size() < file_header + 40) return false;
        w = static_cast<std::int32_t>(le(b, 18, 4));
        h = static_cast<std::int32_t>(le(b, 22, 4));
        bits = static_cast<int>(le(b, 28, 2));
        compression = le(b, 30, 4);
        colours = le(b, 46, 4);
    }
    if (h < 0) h = -h;
    const bool known_bits =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!plausible_size(w, h) || !known_bits || compression > 3 || colours > 256) return false;
    // Unpacked rows must all be there: a file cut short is no picture.
    constexpr std::uint32_t rle8 = 1, rle4 = 2;
    if (compression == rle8 || compression == rle4) return true;
    const std::int64_t row = (w * bits + 31) / 32 * 4;
    return static_cast<std::int64_t>(b.size()) >= static_cast<std::int64_t>(le(b, 10, 4)) + row * h;
}

bool plausible_pcx(std::span<const std::uint8_t> b) {
    constexpr std::size_t header = 128;
    if (b.size() < header || b[0] != 0x0A) return false;
    const std::int64_t w = static_cast<std::int64_t>(le(b, 8, 2)) - le(b, 4, 2) + 1;
    const std::int64_t h = static_cast<std::int64_t>(le(b, 10, 2)) - le(b, 6, 2) + 1;
    const int bits = b[3], planes = b[65];
    const std::uint32_t line = le(b, 66, 2);
    return plausible_size(w, h) && bits == 8 && (planes == 1 || planes == 3) && line >= w &&
           line <= max_side + 1;
}

bool plausible_tga(std::span<const std::uint8_t> b) {
    constexpr std::size_t header = 18;
    if (b.size() < header) return false;
    const int map_type = b[1], type = b[2] & ~0x08;
    const std::uint32_t first = le(b, 3, 2), colours = le(b, 5, 2);
    const int entry = b[7], bits = b[16];
    if (map_type > 1 || type < 1 || type > 3) return false;
    if (map_type == 1 &&
        (first + colours > 256 || (entry != 15 && entry != 16 && entry != 24 && entry != 32)))
        return false;
    if (type == 1 && map_type != 1) return false;
    const bool known_bits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    return plausible_size(le(b, 12, 2), le(b, 14, 2)) && known_bits;
}

// The PNG library would correct the gamma of files that carry one, so that what another
// program wrote would not read back as the same numbers.
void keep_png_values() {
    _png_screen_gamma = 0.0;
}

BITMAP* load_png_values(PACKFILE* stream, RGB* palette) {
    keep_png_values();
    return load_png_pf(stream, palette);
}

// The library reads only the two oldest BMP info headers; the later ones (which most programs
// write today) begin with the same 40 bytes, so the rest is dropped and the pixel offset moved.
void shorten_bmp_header(StreamBytes& b) {
    constexpr std::size_t file_header = 14, classic = 40, masks = 12;
    constexpr std::uint32_t bitfields = 3;
    const std::uint32_t info = le(b, 14, 4);
    if (info <= classic) return;
    const std::size_t kept = classic + (le(b, 30, 4) == bitfields ? masks : 0);
    if (info < kept) return;
    const std::size_t dropped = info - kept;
    b.erase(b.begin() + static_cast<long>(file_header + kept),
            b.begin() + static_cast<long>(file_header + info));
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(14, classic);
    const std::uint32_t offset = le(b, 10, 4);
    put(10, offset > dropped ? static_cast<std::uint32_t>(offset - dropped) : 0);
}

bool prepared_bmp(StreamBytes& b) {
    if (!plausible_bmp(b)) return false;
    shorten_bmp_header(b);
    return true;
}

bool prepared_pcx(StreamBytes& b) {
    return plausible_pcx(b);
}

bool prepared_tga(StreamBytes& b) {
    return plausible_tga(b);
}

using LibraryLoader = BITMAP* (*)(PACKFILE*, RGB*);

// Reads the image whole, checks its header and hands the library a stream over the bytes.
BITMAP* load_checked(PACKFILE* stream, RGB* palette, LibraryLoader load,
                     bool (*prepared)(StreamBytes&)) {
    StreamBytes bytes = read_stream(stream);
    if (!prepared(bytes)) return nullptr;
    Buffer buffer = Buffer::allocate(bytes.size());
    if (!buffer) return nullptr;
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    PACKFILE* copy = open_memory_stream(std::move(buffer));
    if (!copy) return nullptr;
    BITMAP* bmp = load(copy, palette);
    pack_fclose(copy);
    return bmp;
}

BITMAP* load_jpeg(PACKFILE* stream) {
    StreamBytes bytes = read_stream(stream);
    if (bytes.size() > INT_MAX || !jpeg_is_plausible(bytes)) return nullptr;
    return load_memory_jpg(bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

} // namespace

StreamBytes read_stream(PACKFILE* stream) {
    StreamBytes bytes;
    long step = read_step;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + static_cast<std::size_t>(step));
        const long got = pack_fread(bytes.data() + used, step, stream);
        bytes.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < step) return bytes;
        // Larger reads for larger files, so that a file of any size takes few of them.
        if (step < max_read_step) step *= 2;
    }
}

bool image_file_is_plausible(const char* path) {
    const char* extension = ut_file_extension(path);
    bool (*prepared)(StreamBytes&) = nullptr;
    if (same_type(extension, "bmp")) prepared = prepared_bmp;
    if (same_type(extension, "pcx")) prepared = prepared_pcx;
    if (same_type(extension, "tga")) prepared = prepared_tga;
    if (!prepared) return true;
    const Buffer file = read_file(path);
    if (!file) return false;
    StreamBytes bytes(file.data(), file.data() + file.size());
    return prepared(bytes);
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

int save_image_file(LibrarySaver save, const char* path, BITMAP* bmp, const RGB* palette) {
    // The savers write to a name only, so they write a file of their own, which is then saved
    // as every file is. They overlook a failed write of the file's last bytes, which their
    // stream makes only when it closes the file; the stream leaves that error in the library's
    // error number.
    const Saved saved = save_through_file(path, [&](const char* name) {
        *allegro_errno = 0;
        return save(name, bmp, palette) == 0 && *allegro_errno == 0;
    });
    return saved.error;
}

void register_jpeg_type(js_State*) {
    jpgalleg_init();
}

void register_png_type(js_State*) {
    keep_png_values();
    register_png_file_type();
}

} // namespace kaxo::media

extern "C" BITMAP* image_load_pf(PACKFILE* stream, RGB* palette, const char* type) {
    using namespace kaxo::media;
    if (!stream || !type) return nullptr;
    const std::string_view name = type;
    try {
        if (same_type(name, "bmp")) return load_checked(stream, palette, load_bmp_pf, prepared_bmp);
        if (same_type(name, "pcx")) return load_checked(stream, palette, load_pcx_pf, prepared_pcx);
        if (same_type(name, "tga")) return load_checked(stream, palette, load_tga_pf, prepared_tga);
        if (same_type(name, "jpg")) return load_jpeg(stream);
        if (same_type(name, "png")) return load_png_values(stream, palette);
        if (const ImageCodec* codec = find_image_codec(name)) return codec->load(stream);
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}
