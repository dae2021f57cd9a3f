// The 76 script functions over Glide. Each way of converting an argument is written once; a
// function that only converts and calls is one row of the table at the end. Vertices are
// script arrays of numbers laid out by `fxVertexLayout`; single vertices are built on the
// stack, so that points, lines and triangles allocate nothing.
#include "dos/fx.h"
#include "script/forward.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kaxo::dos_program {

namespace {

using script::Call;

// ---------------------------------------------------------------------------------------------
// Arguments passed on

enum class Kind { int32, uint32, byte, trunc, real, boolean };

std::int32_t truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::fmin(std::fmax(value, low), high)));
}

// How the Glide rows convert their arguments and give back their results.
struct Conversions {
    // `if constexpr` leaves a single return for each kind, so `auto` can have a different type per
    // kind. A byte keeps the low 8 bits rather than clamping: 300 becomes 44 and -1 becomes 255.
    template <Kind K> static auto convert(const Call& call, int i) {
        if constexpr (K == Kind::int32) return call.int32(i);
        if constexpr (K == Kind::uint32) return call.uint32(i);
        if constexpr (K == Kind::byte) return static_cast<FxU8>(call.int32(i) & 0xFF);
        if constexpr (K == Kind::trunc) return truncated(call.number(i));
        if constexpr (K == Kind::real) return static_cast<FxFloat>(call.number(i));
        if constexpr (K == Kind::boolean) return static_cast<FxBool>(call.boolean(i) ? 1 : 0);
    }
    // Results are made unsigned before they go to the script, so a Glide result of -1 becomes
    // 4294967295. The queries in `get_value` do not come through here and keep their sign.
    template <class T> static void give(Call& call, T value) {
        call.result(static_cast<std::uint32_t>(value));
    }
};

// `F` is the Glide function and `K` lists one kind per script argument, in order. With
// `grBufferClear, U, B, U` the second argument is cut to a byte and the other two are taken as
// unsigned 32-bit numbers.
template <auto F, Kind... K> void forward(Call& call) {
    script::forward<Conversions, F, K...>(call);
}

// Gives the functions written out by hand the same conversions as the rows of the table.
template <Kind K> auto convert(const Call& call, int i) {
    return Conversions::convert<K>(call, i);
}

constexpr Kind I = Kind::int32, U = Kind::uint32, B = Kind::byte, T = Kind::trunc, F = Kind::real,
               Z = Kind::boolean;

// ---------------------------------------------------------------------------------------------
// Vertices

// The floats of the current layout; 0 while none is set.
std::uint32_t vertex_size = 0;
// The parameters listed below come to 19 floats when each is used once, so a layout reaches this
// limit only by repeating some.
constexpr std::uint32_t max_vertex_floats = 20;
// The distance between vertices in a list, 80 bytes. It is the size of a whole `Vertex` and does
// not shrink with the layout, so it must change together with that struct.
constexpr FxU32 vertex_stride = max_vertex_floats * sizeof(float);
// More vertices than any card takes in one list; a longer list is refused as memory would be.
constexpr std::uint32_t max_list_vertices = 1u << 20;

// `to_vertex` fills only the first `vertex_size` floats; those beyond the layout carry no meaning.
struct Vertex {
    float floats[max_vertex_floats];
};

struct Parameter {
    FxU32 code;
    std::uint32_t floats;
};

// The floats each parameter takes in a vertex. `vertex_layout` derives the byte offsets from these
// counts, so a wrong count would shift every parameter that follows.
constexpr Parameter parameters[] = {
    {GR_PARAM_XY, 2},      {GR_PARAM_Z, 1},   {GR_PARAM_W, 1},   {GR_PARAM_Q, 1},
    {GR_PARAM_FOG_EXT, 1}, {GR_PARAM_A, 1},   {GR_PARAM_RGB, 3}, {GR_PARAM_ST0, 2},
    {GR_PARAM_ST1, 2},     {GR_PARAM_ST2, 2}, {GR_PARAM_Q0, 1},  {GR_PARAM_Q1, 1},
    {GR_PARAM_Q2, 1},
};

// Element `i` of the array at `array` as a number; it leaves the stack again.
double element(js_State* J, int array, int i) {
    double value = 0;
    // Reading an element can run script code, through a getter or `valueOf`, and raise an
    // interpreter error, hence the guard. The result leaves through the captured variable. As the
    // stack ends as it began, callers may pass a relative index such as -1 again and again.
    script::guard(J, [&] {
        js_getindex(J, array, i);
        value = js_tonumber(J, -1);
        js_pop(J, 1);
    });
    return value;
}

