// The global drawing functions: shapes, text, pixel arrays and the render target's size, pixels,
// files and blend mode. Coordinates, radii and sizes are signed 16-bit, colours signed 32-bit.
#include "core/kaxo.h"
#include "media/bitmap.h"
#include "media/image_load.h"
#include "media/media.h"
#include "media/transparency.h"

#include <allegro.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kaxo::media {

namespace {

// OR-ed into what get_pixel reads, so the top byte of its result is 0xFE or 0xFF: a pixel of
// 0x00123456 comes back as 0xFE123456, and one whose alpha is already 0xFF stays as it is.
constexpr std::uint32_t screen_getpixel_alpha = 0xFE000000;
// The largest whole angle whose 16.16 form still fits in 32 bits: 32767 * 65536 = 2147418112.
// Anything beyond it is clamped by to_angle before the multiplication.
constexpr double max_angle = 32767.0;
constexpr fixed max_fixed = 0x7FFFFFFF;
constexpr double fixed_one = 65536.0;
constexpr int red_shift = 16;
constexpr int green_shift = 8;
constexpr int blue_shift = 0;
constexpr int alpha_shift = 24;

// The stamp of the thick shapes, and the points an arc walk saw.
int stamp_radius = 0;
// A start_x of -1 means that no point has been seen yet. An arc that draws nothing therefore
// reports -1 for its start and end.
struct ArcWalk {
    std::int16_t start_x = -1, start_y = -1, end_x = -1, end_y = -1;
};
ArcWalk arc_walk;

// Half the thickness, rounded up: 1 and 2 give a radius of 1, 3 and 4 give 2, and 0 gives 0. A
// thickness of -2 gives -1, which the callers take as nothing to draw.
int stamp_for(int thickness) {
    return (thickness & 1) + thickness / 2;
}

// The library's do_line, do_circle, do_ellipse and do_arc call back with only a bitmap, a point
// and one number. The colour takes that number, so the radius has to come through stamp_radius,
// which each thick shape sets before it starts its walk.
void stamp(BITMAP* bmp, int x, int y, int colour) {
    // Stamps wholly outside the clip rectangle are skipped, so that a huge shape stays cheap.
    const int r = stamp_radius;
    // The clip rectangle's right and bottom edges are exclusive, its left and top edges inclusive.
    // With cr = 320 and r = 5, a stamp at x = 325 reaches left only to column 320 and is skipped,
    // while one at x = 324 still touches column 319.
    if (x + r < bmp->cl || x - r >= bmp->cr || y + r < bmp->ct || y - r >= bmp->cb) return;
    circlefill(bmp, x, y, r, colour);
}

// Every point overwrites the end, so the last one walked remains there; the start is copied from
// it only while it is still unset.
void note_arc_point(int x, int y) {
    arc_walk.end_x = static_cast<std::int16_t>(x);
    arc_walk.end_y = static_cast<std::int16_t>(y);
    if (arc_walk.start_x == -1) {
        arc_walk.start_x = arc_walk.end_x;
        arc_walk.start_y = arc_walk.end_y;
    }
}

void arc_pixel(BITMAP* bmp, int x, int y, int colour) {
    note_arc_point(x, y);
    putpixel(bmp, x, y, colour);
}

// The point is noted before the stamp is tried, so points outside the clip rectangle still count
// towards the start and end that the script gets back.
void arc_stamp(BITMAP* bmp, int x, int y, int colour) {
    note_arc_point(x, y);
    stamp(bmp, x, y, colour);
}

// Converts to the library's 16.16 fixed point, in which 256 units make a full circle: a quarter
// turn of 64 becomes 64 * 65536 = 4194304.
fixed to_angle(double value) {
    if (value > max_angle) return max_fixed;
    if (value < -max_angle) return -max_fixed;
    return static_cast<fixed>(std::lround(value * fixed_one));
}

// Despite the name, the result is the screen's colour depth in bits, not a mode number.
void get_screen_mode(script::Call& call) {
    call.result(get_color_depth());
}

void size_x(script::Call& call) {
    call.result(target()->w);
}

void size_y(script::Call& call) {
    call.result(target()->h);
}

void clear_screen(script::Call& call) {
    clear_to_color(target(), call.int32(1));
}

void text_xy(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2);
    const std::string text = call.string(3);
    const std::int32_t fg = call.int32(4), bg = call.int32(5);
    // The font is the library's current global one; a script cannot pass another here.
    draw_text(target(), font, text.c_str(), x, y, fg, bg);
}

