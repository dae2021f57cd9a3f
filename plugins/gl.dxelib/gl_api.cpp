// The script face of the GL: 141 global functions over the GL, its utility library and the
// shape library. Each way of converting arguments is written once; a function that only
// converts and calls is one row of the table at the end.
//
// No function tests for a window or a current context: without one the GL library ignores the
// call. What this binding guards is memory: every buffer that it hands to the GL reaches as far
// as the GL will read or write under the script's pixel-store settings, and starts as zeros, so
// that what the GL leaves unwritten reads as 0.
#include "gl_module.h"

#include "gl_bitmap.h"
#include "gl_constants.h"
#include "gl_query.h"
#include "gl_window.h"
#include "pixel_layout.h"
#include "script/define.h"
#include "script/forward.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <GL/freeglut_std.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <new>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kaxo {

namespace {

using gl::max_buffer_bytes;
using gl::push_values;
using gl::query_capacity;
using gl::state_query;
using gl::Values;
using gl::zeroed;
using script::Call;
using script::Signature;

// ---------------------------------------------------------------------------------------------
// Buffers

std::uint64_t byte_count(std::optional<std::uint64_t> bytes) {
    if (!bytes || *bytes > max_buffer_bytes) throw std::bad_alloc();
    return *bytes;
}

// The pixel-store settings that the next read (pack) or write (unpack) of the GL obeys.
gl::PixelStore current_store(bool pack) {
    gl::PixelStore store;
    glGetIntegerv(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, &store.alignment);
    glGetIntegerv(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, &store.row_length);
    glGetIntegerv(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS, &store.skip_pixels);
    glGetIntegerv(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS, &store.skip_rows);
    glGetIntegerv(pack ? GL_PACK_IMAGE_HEIGHT : GL_UNPACK_IMAGE_HEIGHT, &store.image_height);
    glGetIntegerv(pack ? GL_PACK_SKIP_IMAGES : GL_UNPACK_SKIP_IMAGES, &store.skip_images);
    return store;
}

constexpr bool pack = true;
constexpr bool unpack = false;
constexpr std::uint32_t rgba_bits = 32;
constexpr std::uint32_t bitmap_bits = 1;
constexpr std::int64_t rgba_bytes = 4;

// Bytes that the GL touches for one transfer, with the buffer's own size as the least.
std::uint64_t transfer_bytes(bool direction, const gl::ImageShape& shape, std::uint64_t own) {
    const std::uint64_t extent = byte_count(gl::image_extent(current_store(direction), shape));
    return byte_count(std::max(own, extent));
}

// ---------------------------------------------------------------------------------------------
// Results

template <class T> void give(Call& call, T value) {
    if constexpr (std::is_same_v<T, GLboolean>) {
        call.result(value != 0);
    } else if constexpr (std::is_same_v<T, const GLubyte*>) {
        if (value) {
            call.result(reinterpret_cast<const char*>(value));
        } else {
            call.result_null();
        }
    } else {
        call.result(static_cast<double>(value));
    }
}

// ---------------------------------------------------------------------------------------------
// Family S: scalars, converted in argument order and passed on

enum class Kind { int32, uint32, uint16, number, boolean, divisions };

// Slices, stacks, sides and rings beyond this make the shape library's indices wrap.
constexpr std::int32_t max_shape_divisions = 128;

// How the GL rows convert their arguments and give back their results.
struct Conversions {
    template <Kind K> static auto convert(const Call& call, int i) {
        if constexpr (K == Kind::int32) return call.int32(i);
        if constexpr (K == Kind::uint32) return call.uint32(i);
        if constexpr (K == Kind::uint16) return call.uint16(i);
        if constexpr (K == Kind::number) return call.number(i);
        if constexpr (K == Kind::boolean) return static_cast<GLboolean>(call.boolean(i));
        if constexpr (K == Kind::divisions)
            return std::clamp(call.int32(i), 0, max_shape_divisions);
    }
    template <class T> static void give(Call& call, T value) { kaxo::give(call, value); }
};

template <auto F, Kind... K> auto arguments(const Call& call) {
    return script::forwarded_arguments<Conversions, F, K...>(call);
}

template <auto F, Kind... K> void forward(Call& call) {
    script::forward<Conversions, F, K...>(call);
}

// The shape library draws only once it is started, and its counts are kept in range.
template <auto F, Kind... K> void shape(Call& call) {
    const auto args = arguments<F, K...>(call);
    if (gl::shapes_ready()) std::apply(F, args);
}

// The GL makes an object for every name of a list range, so a range beyond this is refused as
// "Out of memory" before the GL tries (Mesa takes some 90 bytes a name: 360 MB at the bound).
constexpr GLsizei max_list_range = 1 << 22;

// The names of the display lists that the script may have made, as runs [first, end). The GL
// visits every name of a range that it deletes, also names that were never made, so a delete
// goes only to the parts of its range that these runs cover. A run is never longer than
// `max_list_range`.
class ListNames {
  public:
    void add(std::uint64_t first, std::uint64_t count) {
        if (count == 0) return;
        const auto after = runs_.upper_bound(first);
        if (after != runs_.begin() && std::prev(after)->second >= first + count) return;
        auto& end = runs_[first];
        end = std::max(end, first + count);
    }
    // Deletes every made list of [first, first + count) in the GL.
    void remove(std::uint64_t first, std::uint64_t count) {
        const std::uint64_t end = first + count;
        const std::uint64_t reach = static_cast<std::uint64_t>(max_list_range);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;
        auto it = runs_.lower_bound(first > reach ? first - reach : 0);
        while (it != runs_.end() && it->first < end) {
            const auto [run_first, run_end] = *it;
            if (run_end <= first) {
                ++it;
                continue;
            }
            const std::uint64_t from = std::max(run_first, first);
            const std::uint64_t to = std::min(run_end, end);
            glDeleteLists(static_cast<GLuint>(from), static_cast<GLsizei>(to - from));
            it = runs_.erase(it);
            if (run_first < from) kept.emplace_back(run_first, from - run_first);
            if (to < run_end) kept.emplace_back(to, run_end - to);
        }
        for (const auto& [kept_first, kept_count] : kept)
            add(kept_first, kept_count);
    }

