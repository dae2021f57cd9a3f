// The blend mode as the media library sees it: which blender is installed and whether drawing is
// translucent, and the drawing paths that stay fast while a blender is installed. The library
// calls an installed blender through a pointer for every pixel; the paths here keep its
// results, pixel for pixel, at a fraction of the cost.
#pragma once

#include <cstdint>

struct BITMAP;
struct FONT;

namespace kaxo::media {

// Applies `Kaxo.transparency`: a blender and translucent drawing for 1..13, solid drawing for
// every other value (the last installed blender stays installed).
void update_transparency();

// While it lives, drawing in `colour` is solid when the installed blender would return the
// colour unchanged anyway (an opaque colour in mode 1).
class SolidWhenOpaque {
  public:
    explicit SolidWhenOpaque(std::int32_t colour);
    ~SolidWhenOpaque();
    SolidWhenOpaque(const SolidWhenOpaque&) = delete;
    SolidWhenOpaque& operator=(const SolidWhenOpaque&) = delete;
    bool active() const { return switched_; }

  private:
    bool switched_ = false;
};

// While it lives, drawing is solid, whatever the blend mode: for pixels written as they stand.
class SolidDrawing {
  public:
    SolidDrawing();
    ~SolidDrawing();
    SolidDrawing(const SolidDrawing&) = delete;
    SolidDrawing& operator=(const SolidDrawing&) = delete;
};

// Text in `fg` on `bg`, its left edge at x. A background of -1 is none; any other colour is
// drawn, also one whose alpha makes it negative as a signed number.
void draw_text(BITMAP* target, const FONT* f, const char* text, int x, int y, std::int32_t fg,
               std::int32_t bg);

// A filled rectangle (corners inclusive, in any order) through the current drawing mode.
void fill_rect(BITMAP* target, int x1, int y1, int x2, int y2, std::int32_t colour);

// `sprite` drawn at x, y through the installed blender. Pixels of the sprite's mask colour are
// skipped; between different colour depths the colours are converted on the way.
void draw_translucent(BITMAP* target, BITMAP* sprite, int x, int y);

} // namespace kaxo::media