void plot(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2);
    const std::int32_t c = call.int32(3);
    // The guard is a named object so that it lasts until the end of the function, past the drawing
    // call. The other shapes use it in the same way.
    const SolidWhenOpaque solid(c);
    putpixel(target(), x, y, c);
}

// The underscore, here and on the circle and ellipse functions, keeps the plain name for the
// library function called in the body.
void line_(script::Call& call) {
    const int x1 = call.int16(1), y1 = call.int16(2), x2 = call.int16(3), y2 = call.int16(4);
    const std::int32_t c = call.int32(5);
    const SolidWhenOpaque solid(c);
    line(target(), x1, y1, x2, y2, c);
}

void custom_line(script::Call& call) {
    const int x1 = call.int16(1), y1 = call.int16(2), x2 = call.int16(3), y2 = call.int16(4);
    const int t = call.int16(5);
    const std::int32_t c = call.int32(6);
    stamp_radius = stamp_for(t);
    if (stamp_radius < 0) return;
    const SolidWhenOpaque solid(c);
    do_line(target(), x1, y1, x2, y2, c, stamp);
}

void box(script::Call& call) {
    const int x1 = call.int16(1), y1 = call.int16(2), x2 = call.int16(3), y2 = call.int16(4);
    const std::int32_t c = call.int32(5);
    const SolidWhenOpaque solid(c);
    rect(target(), x1, y1, x2, y2, c);
}

void circle_(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2), r = call.int16(3);
    const std::int32_t c = call.int32(4);
    // A negative radius draws nothing and raises no script error; the other round shapes do the
    // same.
    if (r < 0) return;
    const SolidWhenOpaque solid(c);
    circle(target(), x, y, r, c);
}

void custom_circle(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2), r = call.int16(3), t = call.int16(4);
    const std::int32_t c = call.int32(5);
    stamp_radius = stamp_for(t);
    if (r < 0 || stamp_radius < 0) return;
    const SolidWhenOpaque solid(c);
    do_circle(target(), x, y, r, c, stamp);
}

void ellipse_(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2), rx = call.int16(3), ry = call.int16(4);
    const std::int32_t c = call.int32(5);
    if (rx < 0 || ry < 0) return;
    const SolidWhenOpaque solid(c);
    ellipse(target(), x, y, rx, ry, c);
}

void custom_ellipse(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2), rx = call.int16(3), ry = call.int16(4);
    const int t = call.int16(5);
    const std::int32_t c = call.int32(6);
    stamp_radius = stamp_for(t);
    if (rx < 0 || ry < 0 || stamp_radius < 0) return;
    const SolidWhenOpaque solid(c);
    do_ellipse(target(), x, y, rx, ry, c, stamp);
}

// Returns the walk as a new script object, together with the centre the caller passed in.
void push_arc_result(script::Call& call, int x, int y) {
    js_State* J = call.state();
    script::push_new_object(J);
    const std::pair<const char*, int> fields[] = {
        {"startX", arc_walk.start_x},
        {"startY", arc_walk.start_y},
        {"endX", arc_walk.end_x},
        {"endY", arc_walk.end_y},
        {"centerX", x},
        {"centerY", y},
    };
    for (const auto& [name, value] : fields) {
        script::push(J, static_cast<double>(value));
        // The value lies on top of the stack and the object just below it, hence -2; setting the
        // property takes the value off again, so the same index holds for the next field.
        script::set_property(J, -2, name);
    }
    call.result_pushed();
}

