// `TexInfo`: one texture in main memory, made from a 3DF file (or a ZIP entry holding one) or
// from a square `Bitmap`, that the script downloads into a texture unit at an address of its
// choice; and `Bitmap.prototype.FxDrawLfb`, which writes a whole bitmap into the linear frame
// buffer. Bitmaps become 16-bit RGB565 texels.
#include "dos/fx.h"

#include "core/zip_names.h"

#include <allegro.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace kaxo::dos_program {

namespace {

// The name that construct gives the record when pushing it, and that the methods pass when
// fetching it back, so both sides must use the same string.
constexpr const char* tag = "TexInfo";
constexpr const char* bitmap_tag = "Bitmap";
constexpr const char* bitmap_name = "<<bitmap>>";
// Doubles as the flag that source tests before it uses the record's address; a script reads it as
// 4294967295.
constexpr FxU32 not_downloaded = 0xFFFFFFFF;
constexpr FxI32 no_tmu = -1;
constexpr GrTexTable_t no_table = 0xFFFFFFFF;
constexpr int max_side = 256;
constexpr GrLOD_t max_lod = 8;

// Texels are held in malloc memory because ownership moves into a TexinfoRecord, whose finalizer
// releases them with std::free.
struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};
using Bytes = std::unique_ptr<std::uint8_t, FreeDeleter>;

// Plain layout: the texture description goes to every Glide texture call as it stands.
struct TexinfoRecord {
    // info.data belongs to the record; the pointer is null until from_bitmap or from_file hands
    // its texels over.
    GrTexInfo info;
    GrTexTable_t table_type;
    FxU32 texture_size;
    FxU32 address;
    FxI32 tmu;
    // Holds meaningful bytes only while table_type differs from no_table; otherwise it keeps the
    // zeros from calloc.
    FxU8 table[gu_table_bytes];
};

// Serves both the script object's finalizer and the guard in construct. A record whose loading
// failed still has null data, which std::free accepts.
void finalize(js_State*, void* data) {
    auto* record = static_cast<TexinfoRecord*>(data);
    std::free(record->info.data);
    std::free(record);
}

