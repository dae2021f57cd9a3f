// The 3dfx Glide 3 programming interface as the DOS program and the driver module share it: its
// types, the records that cross between them, and every entry point with its parameters. The
// driver module "glide3x.DXE" defines the functions; the program reaches them through its own
// lazily bound entry points of the same names.
#pragma once

#include <cstdint>

extern "C" {

// Both sides compile against these declarations, so parameter widths, record layouts and selector
// numbers have to agree between program and driver module. The C linkage keeps the entry points'
// names unmangled, which is what allows them to be found by plain name at run time. Drawing calls
// take vertices as untyped pointers; grVertexLayout tells the driver at which offset each
// parameter lies. Textures travel as a GrTexInfo, or are first read from a 3DF file into a
// Gu3dfInfo and then downloaded to an address in texture memory.
typedef std::uint8_t FxU8;
typedef std::uint16_t FxU16;
typedef std::uint32_t FxU32;
typedef std::int32_t FxI32;
// A 32-bit integer and not C++ `bool`: results and arguments take four bytes on both sides of the
// module boundary.
typedef std::int32_t FxBool;
typedef float FxFloat;

typedef FxU32 GrContext_t;
typedef FxU32 GrColor_t;
typedef FxU8 GrAlpha_t;
typedef FxU8 GrFog_t;
typedef FxI32 GrChipID_t;
typedef FxI32 GrLOD_t;
typedef FxI32 GrAspectRatio_t;
typedef FxI32 GrTextureFormat_t;
typedef FxU32 GrTexTable_t;
typedef FxI32 GrBuffer_t;
typedef FxI32 GrLfbSrcFmt_t;
typedef FxI32 GrLock_t;

// The fixed underlying type gives the enumerators the width of FxBool, and they convert to it
// without a cast.
enum : FxBool { FXFALSE = 0, FXTRUE = 1 };

// A texture in main memory: levels of detail and aspect ratio as base-2 logarithms.
typedef struct {
    // Levels count up with size: 0 is a longer side of 1 texel, 8 one of 256. A full chain from
    // 256 down to 1 has smallLodLog2 0 and largeLodLog2 8.
    GrLOD_t smallLodLog2;
    GrLOD_t largeLodLog2;
    // Signed logarithm of width over height: 256x64 gives 2, 64x256 gives -2, a square 0.
    GrAspectRatio_t aspectRatioLog2;
    GrTextureFormat_t format;
    // Borrowed texels with the largest level first; the record carries no length, so the levels,
    // aspect and format must describe the memory exactly.
    void* data;
} GrTexInfo;

// What a 3DF texture file holds: its header, its NCC table or palette, and its texels.
typedef struct {
    // Size of the largest level in texels. It says the same as large_lod and aspect_ratio
    // together: 256x64 goes with 8 and 2.
    FxU32 width, height;
    GrLOD_t small_lod, large_lod;
    GrAspectRatio_t aspect_ratio;
    GrTextureFormat_t format;
} Gu3dfHeader;

// Room for 256 palette entries of 4 bytes each.
inline constexpr int gu_table_bytes = 1024;

typedef struct {
    Gu3dfHeader header;
    // Both members share the same 1024 bytes, so `palette[1]` is `bytes[4]` to `bytes[7]`. The
    // header's format tells which meaning applies: a palette for P_8 and AP_88, an NCC table for
    // the YIQ formats.
    union {
        FxU8 bytes[gu_table_bytes];
        FxU32 palette[gu_table_bytes / 4];
    } table;
    // The caller provides this buffer: gu3dfGetInfo reports `mem_required`, the caller allocates
    // that many bytes and stores the pointer here, and only then may gu3dfLoad write the texels.
    void* data;
    FxU32 mem_required;
} Gu3dfInfo;

typedef struct {
    // Set by the caller to the record's own size before grLfbLock, which uses it to recognise the
    // layout.
    FxI32 size;
    void* lfbPtr;
    // Bytes from one row to the next, which may be more than the visible pixels need. Row y
    // therefore starts at lfbPtr + y * strideInBytes, not at a multiple of the width.
    FxU32 strideInBytes;
    FxI32 writeMode;
    FxI32 origin;
} GrLfbInfo_t;

// The values that the program and the driver pass or test, by their Glide names.
inline constexpr FxI32 GR_RESOLUTION_640x480 = 7;
inline constexpr FxI32 GR_REFRESH_60Hz = 0;
inline constexpr FxI32 GR_COLORFORMAT_ARGB = 0;
inline constexpr FxI32 GR_ORIGIN_UPPER_LEFT = 0;
inline constexpr FxI32 GR_WINDOW_COORDS = 0;

// Selectors for grGet. They are plain numbers and not bits, so one call asks for one of them.
inline constexpr FxU32 GR_BITS_DEPTH = 0x01;
inline constexpr FxU32 GR_FOG_TABLE_ENTRIES = 0x04;
inline constexpr FxU32 GR_GAMMA_TABLE_ENTRIES = 0x05;
inline constexpr FxU32 GR_GLIDE_STATE_SIZE = 0x06;
inline constexpr FxU32 GR_IS_BUSY = 0x08;
inline constexpr FxU32 GR_MAX_TEXTURE_SIZE = 0x0A;
inline constexpr FxU32 GR_MAX_TEXTURE_ASPECT_RATIO = 0x0B;
inline constexpr FxU32 GR_MEMORY_FB = 0x0C;
inline constexpr FxU32 GR_MEMORY_TMU = 0x0D;
inline constexpr FxU32 GR_MEMORY_UMA = 0x0E;
inline constexpr FxU32 GR_NUM_BOARDS = 0x0F;
inline constexpr FxU32 GR_NUM_FB = 0x11;
inline constexpr FxU32 GR_NUM_TMU = 0x13;
inline constexpr FxU32 GR_PENDING_BUFFERSWAPS = 0x14;
inline constexpr FxU32 GR_REVISION_FB = 0x15;
inline constexpr FxU32 GR_REVISION_TMU = 0x16;
inline constexpr FxU32 GR_WDEPTH_MIN_MAX = 0x27;
inline constexpr FxU32 GR_ZDEPTH_MIN_MAX = 0x28;
inline constexpr FxU32 GR_VERTEX_PARAMETER = 0x29;

// Selectors for grGetString, which returns text; they do not belong in grGet.
inline constexpr FxU32 GR_EXTENSION = 0xA0;
inline constexpr FxU32 GR_HARDWARE = 0xA1;
inline constexpr FxU32 GR_RENDERER = 0xA2;
inline constexpr FxU32 GR_VENDOR = 0xA3;
inline constexpr FxU32 GR_VERSION = 0xA4;

// Parameters for grVertexLayout, named one per call. They are not flags, although GR_PARAM_A |
// GR_PARAM_RGB happens to equal GR_PARAM_PARGB: the packed form is one 32-bit colour, the other
// two are separate floats.
inline constexpr FxU32 GR_PARAM_XY = 0x01;
inline constexpr FxU32 GR_PARAM_Z = 0x02;
inline constexpr FxU32 GR_PARAM_W = 0x03;
inline constexpr FxU32 GR_PARAM_Q = 0x04;
inline constexpr FxU32 GR_PARAM_FOG_EXT = 0x05;
inline constexpr FxU32 GR_PARAM_A = 0x10;
inline constexpr FxU32 GR_PARAM_RGB = 0x20;
inline constexpr FxU32 GR_PARAM_PARGB = 0x30;
inline constexpr FxU32 GR_PARAM_ST0 = 0x40;
inline constexpr FxU32 GR_PARAM_ST1 = 0x41;
inline constexpr FxU32 GR_PARAM_ST2 = 0x42;
inline constexpr FxU32 GR_PARAM_Q0 = 0x50;
inline constexpr FxU32 GR_PARAM_Q1 = 0x51;
inline constexpr FxU32 GR_PARAM_Q2 = 0x52;
// Goes in the `mode` argument of grVertexLayout; it shares the number 1 with GR_PARAM_XY, which
// goes in `parameter`.
inline constexpr FxU32 GR_PARAM_ENABLE = 1;

inline constexpr GrTextureFormat_t GR_TEXFMT_YIQ_422 = 0x01;
inline constexpr GrTextureFormat_t GR_TEXFMT_P_8 = 0x05;
// Serves as a threshold: P_8 (0x05) lies below it and takes one byte per texel, RGB_565 (0x0A)
// lies above and takes two. A 256x256 level is 65536 bytes in the first and 131072 in the second.
inline constexpr GrTextureFormat_t GR_TEXFMT_16BIT = 0x08; // the first format of 16-bit texels
inline constexpr GrTextureFormat_t GR_TEXFMT_AYIQ_8422 = 0x09;
inline constexpr GrTextureFormat_t GR_TEXFMT_RGB_565 = 0x0A;
inline constexpr GrTextureFormat_t GR_TEXFMT_AP_88 = 0x0E;
inline constexpr GrTexTable_t GR_TEXTABLE_NCC0 = 0;
inline constexpr GrTexTable_t GR_TEXTABLE_PALETTE = 2;
// These two are bits. Their union, 3, selects all levels; one alone selects the levels whose
// logarithm has that parity, so that a chain can be split between two texture units.
inline constexpr FxU32 GR_MIPMAPLEVELMASK_EVEN = 1;
inline constexpr FxU32 GR_MIPMAPLEVELMASK_ODD = 2;
inline constexpr GrLfbSrcFmt_t GR_LFB_SRC_FMT_565 = 0;

typedef void (*GrErrorCallbackFnc_t)(const char* message, FxBool fatal);

// The entry points.
void grAADrawTriangle(const void* a, const void* b, const void* c, FxBool ab, FxBool bc, FxBool ca);
void grAlphaBlendFunction(FxU32 rgbSource, FxU32 rgbDestination, FxU32 alphaSource,
                          FxU32 alphaDestination);
void grAlphaCombine(FxU32 function, FxU32 factor, FxU32 local, FxU32 other, FxBool invert);
void grAlphaControlsITRGBLighting(FxBool enable);
void grAlphaTestFunction(FxI32 function);
void grAlphaTestReferenceValue(GrAlpha_t value);
void grBufferClear(GrColor_t color, GrAlpha_t alpha, FxU32 depth);
void grBufferSwap(FxU32 interval);
void grChromakeyMode(FxBool enable);
void grChromakeyValue(GrColor_t color);
void grClipWindow(FxU32 minX, FxU32 minY, FxU32 maxX, FxU32 maxY);
void grColorCombine(FxU32 function, FxU32 factor, FxU32 local, FxU32 other, FxBool invert);
void grColorMask(FxBool rgb, FxBool alpha);
void grConstantColorValue(GrColor_t color);
void grCoordinateSpace(FxI32 mode);
void grCullMode(FxI32 mode);
void grDepthBiasLevel(FxI32 level);
void grDepthBufferFunction(FxI32 function);
void grDepthBufferMode(FxI32 mode);
void grDepthMask(FxBool mask);
void grDepthRange(FxFloat nearZ, FxFloat farZ);
void grDisable(FxI32 mode);
void grDisableAllEffects();
void grDitherMode(FxI32 mode);
void grDrawLine(const void* a, const void* b);
void grDrawPoint(const void* a);
void grDrawTriangle(const void* a, const void* b, const void* c);
void grDrawVertexArrayContiguous(FxU32 mode, FxU32 count, void* vertices, FxU32 stride);
void grEnable(FxI32 mode);
void grErrorSetCallback(GrErrorCallbackFnc_t callback);
void grFinish();
void grFlush();
void grFogColorValue(GrColor_t color);
void grFogMode(FxI32 mode);
void grFogTable(const GrFog_t* table);
// `bytes` is the size of the array behind `values` and must fit the query: the depth range queries
// fill two FxI32, hence 8. The result is the number of bytes written, 0 on failure.
FxU32 grGet(FxU32 query, FxU32 bytes, FxI32* values);
const char* grGetString(FxU32 query);
// The buffer must hold as many bytes as grGet reports for GR_GLIDE_STATE_SIZE.
void grGlideGetState(void* state);
void grGlideInit();
void grGlideSetState(const void* state);
void grGlideShutdown();
// A successful lock needs a grLfbUnlock with the same type and buffer; the pointer in `info` is
// valid only between the two.
FxBool grLfbLock(GrLock_t type, GrBuffer_t buffer, FxI32 writeMode, FxI32 origin, FxBool pipeline,
                 GrLfbInfo_t* info);
void grLfbConstantAlpha(GrAlpha_t alpha);
void grLfbConstantDepth(FxU32 depth);
FxBool grLfbReadRegion(GrBuffer_t source, FxU32 x, FxU32 y, FxU32 width, FxU32 height, FxU32 stride,
                       void* pixels);
FxBool grLfbUnlock(GrLock_t type, GrBuffer_t buffer);
void grLfbWriteColorFormat(FxI32 format);
FxBool grLfbWriteRegion(GrBuffer_t destination, FxU32 x, FxU32 y, GrLfbSrcFmt_t format, FxU32 width,
                        FxU32 height, FxBool pipeline, FxI32 stride, void* pixels);
void grRenderBuffer(GrBuffer_t buffer);
FxBool grReset(FxU32 what);
void grSplash(FxFloat x, FxFloat y, FxFloat width, FxFloat height, FxU32 frame);
void grSstOrigin(FxI32 origin);
void grSstSelect(int board);
FxBool grSstWinClose(GrContext_t context);
// Needs grGlideInit and grSstSelect first. A result of 0 means that no context was opened.
GrContext_t grSstWinOpen(FxU32 window, FxI32 resolution, FxI32 refresh, FxI32 colorFormat,
                         FxI32 origin, int colorBuffers, int auxBuffers);
FxU32 grTexCalcMemRequired(GrLOD_t smallLod, GrLOD_t largeLod, GrAspectRatio_t aspect,
                           GrTextureFormat_t format);
void grTexClampMode(GrChipID_t tmu, FxI32 sClamp, FxI32 tClamp);
void grTexCombine(GrChipID_t tmu, FxI32 rgbFunction, FxI32 rgbFactor, FxI32 alphaFunction,
                  FxI32 alphaFactor, FxBool rgbInvert, FxBool alphaInvert);
void grTexDetailControl(GrChipID_t tmu, int lodBias, FxU8 detailScale, FxFloat detailMax);
void grTexDownloadMipMap(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info);
// `address` is the start of the whole mipmap and not of this level; `largeLod` and `aspect` are
// there so that the level's place within it can be computed.
void grTexDownloadMipMapLevel(GrChipID_t tmu, FxU32 address, GrLOD_t lod, GrLOD_t largeLod,
                              GrAspectRatio_t aspect, GrTextureFormat_t format, FxU32 evenOdd,
                              void* data);
// `first` and `last` are rows of the level, both included: 0 and 0 sends one row.
FxBool grTexDownloadMipMapLevelPartial(GrChipID_t tmu, FxU32 address, GrLOD_t lod, GrLOD_t largeLod,
                                       GrAspectRatio_t aspect, GrTextureFormat_t format,
                                       FxU32 evenOdd, void* data, int first, int last);
void grTexDownloadTable(GrTexTable_t type, void* table);
void grTexFilterMode(GrChipID_t tmu, FxI32 minFilter, FxI32 magFilter);
void grTexLodBiasValue(GrChipID_t tmu, FxFloat bias);
FxU32 grTexMaxAddress(GrChipID_t tmu);
FxU32 grTexMinAddress(GrChipID_t tmu);
void grTexMipMapMode(GrChipID_t tmu, FxI32 mode, FxBool lodBlend);
void grTexNCCTable(FxI32 table);
void grTexSource(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info);
FxU32 grTexTextureMemRequired(FxU32 evenOdd, GrTexInfo* info);
void grVertexLayout(FxU32 parameter, FxI32 offset, FxU32 mode);
void grViewport(FxI32 x, FxI32 y, FxI32 width, FxI32 height);
FxBool gu3dfGetInfo(const char* file, Gu3dfInfo* info);
FxBool gu3dfGetInfoM(const void* bytes, FxU32 size, Gu3dfInfo* info);
FxBool gu3dfLoad(const char* file, Gu3dfInfo* info);
FxBool gu3dfLoadM(const void* bytes, FxU32 size, Gu3dfInfo* info);
// The three generators write a full table, so `table` must have room for the count that grGet
// gives for GR_FOG_TABLE_ENTRIES.
void guFogGenerateExp(GrFog_t* table, FxFloat density);
void guFogGenerateExp2(GrFog_t* table, FxFloat density);
void guFogGenerateLinear(GrFog_t* table, FxFloat nearW, FxFloat farW);
FxFloat guFogTableIndexToW(int index);
void guGammaCorrectionRGB(FxFloat red, FxFloat green, FxFloat blue);
}
