// The two image formats that the PDF library cannot read itself: PPM and uncompressed BMP.
#include "pdf_document.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace kaxo::pdf {

namespace {

// Images beyond this many pixels are refused before any allocation.
constexpr std::int64_t max_pixels = std::int64_t{1} << 26;

void check_size(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width * height > max_pixels)
        throw Failure("unsupported image size");
}

class PpmReader {
  public:
    explicit PpmReader(std::span<const std::uint8_t> b) : b_(b) {}

    // A decimal number after white space and comments.
    int number() {
        for (;;) {
            while (at_ < b_.size() && std::isspace(b_[at_]))
                ++at_;
            if (at_ < b_.size() && b_[at_] == '#') {
                while (at_ < b_.size() && b_[at_] != '\n')
                    ++at_;
                continue;
            }
            break;
        }
        if (at_ >= b_.size() || !std::isdigit(b_[at_])) throw Failure("damaged PPM image");
        std::int64_t v = 0;
        while (at_ < b_.size() && std::isdigit(b_[at_])) {
            v = v * 10 + (b_[at_++] - '0');
            if (v > std::numeric_limits<int>::max()) throw Failure("damaged PPM image");
        }
        return static_cast<int>(v);
    }
    std::size_t& at() { return at_; }

  private:
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 2;
};

std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

} // namespace

RgbImage decode_ppm(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '3'))
        throw Failure("not a PPM image");
    const bool binary = bytes[1] == '6';
    PpmReader r(bytes);
    RgbImage image;
    image.width = r.number();
    image.height = r.number();
    const int max = r.number();
    check_size(image.width, image.height);
    if (max < 1 || max > 65535) throw Failure("damaged PPM image");
    const std::size_t samples = static_cast<std::size_t>(image.width) * image.height * 3;
    image.rgb.resize(samples);
    auto scale = [&](int v) { return static_cast<std::uint8_t>(std::min(v, max) * 255 / max); };
    if (binary) {
        ++r.at(); // the single white space after the maximum
        const std::size_t per_sample = max > 255 ? 2 : 1;
        if (bytes.size() < r.at() || (bytes.size() - r.at()) / per_sample < samples)
            throw Failure("damaged PPM image");
        for (std::size_t i = 0; i < samples; ++i) {
            const std::size_t at = r.at() + i * per_sample;
            const int v = per_sample == 2 ? bytes[at] << 8 | bytes[at + 1] : bytes[at];
            image.rgb[i] = scale(v);
        }
    } else {
        for (std::size_t i = 0; i < samples; ++i)
            image.rgb[i] = scale(r.number());
    }
    return image;
}

RgbImage decode_bmp(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t file_header = 14, min_info_header = 40;
    if (bytes.size() < file_header + min_info_header || bytes[0] != 'B' || bytes[1] != 'M')
        throw Failure("not a BMP image");
    const std::uint32_t data_offset = le(bytes, 10, 4);
    const std::uint32_t info_size = le(bytes, 14, 4);
    const auto width = static_cast<std::int32_t>(le(bytes, 18, 4));
    const auto raw_height = static_cast<std::int32_t>(le(bytes, 22, 4));
    const std::uint32_t bits = le(bytes, 28, 2);
    const std::uint32_t compression = le(bytes, 30, 4);
    constexpr std::uint32_t uncompressed = 0, bitfields = 3;
    if (info_size < min_info_header || (compression != uncompressed && compression != bitfields) ||
        (bits != 8 && bits != 24 && bits != 32) ||
        raw_height == std::numeric_limits<std::int32_t>::min())
        throw Failure("unsupported BMP image");
    const bool top_down = raw_height < 0;
    const std::int32_t height = top_down ? -raw_height : raw_height;
    check_size(width, height);
    const std::size_t row_bytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    if (data_offset > bytes.size() ||
        (bytes.size() - data_offset) / row_bytes < static_cast<std::size_t>(height))
        throw Failure("damaged BMP image");
    std::uint32_t colours = bits == 8 ? le(bytes, 46, 4) : 0;
    if (bits == 8 && (colours == 0 || colours > 256)) colours = 256;
    const std::size_t palette_at = file_header + info_size;
    if (bits == 8 && (palette_at > data_offset || (data_offset - palette_at) / 4 < colours))
        throw Failure("damaged BMP image");

    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t file_row = top_down ? y : height - 1 - y;
        const std::uint8_t* row =
            bytes.data() + data_offset + static_cast<std::size_t>(file_row) * row_bytes;
        std::uint8_t* out = image.rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* p;
            if (bits == 8) {
                const std::uint32_t index = std::min<std::uint32_t>(row[x], colours - 1);
                p = bytes.data() + palette_at + index * 4;
            } else {
                p = row + static_cast<std::size_t>(x) * (bits / 8);
            }
            out[3 * x] = p[2];
            out[3 * x + 1] = p[1];
            out[3 * x + 2] = p[0];
        }
    }
    return image;
}

} // namespace kaxo::pdf