    // The lists go with the GL's context.
    void clear() { runs_.clear(); }

  private:
    std::map<std::uint64_t, std::uint64_t> runs_;
};

ListNames made_lists;

void gen_lists(Call& call) {
    const GLsizei range = static_cast<GLsizei>(call.uint32(1));
    if (range > max_list_range) throw std::bad_alloc();
    // A negative range is the GL's to refuse (GL_INVALID_VALUE, and 0).
    const GLuint first = glGenLists(range);
    if (first != 0) made_lists.add(first, static_cast<std::uint64_t>(range));
    call.result(first);
}

void new_list(Call& call) {
    const GLuint list = call.uint32(1);
    const GLenum mode = call.uint32(2);
    glNewList(list, mode);
    made_lists.add(list, 1);
}

void delete_lists(Call& call) {
    const GLuint list = call.uint32(1);
    const GLsizei range = static_cast<GLsizei>(call.uint32(2));
    // A negative range is the GL's to refuse: it deletes nothing and sets GL_INVALID_VALUE.
    if (range < 0) return glDeleteLists(list, range);
    made_lists.remove(list, static_cast<std::uint64_t>(range));
}

// ---------------------------------------------------------------------------------------------
// Family V: an array of at least N numbers, or N numbers

// Pushes element k of the array at `i` and converts it as a number.
double element(const Call& call, int i, std::uint32_t k) {
    script::get_index(call.state(), i, static_cast<int>(k));
    const double value = call.number(-1);
    script::pop(call.state(), 1);
    return value;
}

template <auto F, int N> void vector(Call& call) {
    std::array<GLfloat, N> v;
    if (call.is_array(1)) {
        if (call.length(1) < N) script::fail("Array must contain at least %d values!", N);
        for (int k = 0; k < N; ++k)
            v[k] = static_cast<GLfloat>(element(call, 1, k));
    } else {
        for (int k = 0; k < N; ++k)
            v[k] = static_cast<GLfloat>(call.number(k + 1));
    }
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        F(v[I]...);
    }
    (std::make_index_sequence<N>{});
}

// ---------------------------------------------------------------------------------------------
// Family P: enumerants, then a number or an array of up to four numbers

constexpr std::uint32_t parameter_vector_size = 4;

