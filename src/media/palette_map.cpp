#include "media/palette_map.h"

#include "media/bitmap.h"

#include <allegro.h>
#include <immintrin.h>

#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace kaxo::media {

namespace {

constexpr int palette_entries = 256;
constexpr int palette_depth = 8;
constexpr int cell_side = 1 << PaletteMap::cell_bits;
constexpr int cell_width = 256 / cell_side;

using Palette8 = std::array<std::array<std::uint8_t, 3>, palette_entries>;

// The palette as the screen shows it: the library keeps 6-bit components and widens them so.
Palette8 current_palette() {
    PALETTE pal;
    get_palette(pal);
    Palette8 out{};
    for (int i = 0; i < palette_entries; ++i)
        out[i] = {static_cast<std::uint8_t>(_rgb_scale_6[pal[i].r & 63]),
                  static_cast<std::uint8_t>(_rgb_scale_6[pal[i].g & 63]),
                  static_cast<std::uint8_t>(_rgb_scale_6[pal[i].b & 63])};
    return out;
}

bool standard_shifts() {
    return _rgb_r_shift_32 == 16 && _rgb_g_shift_32 == 8 && _rgb_b_shift_32 == 0;
}

// The part of a copy of w x h pixels from (sx, sy) to (dx, dy) that lies inside the source and
// the target's clip rectangle, as the media library's blit cuts it.
struct Copy {
    int sx, sy, dx, dy, w, h;
};
bool clip_copy(const BITMAP* from, const BITMAP* to, Copy& c) {
    const int left = to->clip ? to->cl : 0, top = to->clip ? to->ct : 0;
    const int right = to->clip ? to->cr : to->w, bottom = to->clip ? to->cb : to->h;
    if (c.sx >= from->w || c.sy >= from->h || c.dx >= right || c.dy >= bottom) return false;
    if (c.sx < 0) c.w += c.sx, c.dx -= c.sx, c.sx = 0;
    if (c.sy < 0) c.h += c.sy, c.dy -= c.sy, c.sy = 0;
    if (c.sx + c.w > from->w) c.w = from->w - c.sx;
    if (c.sy + c.h > from->h) c.h = from->h - c.sy;
    if (c.dx < left) c.w -= left - c.dx, c.sx += left - c.dx, c.dx = left;
    if (c.dy < top) c.h -= top - c.dy, c.sy += top - c.dy, c.dy = top;
    if (c.dx + c.w > right) c.w = right - c.dx;
    if (c.dy + c.h > bottom) c.h = bottom - c.dy;
    return c.w > 0 && c.h > 0;
}

// One source row into entries: 32-bit memory bitmaps are read as they lie, others pixel by
// pixel.
void map_source_row(const PaletteMap& map, BITMAP* from, int sx, int sy, int w, std::uint8_t* out) {
    const int depth = bitmap_color_depth(from);
    if (depth == 32 && is_memory_bitmap(from)) {
        map.map_row(reinterpret_cast<const std::uint32_t*>(from->line[sy]) + sx, out, w);
        return;
    }
    for (int x = 0; x < w; ++x) {
        const int c = getpixel(from, sx + x, sy);
        out[x] = map.nearest(getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c));
    }
}

// Sixteen pixels a step where the processor extracts bit fields in one instruction: the top five
// bits of red, green and blue of 0x..RRGGBB are the cell's index as they stand. The entries are
// gathered into one vector, so that the row is written sixteen bytes at a time. A 64-bit
// processor extracts the fields of two pixels at once, which the extraction's one port limits.
constexpr std::uint32_t cell_fields = 0x00F8F8F8;
constexpr int step = 16;

#if defined(__x86_64__)
constexpr int pixels_per_extraction = 2;
template <int... pair>
__attribute__((target("bmi2,sse4.1"))) __m128i gather_step(const std::uint8_t* entries,
                                                           const std::uint32_t* from,
                                                           std::integer_sequence<int, pair...>) {
    constexpr std::uint64_t both_fields = std::uint64_t{cell_fields} << 32 | cell_fields;
    constexpr unsigned index_mask = PaletteMap::cells - 1;
    __m128i v = _mm_setzero_si128();
    std::uint64_t two = 0, cells = 0;
    ((std::memcpy(&two, from + 2 * pair, sizeof two), cells = _pext_u64(two, both_fields),
      v = _mm_insert_epi8(v, entries[cells & index_mask], 2 * pair),
      v = _mm_insert_epi8(v, entries[cells >> (3 * PaletteMap::cell_bits)], 2 * pair + 1)),
     ...);
    return v;
}
#else
constexpr int pixels_per_extraction = 1;
template <int... lane>
__attribute__((target("bmi2,sse4.1"))) __m128i gather_step(const std::uint8_t* entries,
                                                           const std::uint32_t* from,
                                                           std::integer_sequence<int, lane...>) {
    __m128i v = _mm_setzero_si128();
    ((v = _mm_insert_epi8(v, entries[_pext_u32(from[lane], cell_fields)], lane)), ...);
    return v;
}
#endif

