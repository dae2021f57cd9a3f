// An SVG file rendered as `SVG` renders it, into two boxes.
#include "harness.h"

#include "nanosvg.dxelib/svg.h"

#include <new>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::as_file({data, size}, "svg");
    // One box is wider than it is tall, the other far taller than wide, so the same file is
    // rendered at two aspect ratios.
    for (const auto& [w, h] : {std::pair{64, 48}, std::pair{7, 300}}) {
        try {
            const kaxo::svg::Rgba picture = kaxo::svg::render(path, w, h);
            fuzz::touch(picture.pixels.data(), picture.pixels.size());
        } catch (const kaxo::svg::Failure&) {
            // A failure in the first box skips the second.
            return 0;
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    return 0;
}
