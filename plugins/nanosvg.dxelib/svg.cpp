/*
 * Rasterises an SVG file through librsvg into a cairo image surface and converts the result to a
 * plain byte array. render loads the document, asks intrinsic_size for its dimensions, derives one
 * scale for both axes, draws, flushes and then copies pixel by pixel. The library objects sit in
 * unique_ptrs with the deleters below, so an exception part-way releases what has been created so
 * far.
 */
#include "svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>
#include <new>

namespace kaxo::svg {

namespace {

struct HandleDeleter {
    void operator()(RsvgHandle* h) const noexcept { g_object_unref(h); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const noexcept { cairo_destroy(c); }
};

constexpr int opaque = 255;

// The drawing's own size in pixels: its width and height, else its view box; nothing when it
// states neither.
std::optional<std::pair<double, double>> intrinsic_size(RsvgHandle* handle) {
    double w = 0, h = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) && w > 0 && h > 0)
        return std::pair{w, h};
    gboolean has_width, has_height, has_viewbox;
    RsvgLength width, height;
    RsvgRectangle viewbox;
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &width, &has_height, &height,
                                         &has_viewbox, &viewbox);
    // Relative sizes such as a percentage give no pixel size; the view box's user units then count
    // as pixels.
    if (has_viewbox && viewbox.width > 0 && viewbox.height > 0)
        return std::pair{viewbox.width, viewbox.height};
    return std::nullopt;
}

} // namespace

Rgba render(const std::string& path, int width, int height) {
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleDeleter> handle(
        rsvg_handle_new_from_file(path.c_str(), &error));
    if (error) g_error_free(error);
    if (!handle) throw Unreadable(path);
    // Has to come before the size is asked for: physical units are converted with this value, so a
    // width of 1in becomes 96 pixels.
    rsvg_handle_set_dpi(handle.get(), dots_per_inch);

    // A drawing without any size is drawn at its own scale.
    const auto size = intrinsic_size(handle.get());
    const double image_w = size ? size->first : width;
    const double image_h = size ? size->second : height;
    // The smaller ratio wins, so neither side leaves the box. A 200 by 100 drawing in a 100 by 100
    // box gets min(1, 0.5) = 0.5 and covers 100 by 50 pixels. Without a stated size both ratios
    // are 1.
    const auto scale = static_cast<float>(std::min(height / image_h, width / image_w));

    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo reports a failed creation through an error object, not a null pointer, so the status
    // is what has to be tested.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) throw Failure("Could not init rasterizer.");
    const RsvgRectangle viewport{0, 0, image_w * scale, image_h * scale};
    error = nullptr;
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
        if (error) g_error_free(error);
        throw Unreadable(path);
    }
    // Pending drawing must reach memory before the pixel data is read directly.
    cairo_surface_flush(surface.get());

    // Cairo keeps premultiplied 0xAARRGGBB words; bitmaps want straight alpha.
    Rgba out;
    out.width = width;
    out.height = height;
    // resize fills with zeros, which the loop below relies on when it skips transparent pixels.
    // The casts make the product a size_t, not an int.
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::uint8_t* p = out.pixels.data();
    for (int y = 0; y < height; ++y) {
        // Surface rows lie stride bytes apart, which may be more than width * 4, while p runs
        // through the output without gaps.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x, p += 4) {
            const std::uint32_t v = row[x];
            const std::uint32_t a = v >> 24;
            // Also keeps the division below from dividing by zero; p still advances in the loop
            // header.
            if (a == 0) continue;
            // Undoes the premultiplication, with a / 2 added to round to nearest: c = 64 at a =
            // 128 gives (16320 + 64) / 128 = 128. The min caps a colour that exceeds its alpha.
            auto straight = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(
                    std::min<std::uint32_t>(opaque, (c * opaque + a / 2) / a));
            };
            p[0] = straight((v >> 16) & 0xFF);
            p[1] = straight((v >> 8) & 0xFF);
            p[2] = straight(v & 0xFF);
            p[3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

} // namespace kaxo::svg