std::uint32_t array_length(js_State* J, int index) {
    std::uint32_t length = 0;
    script::guard(J, [&] { length = static_cast<std::uint32_t>(js_getlength(J, index)); });
    return length;
}

// The vertex rule: the array at `index` as a vertex of the current layout.
void to_vertex(js_State* J, int index, Vertex& vertex) {
    if (vertex_size == 0) script::fail("Vertex is undefined, use fxVertexLayout() first!");
    // The length is asked for only once the value is known to be an array. A longer array is
    // accepted and its tail ignored: with XY and RGB set, 5 floats are needed, and an array of 7
    // gives its first 5.
    if (!js_isarray(J, index) || array_length(J, index) < vertex_size)
        script::fail("Parameter is no array of length >= %ld", static_cast<long>(vertex_size));
    for (std::uint32_t i = 0; i < vertex_size; ++i)
        vertex.floats[i] = static_cast<float>(element(J, index, static_cast<int>(i)));
}

// Adds the listed parameters to the current layout instead of replacing it; `reset_vertex_layout`
// starts over. Each entry takes effect as it is read, so those before a refused one remain. From
// an empty layout, XY, Z, RGB get the byte offsets 0, 8 and 12 and leave `vertex_size` at 6.
void vertex_layout(Call& call) {
    js_State* J = call.state();
    if (!call.is_array(1)) script::fail("Array expected");
    const std::uint32_t count = call.length(1);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t code = 0;
        script::guard(J, [&] {
            js_getindex(J, 1, static_cast<int>(i));
            code = js_toint32(J, -1);
            js_pop(J, 1);
        });
        if (code == static_cast<std::int32_t>(GR_PARAM_XY) && i != 0)
            script::fail("GR_PARAM.XY must be first argument!");
        const Parameter* found = nullptr;
        // The codes are compared as signed numbers because the script's value was read with
        // `js_toint32`. An unknown code leaves `found` null and is refused before the driver sees
        // it.
        for (const Parameter& p : parameters)
            if (static_cast<std::int32_t>(p.code) == code) found = &p;
        if (!found) script::fail("Parameter type not supported: %ld", static_cast<long>(code));
        // A vertex must fit the buffers of the drawing calls.
        if (vertex_size + found->floats > max_vertex_floats)
            script::fail("Vertex layout exceeds %ld floats", static_cast<long>(max_vertex_floats));
        // The offset is the size before this parameter is added, in bytes, so the call must come
        // before the addition below.
        grVertexLayout(found->code, static_cast<FxI32>(4 * vertex_size), GR_PARAM_ENABLE);
        vertex_size += found->floats;
    }
}

// The driver's layout and our count must be reset together. If only one were, `to_vertex` would
// ask for arrays that do not match what the driver reads.
void reset_vertex_layout(Call&) {
    grReset(GR_VERTEX_PARAMETER);
    vertex_size = 0;
}

// The size is in floats, not bytes, and so equals the shortest array a drawing call accepts as a
// vertex. It is 0 while no layout is set.
void get_vertex_size(Call& call) {
    call.result(vertex_size);
}

// As in the other drawing functions, the vertices are converted completely before Glide is called,
// so a bad array throws with nothing drawn.
void draw_point(Call& call) {
    Vertex a;
    to_vertex(call.state(), 1, a);
    grDrawPoint(&a);
}

void draw_line(Call& call) {
    Vertex a, b;
    to_vertex(call.state(), 1, a);
    to_vertex(call.state(), 2, b);
    grDrawLine(&a, &b);
}

void draw_triangle(Call& call) {
    Vertex a, b, c;
    to_vertex(call.state(), 1, a);
    to_vertex(call.state(), 2, b);
    to_vertex(call.state(), 3, c);
    grDrawTriangle(&a, &b, &c);
}

// The three booleans choose which edges are smoothed, in the order ab, bc, ca.
void aa_draw_triangle(Call& call) {
    Vertex a, b, c;
    to_vertex(call.state(), 1, a);
    to_vertex(call.state(), 2, b);
    to_vertex(call.state(), 3, c);
    grAADrawTriangle(&a, &b, &c, call.boolean(4), call.boolean(5), call.boolean(6));
}