// A bitmap's pixel as 16-bit RGB565, from the colour that the bitmap's depth gives it: an 8-bit
// pixel is a palette entry and a 16-bit one already has its fields, so that neither is read as
// 0x00RRGGBB.
std::uint16_t rgb565(int depth, int p) {
    const auto r = static_cast<unsigned>(getr_depth(depth, p));
    const auto g = static_cast<unsigned>(getg_depth(depth, p));
    const auto b = static_cast<unsigned>(getb_depth(depth, p));
    // Red and blue keep their top five bits and green its top six. For r=255, g=128, b=0 the sum
    // is 31<<11 | 32<<5 | 0 = 0xFC00.
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The bitmap's texels, row by row from the top, as little-endian words.
Bytes texels_of(BITMAP* bmp) {
    const std::size_t count = static_cast<std::size_t>(bmp->w) * static_cast<std::size_t>(bmp->h);
    // The extra byte keeps the request above zero for an empty bitmap, so a null result can only
    // mean that memory ran out.
    Bytes texels(static_cast<std::uint8_t*>(std::malloc(count * 2 + 1)));
    if (!texels) throw std::bad_alloc();
    std::uint8_t* to = texels.get();
    const int depth = bitmap_color_depth(bmp);
    for (int y = 0; y < bmp->h; ++y) {
        for (int x = 0; x < bmp->w; ++x) {
            const std::uint16_t t = rgb565(depth, getpixel(bmp, x, y));
            *to++ = static_cast<std::uint8_t>(t);
            *to++ = static_cast<std::uint8_t>(t >> 8);
        }
    }
    return texels;
}

BITMAP* bitmap_at(script::Call& call, int i) {
    return static_cast<BITMAP*>(call.userdata(i, bitmap_tag));
}

// The log2 of a power of two up to 256, or -1.
GrLOD_t lod_of(int side) {
    // Counting starts at 1, so 64 gives 6, while a side of 0 or 1 gives -1.
    for (GrLOD_t lod = 1; lod <= max_lod; ++lod)
        if (side == 1 << lod) return lod;
    return -1;
}

void from_bitmap(TexinfoRecord& record, BITMAP* bmp) {
    const int w = bmp->w, h = bmp->h;
    // The checks run before any texel is allocated. A 48x48 bitmap passes the first three and is
    // refused by lod_of, as is a 0x0 one.
    if (w % 2) script::fail("Bitmap size no multiple of 2.");
    if (w != h) script::fail("Bitmap is not rectangular.");
    if (w > max_side) script::fail("Bitmap size exceeds 256x256.");
    // A side that is even but no power of two has no level of detail.
    const GrLOD_t lod = lod_of(w);
    if (lod < 0) script::fail("Bitmap size no multiple of 2.");
    // Smallest and largest level are equal, so the texture has a single level, and aspect 0 means
    // square. A 64x64 bitmap gives levels 6 and 6 and 64*64*2 = 8192 bytes.
    record.info = {lod, lod, 0, GR_TEXFMT_RGB_565, nullptr};
    record.table_type = no_table;
    record.texture_size = static_cast<FxU32>(w * h * 2);
    record.info.data = texels_of(bmp).release();
}

// Picks the table that must accompany the texels: a colour-compression table for the YIQ formats,
// a palette for the indexed ones, none for the rest.
GrTexTable_t table_type_of(GrTextureFormat_t format) {
    if (format == GR_TEXFMT_YIQ_422 || format == GR_TEXFMT_AYIQ_8422) return GR_TEXTABLE_NCC0;
    if (format == GR_TEXFMT_P_8 || format == GR_TEXFMT_AP_88) return GR_TEXTABLE_PALETTE;
    return no_table;
}

// A name containing '=' is read as a ZIP entry into memory and parsed there; any other name goes
// to Glide's file functions. Either way the header is read first, to size the buffer, and the
// texels second.
void from_file(TexinfoRecord& record, const std::string& name) {
    Gu3dfInfo description{};
    const bool entry = name.find('=') != std::string::npos;
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (entry && !read_zipfile1(name.c_str(), &bytes, &size))
        script::fail("Can't load '%s'!", name.c_str());
    // Frees the entry's bytes when the function is left; for a plain file the pointer is null and
    // nothing is freed.
    const Bytes held(bytes);
    const FxU32 size32 = static_cast<FxU32>(size);
    // The loader takes a 32-bit size, so an entry whose length changes in the narrowing is
    // refused: 4294967297 bytes would otherwise pass as 1.
    if (entry && size != size32) script::fail("Can't load '%s'!", name.c_str());
    if (!(entry ? gu3dfGetInfoM(bytes, size32, &description)
                : gu3dfGetInfo(name.c_str(), &description)))
        script::fail("Can't load '%s'!", name.c_str());
    Bytes texels(static_cast<std::uint8_t*>(std::malloc(description.mem_required + 1)));
    if (!texels) throw std::bad_alloc();
    // The second call writes its texels through this pointer, so it must be set after the first
    // call has filled the description.
    description.data = texels.get();
    if (!(entry ? gu3dfLoadM(bytes, size32, &description) : gu3dfLoad(name.c_str(), &description)))
        script::fail("Can't load '%s'!", name.c_str());
    record.texture_size = description.mem_required;
    // The texels change owner here, after the last step that can fail; until then the local
    // pointer frees them.
    record.info = {description.header.small_lod, description.header.large_lod,
                   description.header.aspect_ratio, description.header.format, texels.release()};
    record.table_type = table_type_of(description.header.format);
    if (record.table_type != no_table)
        std::memcpy(record.table, description.table.bytes, sizeof record.table);
}

// The value is pushed on top of the object, which is why the object is found at -2.
void define(js_State* J, const char* name, double value, int attributes) {
    script::push(J, value);
    script::define_property(J, -2, name, attributes);
}

void construct(script::Call& call) {
    js_State* J = call.state();
    const bool is_bitmap = call.is_userdata(1, bitmap_tag);
    const std::string name = is_bitmap ? bitmap_name : call.string(1);
    require_fx_driver();
    // Gives unreachable textures the chance to be finalized and their memory returned before a new
    // one is allocated.
    script::collect_garbage(J);
    // Zeroed memory matters: finalize may run on this record before info.data has been set.
    auto* raw = static_cast<TexinfoRecord*>(std::calloc(1, sizeof(TexinfoRecord)));
    if (!raw) throw std::bad_alloc();
    std::unique_ptr<TexinfoRecord, void (*)(TexinfoRecord*)> record(
        raw, [](TexinfoRecord* r) { finalize(nullptr, r); });
    if (is_bitmap) {
        from_bitmap(*record, bitmap_at(call, 1));
    } else {
        from_file(*record, name);
    }
    record->address = not_downloaded;
    record->tmu = no_tmu;

    script::push_userdata(J, tag, record.get(), finalize, script::Prototype::constructor);
    // The guard lets go only after the push has returned; from here the script object's finalizer
    // frees the record.
    const TexinfoRecord& r = *record.release();
    constexpr int fixed = script::descriptive_attributes;
    script::push(J, std::string_view(name));
    script::define_property(J, -2, "filename", fixed);
    define(J, "largeLod", r.info.largeLodLog2, fixed);
    define(J, "smallLod", r.info.smallLodLog2, fixed);
    define(J, "aspectRatio", r.info.aspectRatioLog2, fixed);
    define(J, "format", r.info.format, fixed);
    define(J, "tableType", r.table_type, fixed);
    define(J, "textureSize", r.texture_size, fixed);
    // Not marked read-only, unlike a constant, because show_place assigns address and tmu again
    // after each change.
    define(J, "address", r.address, JS_DONTCONF);
    define(J, "tmu", r.tmu, JS_DONTCONF);
    call.result_pushed();
}

// The script-visible `address` and `tmu` follow the record; writing them does not change it.
void show_place(js_State* J, const TexinfoRecord& record) {
    // Index 0 is the method's `this`, so this may be called only from methods of the texture
    // itself, after the record is updated.
    script::push(J, static_cast<double>(record.address));
    script::set_property(J, 0, "address");
    script::push(J, static_cast<double>(record.tmu));
    script::set_property(J, 0, "tmu");
}

void download_mip_map(script::Call& call) {
    const FxI32 tmu = call.int32(1);
    const FxU32 address = static_cast<FxU32>(call.int32(2));
    const FxU32 even_odd = static_cast<FxU32>(call.int32(3));
    auto& record = *static_cast<TexinfoRecord*>(call.userdata(0, tag));
    grTexDownloadMipMap(tmu, address, even_odd, &record.info);
    // A palette or colour table is sent to the card here and not in source, which selects the
    // texels alone.
    if (record.table_type != no_table) grTexDownloadTable(record.table_type, record.table);
    record.address = address;
    record.tmu = tmu;
    show_place(call.state(), record);
}

// Changes the bookkeeping without calling Glide. The texels stay in main memory, so the texture
// can be downloaded again.
void mark_unused(script::Call& call) {
    auto& record = *static_cast<TexinfoRecord*>(call.userdata(0, tag));
    record.address = not_downloaded;
    record.tmu = no_tmu;
    show_place(call.state(), record);
}

void source(script::Call& call) {
    const FxU32 even_odd = static_cast<FxU32>(call.int32(1));
    auto& record = *static_cast<TexinfoRecord*>(call.userdata(0, tag));
    // Without this check the placeholder address and unit -1 would reach Glide.
    if (record.address == not_downloaded) script::fail("Texture not downloaded to TMU!");
    grTexSource(record.tmu, record.address, even_odd, &record.info);
}

void mem_required(script::Call& call) {
    const FxU32 even_odd = static_cast<FxU32>(call.int32(1));
    auto& record = *static_cast<TexinfoRecord*>(call.userdata(0, tag));
    call.result(static_cast<std::uint32_t>(grTexTextureMemRequired(even_odd, &record.info)));
}

void fx_draw_lfb(script::Call& call) {
    const FxU32 x = call.uint16(1), y = call.uint16(2);
    const GrBuffer_t buffer = call.int16(3);
    const FxBool pipeline = call.boolean(4) ? FXTRUE : FXFALSE;
    BITMAP* bmp = bitmap_at(call, 0);
    require_fx_driver();
    // A temporary RGB565 copy, freed on return, so the bitmap may have any depth that rgb565
    // handles.
    const Bytes pixels = texels_of(bmp);
    // The stride is in bytes, two per pixel with no padding: 1280 for a bitmap 640 wide.
    if (!grLfbWriteRegion(buffer, x, y, GR_LFB_SRC_FMT_565, static_cast<FxU32>(bmp->w),
                          static_cast<FxU32>(bmp->h), pipeline, 2 * bmp->w, pixels.get()))
        script::fail("LfbWriteRegion failed.");
}

constexpr script::Function methods[] = {
    {"DownloadMipMap", 3, script::native<download_mip_map>},
    {"MarkUnused", 0, script::native<mark_unused>},
    {"Source", 1, script::native<source>},
    {"MemRequired", 1, script::native<mem_required>},
};

constexpr script::Function bitmap_methods[] = {
    {"FxDrawLfb", 4, script::native<fx_draw_lfb>},
};

} // namespace

void init_texinfo(js_State* J) {
    script::define_class(J, {tag, "Texinfo", 1, script::native<construct>, methods});
    script::add_methods(J, bitmap_tag, bitmap_methods);
}

} // namespace kaxo::dos_program
