/*
 * Computes how far into a buffer an image transfer reaches, in unsigned 64-bit arithmetic that
 * carries an overflow flag along. Bits become bytes and bytes an aligned row stride; strides times
 * the rows and images before the last row give that row's start, and the widest row is added on
 * top.
 */
#include "pixel_layout.h"

namespace kaxo::gl {

namespace {

constexpr std::int32_t widest_alignment = 8;
constexpr std::uint64_t bits_per_byte = 8;

std::uint64_t alignment_of(std::int32_t alignment) {
    switch (alignment) {
    case 1:
    case 2:
    case 4:
    case 8: return static_cast<std::uint64_t>(alignment);
    default: return widest_alignment;
    }
}

std::uint64_t non_negative(std::int64_t value) {
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

// Arithmetic that reports overflow instead of wrapping.
struct Checked {
    std::uint64_t value;
    bool overflow = false;

    Checked operator+(Checked other) const {
        Checked r{0, overflow || other.overflow};
        r.overflow |= __builtin_add_overflow(value, other.value, &r.value);
        return r;
    }
    Checked operator*(Checked other) const {
        Checked r{0, overflow || other.overflow};
        r.overflow |= __builtin_mul_overflow(value, other.value, &r.value);
        return r;
    }
};

// Rounds up, so a partly used byte counts whole: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes.
Checked bytes_for_bits(Checked bits) {
    Checked r = bits + Checked{bits_per_byte - 1};
    r.value /= bits_per_byte;
    return r;
}

// Three 24-bit pixels are 9 bytes; an alignment of 4 makes that 12.
Checked round_up(Checked bytes, std::uint64_t alignment) {
    Checked r = bytes + Checked{alignment - 1};
    r.value -= r.value % alignment;
    return r;
}

} // namespace

std::optional<std::uint64_t> image_extent(const PixelStore& store, const ImageShape& shape) {
    const std::uint64_t width = non_negative(shape.width);
    const std::uint64_t height = non_negative(shape.height);
    const std::uint64_t depth = non_negative(shape.depth);
    // Returning here also keeps the unsigned `height - 1` and `depth - 1` below from wrapping
    // round.
    if (width == 0 || height == 0 || depth == 0) return 0;

    const Checked bits{shape.pixel_bits};
    const Checked pixels_per_row{store.row_length > 0 ? non_negative(store.row_length) : width};
    const Checked row_stride =
        round_up(bytes_for_bits(pixels_per_row * bits), alignment_of(store.alignment));
    // A row may be read past its stride when the row length is shorter than the image.
    const Checked last_row =
        bytes_for_bits((Checked{non_negative(store.skip_pixels)} + Checked{width}) * bits);
    // With a row length of 2, a width of 10 and 32-bit pixels, the stride is 8 bytes but the row
    // reaches 40.
    const Checked widest_row = last_row.value > row_stride.value ? last_row : row_stride;

    Checked extent = (Checked{non_negative(store.skip_rows)} + Checked{height - 1}) * row_stride;
    if (shape.three_d) {
        const Checked rows_per_image{store.image_height > 0 ? non_negative(store.image_height)
                                                            : height};
        const Checked image_stride = rows_per_image * row_stride;
        extent =
            extent + (Checked{non_negative(store.skip_images)} + Checked{depth - 1}) * image_stride;
    } else if (depth > 1) {
        // Image height and skipped images play no part here, so the images follow each other
        // directly: two of 4 rows at stride 16 reach 48 + 64 + 16 = 128 bytes.
        extent = extent + Checked{depth - 1} * Checked{height} * row_stride;
    }
    extent = extent + widest_row;
    if (extent.overflow || row_stride.overflow || widest_row.overflow) return std::nullopt;
    return extent.value;
}

} // namespace kaxo::gl