void draw_vertex_array(Call& call) {
    js_State* J = call.state();
    const FxU32 mode = static_cast<FxU32>(call.int32(1));
    if (!call.is_array(2)) script::fail("Vertex list parameter is no array.");
    const std::uint32_t count = call.length(2);
    // Checked before the allocation, since the count comes from the script. The longest list
    // allowed, 1048576 vertices, already takes 80 MB at 80 bytes each.
    if (count > max_list_vertices) throw std::bad_alloc();
    // An empty list still gets one slot, so the pointer handed to Glide refers to a real vertex.
    // The trailing parentheses zero the floats, including those beyond the layout.
    const std::unique_ptr<Vertex[]> slots(new Vertex[count ? count : 1]());
    for (std::uint32_t i = 0; i < count; ++i) {
        // The vertex array stays on top of the stack while `to_vertex` reads it through index -1,
        // and is popped afterwards. Without the pop a long list would pile up on the interpreter's
        // stack.
        script::guard(J, [&] { js_getindex(J, 2, static_cast<int>(i)); });
        to_vertex(J, -1, slots[i]);
        script::pop(J, 1);
    }
    // All vertices are converted by now, so one bad entry anywhere in the list means that none of
    // it is drawn.
    grDrawVertexArrayContiguous(mode, count, slots.get(), vertex_stride);
}

// ---------------------------------------------------------------------------------------------
// Fog tables and queries

// The driver's number of fog table entries; it must give one.
std::uint32_t fog_entries() {
    // Asked anew on each call. Zero and negative answers are refused because the number is used as
    // an array size, and a negative one would turn into a huge unsigned count.
    const FxI32 n = fx_query(GR_FOG_TABLE_ENTRIES);
    if (n <= 0) script::fail("Can't determine value.");
    return static_cast<std::uint32_t>(n);
}

// Builds a script array from the table and makes it the result. While an element is stored its
// value is on top and the array just below, hence index -2; in the end the array alone is left for
// `result_pushed`.
void push_table(Call& call, const GrFog_t* table, std::uint32_t n) {
    js_State* J = call.state();
    script::push_new_array(J);
    for (std::uint32_t i = 0; i < n; ++i) {
        script::push(J, static_cast<double>(table[i]));
        script::set_index(J, -2, static_cast<int>(i));
    }
    call.result_pushed();
}

// `generate` gets a zeroed table with as many entries as the driver reports and must write no more
// than that. The table lives only during this call; the script receives a copy as an array, which
// it can change and pass to `fxFogTable`.
template <class Generate> void generated_fog(Call& call, Generate generate) {
    const std::uint32_t n = fog_entries();
    const std::unique_ptr<GrFog_t[]> table(new GrFog_t[n]());
    generate(table.get());
    push_table(call, table.get(), n);
}

void fog_generate_exp(Call& call) {
    const FxFloat density = convert<F>(call, 1);
    generated_fog(call, [&](GrFog_t* t) { guFogGenerateExp(t, density); });
}

void fog_generate_exp2(Call& call) {
    const FxFloat density = convert<F>(call, 1);
    generated_fog(call, [&](GrFog_t* t) { guFogGenerateExp2(t, density); });
}

// The arguments are converted first, so an argument that cannot become a number fails before the
// driver is asked for its table size.
void fog_generate_linear(Call& call) {
    const FxFloat near_w = convert<F>(call, 1), far_w = convert<F>(call, 2);
    generated_fog(call, [&](GrFog_t* t) { guFogGenerateLinear(t, near_w, far_w); });
}

void fog_table(Call& call) {
    js_State* J = call.state();
    const std::uint32_t n = fog_entries();
    if (!call.is_array(1) || call.length(1) < n)
        script::fail("Parameter is no array of length >= %ld", static_cast<long>(n));
    // Not zeroed, because the loop assigns every entry before the table goes to Glide.
    const std::unique_ptr<GrFog_t[]> table(new GrFog_t[n]);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint16_t value = 0;
        script::guard(J, [&] {
            js_getindex(J, 1, static_cast<int>(i));
            // Elements are reduced to 16 bits and then to the low 8, so values wrap instead of
            // clamping: 256 becomes 0 and -1 becomes 255. Elements after the first `n` are
            // ignored.
            value = js_touint16(J, -1);
            js_pop(J, 1);
        });
        table[i] = static_cast<GrFog_t>(value & 0xFF);
    }
    grFogTable(table.get());
}

