// SVG files rasterised to straight-alpha RGBA: the drawing is scaled uniformly to fit a box of
// the given size, anchored at its top left, at 96 dots per inch. Knows nothing of scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kaxo::svg {

inline constexpr double dots_per_inch = 96.0;

class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// The file cannot be read or parsed.
class Unreadable : public Failure {
  public:
    using Failure::Failure;
};

struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // red, green, blue, alpha; alpha not premultiplied
};

// The drawing in a box of width × height pixels; every pixel that it does not cover is 0.
// Throws Unreadable, Failure ("Could not init rasterizer.") or std::bad_alloc.
Rgba render(const std::string& path, int width, int height);

} // namespace kaxo::svg
