// Loading images from open media-library streams (ZIP entries and byte arrays), by a type name,
// and saving them through the media library's savers with every write checked.
#pragma once

struct BITMAP;
struct PACKFILE;
struct RGB;

extern "C" {
// One image from the current position of `stream` by `type`, a type name of the program's
// picture formats (`picture_formats.h`, any case); nullptr for another type or a damaged image.
// The stream stays open.
BITMAP* image_load_pf(PACKFILE* stream, RGB* palette, const char* type);
}

#include "core/save.h"
#include "media/bitmap.h"
#include "media/picture.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kaxo::media {

// Leaves new elements uninitialised: a buffer that a read fills at once need not be zeroed first.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using StreamBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// The rest of an open stream; throws std::bad_alloc when it does not fit in memory.
StreamBytes read_stream(PACKFILE* stream);

// An image saver of the media library, which writes into a stream, and one of its PNG add-on,
// which writes to a name only: 0 on success.
using StreamSaver = int (*)(PACKFILE* stream, BITMAP* bmp, const RGB* palette);
using NamedSaver = int (*)(const char* path, BITMAP* bmp, const RGB* palette);

// Saves `bmp` with `save` (the palette is used for 8 bits) through memory to `path`; EIO when
// the saver fails.
Saved save_image_file(StreamSaver save, const char* path, BITMAP* bmp, const RGB* palette);
Saved save_image_file(NamedSaver save, const char* path, BITMAP* bmp, const RGB* palette);

} // namespace kaxo::media