template <auto Scalar, auto Vector, int Enums> void parameter(Call& call) {
    std::array<GLenum, Enums> names;
    for (int k = 0; k < Enums; ++k)
        names[k] = call.uint32(k + 1);
    constexpr int value = Enums + 1;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        if (!call.is_array(value)) {
            Scalar(names[I]..., static_cast<GLfloat>(call.number(value)));
            return;
        }
        // Room for any parameter the GL may read; what the array does not give stays 0.
        std::array<GLfloat, query_capacity> v{};
        const std::uint32_t count = std::min(call.length(value), parameter_vector_size);
        for (std::uint32_t k = 0; k < count; ++k)
            v[k] = static_cast<GLfloat>(element(call, value, k));
        Vector(names[I]..., v.data());
    }
    (std::make_index_sequence<Enums>{});
}

// ---------------------------------------------------------------------------------------------
// Family A: fixed arrays in

template <int N> std::array<GLdouble, N> doubles(const Call& call, int i) {
    if (!call.is_array(i) || call.length(i) < N)
        script::fail("parameter must be an array of at least %d numbers", N);
    std::array<GLdouble, N> values;
    for (int k = 0; k < N; ++k)
        values[k] = element(call, i, k);
    return values;
}

constexpr int plane_size = 4;
constexpr int matrix_size = 16;

void clip_plane(Call& call) {
    const GLenum plane = call.int32(1);
    const auto equation = doubles<plane_size>(call, 2);
    glClipPlane(plane, equation.data());
}

template <auto F> void matrix(Call& call) {
    F(doubles<matrix_size>(call, 1).data());
}

// The stipple is a 32 x 32 bitmap, 128 bytes when packed without padding.
constexpr std::int64_t stipple_side = 32;
constexpr std::uint32_t stipple_bytes = 128;
constexpr gl::ImageShape stipple_shape{stipple_side, stipple_side, 1, bitmap_bits, false};

// The low 8 bits of the elements of the array at `i`, in a buffer of at least `own` bytes that
// reaches as far as the GL reads an image of `shape`; bytes past the array's elements are 0.
// Converting an element may run a script's `valueOf`, which may change the unpack settings, so
// the settings are taken again once the elements that they reach are converted, until no
// conversion is left between the last reading of them and the GL's call.
std::vector<GLubyte> unpacked_bytes(const Call& call, int i, const gl::ImageShape& shape,
                                    std::uint64_t own) {
    const std::uint64_t length = call.length(i);
    std::vector<GLubyte> bytes;
    for (;;) {
        const std::uint64_t reach = transfer_bytes(unpack, shape, own);
        const std::uint64_t wanted = std::min(length, reach);
        if (bytes.size() >= wanted) {
            bytes.resize(std::max<std::uint64_t>(bytes.size(), reach));
            return bytes;
        }
        const std::uint64_t converted = bytes.size();
        bytes.resize(wanted);
        for (std::uint64_t k = converted; k < wanted; ++k) {
            script::get_index(call.state(), i, static_cast<int>(k));
            bytes[k] = static_cast<GLubyte>(call.uint16(-1));
            script::pop(call.state(), 1);
        }
    }
}

void polygon_stipple(Call& call) {
    if (!call.is_array(1) || call.length(1) < stipple_bytes)
        script::fail("parameter must be an array of at least %d numbers", stipple_bytes);
    const auto bytes = unpacked_bytes(call, 1, stipple_shape, stipple_bytes);
    glPolygonStipple(bytes.data());
}

// ---------------------------------------------------------------------------------------------
// Family L: lists in

// Every element of the array at `i` as a name: truncated toward zero, low 32 bits, the
// interpreter's unsigned conversion.
std::vector<GLuint> names_of(const Call& call, int i) {
    const std::uint32_t count = call.length(i);
    auto names = zeroed<GLuint>(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        script::get_index(call.state(), i, static_cast<int>(k));
        names[k] = call.uint32(-1);
        script::pop(call.state(), 1);
    }
    return names;
}

void call_lists(Call& call) {
    if (!call.is_array(1)) script::fail("Array expected");
    // Every name is converted before the first list runs, so that a conversion that throws
    // leaves no list called.
    for (const GLuint list : names_of(call, 1))
        glCallList(list);
}

// A number narrowed to a float, truncated toward zero and kept to 32 bits; 0 for NaN and
// infinities, which have no integer.
GLenum truncated_enum(double value) {
    const double truncated = std::trunc(static_cast<double>(static_cast<float>(value)));
    if (!std::isfinite(truncated)) return 0;
    constexpr double modulus = 4294967296.0;
    double wrapped = std::fmod(truncated, modulus);
    if (wrapped < 0) wrapped += modulus;
    return static_cast<GLenum>(wrapped);
}

