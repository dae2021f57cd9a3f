// The blenders to the bit, and the fast drawing paths against the media library's own
// per-pixel path with the same blender installed.
#include "core/kaxo.h"
#include "media/blend.h"
#include "media/transparency.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using namespace kaxo::media;

// Nothing is masked, so a channel above 255 would spill into the one above it. argb(128, 16, 32,
// 48) is 0x80102030.
constexpr std::uint32_t argb(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

TEST(Blend, WorkedValues) {
    // Mode 1 adds a share of the difference to the destination: red is 64 + ((16 - 64) x 128 >> 8)
    // = 40, green 80 - 24 = 56, blue 96 - 24 = 72.
    EXPECT_EQ(blend_pixel(1, argb(128, 16, 32, 48), argb(255, 64, 80, 96)), argb(255, 40, 56, 72));
    // Red mixes to 359 before the clamp.
    EXPECT_EQ(blend_pixel(2, argb(128, 240, 32, 48), argb(255, 240, 80, 96)),
              argb(255, 255, 95, 119));
}

// At alpha 254 the weighting is skipped and the bare operation is the result. Mode 1 gives the
// source with its own alpha. Mode 3 takes the smaller channel, 5 for red, where weighting would
// give (254 x 5 + 1 x 5) >> 8 = 4. Mode 2 still clamps 200 + 100 to 255.
TEST(Blend, AlphaOf254IsOpaque) {
    const std::uint32_t src = argb(254, 10, 20, 30);
    EXPECT_EQ(blend_pixel(1, src, argb(255, 200, 200, 200)), src);
    EXPECT_EQ(blend_pixel(3, src, argb(0, 5, 200, 200)), argb(255, 5, 20, 30));
    EXPECT_EQ(blend_pixel(2, argb(254, 200, 0, 0), argb(0, 100, 0, 0)), argb(255, 255, 0, 0));
}

// The weights are alpha and 255 - alpha, but the sum is divided by 256. At alpha 0 a channel d
// becomes 255 x d >> 8, which is d - 1: 200 gives 51000 >> 8 = 199. The loop starts at 1 because 0
// has nothing to lose.
TEST(Blend, ZeroAlphaLosesOneInModesTwoToThirteen) {
    for (int d = 1; d <= 255; ++d) {
        const std::uint32_t dst = argb(255, d, d, d);
        EXPECT_EQ(blend_pixel(1, argb(0, 99, 99, 99), dst), dst | alpha_mask);
        for (int mode = 2; mode <= last_blend_mode; ++mode)
            EXPECT_EQ(blend_pixel(mode, argb(0, 99, 99, 99), dst), argb(255, d - 1, d - 1, d - 1))
                << "mode " << mode << " d " << d;
    }
}

TEST(Blend, ChannelOperations) {
    using namespace channel;
    // The source comes first, the destination second. Dodge divides by 255 - source, here 256 / 2
    // = 128, and returns a source of 254 as it is. Burn gives 0 at source 0, where it would have
    // no divisor. Overlay changes formula at destination 128, HardLight at source 128.
    EXPECT_EQ(Dodge::op(253, 1), 128);
    EXPECT_EQ(Dodge::op(254, 9), 254);
    EXPECT_EQ(Dodge::op(200, 250), 255);
    EXPECT_EQ(Burn::op(0, 200), 0);
    EXPECT_EQ(Burn::op(10, 100), 0);
    EXPECT_EQ(Burn::op(255, 255), 255);
    EXPECT_EQ(Exclusion::op(255, 255), 2);
    EXPECT_EQ(Overlay::op(100, 128), 255 - (155 * 127) / 128);
    EXPECT_EQ(Overlay::op(100, 127), (100 * 127) >> 7);
    EXPECT_EQ(HardLight::op(128, 100), 255 - (127 * 155) / 128);
    // Products are shifted by 8 instead of divided by 255, which costs one unit at the ends: 255 x
    // 255 >> 8 = 254, and Screen is 255 - 254 = 1.
    EXPECT_EQ(Screen::op(0, 0), 1);
    EXPECT_EQ(Multiply::op(255, 255), 254);
    EXPECT_EQ(LinearBurn::op(10, 10), -235);
}

// Clamping before mixing would give 127 x 10 >> 8 = 4 in the first case. In the second, -32640
// shifts to -128; rounding towards zero would end at 128, not 127.
TEST(Blend, MixingUsesTheUnclampedOperation) {
    // Linear burn of 10 over 10 at alpha 128: (128 x -235 + 127 x 10) >> 8 is negative, then 0.
    EXPECT_EQ(blend_pixel(13, argb(128, 10, 10, 10), argb(255, 10, 10, 10)), argb(255, 0, 0, 0));
    // Mode 1 shifts the signed product arithmetically: 255 + (-255 x 128 >> 8) = 127.
    EXPECT_EQ(blend_pixel(1, argb(128, 0, 0, 0), argb(255, 255, 255, 255)),
              argb(255, 127, 127, 127));
}

// Steps of 3 still reach both 0 and 255. The other channels run against red or are scrambled from
// it, so a carry or borrow leaking from one packed channel into its neighbour shows as a wrong
// value.
TEST(Blend, PackedAlphaEqualsTheDefinitionForEveryAlphaAndChannel) {
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t s = 0; s < 256; s += 3)
            for (std::uint32_t d = 0; d < 256; ++d) {
                const std::uint32_t src = a << 24 | s << 16 | (255 - s) << 8 | (s ^ 0x5A);
                const std::uint32_t dst = d << 16 | (d ^ 0xA5) << 8 | (255 - d);
                const std::uint32_t want = blend_alpha_by_channel(src, dst);
                ASSERT_EQ(blend_alpha(src, dst), want) << a << " " << s << " " << d;
                if (src <= opaque_threshold) {
                    ASSERT_EQ(blend_alpha_unless_opaque_wrapping(src, dst), want)
                        << a << " " << s << " " << d;
                }
            }
}

