// The script class `Bitmap`, `SetRenderBitmap` and `Bitmap_fromRGBA`.
#include "media/bitmap.h"

#include "core/arrays.h"
#include "core/kaxo.h"
#include "core/streams.h"
#include "core/util.h"
#include "core/zip_names.h"
#include "media/blurhash.h"
#include "media/image_load.h"
#include "media/palette_map.h"
#include "media/picture_formats.h"
#include "media/transparency.h"

#include <allegro.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace kaxo::media {

namespace {

// The global variable that refers to the script object of the render target. It keeps the
// collector from freeing the bitmap while Kaxo.current_bm points at it.
constexpr const char* render_global = "___render___bitmap___";
// Full alpha in the top byte, added to colours that come without one.
constexpr std::uint32_t getpixel_alpha = 0xFF000000;
constexpr int default_punch = 1;
constexpr int rgba_bytes = 4;

struct PackCloser {
    void operator()(PACKFILE* f) const noexcept { pack_fclose(f); }
};
using Stream = std::unique_ptr<PACKFILE, PackCloser>;

BITMAP* this_bitmap(script::Call& call) {
    return static_cast<BITMAP*>(call.userdata(0, bitmap_tag));
}

void write_row_major(BITMAP* bmp, std::size_t count, auto&& colour_of) {
    const auto w = static_cast<std::size_t>(bmp->w);
    for (std::size_t i = 0; i < count; ++i)
        reinterpret_cast<std::uint32_t*>(bmp->line[i / w])[i % w] = colour_of(i);
}

BitmapPtr copy_of_target(script::Call& call) {
    const int x = call.uint16(1), y = call.uint16(2), w = call.uint16(3), h = call.uint16(4);
    BITMAP* from = target();
    // The sums are made in `int` from 16-bit values, so they can't wrap. On a target 640 wide, x =
    // 600 with w = 40 just fits and w = 41 fails.
    if (x > from->w || y > from->h || x + w > from->w || y + h > from->h)
        script::fail("Bitmap rectangle out of range %dx%d -> %dx%d.", x, y, x + w, y + h);
    // The copy gets the current colour depth, not a fixed 32 bits as the computed bitmaps do;
    // blit() converts if the target's depth differs.
    BitmapPtr bmp = new_bitmap(get_color_depth(), w, h);
    blit(from, bmp.get(), x, y, 0, 0, w, h);
    return bmp;
}

BitmapPtr plain(script::Call& call) {
    const int w = call.uint16(1), h = call.uint16(2);
    // Without a colour the bitmap is filled with 0, whose alpha bits are zero as well.
    const std::int32_t colour = call.is_undefined(3) ? 0 : call.int32(3);
    BitmapPtr bmp = new_bitmap(32, w, h);
    clear_to_color(bmp.get(), colour);
    return bmp;
}

BitmapPtr from_blurhash(script::Call& call) {
    const std::string hash = call.string(1);
    const int w = call.uint16(2), h = call.uint16(3);
    const int punch = call.is_number(4) ? call.int32(4) : default_punch;
    // Checked before anything is allocated for the size the script asked for.
    if (!blurhash_is_valid(hash)) script::fail("No valid blurhash: %s", hash.c_str());
    BitmapPtr bmp = new_bitmap(32, w, h);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    if (blurhash_decode(hash, w, h, punch, 3, rgb) != 0)
        script::fail("No valid blurhash: %s", hash.c_str());
    // Three decoded bytes make one pixel: 255, 128, 0 becomes 0xFFFF8000.
    write_row_major(bmp.get(), rgb.size() / 3, [&](std::size_t i) {
        return getpixel_alpha | std::uint32_t{rgb[3 * i]} << 16 |
               std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    });
    return bmp;
}

BitmapPtr from_bytearray(script::Call& call) {
    ByteArray* array = to_bytearray(call.state(), 1);
    // A byte array has no file extension, so the format is told from its content. The number in
    // the messages below tells the two failures apart: 1 when no stream could be opened, 2 when
    // the picture could not be decoded.
    const char* type = ut_image_type(array);
    if (!type) script::fail("Unknown image format in ByteArray");
    Stream stream(open_bytearray(array));
    if (!stream) script::fail("Can't load image from ByteArray(1): %s", type);
    BitmapPtr bmp(image_load_pf(stream.get(), nullptr, type));
    if (!bmp) script::fail("Can't load image from ByteArray(2): %s", type);
    return bmp;
}

BitmapPtr from_path(const std::string& name) {
    if (longer_than_a_path(name.size())) script::fail("Can't load image '%s'", name.c_str());
    BitmapPtr bmp;
    // A name with '=' means an archive and an entry in it, as in
    // "JSBOOT.ZIP=jsboot/fonts/term16.fnt". This is tested first, since such a name can also end
    // in a known picture extension.
    if (name.find('=') != std::string::npos) {
        Stream stream(open_zipfile1(name.c_str()));
        if (!stream) script::fail("Can't load image '%s'", name.c_str());
        bmp.reset(image_load_pf(stream.get(), nullptr, ut_file_extension(name.c_str())));
    } else if (const PictureFormat* format = find_picture_format(ut_file_extension(name.c_str()));
               format && !format->load) {
        // Our decoders read the file whole at once: the media library's file streams move big
        // files in small steps.
        Stream stream(open_memory_stream(read_file(name.c_str())));
        // Without a stream `bmp` stays empty and the common check at the end reports the failure.
        if (stream) bmp.reset(image_load_pf(stream.get(), nullptr, format->types[0]));
    } else {
        bmp.reset(load_bitmap(name.c_str(), nullptr));
    }
    if (!bmp) script::fail("Can't load image '%s'", name.c_str());
    return bmp;
}

BitmapPtr from_array(script::Call& call) {
    js_State* J = call.state();
    const int w = call.uint16(2), h = call.uint16(3);
    BitmapPtr bmp = new_bitmap(32, w, h);
    clear_bitmap(bmp.get());
    // The shorter of picture and array decides. For 4 x 4 pixels and 10 elements, 10 pixels are
    // written and the last 6 keep the 0 from clear_bitmap(); surplus elements are ignored.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(w) * h, call.length(1));
    // The elements are converted first: their valueOf may run script code.
    std::vector<std::uint32_t> colours(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each element is pushed, read from the top and popped again, so the stack doesn't grow
        // with the array.
        script::get_index(J, 1, static_cast<int>(i));
        colours[i] = call.uint32(-1);
        script::pop(J, 1);
    }
    write_row_major(bmp.get(), count, [&](std::size_t i) { return colours[i]; });
    return bmp;
}

void construct(script::Call& call) {
    js_State* J = call.state();
    // Finalizers of unreachable bitmaps run now, which gives back their pixels before the new
    // bitmap needs memory.
    script::collect_garbage(J);
    BitmapPtr bmp;
    std::string filename = computed_name;
    // The order of the tests matters, as the longer forms also match the shorter ones: four
    // numbers would pass as width and height, and a blurhash with its size would pass as a path.
    // Three numbers are width, height and colour.
    if (call.is_number(1) && call.is_number(2) && call.is_number(3) && call.is_number(4)) {
        bmp = copy_of_target(call);
    } else if (call.is_number(1) && call.is_number(2)) {
        bmp = plain(call);
    } else if (call.is_string(1) && call.is_number(2) && call.is_number(3)) {
        bmp = from_blurhash(call);
    } else if (call.is_userdata(1, bytearray_tag)) {
        bmp = from_bytearray(call);
    } else if (call.is_string(1)) {
        // Only a bitmap loaded by name carries that name; the others keep `computed_name`.
        filename = call.string(1);
        bmp = from_path(filename);
    } else if (call.is_array(1) && call.is_number(2) && call.is_number(3)) {
        bmp = from_array(call);
    } else {
        script::fail("Unsupported contructor call.");
    }
    push_bitmap(J, std::move(bmp), filename.c_str(), script::Prototype::constructor);
    call.result_pushed();
}

void draw(script::Call& call) {
    const int x = call.uint16(1), y = call.uint16(2);
    BITMAP* bmp = this_bitmap(call);
    blit_colours(bmp, target(), 0, 0, x, y, bmp->w, bmp->h);
}

// The source rectangle is kept inside the bitmap; where it had to be cut, the destination is cut
// by the same share, so that the scale stays as asked.
void draw_advanced(script::Call& call) {
    int sx = call.uint16(1), sy = call.uint16(2), sw = call.uint16(3), sh = call.uint16(4);
    const int dx = call.uint16(5), dy = call.uint16(6);
    int dw = call.uint16(7), dh = call.uint16(8);
    BITMAP* bmp = this_bitmap(call);
    sw = std::min(sw, bmp->w);
    sh = std::min(sh, bmp->h);
    if (sx >= bmp->w || sy >= bmp->h || sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
    // The destination is scaled before `sw` is replaced, because it needs the old width. With a
    // bitmap 100 wide, sx = 80, sw = 40 and dw = 80, 20 columns are kept and dw becomes 80 * 20 /
    // 40 = 40. The product of two 16-bit values can exceed `int`, hence the wider type.
    if (sx + sw > bmp->w) {
        const int kept = bmp->w - sx;
        dw = static_cast<int>(static_cast<long long>(dw) * kept / sw);
        sw = kept;
    }
    if (sy + sh > bmp->h) {
        const int kept = bmp->h - sy;
        dh = static_cast<int>(static_cast<long long>(dh) * kept / sh);
        sh = kept;
    }
    // The division rounds down, so a narrow destination can vanish: dw = 1 with half of the source
    // kept gives 0.
    if (dw == 0 || dh == 0) return;
    BITMAP* to = target();
    if (bitmap_color_depth(bmp) == bitmap_color_depth(to)) {
        stretch_blit(bmp, to, sx, sy, sw, sh, dx, dy, dw, dh);
        return;
    }
    // The scaled copy reads pixels in the target's format; a plain copy converts them first.
    BitmapPtr converted = new_bitmap(bitmap_color_depth(to), sw, sh);
    // Only the cut rectangle is converted, so the scaled copy below starts at 0, 0 in it.
    blit_colours(bmp, converted.get(), sx, sy, 0, 0, sw, sh);
    stretch_blit(converted.get(), to, 0, 0, sw, sh, dx, dy, dw, dh);
}

void clear(script::Call& call) {
    clear_bitmap(this_bitmap(call));
}

void draw_trans(script::Call& call) {
    const int x = call.uint16(1), y = call.uint16(2);
    BITMAP* bmp = this_bitmap(call);
    // With alpha switched off this does the same as Draw.
    if (Kaxo.no_alpha) {
        blit_colours(bmp, target(), 0, 0, x, y, bmp->w, bmp->h);
        return;
    }
    draw_translucent(target(), bmp, x, y);
}

void get_pixel(script::Call& call) {
    const int x = call.uint16(1), y = call.uint16(2);
    BITMAP* bmp = this_bitmap(call);
    // The number is in the bitmap's own pixel format, with the top byte forced to 255. Outside the
    // bitmap getpixel() gives -1, so the script sees 0xFFFFFFFF.
    call.result(static_cast<std::uint32_t>(getpixel(bmp, x, y)) | getpixel_alpha);
}

// The saver of the program's picture format in row `row` of its table.
template <std::size_t row> void save_picture(script::Call& call) {
    const std::string path = call.string(1);
    BITMAP* bmp = this_bitmap(call);
    // The row is a template argument because a native function is registered as a bare pointer,
    // with no place for data of its own. Each format thus needs its own instance.
    const PictureFormat& format = picture_formats()[row];
    if (const Saved saved = format.save(bmp, path.c_str()); !saved)
        script::fail("Can't save Bitmap to %s file '%s': %s", format.name, path.c_str(),
                     saved.message().c_str());
}

template <std::size_t... row>
constexpr std::array<js_CFunction, sizeof...(row)> savers_of(std::index_sequence<row...>) {
    return {script::native<save_picture<row>>...};
}
// There is one saver for each row the table may have at most; init_bitmap() registers just those
// whose row exists and can save.
constexpr auto savers = savers_of(std::make_index_sequence<most_picture_formats>());

constexpr script::Function shared_methods[] = {
    {"Draw", 2, script::native<draw>},          {"DrawAdvanced", 8, script::native<draw_advanced>},
    {"Clear", 0, script::native<clear>},        {"DrawTrans", 2, script::native<draw_trans>},
    {"GetPixel", 2, script::native<get_pixel>},
};

// The shared methods followed by the savers of the program's picture formats, in their order.
std::vector<script::Function> methods;

constexpr int constructor_length = 5;

} // namespace

void set_render_bitmap(script::Call& call) {
    js_State* J = call.state();
    if (call.is_undefined(1) || call.is_null(1)) {
        // Back to the program's own bitmap; the global is then set to null, so that it no longer
        // keeps the former target alive.
        Kaxo.current_bm = Kaxo.render_bm;
        script::guard(J, [&] {
            js_pushnull(J);
            js_setglobal(J, render_global);
        });
        return;
    }
    BITMAP* bmp = to_bitmap(J, 1);
    if (!bmp) script::fail("%s expected", "Bitmap");
    Kaxo.current_bm = bmp;
    script::guard(J, [&] {
        // js_setglobal() takes the value off the stack, so it gets a copy and the argument stays
        // in place.
        js_copy(J, 1);
        js_setglobal(J, render_global);
    });
}

void init_bitmap(js_State* J) {
    const std::span<const PictureFormat> formats = picture_formats();
    // Replaces the old content, so running this again doesn't list the methods twice.
    methods.assign(std::begin(shared_methods), std::end(shared_methods));
    // `row` indexes the formats and the savers alike, so skipping a format without a saver doesn't
    // shift the ones after it.
    for (std::size_t row = 0; row < formats.size(); ++row)
        if (formats[row].save) methods.push_back({formats[row].save_method, 1, savers[row]});
    script::define_class(
        J, {"Bitmap", "Bitmap", constructor_length, script::native<construct>, methods});
}

} // namespace kaxo::media