void fog_table_index_to_w(Call& call) {
    js_State* J = call.state();
    // The count is fetched before the array is pushed, so a driver without an answer throws before
    // anything is built.
    const std::uint32_t n = fog_entries();
    script::push_new_array(J);
    for (std::uint32_t i = 0; i < n; ++i) {
        script::push(J, static_cast<double>(guFogTableIndexToW(static_cast<int>(i))));
        script::set_index(J, -2, static_cast<int>(i));
    }
    call.result_pushed();
}

// One instance per query, so a row of the table only names the constant. The signed answer is
// passed on as it is, and `fx_query` throws when there is none.
template <FxU32 Query> void get_value(Call& call) {
    call.result(fx_query(Query));
}

template <FxU32 Query> void get_pair(Call& call) {
    js_State* J = call.state();
    FxI32 values[2] = {};
    // These queries answer with two 4-byte values, which `fx_query` would reject for their length.
    // Here only a return of 0 counts as failure. The script gets the pair as an array in the
    // driver's order.
    if (grGet(Query, sizeof values, values) == 0) script::fail("Can't determine values.");
    script::push_new_array(J);
    for (int i = 0; i < 2; ++i) {
        script::push(J, static_cast<double>(values[i]));
        script::set_index(J, -2, i);
    }
    call.result_pushed();
}

// Gives a Glide function without arguments or result the signature that `native` takes, so that it
// too can be a row.
template <void (*G)()> void no_arguments(Call&) {
    G();
}

using script::native;