// Both arc functions share this body. The thick one has its thickness as argument 6, which moves
// the colour to argument 7.
void arc_common(script::Call& call, bool thick) {
    const int x = call.int16(1), y = call.int16(2), r = call.int16(3);
    const fixed start = to_angle(call.number(4)), end = to_angle(call.number(5));
    const int t = thick ? call.int16(6) : 0;
    const std::int32_t c = call.int32(thick ? 7 : 6);
    // Clears the points of the previous arc; otherwise its start would be kept, since only an
    // unset start is filled in.
    arc_walk = {};
    stamp_radius = stamp_for(t);
    if (r >= 0 && stamp_radius >= 0) {
        const SolidWhenOpaque solid(c);
        do_arc(target(), x, y, start, end, r, c, thick ? arc_stamp : arc_pixel);
    }
    // Runs even when a negative radius or stamp kept the arc from being drawn, so the script gets
    // an object in every case.
    push_arc_result(call, x, y);
}

void circle_arc(script::Call& call) {
    arc_common(call, false);
}

void custom_circle_arc(script::Call& call) {
    arc_common(call, true);
}

void filled_box(script::Call& call) {
    const int x1 = call.int16(1), y1 = call.int16(2), x2 = call.int16(3), y2 = call.int16(4);
    fill_rect(target(), x1, y1, x2, y2, call.int32(5));
}

void filled_circle(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2), r = call.int16(3);
    const std::int32_t c = call.int32(4);
    if (r < 0) return;
    const SolidWhenOpaque solid(c);
    circlefill(target(), x, y, r, c);
}

void filled_ellipse(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2), rx = call.int16(3), ry = call.int16(4);
    const std::int32_t c = call.int32(5);
    if (rx < 0 || ry < 0) return;
    const SolidWhenOpaque solid(c);
    ellipsefill(target(), x, y, rx, ry, c);
}

// Flattens an array of points into the row of numbers the library wants: [[1, 2], [3, 4]] becomes
// 1, 2, 3, 4. Values after a point's first two are ignored.
void filled_polygon(script::Call& call) {
    js_State* J = call.state();
    if (!call.is_array(1)) script::fail("Array expected");
    const std::uint32_t count = call.length(1);
    std::vector<int> points;
    points.reserve(2 * static_cast<std::size_t>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        script::get_index(J, 1, static_cast<int>(i));
        // An index counted from the bottom of the stack, because -1 would name the coordinate as
        // soon as one is pushed.
        const int point = js_gettop(J) - 1;
        if (call.length(point) < 2) script::fail("Points must have two values");
        for (int k = 0; k < 2; ++k) {
            script::get_index(J, point, k);
            points.push_back(call.int16(-1));
            script::pop(J, 1);
        }
        // Takes the point itself off, so the stack does not grow with the number of points.
        script::pop(J, 1);
    }
    const std::int32_t c = call.int32(2);
    if (count == 0) return;
    const SolidWhenOpaque solid(c);
    polygon(target(), static_cast<int>(count), points.data(), c);
}

void flood_fill(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2);
    const std::int32_t c = call.int32(3);
    const SolidWhenOpaque solid(c);
    floodfill(target(), x, y, c);
}

// The saver's type picks the save_image_file overload. The format name comes as the address of a
// named pointer because a string literal cannot be a template argument.
template <auto save, const char* const* format> void save_screen(script::Call& call) {
    const std::string path = call.string(1);
    PALETTE palette;
    get_palette(palette);
    // The stream savers encode into memory first, so an image that fails to encode is never
    // written to the path.
    if (const Saved saved = save_image_file(save, path.c_str(), target(), palette); !saved)
        script::fail("Can't save screen to %s file '%s': %s", *format, path.c_str(),
                     saved.message().c_str());
}

constexpr const char* bmp_name = "BMP";
constexpr const char* pcx_name = "PCX";
constexpr const char* tga_name = "TGA";

void get_pixel(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2);
    // The library gives -1 for a point outside the bitmap, which reaches the script as 0xFFFFFFFF,
    // the same as an opaque white pixel.
    call.result(static_cast<std::uint32_t>(getpixel(target(), x, y)) | screen_getpixel_alpha);
}