extern "C" void Bitmap_fromRGBA(js_State* J, const std::uint8_t* rgba, int width, int height) {
    using namespace kaxo::media;
    // js_throw() jumps out without running destructors. The error is therefore only pushed in the
    // handlers and thrown at the end, when `bmp` and the caught exception are gone.
    bool failed = false;
    try {
        script::collect_garbage(J);
        // A negative or too large size throws here, before `rgba` is read, and reaches the script
        // as "Out of memory".
        BitmapPtr bmp = new_bitmap(32, width, height);
        clear_bitmap(bmp.get());
        write_row_major(bmp.get(), static_cast<std::size_t>(width) * height, [&](std::size_t i) {
            // Pixel 6 starts at byte 24. The shifts are the media library's own, so the channels
            // land where its 32-bit format has them.
            const std::uint8_t* p = rgba + rgba_bytes * i;
            return static_cast<std::uint32_t>(p[0]) << _rgb_r_shift_32 |
                   static_cast<std::uint32_t>(p[1]) << _rgb_g_shift_32 |
                   static_cast<std::uint32_t>(p[2]) << _rgb_b_shift_32 |
                   static_cast<std::uint32_t>(p[3]) << _rgb_a_shift_32;
        });
        push_bitmap(J, std::move(bmp), computed_name, script::Prototype::registry);
    } catch (const script::Raised&) {
        script::push_raised(J);
        failed = true;
    } catch (const std::exception&) {
        script::push_error(J, "Out of memory");
        failed = true;
    }
    if (failed) js_throw(J);
}
