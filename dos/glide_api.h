// The Glide entry points that the program binds in the driver module, and those of them that
// it exports to plug-in modules. These are the program's own choice, not the platform's: the
// platform's <glide.h> only declares the interface.
#pragma once

#include <glide.h>

// Every entry point that the program binds: X(result, name, parameters, arguments). The
// program's definitions of these names must match the platform's declarations.
// clang-format off
#define KAXO_GLIDE_API(X) \
    X(void, grAADrawTriangle, (const void* a, const void* b, const void* c, FxBool ab, FxBool bc, FxBool ca), (a, b, c, ab, bc, ca)) \
    X(void, grAlphaBlendFunction, (FxU32 rgbSource, FxU32 rgbDestination, FxU32 alphaSource, FxU32 alphaDestination), (rgbSource, rgbDestination, alphaSource, alphaDestination)) \
    X(void, grAlphaCombine, (FxU32 function, FxU32 factor, FxU32 local, FxU32 other, FxBool invert), (function, factor, local, other, invert)) \
    X(void, grAlphaControlsITRGBLighting, (FxBool enable), (enable)) \
    X(void, grAlphaTestFunction, (FxI32 function), (function)) \
    X(void, grAlphaTestReferenceValue, (GrAlpha_t value), (value)) \
    X(void, grBufferClear, (GrColor_t color, GrAlpha_t alpha, FxU32 depth), (color, alpha, depth)) \
    X(void, grBufferSwap, (FxU32 interval), (interval)) \
    X(void, grChromakeyMode, (FxBool enable), (enable)) \
    X(void, grChromakeyValue, (GrColor_t color), (color)) \
    X(void, grClipWindow, (FxU32 minX, FxU32 minY, FxU32 maxX, FxU32 maxY), (minX, minY, maxX, maxY)) \
    X(void, grColorCombine, (FxU32 function, FxU32 factor, FxU32 local, FxU32 other, FxBool invert), (function, factor, local, other, invert)) \
    X(void, grColorMask, (FxBool rgb, FxBool alpha), (rgb, alpha)) \
    X(void, grConstantColorValue, (GrColor_t color), (color)) \
    X(void, grCoordinateSpace, (FxI32 mode), (mode)) \
    X(void, grCullMode, (FxI32 mode), (mode)) \
    X(void, grDepthBiasLevel, (FxI32 level), (level)) \
    X(void, grDepthBufferFunction, (FxI32 function), (function)) \
    X(void, grDepthBufferMode, (FxI32 mode), (mode)) \
    X(void, grDepthMask, (FxBool mask), (mask)) \
    X(void, grDepthRange, (FxFloat nearZ, FxFloat farZ), (nearZ, farZ)) \
    X(void, grDisable, (FxI32 mode), (mode)) \
    X(void, grDisableAllEffects, (), ()) \
    X(void, grDitherMode, (FxI32 mode), (mode)) \
    X(void, grDrawLine, (const void* a, const void* b), (a, b)) \
    X(void, grDrawPoint, (const void* a), (a)) \
    X(void, grDrawTriangle, (const void* a, const void* b, const void* c), (a, b, c)) \
    X(void, grDrawVertexArrayContiguous, (FxU32 mode, FxU32 count, void* vertices, FxU32 stride), (mode, count, vertices, stride)) \
    X(void, grEnable, (FxI32 mode), (mode)) \
    X(void, grErrorSetCallback, (GrErrorCallbackFnc_t callback), (callback)) \
    X(void, grFinish, (), ()) \
    X(void, grFlush, (), ()) \
    X(void, grFogColorValue, (GrColor_t color), (color)) \
    X(void, grFogMode, (FxI32 mode), (mode)) \
    X(void, grFogTable, (const GrFog_t* table), (table)) \
    X(FxU32, grGet, (FxU32 query, FxU32 bytes, FxI32* values), (query, bytes, values)) \
    X(const char*, grGetString, (FxU32 query), (query)) \
    X(void, grGlideGetState, (void* state), (state)) \
    X(void, grGlideInit, (), ()) \
    X(void, grGlideSetState, (const void* state), (state)) \
    X(void, grGlideShutdown, (), ()) \
    X(FxBool, grLfbLock, (GrLock_t type, GrBuffer_t buffer, FxI32 writeMode, FxI32 origin, FxBool pipeline, GrLfbInfo_t* info), (type, buffer, writeMode, origin, pipeline, info)) \
    X(void, grLfbConstantAlpha, (GrAlpha_t alpha), (alpha)) \
    X(void, grLfbConstantDepth, (FxU32 depth), (depth)) \
    X(FxBool, grLfbReadRegion, (GrBuffer_t source, FxU32 x, FxU32 y, FxU32 width, FxU32 height, FxU32 stride, void* pixels), (source, x, y, width, height, stride, pixels)) \
    X(FxBool, grLfbUnlock, (GrLock_t type, GrBuffer_t buffer), (type, buffer)) \
    X(void, grLfbWriteColorFormat, (FxI32 format), (format)) \
    X(FxBool, grLfbWriteRegion, (GrBuffer_t destination, FxU32 x, FxU32 y, GrLfbSrcFmt_t format, FxU32 width, FxU32 height, FxBool pipeline, FxI32 stride, void* pixels), (destination, x, y, format, width, height, pipeline, stride, pixels)) \
    X(void, grRenderBuffer, (GrBuffer_t buffer), (buffer)) \
    X(FxBool, grReset, (FxU32 what), (what)) \
    X(void, grSplash, (FxFloat x, FxFloat y, FxFloat width, FxFloat height, FxU32 frame), (x, y, width, height, frame)) \
    X(void, grSstOrigin, (FxI32 origin), (origin)) \
    X(void, grSstSelect, (int board), (board)) \
    X(FxBool, grSstWinClose, (GrContext_t context), (context)) \
    X(GrContext_t, grSstWinOpen, (FxU32 window, FxI32 resolution, FxI32 refresh, FxI32 colorFormat, FxI32 origin, int colorBuffers, int auxBuffers), (window, resolution, refresh, colorFormat, origin, colorBuffers, auxBuffers)) \
    X(FxU32, grTexCalcMemRequired, (GrLOD_t smallLod, GrLOD_t largeLod, GrAspectRatio_t aspect, GrTextureFormat_t format), (smallLod, largeLod, aspect, format)) \
    X(void, grTexClampMode, (GrChipID_t tmu, FxI32 sClamp, FxI32 tClamp), (tmu, sClamp, tClamp)) \
    X(void, grTexCombine, (GrChipID_t tmu, FxI32 rgbFunction, FxI32 rgbFactor, FxI32 alphaFunction, FxI32 alphaFactor, FxBool rgbInvert, FxBool alphaInvert), (tmu, rgbFunction, rgbFactor, alphaFunction, alphaFactor, rgbInvert, alphaInvert)) \
    X(void, grTexDetailControl, (GrChipID_t tmu, int lodBias, FxU8 detailScale, FxFloat detailMax), (tmu, lodBias, detailScale, detailMax)) \
    X(void, grTexDownloadMipMap, (GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info), (tmu, address, evenOdd, info)) \
    X(void, grTexDownloadMipMapLevel, (GrChipID_t tmu, FxU32 address, GrLOD_t lod, GrLOD_t largeLod, GrAspectRatio_t aspect, GrTextureFormat_t format, FxU32 evenOdd, void* data), (tmu, address, lod, largeLod, aspect, format, evenOdd, data)) \
    X(FxBool, grTexDownloadMipMapLevelPartial, (GrChipID_t tmu, FxU32 address, GrLOD_t lod, GrLOD_t largeLod, GrAspectRatio_t aspect, GrTextureFormat_t format, FxU32 evenOdd, void* data, int first, int last), (tmu, address, lod, largeLod, aspect, format, evenOdd, data, first, last)) \
    X(void, grTexDownloadTable, (GrTexTable_t type, void* table), (type, table)) \
    X(void, grTexFilterMode, (GrChipID_t tmu, FxI32 minFilter, FxI32 magFilter), (tmu, minFilter, magFilter)) \
    X(void, grTexLodBiasValue, (GrChipID_t tmu, FxFloat bias), (tmu, bias)) \
    X(FxU32, grTexMaxAddress, (GrChipID_t tmu), (tmu)) \
    X(FxU32, grTexMinAddress, (GrChipID_t tmu), (tmu)) \
    X(void, grTexMipMapMode, (GrChipID_t tmu, FxI32 mode, FxBool lodBlend), (tmu, mode, lodBlend)) \
    X(void, grTexNCCTable, (FxI32 table), (table)) \
    X(void, grTexSource, (GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info), (tmu, address, evenOdd, info)) \
    X(FxU32, grTexTextureMemRequired, (FxU32 evenOdd, GrTexInfo* info), (evenOdd, info)) \
    X(void, grVertexLayout, (FxU32 parameter, FxI32 offset, FxU32 mode), (parameter, offset, mode)) \
    X(void, grViewport, (FxI32 x, FxI32 y, FxI32 width, FxI32 height), (x, y, width, height)) \
    X(FxBool, gu3dfGetInfo, (const char* file, Gu3dfInfo* info), (file, info)) \
    X(FxBool, gu3dfGetInfoM, (const void* bytes, FxU32 size, Gu3dfInfo* info), (bytes, size, info)) \
    X(FxBool, gu3dfLoad, (const char* file, Gu3dfInfo* info), (file, info)) \
    X(FxBool, gu3dfLoadM, (const void* bytes, FxU32 size, Gu3dfInfo* info), (bytes, size, info)) \
    X(void, guFogGenerateExp, (GrFog_t* table, FxFloat density), (table, density)) \
    X(void, guFogGenerateExp2, (GrFog_t* table, FxFloat density), (table, density)) \
    X(void, guFogGenerateLinear, (GrFog_t* table, FxFloat nearW, FxFloat farW), (table, nearW, farW)) \
    X(FxFloat, guFogTableIndexToW, (int index), (index)) \
    X(void, guGammaCorrectionRGB, (FxFloat red, FxFloat green, FxFloat blue), (red, green, blue))

