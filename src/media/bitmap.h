// `Bitmap`: script objects around media-library bitmaps, the render target that every drawing
// call writes into, and the helpers that other modules use to take a bitmap out of a script
// value or to make one. A `Bitmap` object's userdata is the `BITMAP` itself, tagged "Bitmap".
#pragma once

#include "script/define.h"

#include <mujs.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct BITMAP;

namespace kaxo::media {

inline constexpr const char* bitmap_tag = "Bitmap";
// The `filename` of every bitmap that was computed rather than loaded.
inline constexpr const char* computed_name = "<<buffer>>";

struct BitmapDeleter {
    void operator()(BITMAP* bmp) const noexcept;
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// A new bitmap; throws std::bad_alloc ("Out of memory" for a script) when memory runs out or
// its size would overflow the media library's own arithmetic.
BitmapPtr new_bitmap(int depth, int width, int height);

// Pushes a new `Bitmap` object that owns `bmp`.
void push_bitmap(js_State* J, BitmapPtr bmp, const char* filename, script::Prototype prototype);

// The bitmap of the `Bitmap` at `index`, or nullptr when the value is none.
BITMAP* to_bitmap(js_State* J, int index);

// The pixels of any bitmap as red, green, blue and alpha bytes, row after row: 32-bit pixels
// keep their alpha, those of other depths are opaque.
std::vector<std::uint8_t> true_colours(BITMAP* bmp);

// The current render target.
BITMAP* target();

// Defines the class, with a saver method for each picture format that the program saves.
void init_bitmap(js_State* J);
// `SetRenderBitmap`, registered with the drawing functions.
void set_render_bitmap(script::Call& call);

} // namespace kaxo::media

extern "C" {
// Pushes a new `Bitmap` of width x height from 4 bytes a pixel (red, green, blue, alpha), row
// after row; the bytes stay the caller's. Errors throw into the script the interpreter's way.
void Bitmap_fromRGBA(js_State* J, const std::uint8_t* rgba, int width, int height);
void Bitmap_finalize(js_State* J, void* bitmap);
}