TEST(Blend, OtherModesAreSolid) {
    for (int mode : {0, -1, 14, 1000})
        EXPECT_EQ(blend_pixel(mode, 0x12345678, 0x9ABCDEF0), 0x12345678u);
}

// The fast paths must write exactly what the media library writes when it calls the blender
// itself for every pixel.
class FastPaths : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { install_allegro(SYSTEM_NONE, &errno, atexit); }
    void SetUp() override {
        Kaxo.no_alpha = 0;
        // With 61 rows against the sprite's 64, even the sprite at (5, 3) is clipped at the
        // bottom.
        target_ = create_bitmap_ex(32, 97, 61);
        sprite_ = create_bitmap_ex(32, 64, 64);
        fill(target_, 1);
        fill(sprite_, 2);
        // A few pixels of the mask colour, which the sprite path skips.
        for (int i = 0; i < 64; i += 7)
            putpixel(sprite_, i, i, MASK_COLOR_32);
    }
    // The mode is global and outlives the fixture, so it goes back to 0 and is applied before
    // other tests run.
    void TearDown() override {
        destroy_bitmap(target_);
        destroy_bitmap(sprite_);
        Kaxo.transparency = 0;
        kaxo::media::update_transparency();
    }
    static void fill(BITMAP* bmp, unsigned seed) {
        std::mt19937 random(seed);
        for (int y = 0; y < bmp->h; ++y)
            for (int x = 0; x < bmp->w; ++x)
                reinterpret_cast<std::uint32_t*>(bmp->line[y])[x] = random();
    }
    // A failed ASSERT leaves only this helper, so the caller still frees its bitmaps and a bad
    // picture reports one pixel.
    static void expect_same(BITMAP* a, BITMAP* b, const char* what, int mode) {
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x)
                ASSERT_EQ(getpixel(a, x, y), getpixel(b, x, y))
                    << what << " mode " << mode << " at " << x << "," << y;
    }
    // The caller owns the copy. Blending reads the destination, so each path needs its own copy of
    // the same starting pixels.
    BITMAP* copy_of_target() {
        BITMAP* copy = create_bitmap_ex(32, target_->w, target_->h);
        blit(target_, copy, 0, 0, 0, 0, target_->w, target_->h);
        return copy;
    }
    BITMAP* target_ = nullptr;
    BITMAP* sprite_ = nullptr;
};