void draw_array(script::Call& call) {
    js_State* J = call.state();
    const std::int32_t x = call.int32(2), y = call.int32(3);
    const std::int32_t w = call.int32(4), h = call.int32(5);
    // The product is taken in 64 bits, since 65536 * 65536 does not fit in 32. An array shorter
    // than the rectangle leaves the remaining pixels untouched, and a longer one has its tail
    // ignored.
    const std::int64_t count =
        std::min<std::int64_t>(static_cast<std::int64_t>(w) * h, call.length(1));
    // The width needs its own test: -2 by -3 gives a positive count of 6, and a width of 0 must
    // never reach the division below.
    if (count <= 0 || w <= 0) return;
    // Every colour is read from the script before the first pixel is drawn.
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        script::get_index(J, 1, static_cast<int>(i));
        colours[static_cast<std::size_t>(i)] = call.uint32(-1);
        script::pop(J, 1);
    }
    BITMAP* bmp = target();
    const SolidDrawing solid;
    // Fills row by row: with x = 10, y = 20 and w = 3, element 4 lands at (11, 21).
    for (std::int64_t i = 0; i < count; ++i)
        putpixel(bmp, static_cast<int>(x + i % w), static_cast<int>(y + i / w),
                 static_cast<int>(colours[static_cast<std::size_t>(i)]));
}

void transparency_enabled(script::Call& call) {
    // The setting is stored even when no_alpha is on; only the update is left out then.
    Kaxo.transparency = call.integer(1);
    if (!Kaxo.no_alpha) update_transparency();
}

constexpr script::Function functions[] = {
    {"SetRenderBitmap", 1, script::native<set_render_bitmap>},
    {"GetScreenMode", 0, script::native<get_screen_mode>},
    {"SizeX", 0, script::native<size_x>},
    {"SizeY", 0, script::native<size_y>},
    {"ClearScreen", 1, script::native<clear_screen>},
    {"TextXY", 5, script::native<text_xy>},
    {"Plot", 3, script::native<plot>},
    {"Line", 5, script::native<line_>},
    {"CustomLine", 6, script::native<custom_line>},
    {"Box", 5, script::native<box>},
    {"Circle", 4, script::native<circle_>},
    {"CustomCircle", 5, script::native<custom_circle>},
    {"Ellipse", 5, script::native<ellipse_>},
    {"CustomEllipse", 6, script::native<custom_ellipse>},
    {"CircleArc", 7, script::native<circle_arc>},
    {"CustomCircleArc", 8, script::native<custom_circle_arc>},
    {"FilledBox", 5, script::native<filled_box>},
    {"FilledCircle", 4, script::native<filled_circle>},
    {"FilledEllipse", 5, script::native<filled_ellipse>},
    {"FilledPolygon", 2, script::native<filled_polygon>},
    {"FloodFill", 4, script::native<flood_fill>},
    {"SaveBmpImage", 1, script::native<save_screen<save_bmp_pf, &bmp_name>>},
    {"SavePcxImage", 1, script::native<save_screen<save_pcx_pf, &pcx_name>>},
    {"SaveTgaImage", 1, script::native<save_screen<save_tga_pf, &tga_name>>},
    {"GetPixel", 2, script::native<get_pixel>},
    {"DrawArray", 5, script::native<draw_array>},
    {"TransparencyEnabled", 2, script::native<transparency_enabled>},
};

} // namespace

void init_gfx(js_State* J) {
    script::define_functions(J, functions);
}

// Has to run after a mode is set, as it reads that mode's depth and shifts, and before 32-bit
// colours are made or pictures loaded, because to_library_order lays out their pixels by these
// same shifts.
void screen_ready() {
    // A mode sets only its own depth's colour shifts, but every bitmap that a script makes is
    // 32 bits deep: its layout must be 0xAARRGGBB (at 24 bits the screen's own order), or red
    // and blue trade places on the way to the screen.
    const int depth = get_color_depth();
    // A 32-bit mode has already set these shifts itself, so they are left alone.
    if (depth != 32) {
        _rgb_r_shift_32 = depth == 24 ? _rgb_r_shift_24 : red_shift;
        _rgb_g_shift_32 = depth == 24 ? _rgb_g_shift_24 : green_shift;
        _rgb_b_shift_32 = depth == 24 ? _rgb_b_shift_24 : blue_shift;
        _rgb_a_shift_32 = alpha_shift;
    }
    update_transparency();
}

} // namespace kaxo::media
