// True colours into 8-bit bitmaps, and pixels of any depth made from true colours. At 8 bits
// each colour takes the entry of the current palette nearest to it by Euclidean distance of
// their 8-bit components, through a table of 32 x 32 x 32 cells that holds the entry nearest to
// each cell's centre; the table is rebuilt whenever the palette has changed. The media library's
// own mapping takes entries far from the colours it is given.
#pragma once

#include <array>
#include <cstdint>

struct BITMAP;

namespace kaxo::media {

class PaletteMap {
  public:
    static constexpr int cell_bits = 5;
    static constexpr int cells = 1 << (3 * cell_bits);

    // The entry for a colour of 8-bit components.
    std::uint8_t nearest(int r, int g, int b) const {
        constexpr int drop = 8 - cell_bits;
        return entries_[(r >> drop) << (2 * cell_bits) | (g >> drop) << cell_bits | (b >> drop)];
    }

    // One row of pixels of 32 bits (at the media library's 32-bit shifts) into palette
    // entries.
    void map_row(const std::uint32_t* from, std::uint8_t* to, int count) const;

    // Fills the table for the palette of 8-bit components.
    void build(const std::array<std::array<std::uint8_t, 3>, 256>& palette);

  private:
    std::array<std::uint8_t, cells> entries_{};
};

// The table for the current palette.
const PaletteMap& palette_map();

// Pixel values of true colours at one depth: the library's packing at 15 to 32 bits (with the
// alpha at 32), the nearest palette entry at 8. Made once for the pixels of a row or a picture.
class DepthColours {
  public:
    explicit DepthColours(int depth);
    int operator()(int r, int g, int b, int a) const;

  private:
    int depth_;
    const PaletteMap* map_ = nullptr;
};

// The media library's `blit`, clipped the same way, except that pixels of more than 8 bits that
// go into an 8-bit bitmap take their nearest palette entries.
void blit_colours(BITMAP* from, BITMAP* to, int sx, int sy, int dx, int dy, int w, int h);

} // namespace kaxo::media
