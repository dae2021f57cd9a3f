// Reading 3DF texture files: a four-line text header (identification, texel format, range of
// levels of detail, aspect ratio), the NCC table or palette where the format has one, and the
// texels of every level from the largest down, 16-bit texels stored most significant byte
// first. Plain code over bytes, so that the driver module, which has no runtime library of its
// own, and the tests share it.
#pragma once

#include <glide.h>

namespace tdf {

// Fills `info`'s header, table and memory size from the file's bytes; with `texels` also copies
// the texels into `info->data`, which holds `mem_required` bytes. False for anything that is
// not a complete 3DF file.
bool read(const FxU8* bytes, FxU32 size, Gu3dfInfo* info, bool texels);

// Bytes of the texels of the levels `small_lod` to `large_lod` (base-2 logarithms of the larger
// side) of a texture of that aspect ratio and format; only the levels whose parity `even_odd`
// selects (1 even, 2 odd, 3 both).
FxU32 texture_bytes(GrLOD_t small_lod, GrLOD_t large_lod, GrAspectRatio_t aspect,
                    GrTextureFormat_t format, FxU32 even_odd);

// Bytes of one texel of the format: 1 or 2; 0 for a format that does not exist.
FxU32 texel_bytes(GrTextureFormat_t format);

} // namespace tdf
