// The palette map against a brute-force search of the nearest entry, for palettes of random
// entries; and its row converter, in whatever form the processor runs, against its own table.
#include "media/palette_map.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using kaxo::media::PaletteMap;
using Palette8 = std::array<std::array<std::uint8_t, 3>, 256>;

// A colour lies at most 3.5 * sqrt(3) from the centre of its cell of 8 units a side, whose
// nearest entry it takes: that entry is at most twice as much further from it than the nearest.
const double slack = 7 * std::sqrt(3.0);

double distance(const std::array<std::uint8_t, 3>& e, int r, int g, int b) {
    return std::hypot(e[0] - r, e[1] - g, e[2] - b);
}

Palette8 random_palette(std::mt19937& rng) {
    Palette8 palette{};
    for (auto& e : palette)
        for (auto& c : e)
            c = static_cast<std::uint8_t>(rng() & 255);
    return palette;
}

TEST(PaletteMap, EveryColourTakesAnEntryWithinTheTablesRoundingOfTheNearest) {
    std::mt19937 rng(28);
    auto map = std::make_unique<PaletteMap>();
    for (int round = 0; round < 3; ++round) {
        const Palette8 palette = random_palette(rng);
        map->build(palette);
        for (int i = 0; i < 20000; ++i) {
            const int r = rng() & 255, g = rng() & 255, b = rng() & 255;
            double nearest = 1e9;
            for (const auto& e : palette)
                nearest = std::min(nearest, distance(e, r, g, b));
            const double taken = distance(palette[map->nearest(r, g, b)], r, g, b);
            ASSERT_LE(taken, nearest + slack) << r << "," << g << "," << b;
        }
    }
}

TEST(PaletteMap, EntriesOfThePaletteTakeThemselves) {
    std::mt19937 rng(7);
    Palette8 palette = random_palette(rng);
    // Entries far apart, each in a cell of its own at the cell's centre.
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>((i & 7) * 32 + 3),
                      static_cast<std::uint8_t>((i >> 3 & 7) * 32 + 3),
                      static_cast<std::uint8_t>((i >> 6) * 64 + 3)};
    auto map = std::make_unique<PaletteMap>();
    map->build(palette);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(map->nearest(palette[i][0], palette[i][1], palette[i][2]), i);
}

TEST(PaletteMap, RowsGiveWhatTheTableGivesEachPixel) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // The colour fields of a 32-bit graphics mode, which no mode has set here.
    _rgb_r_shift_32 = 16, _rgb_g_shift_32 = 8, _rgb_b_shift_32 = 0, _rgb_a_shift_32 = 24;
    std::mt19937 rng(3);
    auto map = std::make_unique<PaletteMap>();
    map->build(random_palette(rng));
    // Rows of many lengths, so that every remainder after whole steps is met.
    for (int length = 0; length < 70; ++length) {
        std::vector<std::uint32_t> row(length);
        for (auto& p : row)
            p = static_cast<std::uint32_t>(rng());
        std::vector<std::uint8_t> out(length + 1, 0xAB);
        map->map_row(row.data(), out.data(), length);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(out[i], map->nearest(row[i] >> 16 & 255, row[i] >> 8 & 255, row[i] & 255))
                << "pixel " << i << " of " << length;
        EXPECT_EQ(out[length], 0xAB) << "nothing written past the row";
    }
    allegro_exit();
}

// A copy into an 8-bit bitmap lands where the media library's own copy puts the same pixels
// mapped first, for copies that reach past every edge of the source, the target and its clip.
TEST(PaletteMap, CopiesAreCutAsTheLibraryCutsThem) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    _rgb_r_shift_32 = 16, _rgb_g_shift_32 = 8, _rgb_b_shift_32 = 0, _rgb_a_shift_32 = 24;
    set_palette(default_palette);
    BITMAP* source = create_bitmap_ex(32, 12, 9);
    for (int y = 0; y < source->h; ++y)
        for (int x = 0; x < source->w; ++x)
            putpixel(source, x, y, makecol32(x * 20, y * 25, (x * y * 7) & 255));
    BITMAP* mapped = create_bitmap_ex(8, source->w, source->h);
    kaxo::media::blit_colours(source, mapped, 0, 0, 0, 0, source->w, source->h);
    BITMAP* ours = create_bitmap_ex(8, 10, 10);
    BITMAP* theirs = create_bitmap_ex(8, 10, 10);
    const int copies[][6] = {{0, 0, 0, 0, 12, 9},  {-3, 2, 1, -4, 12, 9}, {5, 4, 7, 8, 20, 20},
                             {2, 1, -5, -2, 6, 6}, {11, 8, 9, 9, 3, 3},   {12, 0, 0, 0, 4, 4},
                             {0, 0, 10, 0, 4, 4},  {1, 1, 2, 2, 0, 5}};
    for (const bool clipped : {false, true}) {
        for (BITMAP* b : {ours, theirs})
            set_clip_rect(b, clipped ? 2 : 0, clipped ? 3 : 0, clipped ? 6 : 9, clipped ? 7 : 9);
        for (const auto& c : copies) {
            clear_to_color(ours, 1);
            clear_to_color(theirs, 1);
            kaxo::media::blit_colours(source, ours, c[0], c[1], c[2], c[3], c[4], c[5]);
            blit(mapped, theirs, c[0], c[1], c[2], c[3], c[4], c[5]);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    ASSERT_EQ(getpixel(ours, x, y), getpixel(theirs, x, y))
                        << "copy " << c[0] << "," << c[1] << " to " << c[2] << "," << c[3] << " of "
                        << c[4] << "x" << c[5] << (clipped ? " clipped" : "") << " at " << x << ","
                        << y;
        }
    }
    for (BITMAP* b : {source, mapped, ours, theirs})
        destroy_bitmap(b);
    allegro_exit();
}

} // namespace