TEST_F(FastPaths, TranslucentSpriteMatchesTheLibrary) {
    // The first three are clipped at different edges; the last two lie wholly outside, as -70 + 64
    // is still below 0.
    const int places[][2] = {{5, 3}, {-20, -9}, {60, 30}, {-70, 0}, {200, 10}};
    for (int mode = first_blend_mode; mode <= last_blend_mode; ++mode) {
        Kaxo.transparency = mode;
        update_transparency();
        for (const auto& [x, y] : places) {
            BITMAP* library = copy_of_target();
            BITMAP* ours = copy_of_target();
            draw_trans_sprite(library, sprite_, x, y);
            draw_translucent(ours, sprite_, x, y);
            expect_same(library, ours, "sprite", mode);
            destroy_bitmap(library);
            destroy_bitmap(ours);
        }
    }
}

TEST_F(FastPaths, FilledBoxMatchesTheLibrary) {
    const std::uint32_t colours[] = {0x80FF8040, 0x00123456, 0xFE00FF00, 0xFFABCDEF, 0x01FFFFFF};
    // Corners are inclusive. The second box has them swapped and reaches outside, the third covers
    // the bitmap exactly, and the fourth starts below the last row, 60.
    const int boxes[][4] = {{3, 4, 50, 40}, {90, 50, -10, -10}, {0, 0, 96, 60}, {40, 70, 50, 80}};
    for (int mode = first_blend_mode; mode <= last_blend_mode; ++mode) {
        Kaxo.transparency = mode;
        update_transparency();
        for (std::uint32_t c : colours) {
            for (const auto& b : boxes) {
                BITMAP* library = copy_of_target();
                BITMAP* ours = copy_of_target();
                rectfill(library, b[0], b[1], b[2], b[3], static_cast<int>(c));
                fill_rect(ours, b[0], b[1], b[2], b[3], static_cast<int>(c));
                expect_same(library, ours, "box", mode);
                destroy_bitmap(library);
                destroy_bitmap(ours);
            }
        }
    }
}

TEST_F(FastPaths, OpaqueShapesInModeOneDrawSolidWithTheSameResult) {
    Kaxo.transparency = alpha_blend_mode;
    update_transparency();
    BITMAP* library = copy_of_target();
    BITMAP* ours = copy_of_target();
    circlefill(library, 40, 30, 25, static_cast<int>(0xFEFF0000));
    {
        // The guard lives for this one circle. Mode 1 at alpha 254 yields the source itself, so
        // plain writing leaves the same pixels, alpha byte included.
        const SolidWhenOpaque solid(static_cast<int>(0xFEFF0000));
        EXPECT_TRUE(solid.active());
        circlefill(ours, 40, 30, 25, static_cast<int>(0xFEFF0000));
    }
    expect_same(library, ours, "circle", 1);
    const SolidWhenOpaque translucent(0x7FFF0000);
    EXPECT_FALSE(translucent.active());
    destroy_bitmap(library);
    destroy_bitmap(ours);
}

TEST_F(FastPaths, SpritesOfAnotherDepthKeepTheirColours) {
    Kaxo.transparency = alpha_blend_mode;
    update_transparency();
    BITMAP* small = create_bitmap_ex(16, 4, 4);
    clear_to_color(small, makecol16(255, 0, 0));
    BITMAP* big = create_bitmap_ex(32, 8, 8);
    clear_to_color(big, 0xFF0000FF);
    draw_translucent(big, small, 2, 2);
    EXPECT_EQ(static_cast<std::uint32_t>(getpixel(big, 3, 3)), 0xFFFF0000u);
    EXPECT_EQ(static_cast<std::uint32_t>(getpixel(big, 0, 0)), 0xFF0000FFu);
    BITMAP* low = create_bitmap_ex(16, 8, 8);
    clear_to_color(low, makecol16(0, 0, 255));
    BITMAP* half = create_bitmap_ex(32, 2, 2);
    clear_to_color(half, static_cast<int>(0x80FF0000));
    draw_translucent(low, half, 0, 0);
    const int c = getpixel(low, 1, 1);
    // Alpha 128 mixes red and blue about evenly. Five bits a channel step by about 8, hence the
    // tolerance.
    EXPECT_NEAR(getr16(c), 128, 8);
    EXPECT_NEAR(getb16(c), 127, 8);
    destroy_bitmap(small);
    destroy_bitmap(big);
    destroy_bitmap(low);
    destroy_bitmap(half);
}

} // namespace
