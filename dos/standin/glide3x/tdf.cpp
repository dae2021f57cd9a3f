/*
 * Parses a 3DF image front to back through one byte reader whose position carries the progress.
 * The four header lines come first, because the format name decides which table follows and the
 * sizes decide how many texel bytes must remain. The level range and aspect ratio become base-2
 * logarithms, from which `texture_bytes` computes the size that gates the texel copy. `info` is
 * filled along the way, so its contents mean something only when `read` returns true.
 */
#include "tdf.h"

// The driver module is built without exceptions: every read below is checked against `left()`
// first, so that none reaches the end.
#include "core/byte_reader.h"

namespace tdf {

namespace {

constexpr int header_lines = 4;
constexpr FxU32 max_line = 64;
constexpr int max_lod = 8;    // 256 texels
constexpr int max_aspect = 3; // 8:1
constexpr FxU32 palette_entries = 256;
constexpr FxU32 ncc_y = 16, ncc_iq = 12;
constexpr GrTextureFormat_t last_format = 0x0E;

struct Format {
    const char* name;
    GrTextureFormat_t code;
};

constexpr Format formats[] = {
    {"rgb332", 0x00}, {"yiq", 0x01},      {"a8", 0x02},       {"i8", 0x03},
    {"ai44", 0x04},   {"p8", 0x05},       {"argb8332", 0x08}, {"ayiq8422", 0x09},
    {"rgb565", 0x0A}, {"argb1555", 0x0B}, {"argb4444", 0x0C}, {"ai88", 0x0D},
    {"ap88", 0x0E},
};

bool same(const char* a, const char* b) {
    while (*a && *a == *b)
        ++a, ++b;
    // Equal only if both strings ended together; a mere prefix such as "a" against "a8" fails.
    return *a == *b;
}

bool starts_with(const char* text, const char* prefix) {
    // A text shorter than the prefix fails at its terminating zero, so nothing past it is read.
    while (*prefix)
        if (*text++ != *prefix++) return false;
    return true;
}

// Reads a decimal number at `*at`, skipping spaces before it.
bool number(const char** at, int* value) {
    const char* p = *at;
    while (*p == ' ')
        ++p;
    if (*p < '0' || *p > '9') return false;
    int n = 0;
    // The bound keeps `n` from overflowing: 1234567 stops at 123456, which `log2_of` then rejects
    // as no power of two up to 256.
    while (*p >= '0' && *p <= '9' && n < 100000)
        n = n * 10 + (*p++ - '0');
    *value = n;
    *at = p;
    return true;
}

// log2 of a power of two from 1 to 256, or -1.
int log2_of(int n) {
    for (int l = 0; l <= max_lod; ++l)
        if (n == 1 << l) return l;
    return -1;
}

// The next line without its end, cut to `max_line` characters; false at the end of the bytes.
bool line(kaxo::ByteReader& in, char (&text)[max_line + 1]) {
    FxU32 n = 0;
    while (in.left() > 0) {
        const FxU8 c = in.u8();
        if (c == '\n') {
            text[n] = 0;
            return true;
        }
        // Characters past the limit are still consumed, so the next call starts on a new line; `n`
        // stays at most 64, which leaves room for the terminating zero.
        if (n < max_line && c != '\r') text[n++] = static_cast<char>(c);
    }
    text[n] = 0;
    return false;
}

void little_endian16(FxU8* to, FxU32 value) {
    to[0] = static_cast<FxU8>(value);
    to[1] = static_cast<FxU8>(value >> 8);
}

} // namespace

FxU32 texel_bytes(GrTextureFormat_t format) {
    // Codes 6 and 7 lie inside the range but name no format.
    if (format < 0 || format > last_format || format == 0x06 || format == 0x07) return 0;
    return format >= GR_TEXFMT_16BIT ? 2 : 1;
}

FxU32 texture_bytes(GrLOD_t small_lod, GrLOD_t large_lod, GrAspectRatio_t aspect,
                    GrTextureFormat_t format, FxU32 even_odd) {
    if (small_lod < 0 || large_lod > max_lod || small_lod > large_lod || aspect < -max_aspect ||
        aspect > max_aspect)
        return 0;
    const int narrow = aspect < 0 ? -aspect : aspect;
    FxU32 total = 0;
    for (int lod = small_lod; lod <= large_lod; ++lod) {
        const FxU32 parity = (lod & 1) ? GR_MIPMAPLEVELMASK_ODD : GR_MIPMAPLEVELMASK_EVEN;
        if (!(even_odd & parity)) continue;
        const FxU32 wide = 1u << lod;
        // The shorter side stops at one texel. Levels 0 to 2 at 2:1 give 1x1, 2x1 and 4x2, 11
        // texels, or 22 bytes in a 16-bit format.
        const FxU32 other = lod >= narrow ? wide >> narrow : 1;
        total += wide * other * texel_bytes(format);
    }
    return total;
}

bool read(const FxU8* bytes, FxU32 size, Gu3dfInfo* info, bool texels) {
    kaxo::ByteReader in({bytes, size});
    char lines[header_lines][max_line + 1];
    for (auto& text : lines)
        if (!line(in, text)) return false;
    if (!starts_with(lines[0], "3df v")) return false;

    GrTextureFormat_t format = -1;
    for (const Format& f : formats)
        if (same(lines[1], f.name)) format = f.code;
    if (format < 0) return false;

    const char* p = lines[2];
    int small = 0, large = 0, across = 0, down = 0;
    if (!starts_with(p, "lod range:")) return false;
    p += sizeof "lod range:" - 1;
    if (!number(&p, &small) || !number(&p, &large)) return false;
    p = lines[3];
    if (!starts_with(p, "aspect ratio:")) return false;
    // `sizeof` counts the literal's terminating zero, hence the minus one.
    p += sizeof "aspect ratio:" - 1;
    if (!number(&p, &across) || !number(&p, &down)) return false;
    const int small_lod = log2_of(small), large_lod = log2_of(large);
    const int across_log = log2_of(across), down_log = log2_of(down);
    // An unusable `large` gives -1 and so falls below `small_lod`. One side of the ratio must be
    // 1: 2:4 is refused, not reduced to 1:2.
    if (small_lod < 0 || large_lod < small_lod || across_log < 0 || down_log < 0 ||
        (across_log && down_log) || across_log > max_aspect || down_log > max_aspect)
        return false;

    // Positive when wider than tall: 4:1 gives 2, 1:8 gives -3. With `large` 256, 1:8 makes the
    // width 256 >> 3 = 32; with `large` 4 the shift gives 0, which is raised to 1.
    const GrAspectRatio_t aspect = across_log - down_log;
    const FxU32 wide = static_cast<FxU32>(large);
    info->header.width = aspect >= 0 ? wide : wide >> -aspect;
    info->header.height = aspect >= 0 ? wide >> aspect : wide;
    if (!info->header.width) info->header.width = 1;
    if (!info->header.height) info->header.height = 1;
    info->header.small_lod = small_lod;
    info->header.large_lod = large_lod;
    info->header.aspect_ratio = aspect;
    info->header.format = format;
    info->mem_required = texture_bytes(small_lod, large_lod, aspect, format,
                                       GR_MIPMAPLEVELMASK_EVEN | GR_MIPMAPLEVELMASK_ODD);

    FxU8* table = info->table.bytes;
    if (format == GR_TEXFMT_P_8 || format == GR_TEXFMT_AP_88) {
        if (in.left() < palette_entries * 4) return false;
        for (FxU32 i = 0; i < palette_entries; ++i)
            info->table.palette[i] = in.be32();
    } else if (format == GR_TEXFMT_YIQ_422 || format == GR_TEXFMT_AYIQ_8422) {
        // 16 single bytes plus 24 two-byte values, 64 bytes in all.
        if (in.left() < ncc_y + 2 * 2 * ncc_iq) return false;
        for (FxU32 i = 0; i < ncc_y; ++i)
            table[i] = in.u8();
        for (FxU32 i = 0; i < 2 * ncc_iq; ++i)
            little_endian16(table + ncc_y + 2 * i, in.be16());
    }
    if (in.left() < info->mem_required) return false;
    // A caller can stop here to learn `mem_required`, allocate `data`, then call again with
    // `texels` set.
    if (!texels) return true;
    auto* to = static_cast<FxU8*>(info->data);
    if (texel_bytes(format) == 1) {
        for (FxU32 i = 0; i < info->mem_required; ++i)
            to[i] = in.u8();
    } else {
        // `mem_required` is even for two-byte texels, so the last pair ends exactly at the
        // buffer's end.
        for (FxU32 i = 0; i < info->mem_required; i += 2)
            little_endian16(to + i, in.be16());
    }
    return true;
}

} // namespace tdf