// The number in each row is the count of script arguments and must agree with the kinds listed for
// `forward`, or with the highest argument the handwritten function reads. The first two rows are
// defined in `fx.cpp`, next to the screen they open and close.
constexpr script::Function functions[] = {
    {"fxInit", 0, native<fx_init>},
    {"fxShutdown", 0, native<fx_shutdown>},
    {"fxSplash", 5, native<forward<grSplash, F, F, F, F, I>>},
    {"fxFlush", 0, native<no_arguments<grFlush>>},
    {"fxResetVertexLayout", 0, native<reset_vertex_layout>},
    {"fxVertexLayout", 1, native<vertex_layout>},
    {"fxGetVertexSize", 0, native<get_vertex_size>},
    {"fxFinish", 0, native<no_arguments<grFinish>>},
    {"fxBufferSwap", 1, native<forward<grBufferSwap, I>>},
    {"fxBufferClear", 3, native<forward<grBufferClear, U, B, U>>},
    {"fxClipWindow", 4, native<forward<grClipWindow, U, U, U, U>>},
    {"fxDrawPoint", 1, native<draw_point>},
    {"fxDrawLine", 2, native<draw_line>},
    {"fxDrawTriangle", 3, native<draw_triangle>},
    {"fxConstantColorValue", 1, native<forward<grConstantColorValue, I>>},
    {"fxCullMode", 1, native<forward<grCullMode, I>>},
    {"fxAlphaBlendFunction", 4, native<forward<grAlphaBlendFunction, U, U, U, U>>},
    {"fxAlphaCombine", 5, native<forward<grAlphaCombine, U, U, U, U, Z>>},
    {"fxColorCombine", 5, native<forward<grColorCombine, U, U, U, U, Z>>},
    {"fxColorMask", 2, native<forward<grColorMask, Z, Z>>},
    {"fxDepthMask", 1, native<forward<grDepthMask, Z>>},
    {"fxDrawVertexArray", 2, native<draw_vertex_array>},
    {"fxEnable", 1, native<forward<grEnable, I>>},
    {"fxDisable", 1, native<forward<grDisable, I>>},
    {"fxDisableAllEffects", 0, native<no_arguments<grDisableAllEffects>>},
    {"fxAADrawTriangle", 6, native<aa_draw_triangle>},
    {"fxDitherMode", 1, native<forward<grDitherMode, I>>},
    {"fxAlphaControlsITRGBLighting", 1, native<forward<grAlphaControlsITRGBLighting, Z>>},
    {"fxGammaCorrectionRGB", 3, native<forward<guGammaCorrectionRGB, F, F, F>>},
    {"fxOrigin", 1, native<forward<grSstOrigin, I>>},
    {"fxRenderBuffer", 1, native<forward<grRenderBuffer, I>>},
    {"fxViewport", 4, native<forward<grViewport, T, T, T, T>>},
    {"fxDepthBufferMode", 1, native<forward<grDepthBufferMode, I>>},
    {"fxDepthBufferFunction", 1, native<forward<grDepthBufferFunction, I>>},
    {"fxDepthBiasLevel", 1, native<forward<grDepthBiasLevel, I>>},
    {"fxDepthRange", 2, native<forward<grDepthRange, F, F>>},
    {"fxFogMode", 1, native<forward<grFogMode, I>>},
    {"fxFogColorValue", 1, native<forward<grFogColorValue, I>>},
    {"fxFogTableIndexToW", 0, native<fog_table_index_to_w>},
    {"fxFogTable", 1, native<fog_table>},
    {"fxFogGenerateExp", 1, native<fog_generate_exp>},
    {"fxFogGenerateExp2", 1, native<fog_generate_exp2>},
    {"fxFogGenerateLinear", 2, native<fog_generate_linear>},
    {"fxChromakeyMode", 1, native<forward<grChromakeyMode, Z>>},
    {"fxChromakeyValue", 1, native<forward<grChromakeyValue, I>>},
    {"fxAlphaTestFunction", 1, native<forward<grAlphaTestFunction, I>>},
    {"fxAlphaTestReferenceValue", 1, native<forward<grAlphaTestReferenceValue, B>>},
    {"fxTexFilterMode", 3, native<forward<grTexFilterMode, I, I, I>>},
    {"fxTexClampMode", 3, native<forward<grTexClampMode, I, I, I>>},
    {"fxTexMipMapMode", 3, native<forward<grTexMipMapMode, I, I, Z>>},
    {"fxTexLodBiasValue", 2, native<forward<grTexLodBiasValue, I, F>>},
    {"fxTexCombine", 7, native<forward<grTexCombine, I, T, T, T, T, Z, Z>>},
    {"fxTexDetailControl", 4, native<forward<grTexDetailControl, I, I, B, F>>},
    {"fxTexNCCTable", 1, native<forward<grTexNCCTable, I>>},
    {"fxTexCalcMemRequired", 4, native<forward<grTexCalcMemRequired, I, I, I, I>>},
    {"fxTexMinAddress", 1, native<forward<grTexMinAddress, I>>},
    {"fxTexMaxAddress", 1, native<forward<grTexMaxAddress, I>>},
    {"fxGetZDepthMinMax", 0, native<get_pair<GR_ZDEPTH_MIN_MAX>>},
    {"fxGetWDepthMinMax", 0, native<get_pair<GR_WDEPTH_MIN_MAX>>},
    {"fxGetBitsDepth", 0, native<get_value<GR_BITS_DEPTH>>},
    {"fxGetFogTableEntries", 0, native<get_value<GR_FOG_TABLE_ENTRIES>>},
    {"fxGetGammaTableEntries", 0, native<get_value<GR_GAMMA_TABLE_ENTRIES>>},
    {"fxIsBusy", 0, native<get_value<GR_IS_BUSY>>},
    {"fxGetMemoryFb", 0, native<get_value<GR_MEMORY_FB>>},
    {"fxGetMemoryTmu", 0, native<get_value<GR_MEMORY_TMU>>},
    {"fxGetMemoryUma", 0, native<get_value<GR_MEMORY_UMA>>},
    {"fxGetMaxTextureSize", 0, native<get_value<GR_MAX_TEXTURE_SIZE>>},
    {"fxGetMaxTextureAspectRatio", 0, native<get_value<GR_MAX_TEXTURE_ASPECT_RATIO>>},
    {"fxGetNumBoards", 0, native<get_value<GR_NUM_BOARDS>>},
    {"fxGetNumFb", 0, native<get_value<GR_NUM_FB>>},
    {"fxGetNumTmu", 0, native<get_value<GR_NUM_TMU>>},
    {"fxGetNumPendingBufferSwaps", 0, native<get_value<GR_PENDING_BUFFERSWAPS>>},
    {"fxGetRevisionFb", 0, native<get_value<GR_REVISION_FB>>},
    {"fxGetRevisionTmu", 0, native<get_value<GR_REVISION_TMU>>},
    {"fxLfbConstantAlpha", 1, native<forward<grLfbConstantAlpha, B>>},
    {"fxLfbConstantDepth", 1, native<forward<grLfbConstantDepth, I>>},
};
// Stops the build when a row is added or lost without this number being changed; the comments that
// state the count need the same change.
static_assert(std::size(functions) == 76);

} // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
// `init_fx` registers these functions only when the driver file was found.
std::span<const script::Function> fx_functions() {
    return functions;
}

} // namespace kaxo::dos_program
