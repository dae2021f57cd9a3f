/*
 * Checks how many bytes a GL pixel transfer reaches in client memory, and how a script's state
 * query copes with a GL that writes more values than the script receives. The first part feeds
 * tables of storage settings and image shapes to image_extent. The second binds state_query to a
 * fake getter, calls it from a script and reads the global result back as numbers, so no GL
 * context is needed.
 */
#include "gl_query.h"
#include "pixel_layout.h"
#include "script/interpreter.h"
#include "script/native.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using kaxo::gl::image_extent;
using kaxo::gl::ImageShape;
using kaxo::gl::PixelStore;

namespace {

struct ExtentCase {
    const char* what;
    PixelStore store;
    ImageShape shape;
    std::uint64_t bytes;
};

// Pixel sizes are in bits, so that bitmaps with eight pixels to a byte go through the same sums as
// colours.
constexpr std::uint32_t rgba = 32;
constexpr std::uint32_t bits = 1;

// A store lists alignment, row length, skipped pixels, skipped rows, image height and skipped
// images. For the volume, a row is 8 bytes and an image 4 rows, or 32 bytes; one skipped image and
// two before the last make 96, and the last image's two rows add 16, giving 112. Where a row
// length is shorter than the image, the last row reaches past its stride: 4 + 12 = 16.
const ExtentCase extent_cases[] = {
    {"tight rows", {}, {2, 2, 1, rgba}, 16},
    {"rows padded to 4", {}, {3, 2, 1, rgba}, 24},
    {"rows padded to 8, the last one whole", {8}, {3, 2, 1, rgba}, 32},
    {"a bitmap's rows padded to 4 bytes", {}, {8, 2, 1, bits}, 8},
    {"a bitmap byte-aligned", {1}, {9, 3, 1, bits}, 6},
    {"a longer row length", {4, 4}, {2, 2, 1, rgba}, 32},
    {"a row length shorter than the image", {4, 1}, {3, 2, 1, rgba}, 16},
    {"skipped pixels and rows", {4, 0, 2, 1}, {1, 1, 1, rgba}, 16},
    {"skipped bits of a bitmap", {1, 0, 7}, {2, 1, 1, bits}, 2},
    {"the stipple under a row length of 64", {4, 64}, {32, 32, 1, bits}, 256},
    {"images of a volume", {4, 0, 0, 0, 4, 1}, {2, 2, 3, rgba, true}, 112},
    {"image settings ignored for plain images", {4, 0, 0, 0, 4, 1}, {2, 2, 1, rgba}, 16},
    {"an alignment that no context gave is the widest", {0}, {3, 1, 1, rgba}, 16},
    {"an empty image", {8, 100, 100, 100}, {0, 5, 1, rgba}, 0},
};

TEST(PixelLayout, ReachesTheFarthestByte) {
    for (const ExtentCase& c : extent_cases) {
        const auto extent = image_extent(c.store, c.shape);
        ASSERT_TRUE(extent.has_value()) << c.what;
        EXPECT_EQ(*extent, c.bytes) << c.what;
    }
}

TEST(PixelLayout, ReportsSizesBeyondSixtyFourBits) {
    const PixelStore wide{8, std::numeric_limits<std::int32_t>::max(), 0,
                          std::numeric_limits<std::int32_t>::max()};
    // The first width overflows as soon as it is turned into bytes; in the second call a row is
    // fine, but the number of rows times its stride overflows.
    EXPECT_FALSE(image_extent(wide, {std::numeric_limits<std::int64_t>::max(), 2, 1, rgba}));
    EXPECT_FALSE(image_extent(wide, {1, std::numeric_limits<std::int64_t>::max(), 1, rgba}));
    // Large but representable: 2^31 - 1 rows of 2^33 bytes.
    const PixelStore long_rows{8, std::numeric_limits<std::int32_t>::max()};
    // A row of 2^31 - 1 pixels has 2^33 - 4 bytes, which alignment 8 rounds up to 2^33. The
    // product is 2^64 - 2^33: it fits an unsigned 64-bit number, though not a signed one.
    const auto extent =
        image_extent(long_rows, {1, std::numeric_limits<std::int32_t>::max(), 1, rgba});
    ASSERT_TRUE(extent);
    EXPECT_EQ(*extent, (std::uint64_t{1} << 33) * std::numeric_limits<std::int32_t>::max());
}

// A GL that knows 40 compressed formats and writes them all when asked for the list.
constexpr GLint format_count = 40;
constexpr GLint first_format = 100;
constexpr GLint plain_value = 7;

// Like the real getters it is told nothing of the room behind values, so the caller must provide
// for all 40 entries.
void many_formats(GLenum name, GLint* values) {
    if (name == GL_NUM_COMPRESSED_TEXTURE_FORMATS) {
        *values = format_count;
    } else if (name == GL_COMPRESSED_TEXTURE_FORMATS) {
        for (GLint i = 0; i < format_count; ++i)
            values[i] = first_format + i;
    } else {
        *values = plain_value;
    }
}

std::vector<double> query(js_State* J, const char* source) {
    std::vector<double> values;
    EXPECT_EQ(js_dostring(J, source), 0) << source;
    js_getglobal(J, "result");
    const int length = js_getlength(J, -1);
    for (int i = 0; i < length; ++i) {
        // The element lands on top of the array, so it is popped before the next round, where -1
        // must mean the array again.
        js_getindex(J, -1, i);
        values.push_back(js_tonumber(J, -1));
        js_pop(J, 1);
    }
    js_pop(J, 1);
    return values;
}

TEST(StateQuery, TakesEveryValueTheGLWritesAndGivesSixteen) {
    script::State state = script::create_state({});
    ASSERT_TRUE(state);
    js_State* J = state.get();
    constexpr auto binding = script::native<
        kaxo::gl::state_query<GLint, many_formats, kaxo::gl::Values::numbers, many_formats>>;
    js_newcfunction(J, binding, "query", 2);
    js_setglobal(J, "query");

    // All 40 values are written, but the script's array ends after sixteen.
    const std::vector<double> formats = query(J, "result = query(0x86A3)");
    ASSERT_EQ(formats.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(formats[i], first_format + i);

    // A name that the fake doesn't single out gets one value, so the other fifteen show what the
    // buffer held before the call.
    const std::vector<double> plain = query(J, "result = query(0x0BA2)");
    ASSERT_EQ(plain.size(), 16u);
    EXPECT_EQ(plain[0], plain_value);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(plain[i], 0) << "unwritten entries are zeros";
}

} // namespace
