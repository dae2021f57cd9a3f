// The pictures that the PDF library cannot read itself: PPM images, decoded here, and PNG and
// BMP pictures, decoded as bitmaps are, as JPEG files are before the library takes them.
#include "pdf_document.h"

#include "core/byte_reader.h"
#include "media/picture.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <optional>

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
    std::size_t at() const { return at_; }

  private:
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 2;
};

} // namespace

// PNG, BMP and JPEG pictures are decoded by the decoders that `Bitmap` loads them with, so that a
// document takes every picture that a script can load, with the same pixels; a picture with
// alpha of its own brings it along.
RgbImage decode_picture(std::span<const std::uint8_t> bytes, const char* kind) {
    const std::optional<media::Picture> picture = media::decode_picture(bytes, kind);
    if (!picture) throw Failure(std::string("damaged or unsupported ") + kind + " image");
    RgbImage image;
    image.width = picture->width;
    image.height = picture->height;
    const std::size_t count = picture->pixels.size();
    image.rgb.resize(count * 3);
    if (picture->alpha) image.alpha.resize(count);
    for (std::size_t p = 0; p < count; ++p) {
        const std::uint32_t c = picture->pixels[p];
        image.rgb[3 * p] = static_cast<std::uint8_t>(c >> 16);
        image.rgb[3 * p + 1] = static_cast<std::uint8_t>(c >> 8);
        image.rgb[3 * p + 2] = static_cast<std::uint8_t>(c);
        if (picture->alpha) image.alpha[p] = static_cast<std::uint8_t>(c >> 24);
    }
    return image;
}

namespace {

// The PPM image of `bytes`; a file cut short throws BadBytes.
RgbImage read_ppm(std::span<const std::uint8_t> bytes) {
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
        ByteReader in(bytes);
        in.seek(r.at() + 1); // past the single white space after the maximum
        const std::size_t per_sample = max > 255 ? 2 : 1;
        require(in.left() / per_sample >= samples);
        for (std::size_t i = 0; i < samples; ++i)
            image.rgb[i] = scale(per_sample == 2 ? in.be16() : in.u8());
    } else {
        for (std::size_t i = 0; i < samples; ++i)
            image.rgb[i] = scale(r.number());
    }
    return image;
}

} // namespace

RgbImage decode_ppm(std::span<const std::uint8_t> bytes) {
    try {
        return read_ppm(bytes);
    } catch (const BadBytes&) {
        throw Failure("damaged PPM image");
    }
}

} // namespace kaxo::pdf