__attribute__((target("bmi2,sse4.1"))) int
map_steps(const std::uint8_t* entries, const std::uint32_t* from, std::uint8_t* to, int count) {
    int i = 0;
    for (; i + step <= count; i += step)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(to + i),
            gather_step(entries, from + i,
                        std::make_integer_sequence<int, step / pixels_per_extraction>()));
    return i;
}

// Bit-field extraction is slow microcode on the first two generations of Zen.
bool fast_field_extraction() {
    static const bool fast = __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("sse4.1") &&
                             !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
    return fast;
}

} // namespace

void PaletteMap::build(const Palette8& palette) {
    // Distances in doubled units, so that a cell's centre (its first value plus 3.5) is whole.
    using Parts = std::array<std::array<std::array<int, palette_entries>, cell_side>, 3>;
    const auto part = std::make_unique<Parts>();
    for (int k = 0; k < cell_side; ++k) {
        const int centre = 2 * k * cell_width + cell_width - 1;
        for (int i = 0; i < palette_entries; ++i)
            for (int c = 0; c < 3; ++c) {
                const int d = centre - 2 * palette[i][c];
                (*part)[c][k][i] = d * d;
            }
    }
    for (int r = 0; r < cell_side; ++r)
        for (int g = 0; g < cell_side; ++g)
            for (int b = 0; b < cell_side; ++b) {
                int best = 0, best_distance = std::numeric_limits<int>::max();
                for (int i = 0; i < palette_entries; ++i) {
                    const int d = (*part)[0][r][i] + (*part)[1][g][i] + (*part)[2][b][i];
                    if (d < best_distance) best_distance = d, best = i;
                }
                entries_[(r * cell_side + g) * cell_side + b] = static_cast<std::uint8_t>(best);
            }
}

void PaletteMap::map_row(const std::uint32_t* from, std::uint8_t* to, int count) const {
    constexpr int drop = 8 - cell_bits;
    constexpr std::uint32_t cell_mask = cell_side - 1;
    if (standard_shifts()) {
        // 0x..RRGGBB: the top bits of each component straight into their places of the index.
        int i = fast_field_extraction() ? map_steps(entries_.data(), from, to, count) : 0;
        for (; i < count; ++i) {
            const std::uint32_t p = from[i];
            to[i] = entries_[(p >> (16 + drop - 2 * cell_bits) & cell_mask << (2 * cell_bits)) |
                             (p >> (8 + drop - cell_bits) & cell_mask << cell_bits) |
                             (p >> drop & cell_mask)];
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = from[i];
        to[i] = nearest(getr32(static_cast<int>(p)), getg32(static_cast<int>(p)),
                        getb32(static_cast<int>(p)));
    }
}

const PaletteMap& palette_map() {
    static PaletteMap map;
    static Palette8 built_for{};
    static bool built = false;
    const Palette8 now = current_palette();
    if (!built || now != built_for) {
        map.build(now);
        built_for = now;
        built = true;
    }
    return map;
}

DepthColours::DepthColours(int depth) : depth_(depth) {
    if (depth == palette_depth) map_ = &palette_map();
}

int DepthColours::operator()(int r, int g, int b, int a) const {
    if (map_) return map_->nearest(r, g, b);
    if (depth_ == 32) return makeacol32(r, g, b, a);
    return makecol_depth(depth_, r, g, b);
}

void blit_colours(BITMAP* from, BITMAP* to, int sx, int sy, int dx, int dy, int w, int h) {
    if (bitmap_color_depth(to) != palette_depth || bitmap_color_depth(from) == palette_depth) {
        blit(from, to, sx, sy, dx, dy, w, h);
        return;
    }
    Copy c{sx, sy, dx, dy, w, h};
    if (!clip_copy(from, to, c)) return;
    const PaletteMap& map = palette_map();
    if (is_memory_bitmap(to)) {
        for (int y = 0; y < c.h; ++y)
            map_source_row(map, from, c.sx, c.sy + y, c.w, to->line[c.dy + y] + c.dx);
        return;
    }
    // A bitmap of the screen's own memory is written by the library alone.
    BitmapPtr mapped = new_bitmap(palette_depth, c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        map_source_row(map, from, c.sx, c.sy + y, c.w, mapped->line[y]);
    blit(mapped.get(), to, 0, 0, c.dx, c.dy, c.w, c.h);
}

} // namespace kaxo::media
