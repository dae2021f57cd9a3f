// Where in a client buffer the GL reads or writes an image, under the pixel-store settings that
// a script may change. A buffer handed to the GL must reach at least as far as `image_extent`
// says, or the GL touches memory that is not ours. Knows nothing of the GL itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kaxo::gl {

// One direction's pixel-store settings (pack for reads, unpack for writes), as the GL reports
// them. Negative values cannot be set; an alignment other than 1, 2, 4 or 8 (no context) is
// treated as the widest.
struct PixelStore {
    std::int32_t alignment = 4;
    std::int32_t row_length = 0;
    std::int32_t skip_pixels = 0;
    std::int32_t skip_rows = 0;
    std::int32_t image_height = 0;
    std::int32_t skip_images = 0;
};

// The shape of one transfer: width x height pixels in each of `depth` images, each pixel
// `pixel_bits` wide (32 for RGBA bytes, 1 for bitmaps). Image settings apply only to 3D images.
struct ImageShape {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t depth = 1;
    std::uint32_t pixel_bits = 32;
    bool three_d = false;
};

// Bytes from the buffer's start to the end of the farthest byte of the transfer, counting every
// last row whole; 0 for an empty image, nothing when the figure does not fit 64 bits.
std::optional<std::uint64_t> image_extent(const PixelStore& store, const ImageShape& shape);

} // namespace kaxo::gl
