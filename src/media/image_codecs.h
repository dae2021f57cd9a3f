// Image formats that modules above the media layer decode and encode (QOI and WEBP). The
// program hands their table in at start-up, so that the media layer can load such images from
// ZIP entries and byte arrays and save bitmaps in them without depending on the modules.
#pragma once

#include "core/save.h"

#include <span>
#include <string_view>

struct BITMAP;
struct PACKFILE;

namespace kaxo::media {

struct ImageCodec {
    // The type names that select the codec, lower case, compared without regard to case.
    std::span<const char* const> types;
    // A 32-bit bitmap from the rest of an open stream, or nullptr; the stream stays open.
    BITMAP* (*load)(PACKFILE* stream);
    // Writes the bitmap's true colours to the path; EIO when it could not be encoded.
    Saved (*save)(BITMAP* bmp, const char* path);
};

void set_image_codecs(std::span<const ImageCodec> codecs);
const ImageCodec* find_image_codec(std::string_view type);

} // namespace kaxo::media