void pixel_map(Call& call) {
    if (!call.is_array(2)) script::fail("Array expected");
    const GLenum map = truncated_enum(call.number(1));
    const std::uint32_t count = call.length(2);
    auto values = zeroed<GLfloat>(count);
    for (std::uint32_t k = 0; k < count; ++k)
        values[k] = static_cast<GLfloat>(element(call, 2, k));
    glPixelMapfv(map, static_cast<GLsizei>(count), values.data());
}

void delete_textures(Call& call) {
    if (!call.is_array(1)) {
        const GLuint name = call.uint32(1);
        glDeleteTextures(1, &name);
        return;
    }
    const std::vector<GLuint> names = names_of(call, 1);
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

// ---------------------------------------------------------------------------------------------
// Family Q: queries into a cleared buffer

// A query of up to 16 values of which `Returned` are given back; the arguments before the
// buffer are converted by their kinds.
template <auto F, int Returned, Kind... K> void query(Call& call) {
    using Parameters = typename Signature<decltype(F)>::parameters;
    using T = std::remove_pointer_t<std::tuple_element_t<sizeof...(K), Parameters>>;
    const auto args = arguments<F, K...>(call);
    std::array<T, query_capacity> values{};
    std::apply([&](auto... a) { F(a..., values.data()); }, args);
    push_values<T>(call.state(), std::span<const T>(values.data(), Returned));
    call.result_pushed();
}

void get_polygon_stipple(Call& call) {
    auto bytes = zeroed<GLubyte>(transfer_bytes(pack, stipple_shape, stipple_bytes));
    glGetPolygonStipple(bytes.data());
    push_values<GLubyte>(call.state(), std::span<const GLubyte>(bytes.data(), stipple_bytes));
    call.result_pushed();
}

void get_pixel_map(Call& call) {
    const GLenum map = call.uint32(1);
    if (map < GL_PIXEL_MAP_I_TO_I || map > GL_PIXEL_MAP_A_TO_A)
        script::fail("unkown pixel map: %d", static_cast<int>(map));
    GLint size = 0;
    glGetIntegerv(GL_PIXEL_MAP_I_TO_I_SIZE + (map - GL_PIXEL_MAP_I_TO_I), &size);
    auto values = zeroed<GLfloat>(size > 0 ? static_cast<std::uint64_t>(size) : 0);
    if (!values.empty()) glGetPixelMapfv(map, values.data());
    push_values<GLfloat>(call.state(), values);
    call.result_pushed();
}

// The GL makes a texture object for every name, so more names than this are refused as "Out of
// memory" before the GL tries (Mesa takes some 700 bytes a name: 360 MB at the bound).
constexpr GLsizei max_texture_names = 1 << 19;

void gen_textures(Call& call) {
    const GLsizei n = call.int32(1);
    if (n < 1) script::fail("Number of textures must be >=1");
    if (n > max_texture_names) throw std::bad_alloc();
    auto names = zeroed<GLuint>(static_cast<std::uint64_t>(n));
    glGenTextures(n, names.data());
    push_values<GLuint>(call.state(), names);
    call.result_pushed();
}

// ---------------------------------------------------------------------------------------------
// Family B: bitmaps and pixels

// The pixels of the bitmap in argument `i`, in a buffer that reaches as far as the GL reads an
// image of width x height pixels.
gl::BitmapPixels upload(const Call& call, int i, std::int64_t width, std::int64_t height) {
    const std::uint64_t own = byte_count(static_cast<std::uint64_t>(width * height * rgba_bytes));
    const gl::ImageShape shape{width, height, 1, rgba_bits, false};
    return gl::bitmap_pixels(call, i, transfer_bytes(unpack, shape, own));
}

void tex_image_2d(Call& call) {
    const GLint level = call.int32(1);
    const GLint format = call.int32(2);
    const GLint border = call.int32(3);
    if (!gl::is_bitmap(call, 4)) script::fail("parameter must be a bitmap");
    int width = 0;
    int height = 0;
    gl::bitmap_size(call, 4, width, height);
    const gl::BitmapPixels pixels = upload(call, 4, width, height);
    glTexImage2D(GL_TEXTURE_2D, level, format, width, height, border, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.rgba.data());
}

void tex_image_1d(Call& call) {
    const GLint level = call.int32(1);
    const GLint format = call.int32(2);
    const GLint border = call.int32(3);
    if (!gl::is_bitmap(call, 4)) script::fail("parameter must be an bitmap");
    int width = 0;
    int height = 0;
    gl::bitmap_size(call, 4, width, height);
    if (width > 1 && height > 1) script::fail("one dimension of the bitmap must be 1");
    const std::int64_t texels = std::int64_t{width} * height;
    const gl::BitmapPixels pixels = upload(call, 4, texels, 1);
    glTexImage1D(GL_TEXTURE_1D, level, format, static_cast<GLsizei>(texels), border, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.rgba.data());
}

void draw_pixels(Call& call) {
    if (!gl::is_bitmap(call, 1)) script::fail("parameter must be a bitmap");
    int width = 0;
    int height = 0;
    gl::bitmap_size(call, 1, width, height);
    const gl::BitmapPixels pixels = upload(call, 1, width, height);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
}

// Element i of the result is built from bytes 4i to 4i+3, whatever padding the GL put there.
void push_colours(js_State* J, std::span<const std::uint8_t> rgba, std::uint64_t count) {
    script::guard(J, [&] {
        js_newarray(J);
        for (std::uint64_t i = 0; i < count; ++i) {
            js_pushnumber(J, gl::packed_colour(&rgba[i * rgba_bytes]));
            js_setindex(J, -2, static_cast<int>(i));
        }
    });
}

void read_pixels(Call& call) {
    const std::uint32_t x = call.uint32(1);
    const std::uint32_t y = call.uint32(2);
    const std::uint32_t width = call.uint32(3);
    const std::uint32_t height = call.uint32(4);
    const std::uint64_t count = std::uint64_t{width} * height;
    if (count > max_buffer_bytes / rgba_bytes || count > gl::max_result_length)
        throw std::bad_alloc();
    const gl::ImageShape shape{width, height, 1, rgba_bits, false};
    auto bytes = zeroed<std::uint8_t>(transfer_bytes(pack, shape, count * rgba_bytes));
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    push_colours(call.state(), bytes, count);
    call.result_pushed();
}

GLint level_size(GLenum target, GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, name, &value);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        script::fail("GL state error %d", static_cast<int>(error));
    return std::max(value, 0);
}

