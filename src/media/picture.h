// Decoders of BMP, PCX, TGA, JPEG and PNG files into finished pixels. They know nothing of
// scripts or screens: each reads the bytes of a whole file through a reader that fails at the
// first byte that is missing, checks every run, escape and row against the picture's bounds,
// and gives either the whole picture or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kaxo::media {

struct Picture {
    int width = 0;
    int height = 0;
    // True when the file holds an alpha channel of its own; pixels of other files are opaque.
    bool alpha = false;
    // What the media library's own reader would write past its memory on: runs reached past
    // the end of their rows (BMP and PCX drop what lay beyond, TGA goes on into the next row),
    // or a TGA colour map holds more than 256 entries.
    bool cut = false;
    // 0xAARRGGBB, row after row from the top.
    std::vector<std::uint32_t> pixels;
};

// The largest picture that the decoders accept: larger sides or more pixels than these are
// refused before anything is allocated for them.
inline constexpr std::int64_t max_picture_side = 32767;
inline constexpr std::int64_t max_picture_pixels = std::int64_t{1} << 27;

bool plausible_picture_size(std::int64_t width, std::int64_t height);

// Where a decoder puts its pixels, so that they can go straight into their final place.
class PictureTarget {
  public:
    // Room for width x height pixels 0xAARRGGBB, row after row from the top, which the decoder
    // fills whole; throws std::bad_alloc.
    virtual std::uint32_t* place(int width, int height) = 0;
    // True when a picture that stores palette indices (BMP and PCX of up to 8 bits, colour-mapped
    // and 8-bit grey TGA) is to give those indices as its pixels rather than their colours:
    // the media library keeps them for such pictures, and its fonts are told apart by them.
    virtual bool wants_indices() const { return false; }

  protected:
    ~PictureTarget() = default;
};

struct PictureShape {
    int width = 0;
    int height = 0;
    bool alpha = false;
    // What the media library's own reader would write past its memory on: runs reached past
    // the end of their rows (BMP and PCX drop what lay beyond, TGA goes on into the next row),
    // or a TGA colour map holds more than 256 entries.
    bool cut = false;
    // The pixels are palette indices, as the target asked.
    bool indexed = false;
};

// A file of the type ("bmp", "pcx", "tga", "jpg", "png", any case) into the target; nothing for a
// damaged file or another type. Once the target gave room, what is in it is undefined unless
// a shape comes back.
std::optional<PictureShape> decode_picture_into(std::span<const std::uint8_t> file,
                                                std::string_view type, PictureTarget& target);

// The same into a picture of its own.
std::optional<Picture> decode_picture(std::span<const std::uint8_t> file, std::string_view type);

// The PNG and JPEG decoders, which the decoders above call.
std::optional<PictureShape> decode_png(std::span<const std::uint8_t> file, PictureTarget& target);
std::optional<PictureShape> decode_jpeg(std::span<const std::uint8_t> file, PictureTarget& target);

} // namespace kaxo::media
