// JPEG files through libjpeg-turbo, into the same finished pixels as the other decoders: every
// layout that encoders write (baseline, progressive, arithmetic, restarts, grey, RGB, any chroma
// sampling, scans of one component or of several), with the library's default accurate integer
// transform and smooth upsampling. CMYK and YCCK files become RGB as ImageMagick shows them.
#include "media/picture.h"

#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace kaxo::media {

namespace {

// More scans than any encoder writes (about ten): the library takes a scan that codes the same
// coefficients again without a warning, and thousands of such scans of a few bytes each over a
// large picture would take minutes to decode.
constexpr int most_scans = 500;

// The manager that the library calls on errors, warnings and progress: `jpeg` must come first,
// so that the library's pointer to it is a pointer to the whole.
struct Handlers {
    jpeg_error_mgr jpeg;
    jpeg_progress_mgr progress;
    std::jmp_buf leave;
    // Whether the headers before the first scan have been read.
    bool past_headers;
};

[[noreturn]] void leave(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Handlers*>(info->err)->leave, 1);
}

// A warning is the library guessing at data that is missing or damaged (a file cut short
// reads as if it ended there): such a file is refused, never shown as whole. One warning is not
// of damage: bytes between two of the headers before the first scan, which some cameras pad
// their segments with, and which the library skips as djpeg and ImageMagick show. Trace
// messages (levels 0 and above) are dropped.
void on_message(j_common_ptr info, int level) {
    if (level >= 0) return;
    const auto* handlers = reinterpret_cast<const Handlers*>(info->err);
    if (!handlers->past_headers && info->err->msg_code == JWRN_EXTRANEOUS_DATA) return;
    leave(info);
}

void on_progress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > most_scans) leave(info);
}

// Blue, green, red and alpha bytes make the 0xAARRGGBB of a picture where the low byte comes
// first; the library sets the alpha bytes to 255.
constexpr J_COLOR_SPACE pixel_order =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// CMYK as ImageMagick turns it into sRGB: the stored bytes of Adobe's files are the inverted
// inks, so that each colour is its byte times the black byte, scaled down and truncated.
std::uint32_t rgb_of_cmyk(const JSAMPLE* p) {
    const unsigned k = p[3];
    const auto channel = [k](unsigned ink) { return ink * k / 255; };
    return 0xFF000000u | channel(p[0]) << 16 | channel(p[1]) << 8 | channel(p[2]);
}

// The library leaves by a long jump at any error or warning: nothing in this frame has a
// destructor, and the row of inks it decodes CMYK through belongs to the caller.
bool read_jpeg(jpeg_decompress_struct& info, Handlers& handlers, std::span<const std::uint8_t> file,
               PictureTarget& target, PictureShape& out, std::vector<JSAMPLE>& inks) {
    if (setjmp(handlers.leave)) return false;
    jpeg_create_decompress(&info);
    info.progress = &handlers.progress;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    handlers.past_headers = true;
    if (!plausible_picture_size(info.image_width, info.image_height)) return false;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : pixel_order;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    std::uint32_t* pixels = target.place(out.width, out.height);
    if (cmyk) inks.resize(std::size_t{info.output_width} * 4);
    while (info.output_scanline < info.output_height) {
        std::uint32_t* row = pixels + std::size_t{info.output_scanline} * info.output_width;
        JSAMPROW into = cmyk ? inks.data() : reinterpret_cast<JSAMPROW>(row);
        if (jpeg_read_scanlines(&info, &into, 1) != 1) return false;
        if (cmyk)
            for (JDIMENSION x = 0; x < info.output_width; ++x)
                row[x] = rgb_of_cmyk(&inks[std::size_t{x} * 4]);
    }
    // The rest of the file up to its end marker, so that a file cut after its last row of
    // pixels is refused too; bytes after the end marker are no part of the picture.
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

std::optional<PictureShape> decode_jpeg(std::span<const std::uint8_t> file, PictureTarget& target) {
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) return std::nullopt;
    jpeg_decompress_struct info{};
    Handlers handlers{};
    info.err = jpeg_std_error(&handlers.jpeg);
    handlers.jpeg.error_exit = leave;
    handlers.jpeg.emit_message = on_message;
    handlers.progress.progress_monitor = on_progress;
    PictureShape picture;
    std::vector<JSAMPLE> inks;
    bool read = false;
    try {
        read = read_jpeg(info, handlers, file, target, picture, inks);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    if (!read) return std::nullopt;
    return picture;
}

} // namespace kaxo::media
