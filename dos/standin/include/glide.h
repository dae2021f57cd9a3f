// The 3dfx Glide 3 entry points. No board stands in on this machine: every entry is an empty
// routine of that name, so that modules can bind to it; none draws anything.
#pragma once

// clang-format off
#define KAXO_GLIDE_ENTRIES(X) \
    X(grSstSelect) \
    X(grTexSource) \
    X(guFogGenerateExp2) \
    X(grGetString) \
    X(grDepthMask) \
    X(grFogMode) \
    X(grDrawPoint) \
    X(grDisable) \
    X(grDrawVertexArrayContiguous) \
    X(grGlideSetState) \
    X(grTexCombine) \
    X(grDrawTriangle) \
    X(grFlush) \
    X(guFogGenerateExp) \
    X(grLfbReadRegion) \
    X(grGet) \
    X(grAlphaBlendFunction) \
    X(grTexFilterMode) \
    X(grColorMask) \
    X(grTexClampMode) \
    X(grLfbUnlock) \
    X(grTexMaxAddress) \
    X(grAlphaTestFunction) \
    X(grGlideGetState) \
    X(grGlideInit) \
    X(grGlideShutdown) \
    X(grTexDownloadMipMapLevel) \
    X(grBufferClear) \
    X(grFogColorValue) \
    X(grAlphaTestReferenceValue) \
    X(grLfbWriteRegion) \
    X(grDepthBufferFunction) \
    X(grEnable) \
    X(grVertexLayout) \
    X(grBufferSwap) \
    X(grCullMode) \
    X(grRenderBuffer) \
    X(guFogGenerateLinear) \
    X(grTexDownloadTable) \
    X(grTexMinAddress) \
    X(grLfbLock) \
    X(grTexDownloadMipMapLevelPartial) \
    X(grTexMipMapMode) \
    X(grClipWindow) \
    X(grColorCombine) \
    X(grDepthBufferMode) \
    X(grTexTextureMemRequired) \
    X(grReset) \
    X(grTexLodBiasValue) \
    X(grDrawLine) \
    X(grDepthBiasLevel) \
    X(grAlphaCombine) \
    X(grConstantColorValue) \
    X(grSstWinClose) \
    X(grCoordinateSpace) \
    X(grLfbWriteColorFormat) \
    X(grDitherMode) \
    X(grSstWinOpen) \
    X(grFogTable)
// clang-format on

#define KAXO_GLIDE_DECLARE(name) void name();
extern "C" {
KAXO_GLIDE_ENTRIES(KAXO_GLIDE_DECLARE)
}
#undef KAXO_GLIDE_DECLARE