void get_tex_image(Call& call) {
    const GLenum target = call.uint32(1);
    const GLint level = call.int32(2);
    const GLint width = level_size(target, level, GL_TEXTURE_WIDTH);
    const GLint height = level_size(target, level, GL_TEXTURE_HEIGHT);
    // Volume and layered targets write every image of the level.
    GLint depth = 0;
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_DEPTH, &depth);
    depth = std::max(depth, 1);
    const std::uint64_t own = std::uint64_t{static_cast<std::uint32_t>(width)} *
                              static_cast<std::uint32_t>(height) *
                              static_cast<std::uint32_t>(depth) * rgba_bytes;
    if (own > max_buffer_bytes) throw std::bad_alloc();
    // The image settings count whenever the target has them; figuring them in always is safe.
    const gl::ImageShape shape{width, height, depth, rgba_bits, true};
    auto bytes = zeroed<std::uint8_t>(std::max<std::uint64_t>(transfer_bytes(pack, shape, own), 1));
    glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    const std::size_t image_bytes = static_cast<std::size_t>(width) * height * rgba_bytes;
    gl::push_bitmap(call.state(), std::span<const std::uint8_t>(bytes.data(), image_bytes), width,
                    height);
    call.result_pushed();
}

void bitmap(Call& call) {
    if (!call.is_array(7)) script::fail("Array expected");
    const auto width = static_cast<std::int32_t>(call.uint32(1));
    const auto height = static_cast<std::int32_t>(call.uint32(2));
    const auto xorig = static_cast<GLfloat>(call.number(3));
    const auto yorig = static_cast<GLfloat>(call.number(4));
    const auto xmove = static_cast<GLfloat>(call.number(5));
    const auto ymove = static_cast<GLfloat>(call.number(6));
    if (width < 1 || height < 1) script::fail("width and height must be >=1");
    constexpr std::int64_t pixels_per_byte = 8;
    const std::int64_t count =
        std::int64_t{height} * ((std::int64_t{width} + pixels_per_byte - 1) / pixels_per_byte);
    if (call.length(7) < count)
        script::fail("Image array must have at least %ld entries", static_cast<long>(count));
    const gl::ImageShape shape{width, height, 1, bitmap_bits, false};
    // Rows that the GL pads past the array's entries read as zeros.
    const auto bytes = unpacked_bytes(call, 7, shape, static_cast<std::uint64_t>(count));
    glBitmap(width, height, xorig, yorig, xmove, ymove, bytes.data());
}