// The 59 that the program exports to plug-in modules.
#define KAXO_GLIDE_ENTRIES(X) \
    X(grSstSelect) X(grTexSource) X(guFogGenerateExp2) X(grGetString) X(grDepthMask) X(grFogMode) \
    X(grDrawPoint) X(grDisable) X(grDrawVertexArrayContiguous) X(grGlideSetState) X(grTexCombine) \
    X(grDrawTriangle) X(grFlush) X(guFogGenerateExp) X(grLfbReadRegion) X(grGet) \
    X(grAlphaBlendFunction) X(grTexFilterMode) X(grColorMask) X(grTexClampMode) X(grLfbUnlock) \
    X(grTexMaxAddress) X(grAlphaTestFunction) X(grGlideGetState) X(grGlideInit) \
    X(grGlideShutdown) X(grTexDownloadMipMapLevel) X(grBufferClear) X(grFogColorValue) \
    X(grAlphaTestReferenceValue) X(grLfbWriteRegion) X(grDepthBufferFunction) X(grEnable) \
    X(grVertexLayout) X(grBufferSwap) X(grCullMode) X(grRenderBuffer) X(guFogGenerateLinear) \
    X(grTexDownloadTable) X(grTexMinAddress) X(grLfbLock) X(grTexDownloadMipMapLevelPartial) \
    X(grTexMipMapMode) X(grClipWindow) X(grColorCombine) X(grDepthBufferMode) \
    X(grTexTextureMemRequired) X(grReset) X(grTexLodBiasValue) X(grDrawLine) X(grDepthBiasLevel) \
    X(grAlphaCombine) X(grConstantColorValue) X(grSstWinClose) X(grCoordinateSpace) \
    X(grLfbWriteColorFormat) X(grDitherMode) X(grSstWinOpen) X(grFogTable)
// clang-format on