// ---------------------------------------------------------------------------------------------
// The window

void init(Call&) {
    if (const char* failure = gl::open_window()) script::fail("%s", failure);
}

void shutdown(Call&) {
    gl::close_windows();
    made_lists.clear();
}

void flush(Call&) {
    glFlush();
    gl::swap_buffers();
}

// ---------------------------------------------------------------------------------------------
// The table

using K = Kind;
constexpr K i32 = K::int32;
constexpr K u32 = K::uint32;
constexpr K u16 = K::uint16;
constexpr K num = K::number;
constexpr K boolean = K::boolean;
constexpr K divisions = K::divisions;

template <script::Binding B> constexpr js_CFunction bind = script::native<B>;

constexpr script::Function functions[] = {
    // The window.
    {"glInit", 0, bind<init>},
    {"glShutdown", 0, bind<shutdown>},
    {"glFlush", 0, bind<flush>},
    {"glFinish", 0, bind<forward<glFinish>>},

    // Scalars without arguments.
    {"glEnd", 0, bind<forward<glEnd>>},
    {"glEndList", 0, bind<forward<glEndList>>},
    {"glLoadIdentity", 0, bind<forward<glLoadIdentity>>},
    {"glPopAttrib", 0, bind<forward<glPopAttrib>>},
    {"glPopClientAttrib", 0, bind<forward<glPopClientAttrib>>},
    {"glPopMatrix", 0, bind<forward<glPopMatrix>>},
    {"glPushMatrix", 0, bind<forward<glPushMatrix>>},
    {"glutSolidDodecahedron", 0, bind<shape<glutSolidDodecahedron>>},
    {"glutSolidIcosahedron", 0, bind<shape<glutSolidIcosahedron>>},
    {"glutSolidOctahedron", 0, bind<shape<glutSolidOctahedron>>},
    {"glutSolidTetrahedron", 0, bind<shape<glutSolidTetrahedron>>},
    {"glutWireDodecahedron", 0, bind<shape<glutWireDodecahedron>>},
    {"glutWireIcosahedron", 0, bind<shape<glutWireIcosahedron>>},
    {"glutWireOctahedron", 0, bind<shape<glutWireOctahedron>>},
    {"glutWireTetrahedron", 0, bind<shape<glutWireTetrahedron>>},

    // Scalars, one argument.
    {"glBegin", 1, bind<forward<glBegin, i32>>},
    {"glCallList", 1, bind<forward<glCallList, u32>>},
    {"glClear", 1, bind<forward<glClear, i32>>},
    {"glClearDepth", 1, bind<forward<glClearDepth, num>>},
    {"glClearIndex", 1, bind<forward<glClearIndex, num>>},
    {"glClearStencil", 1, bind<forward<glClearStencil, i32>>},
    {"glCullFace", 1, bind<forward<glCullFace, i32>>},
    {"glDepthFunc", 1, bind<forward<glDepthFunc, u32>>},
    {"glDepthMask", 1, bind<forward<glDepthMask, boolean>>},
    {"glDisable", 1, bind<forward<glDisable, i32>>},
    {"glDisableClientState", 1, bind<forward<glDisableClientState, u32>>},
    {"glDrawBuffer", 1, bind<forward<glDrawBuffer, u32>>},
    {"glEdgeFlag", 1, bind<forward<glEdgeFlag, boolean>>},
    {"glEnable", 1, bind<forward<glEnable, i32>>},
    {"glEnableClientState", 1, bind<forward<glEnableClientState, u32>>},
    {"glFrontFace", 1, bind<forward<glFrontFace, u32>>},
    {"glIndex", 1, bind<forward<glIndexf, num>>},
    {"glIndexMask", 1, bind<forward<glIndexMask, u32>>},
    {"glLineWidth", 1, bind<forward<glLineWidth, num>>},
    {"glListBase", 1, bind<forward<glListBase, u32>>},
    {"glLogicOp", 1, bind<forward<glLogicOp, u32>>},
    {"glMatrixMode", 1, bind<forward<glMatrixMode, i32>>},
    {"glPointSize", 1, bind<forward<glPointSize, num>>},
    {"glPushAttrib", 1, bind<forward<glPushAttrib, u32>>},
    {"glPushClientAttrib", 1, bind<forward<glPushClientAttrib, u32>>},
    {"glReadBuffer", 1, bind<forward<glReadBuffer, u32>>},
    {"glShadeModel", 1, bind<forward<glShadeModel, u32>>},
    {"glStencilMask", 1, bind<forward<glStencilMask, u32>>},
    {"glutSolidCube", 1, bind<shape<glutSolidCube, num>>},
    {"glutWireCube", 1, bind<shape<glutWireCube, num>>},

    // Scalars, two or more arguments.
    {"glAccum", 2, bind<forward<glAccum, u32, num>>},
    {"glAlphaFunc", 2, bind<forward<glAlphaFunc, u32, num>>},
    {"glBindTexture", 2, bind<forward<glBindTexture, u32, u32>>},
    {"glBlendFunc", 2, bind<forward<glBlendFunc, u32, u32>>},
    {"glColorMaterial", 2, bind<forward<glColorMaterial, u32, u32>>},
    {"glDeleteLists", 2, bind<delete_lists>},
    {"glDepthRange", 2, bind<forward<glDepthRange, num, num>>},
    {"glHint", 2, bind<forward<glHint, u32, u32>>},
    {"glLineStipple", 2, bind<forward<glLineStipple, i32, u16>>},
    {"glNewList", 2, bind<new_list>},
    {"glPixelStore", 2, bind<forward<glPixelStoref, u32, num>>},
    {"glPixelTransfer", 2, bind<forward<glPixelTransferf, u32, num>>},
    {"glPixelZoom", 2, bind<forward<glPixelZoom, num, num>>},
    {"glPolygonMode", 2, bind<forward<glPolygonMode, u32, u32>>},
    {"glPolygonOffset", 2, bind<forward<glPolygonOffset, num, num>>},
    {"glScale", 3, bind<forward<glScalef, num, num, num>>},
    {"glStencilFunc", 3, bind<forward<glStencilFunc, u32, i32, u32>>},
    {"glStencilOp", 3, bind<forward<glStencilOp, u32, u32, u32>>},
    {"glTranslate", 3, bind<forward<glTranslatef, num, num, num>>},
    {"glutSolidSphere", 3, bind<shape<glutSolidSphere, num, divisions, divisions>>},
    {"glutWireSphere", 3, bind<shape<glutWireSphere, num, divisions, divisions>>},
    {"glClearAccum", 4, bind<forward<glClearAccum, num, num, num, num>>},
    {"glClearColor", 4, bind<forward<glClearColor, num, num, num, num>>},
    {"glColorMask", 4, bind<forward<glColorMask, boolean, boolean, boolean, boolean>>},
    {"glRect", 4, bind<forward<glRectf, num, num, num, num>>},
    {"glRotate", 4, bind<forward<glRotatef, num, num, num, num>>},
    {"glScissor", 4, bind<forward<glScissor, i32, i32, i32, i32>>},
    {"gluOrtho2D", 4, bind<forward<gluOrtho2D, num, num, num, num>>},
    {"gluPerspective", 4, bind<forward<gluPerspective, num, num, num, num>>},
    {"glutSolidCone", 4, bind<shape<glutSolidCone, num, num, divisions, divisions>>},
    {"glutSolidTorus", 4, bind<shape<glutSolidTorus, num, num, divisions, divisions>>},
    {"glutWireCone", 4, bind<shape<glutWireCone, num, num, divisions, divisions>>},
    {"glutWireTorus", 4, bind<shape<glutWireTorus, num, num, divisions, divisions>>},
    {"glViewport", 4, bind<forward<glViewport, i32, i32, i32, i32>>},
    {"glCopyPixels", 5, bind<forward<glCopyPixels, u32, u32, u32, u32, u32>>},
    {"glFrustum", 6, bind<forward<glFrustum, num, num, num, num, num, num>>},
    {"glOrtho", 6, bind<forward<glOrtho, num, num, num, num, num, num>>},
    {"gluLookAt", 9, bind<forward<gluLookAt, num, num, num, num, num, num, num, num, num>>},

    // Scalars with a result.
    {"glGetError", 0, bind<forward<glGetError>>},
    {"glRenderMode", 1, bind<forward<glRenderMode, u32>>},
    {"glGenLists", 1, bind<gen_lists>},
    {"glIsEnabled", 1, bind<forward<glIsEnabled, i32>>},
    {"glIsList", 1, bind<forward<glIsList, u32>>},
    {"glIsTexture", 1, bind<forward<glIsTexture, i32>>},
    {"glGetString", 1, bind<forward<glGetString, i32>>},

    // An array of at least N numbers, or N numbers.
    {"glVertex2", 2, bind<vector<glVertex2f, 2>>},
    {"glVertex3", 3, bind<vector<glVertex3f, 3>>},
    {"glVertex4", 4, bind<vector<glVertex4f, 4>>},
    {"glColor3", 3, bind<vector<glColor3f, 3>>},
    {"glColor4", 4, bind<vector<glColor4f, 4>>},
    {"glTexCoord1", 1, bind<vector<glTexCoord1f, 1>>},
    {"glTexCoord2", 2, bind<vector<glTexCoord2f, 2>>},
    {"glTexCoord3", 3, bind<vector<glTexCoord3f, 3>>},
    {"glTexCoord4", 4, bind<vector<glTexCoord4f, 4>>},
    {"glRasterPos2", 2, bind<vector<glRasterPos2f, 2>>},
    {"glRasterPos3", 3, bind<vector<glRasterPos3f, 3>>},
    {"glRasterPos4", 4, bind<vector<glRasterPos4f, 4>>},
    {"glNormal3", 3, bind<vector<glNormal3f, 3>>},

    // Enumerants, then a number or an array.
    {"glTexParameter", 3, bind<parameter<glTexParameterf, glTexParameterfv, 2>>},
    {"glTexEnv", 3, bind<parameter<glTexEnvf, glTexEnvfv, 2>>},
    {"glTexGen", 3, bind<parameter<glTexGenf, glTexGenfv, 2>>},
    {"glLight", 3, bind<parameter<glLightf, glLightfv, 2>>},
    {"glMaterial", 3, bind<parameter<glMaterialf, glMaterialfv, 2>>},
    {"glFog", 2, bind<parameter<glFogf, glFogfv, 1>>},
    {"glLightModel", 3, bind<parameter<glLightModelf, glLightModelfv, 1>>},

    // Fixed arrays in.
    {"glClipPlane", 2, bind<clip_plane>},
    {"glMultMatrix", 1, bind<matrix<glMultMatrixd>>},
    {"glLoadMatrix", 1, bind<matrix<glLoadMatrixd>>},
    {"glPolygonStipple", 1, bind<polygon_stipple>},

    // Lists in.
    {"glCallLists", 1, bind<call_lists>},
    {"glPixelMap", 2, bind<pixel_map>},
    {"glDeleteTextures", 1, bind<delete_textures>},

    // Queries.
    {"glGetInteger", 2, bind<state_query<GLint, glGetIntegerv>>},
    {"glGetFloat", 2, bind<state_query<GLfloat, glGetFloatv>>},
    {"glGetDouble", 2, bind<state_query<GLdouble, glGetDoublev>>},
    {"glGetBoolean", 2, bind<state_query<GLboolean, glGetBooleanv, Values::booleans>>},
    {"glGetClipPlane", 2, bind<query<glGetClipPlane, 4, i32>>},
    {"glGetLight", 2, bind<query<glGetLightfv, 4, i32, u32>>},
    {"glGetMaterial", 2, bind<query<glGetMaterialfv, 4, i32, u32>>},
    {"glGetTexParameter", 2, bind<query<glGetTexParameterfv, 4, u32, u32>>},
    {"glGetTexEnv", 2, bind<query<glGetTexEnvfv, 4, u32, u32>>},
    {"glGetTexGen", 2, bind<query<glGetTexGenfv, 4, u32, u32>>},
    {"glGetTexLevelParameter", 3, bind<query<glGetTexLevelParameterfv, 1, u32, i32, u32>>},
    {"glGetPolygonStipple", 0, bind<get_polygon_stipple>},
    {"glGetPixelMap", 1, bind<get_pixel_map>},
    {"glGenTextures", 1, bind<gen_textures>},

    // Bitmaps and pixels.
    {"glTexImage2D", 4, bind<tex_image_2d>},
    {"glTexImage1D", 3, bind<tex_image_1d>},
    {"glDrawPixels", 1, bind<draw_pixels>},
    {"glReadPixels", 4, bind<read_pixels>},
    {"glGetTexImage", 2, bind<get_tex_image>},
    {"glBitmap", 7, bind<bitmap>},
};

constexpr std::size_t function_count = 141;
static_assert(std::size(functions) == function_count);

} // namespace

void init_gl(js_State* J) {
    script::define_functions(J, functions);
    gl::define_constants(J);
}

void shutdown_gl() {
    gl::close_windows();
    made_lists.clear();
}

} // namespace kaxo
