// GLIDE3X.DXE for the simulated PC: a Glide 3 driver module without a board behind it. It
// answers the queries as a single-board card with one texture unit would, keeps every setting
// in one record that the state calls save and restore, computes fog tables and texture sizes,
// reads 3DF files, and draws nothing. Every call is written with its arguments, one line each,
// to the journal file named by the environment variable KAXO_GLIDE_JOURNAL, for tests.
// KAXO_GLIDE_BOARDS=0 makes it a driver that finds no card.
//
// Like every module it imports only what the program exports to driver modules.
#include "tdf.h"

#include <glide.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <math.h>

namespace {

// These constants are the board that grGet describes. The same fog_entries sizes the table in
// Settings and bounds the fog loops, and grTexMaxAddress works from the texture figures, so a
// changed value moves the answers and the behaviour together.
constexpr FxI32 bits_depth = 16;
constexpr FxI32 fog_entries = 64;
constexpr FxI32 gamma_entries = 32;
constexpr FxI32 max_texture_size = 256;
constexpr FxI32 max_aspect_log2 = 3;
constexpr FxI32 frame_buffer_bytes = 4 << 20;
constexpr FxI32 texture_unit_bytes = 2 << 20;
constexpr FxI32 revision = 1;
// Indexed by whether the query is GR_ZDEPTH_MIN_MAX: row 0 answers w with 1 and 65535, row 1
// answers z with 65535 and 0, so z runs downwards.
constexpr FxI32 depth_min_max[2][2] = {{1, 65535}, {65535, 0}}; // w, z
constexpr int max_parameters = 16;
// A bound on the text as well as on the floats: 32 floats of at most 12 characters, with
// separators, brackets and the terminator, come to 418 characters and fit the 512 of vertex_text.
// Raising it means enlarging those buffers and the line in note.
constexpr int max_vertex_floats = 32;
constexpr int texels_shown = 8;
constexpr FxU32 max_file_bytes = 64u << 20; // far more than the largest texture with its table

// Everything that the state calls save and restore.
struct Settings {
    FxI32 coordinate_space, cull_mode, dither_mode, origin, render_buffer;
    FxI32 depth_mode, depth_function, depth_bias, depth_mask;
    FxFloat depth_near, depth_far;
    FxI32 fog_mode;
    GrColor_t fog_color, constant_color, chromakey_color;
    FxI32 chromakey_mode, alpha_test_function, alpha_reference, alpha_lights;
    FxU32 alpha_blend[4], color_combine[5], alpha_combine[5];
    FxI32 color_mask[2];
    FxU32 clip[4];
    FxI32 viewport[4];
    FxI32 enabled; // bits by mode number
    FxI32 tex_filter[2], tex_clamp[2], tex_mipmap[2], tex_combine[6], ncc_table;
    FxFloat tex_lod_bias;
    FxI32 lfb_write_format, lfb_alpha;
    FxU32 lfb_depth;
    GrFog_t fog_table[fog_entries];
    // Only the first parameter_count entries are in use, each code at most once and in no
    // particular order. Offsets are in bytes from the start of a vertex.
    struct {
        FxU32 code;
        FxI32 offset;
    } parameters[max_parameters];
    FxI32 parameter_count;
};

// The whole state of the driver. Opening a screen clears settings, while the callback, the journal
// and last_context live on from one screen to the next. The initialiser at the end goes by
// position, so a new member needs its value at the same place there.
struct Driver {
    bool initialised;
    int board;        // selected, -1 before
    GrContext_t open; // 0 while no screen is open
    GrContext_t last_context;
    Settings settings;
    GrErrorCallbackFnc_t error_callback;
    FILE* journal;
    bool journal_looked_up;
} driver = {false, -1, 0, 0, {}, nullptr, nullptr, false};

// Declared apart from its definition because GCC does not take the attribute there. With it the
// compiler checks each call's arguments against its format, which is also why floats are cast to
// double by the callers.
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));

void note(const char* format, ...) {
    if (!driver.journal_looked_up) {
        // Set before the variable is read, so an unset name or a file that does not open is tried
        // once and the journal then stays off. Setting the variable after the first call has no
        // effect.
        driver.journal_looked_up = true;
        if (const char* name = getenv("KAXO_GLIDE_JOURNAL"); name && *name)
            driver.journal = fopen(name, "a");
    }
    if (!driver.journal) return;
    // Every line fits: the longest is a triangle of three vertices of 32 floats.
    char line[4096];
    va_list args;
    va_start(args, format);
    const int length = vsprintf(line, format, args);
    va_end(args);
    // The newline replaces the terminating zero, which is why length + 1 bytes are written and why
    // the line is no longer a C string afterwards.
    line[length] = '\n';
    fwrite(line, 1, static_cast<size_t>(length) + 1, driver.journal);
    // Flushed line by line, so that the journal holds every call up to the last one even if the
    // program then crashes.
    fflush(driver.journal);
}

// Read anew at each call, unlike the journal's name. Unset or empty means one board; text that
// does not start with a number counts as 0, which makes grSstWinOpen refuse every board.
int boards() {
    const char* text = getenv("KAXO_GLIDE_BOARDS");
    return text && *text ? atoi(text) : 1;
}

// The messages passed in end with a newline of their own for the callback, so the journal shows an
// empty line after each error. Without a callback the journal is the only trace.
void report(const char* message, FxBool fatal) {
    note("error %s", message);
    if (driver.error_callback) driver.error_callback(message, fatal);
}

// Tells whether a screen is open and reports the call by name if not. The text buffer is small, so
// `call` has to be a short function name.
bool screen_open(const char* call) {
    if (driver.open) return true;
    char text[96];
    sprintf(text, "%s: no screen is open\n", call);
    report(text, FXFALSE);
    return false;
}

// Floats taken by each vertex parameter.
int parameter_floats(FxU32 code) {
    switch (code) {
    case GR_PARAM_XY:
    case GR_PARAM_ST0:
    case GR_PARAM_ST1:
    case GR_PARAM_ST2: return 2;
    case GR_PARAM_RGB: return 3;
    case GR_PARAM_PARGB: return 1;
    default: return 1;
    }
}

// Floats of one vertex under the current layout.
int vertex_floats() {
    // The result is the furthest end of any parameter, not the sum of their sizes, so gaps count
    // and order does not matter. With XY at offset 0, PARGB at 8 and ST0 at 12 the ends are 2, 3
    // and 5, and a vertex has 5 floats. An empty layout gives 0.
    const Settings& s = driver.settings;
    int floats = 0;
    for (int i = 0; i < s.parameter_count; ++i) {
        const int end = s.parameters[i].offset / 4 + parameter_floats(s.parameters[i].code);
        if (end > floats) floats = end;
    }
    return floats > max_vertex_floats ? max_vertex_floats : floats;
}

// A vertex as "[x y ...]", its floats under the layout.
const char* vertex_text(const void* vertex, char (&text)[512]) {
    // The layout decides how much is read from the caller's vertex, so it must be set before
    // drawing; with none the vertex is not read and the text is "[]". The floats are copied out
    // with memcpy, which asks no alignment of the pointer.
    const int n = vertex_floats();
    float floats[max_vertex_floats];
    memcpy(floats, vertex, static_cast<size_t>(n) * sizeof(float));
    int at = sprintf(text, "[");
    for (int i = 0; i < n; ++i)
        at += sprintf(text + at, i ? " %g" : "%g", static_cast<double>(floats[i]));
    sprintf(text + at, "]");
    return text;
}

// The first 16-bit texels of `data` as hexadecimal words.
const char* texels_text(const void* data, FxU32 count, char (&text)[128]) {
    // Each word is put together from its low byte first: the bytes 34 12 are shown as 1234. At
    // most eight words of five characters are written, and no more than `count` texels are read,
    // so short data is not overrun.
    const auto* bytes = static_cast<const FxU8*>(data);
    int at = 0;
    text[0] = 0;
    for (FxU32 i = 0; i < count && i < texels_shown; ++i)
        at += sprintf(text + at, " %04x", bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

// Entry i stands for a distance w that doubles every four entries, with finer steps between: i = 0
// gives 8/8 = 1, i = 1 gives 8/7, i = 3 gives 8/5 = 1.6, i = 4 gives 16/8 = 2, and the last, i =
// 63, gives 262144/5 = 52428.8.
FxFloat fog_index_to_w(int i) {
    return static_cast<FxFloat>(pow(2.0, 3.0 + (i >> 2)) / (8 - (i & 3)));
}

const double e = 2.718281828459045;

// Samples `fog` at the distance of each entry and stores it as 0 to 255. The clamp comes before
// the conversion because a curve may leave 0..1, as the linear one does outside its range, and the
// result must fit the entry. The added 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
template <class F> void fog_table(GrFog_t* table, F fog) {
    for (int i = 0; i < fog_entries; ++i) {
        double f = fog(static_cast<double>(fog_index_to_w(i)));
        if (f < 0) f = 0;
        if (f > 1) f = 1;
        table[i] = static_cast<GrFog_t>(f * 255.0 + 0.5);
    }
}

// The whole file in new memory, or null.
FxU8* read_file(const char* name, FxU32* size) {
    // The caller frees the result. `size` is left alone when the file does not open, so callers
    // give it a value first.
    FILE* file = fopen(name, "rb");
    if (!file) return nullptr;
    FxU32 capacity = 4096, used = 0;
    auto* bytes = static_cast<FxU8*>(malloc(capacity));
    while (bytes) {
        used += static_cast<FxU32>(fread(bytes + used, 1, capacity - used, file));
        // A read that leaves room in the buffer marks the end of the file. A file of exactly 4096
        // bytes fills the first buffer, is moved to one of 8192, and ends on the next read, which
        // brings nothing.
        if (used < capacity) break;
        // Reached only with a full buffer, so a file of exactly 64 MiB is refused too; the largest
        // accepted is one byte shorter.
        if (capacity >= max_file_bytes) {
            free(bytes);
            bytes = nullptr;
            break;
        }
        // Grows by hand with a new block and a copy. The old block is freed whether or not the new
        // one was obtained; if it was not, `bytes` becomes null, which ends the loop and is
        // returned as the failure.
        auto* larger = static_cast<FxU8*>(malloc(capacity * 2));
        if (larger) memcpy(larger, bytes, used);
        free(bytes);
        bytes = larger;
        capacity *= 2;
    }
    fclose(file);
    *size = used;
    return bytes;
}

// `texels` chooses between the description alone and the texture data as well. The file's bytes
// are freed as soon as tdf::read returns, and a file that could not be read skips the parser,
// since free accepts null.
bool read_3df_file(const char* name, Gu3dfInfo* info, bool texels) {
    FxU32 size = 0;
    FxU8* bytes = read_file(name, &size);
    const bool ok = bytes && tdf::read(bytes, size, info, texels);
    free(bytes);
    return ok;
}

} // namespace

#pragma GCC visibility push(default)
extern "C" {

// Start-up, boards and screens.

void grGlideInit() {
    note("grGlideInit");
    driver.initialised = true;
}

void grGlideShutdown() {
    note("grGlideShutdown");
    driver.initialised = false;
    // With the board deselected, a later grSstWinOpen needs both grGlideInit and grSstSelect
    // again. The settings and the error callback are kept.
    driver.board = -1;
}

// Any number is accepted here; whether such a board exists is checked in grSstWinOpen.
void grSstSelect(int board) {
    note("grSstSelect %d", board);
    driver.board = board;
}

GrContext_t grSstWinOpen(FxU32 window, FxI32 resolution, FxI32 refresh, FxI32 color_format,
                         FxI32 origin, int color_buffers, int aux_buffers) {
    note("grSstWinOpen %u %d %d %d %d %d %d", window, resolution, refresh, color_format, origin,
         color_buffers, aux_buffers);
    // One screen at a time, on a board that exists, after start-up.
    if (!driver.initialised || driver.board < 0 || driver.board >= boards() || driver.open)
        return 0;
    // Every setting starts from zero on a new screen, the vertex layout included, so a program has
    // to lay out its vertices again after each opening. Of the arguments only the origin is kept.
    driver.settings = {};
    driver.settings.origin = origin;
    // The counter is not reset on closing, so the handle of a closed screen does not match the
    // next one: the first screen is 1, the one after it 2.
    driver.open = ++driver.last_context;
    return driver.open;
}

FxBool grSstWinClose(GrContext_t context) {
    note("grSstWinClose %u", context);
    // Zero is refused on its own, because driver.open is also 0 while no screen is open and the
    // comparison alone would accept it.
    if (!context || context != driver.open) {
        report("grSstWinClose: no such screen\n", FXFALSE);
        return FXFALSE;
    }
    driver.open = 0;
    return FXTRUE;
}

void grErrorSetCallback(GrErrorCallbackFnc_t callback) {
    note("grErrorSetCallback");
    driver.error_callback = callback;
}

void grCoordinateSpace(FxI32 mode) {
    note("grCoordinateSpace %d", mode);
    driver.settings.coordinate_space = mode;
}

// Queries.

FxU32 grGet(FxU32 query, FxU32 bytes, FxI32* values) {
    // Noted before any check, so refused queries appear in the journal too. The result is the
    // number of bytes written, and 0 means that `values` was not touched.
    note("grGet 0x%02x %u", query, bytes);
    FxI32 answer[2] = {0, 0};
    FxU32 size = 4;
    // Without an open screen only the number of boards is known.
    if (query != GR_NUM_BOARDS && !driver.open) return 0;
    switch (query) {
    case GR_NUM_BOARDS: answer[0] = boards(); break;
    case GR_BITS_DEPTH: answer[0] = bits_depth; break;
    case GR_FOG_TABLE_ENTRIES: answer[0] = fog_entries; break;
    case GR_GAMMA_TABLE_ENTRIES: answer[0] = gamma_entries; break;
    // The size a caller must reserve for grGlideGetState. It follows the record, so a field added
    // to Settings needs no change here.
    case GR_GLIDE_STATE_SIZE: answer[0] = sizeof(Settings); break;
    case GR_IS_BUSY: answer[0] = 0; break;
    case GR_MAX_TEXTURE_SIZE: answer[0] = max_texture_size; break;
    case GR_MAX_TEXTURE_ASPECT_RATIO: answer[0] = max_aspect_log2; break;
    case GR_MEMORY_FB: answer[0] = frame_buffer_bytes; break;
    case GR_MEMORY_TMU: answer[0] = texture_unit_bytes; break;
    case GR_MEMORY_UMA: answer[0] = 0; break;
    case GR_NUM_FB: answer[0] = 1; break;
    case GR_NUM_TMU: answer[0] = 1; break;
    case GR_PENDING_BUFFERSWAPS: answer[0] = 0; break;
    case GR_REVISION_FB:
    case GR_REVISION_TMU: answer[0] = revision; break;
    case GR_WDEPTH_MIN_MAX:
    case GR_ZDEPTH_MIN_MAX:
        size = 8;
        answer[0] = depth_min_max[query == GR_ZDEPTH_MIN_MAX][0];
        answer[1] = depth_min_max[query == GR_ZDEPTH_MIN_MAX][1];
        break;
    default: return 0;
    }
    // The buffer may be larger than the answer but not smaller: with 4 bytes a depth range, which
    // takes 8, returns 0, while a single value asked for with 16 bytes writes 4 and returns 4.
    if (!values || bytes < size) return 0;
    memcpy(values, answer, size);
    return size;
}

const char* grGetString(FxU32 query) {
    note("grGetString 0x%02x", query);
    // Unlike grGet these answers need no open screen. They are literals, so the caller must
    // neither change nor free them.
    switch (query) {
    case GR_EXTENSION: return "";
    case GR_HARDWARE: return "no board (simulated PC)";
    case GR_RENDERER: return "Glide";
    case GR_VENDOR: return "Kaxo stand-in";
    case GR_VERSION: return "3.0";
    default: return nullptr;
    }
}

void grGlideGetState(void* state) {
    note("grGlideGetState");
    // A plain byte copy of the record, so Settings has to stay free of members that own memory.
    // `state` must have room for the size that grGet reports for GR_GLIDE_STATE_SIZE.
    memcpy(state, &driver.settings, sizeof driver.settings);
}

void grGlideSetState(const void* state) {
    // Copied first, because the journal line shows the restored values. The vertex layout is part
    // of the record and comes back with the rest.
    memcpy(&driver.settings, state, sizeof driver.settings);
    const Settings& s = driver.settings;
    note("grGlideSetState cull %d depth %d fog %d constant 0x%08x", s.cull_mode, s.depth_mode,
         s.fog_mode, s.constant_color);
}

FxBool grReset(FxU32 what) {
    note("grReset 0x%02x", what);
    // Only the vertex layout can be reset; anything else is refused and changes nothing.
    if (what != GR_VERTEX_PARAMETER) return FXFALSE;
    driver.settings.parameter_count = 0;
    return FXTRUE;
}

// Vertices and drawing.

void grVertexLayout(FxU32 parameter, FxI32 offset, FxU32 mode) {
    note("grVertexLayout 0x%02x %d %u", parameter, offset, mode);
    Settings& s = driver.settings;
    for (int i = 0; i < s.parameter_count; ++i) {
        // A code already in the layout is changed in place, which keeps codes unique. Any mode
        // other than GR_PARAM_ENABLE removes it.
        if (s.parameters[i].code != parameter) continue;
        if (mode == GR_PARAM_ENABLE) {
            s.parameters[i].offset = offset;
        } else {
            // The last entry fills the gap: removing the first of three moves the third into its
            // place and leaves two. The order this disturbs has no meaning to vertex_floats.
            s.parameters[i] = s.parameters[--s.parameter_count];
        }
        return;
    }
    // Removing a code that is not in the layout does nothing, and a new code beyond the sixteenth
    // is dropped without a report.
    if (mode == GR_PARAM_ENABLE && s.parameter_count < max_parameters)
        s.parameters[s.parameter_count++] = {parameter, offset};
}

void grDrawPoint(const void* a) {
    char ta[512];
    note("grDrawPoint %s", vertex_text(a, ta));
}

void grDrawLine(const void* a, const void* b) {
    char ta[512], tb[512];
    note("grDrawLine %s %s", vertex_text(a, ta), vertex_text(b, tb));
}

void grDrawTriangle(const void* a, const void* b, const void* c) {
    // One buffer for each vertex, since all three texts must exist at once when note formats the
    // line.
    char ta[512], tb[512], tc[512];
    note("grDrawTriangle %s %s %s", vertex_text(a, ta), vertex_text(b, tb), vertex_text(c, tc));
}

void grAADrawTriangle(const void* a, const void* b, const void* c, FxBool ab, FxBool bc,
                      FxBool ca) {
    char ta[512], tb[512], tc[512];
    note("grAADrawTriangle %s %s %s %d %d %d", vertex_text(a, ta), vertex_text(b, tb),
         vertex_text(c, tc), ab, bc, ca);
}

void grDrawVertexArrayContiguous(FxU32 mode, FxU32 count, void* vertices, FxU32 stride) {
    note("grDrawVertexArrayContiguous %u %u %u", mode, count, stride);
    const auto* bytes = static_cast<const FxU8*>(vertices);
    // Each vertex gets a line of its own, indented under the call, because `count` has no bound
    // and the line buffer of note does. The stride is in bytes.
    for (FxU32 i = 0; i < count; ++i) {
        char text[512];
        note("  vertex %u %s", i, vertex_text(bytes + i * stride, text));
    }
}

void grBufferSwap(FxU32 interval) {
    note("grBufferSwap %u", interval);
    // The call is already in the journal when this reports a missing screen; there is nothing to
    // swap, so the result is not used.
    screen_open("grBufferSwap");
}

void grBufferClear(GrColor_t color, GrAlpha_t alpha, FxU32 depth) {
    note("grBufferClear 0x%08x %u %u", color, alpha, depth);
}

void grSplash(FxFloat x, FxFloat y, FxFloat width, FxFloat height, FxU32 frame) {
    note("grSplash %g %g %g %g %u", static_cast<double>(x), static_cast<double>(y),
         static_cast<double>(width), static_cast<double>(height), frame);
}

void grFlush() {
    note("grFlush");
}

void grFinish() {
    note("grFinish");
}

// Settings.

#define KAXO_SETTING(name, type, field, format)                                                    \
    void name(type value) {                                                                        \
        note(#name " " format, value);                                                             \
        driver.settings.field = value;                                                             \
    }
// Each use defines one exported function that notes its value and then stores it in the named
// field: grCullMode(1) writes "grCullMode 1" and sets cull_mode. The format must suit the type,
// and calls are accepted without an open screen.
KAXO_SETTING(grCullMode, FxI32, cull_mode, "%d")
KAXO_SETTING(grDitherMode, FxI32, dither_mode, "%d")
KAXO_SETTING(grSstOrigin, FxI32, origin, "%d")
KAXO_SETTING(grRenderBuffer, GrBuffer_t, render_buffer, "%d")
KAXO_SETTING(grDepthBufferMode, FxI32, depth_mode, "%d")
KAXO_SETTING(grDepthBufferFunction, FxI32, depth_function, "%d")
KAXO_SETTING(grDepthBiasLevel, FxI32, depth_bias, "%d")
KAXO_SETTING(grDepthMask, FxBool, depth_mask, "%d")
KAXO_SETTING(grFogMode, FxI32, fog_mode, "%d")
KAXO_SETTING(grFogColorValue, GrColor_t, fog_color, "0x%08x")
KAXO_SETTING(grConstantColorValue, GrColor_t, constant_color, "0x%08x")
KAXO_SETTING(grChromakeyMode, FxBool, chromakey_mode, "%d")
KAXO_SETTING(grChromakeyValue, GrColor_t, chromakey_color, "0x%08x")
KAXO_SETTING(grAlphaTestFunction, FxI32, alpha_test_function, "%d")
KAXO_SETTING(grAlphaControlsITRGBLighting, FxBool, alpha_lights, "%d")
KAXO_SETTING(grTexNCCTable, FxI32, ncc_table, "%d")
KAXO_SETTING(grLfbWriteColorFormat, FxI32, lfb_write_format, "%d")
KAXO_SETTING(grLfbConstantDepth, FxU32, lfb_depth, "%u")
#undef KAXO_SETTING

void grAlphaTestReferenceValue(GrAlpha_t value) {
    note("grAlphaTestReferenceValue %u", value);
    driver.settings.alpha_reference = value;
}

void grLfbConstantAlpha(GrAlpha_t alpha) {
    note("grLfbConstantAlpha %u", alpha);
    driver.settings.lfb_alpha = alpha;
}

void grEnable(FxI32 mode) {
    note("grEnable %d", mode);
    // Modes are bit positions: mode 5 sets 0x20. The range check keeps the shift defined for a
    // 32-bit value; a mode outside it is noted and otherwise ignored.
    if (mode >= 0 && mode < 32) driver.settings.enabled |= 1 << mode;
}

void grDisable(FxI32 mode) {
    note("grDisable %d", mode);
    if (mode >= 0 && mode < 32) driver.settings.enabled &= ~(1 << mode);
}

void grDisableAllEffects() {
    note("grDisableAllEffects");
    Settings& s = driver.settings;
    s.fog_mode = s.chromakey_mode = s.alpha_test_function = s.depth_mode = 0;
    s.alpha_blend[0] = s.alpha_blend[2] = 1;
    s.alpha_blend[1] = s.alpha_blend[3] = 0;
}

void grAlphaBlendFunction(FxU32 rgb_source, FxU32 rgb_destination, FxU32 alpha_source,
                          FxU32 alpha_destination) {
    note("grAlphaBlendFunction %u %u %u %u", rgb_source, rgb_destination, alpha_source,
         alpha_destination);
    // Gathered in the order of the parameters, which is the order of the record's array, so that
    // one copy stores them all.
    const FxU32 values[4] = {rgb_source, rgb_destination, alpha_source, alpha_destination};
    memcpy(driver.settings.alpha_blend, values, sizeof values);
}

void grColorCombine(FxU32 function, FxU32 factor, FxU32 local, FxU32 other, FxBool invert) {
    note("grColorCombine %u %u %u %u %d", function, factor, local, other, invert);
    const FxU32 values[5] = {function, factor, local, other, static_cast<FxU32>(invert)};
    memcpy(driver.settings.color_combine, values, sizeof values);
}

void grAlphaCombine(FxU32 function, FxU32 factor, FxU32 local, FxU32 other, FxBool invert) {
    note("grAlphaCombine %u %u %u %u %d", function, factor, local, other, invert);
    const FxU32 values[5] = {function, factor, local, other, static_cast<FxU32>(invert)};
    memcpy(driver.settings.alpha_combine, values, sizeof values);
}

void grColorMask(FxBool rgb, FxBool alpha) {
    note("grColorMask %d %d", rgb, alpha);
    driver.settings.color_mask[0] = rgb;
    driver.settings.color_mask[1] = alpha;
}

void grClipWindow(FxU32 min_x, FxU32 min_y, FxU32 max_x, FxU32 max_y) {
    note("grClipWindow %u %u %u %u", min_x, min_y, max_x, max_y);
    const FxU32 values[4] = {min_x, min_y, max_x, max_y};
    memcpy(driver.settings.clip, values, sizeof values);
}

void grViewport(FxI32 x, FxI32 y, FxI32 width, FxI32 height) {
    note("grViewport %d %d %d %d", x, y, width, height);
    const FxI32 values[4] = {x, y, width, height};
    memcpy(driver.settings.viewport, values, sizeof values);
}

void grDepthRange(FxFloat near_z, FxFloat far_z) {
    note("grDepthRange %g %g", static_cast<double>(near_z), static_cast<double>(far_z));
    driver.settings.depth_near = near_z;
    driver.settings.depth_far = far_z;
}

void guGammaCorrectionRGB(FxFloat red, FxFloat green, FxFloat blue) {
    note("guGammaCorrectionRGB %g %g %g", static_cast<double>(red), static_cast<double>(green),
         static_cast<double>(blue));
}

// Fog.

FxFloat guFogTableIndexToW(int index) {
    return fog_index_to_w(index);
}

void grFogTable(const GrFog_t* table) {
    // Up to four characters an entry, a space and three digits, and the terminator: 64 * 4 + 1 =
    // 257. The whole table goes on one line.
    char text[fog_entries * 4 + 1];
    int at = 0;
    for (int i = 0; i < fog_entries; ++i)
        at += sprintf(text + at, " %u", table[i]);
    note("grFogTable%s", text);
    memcpy(driver.settings.fog_table, table, fog_entries);
}

// Fills the caller's table only; it takes effect when passed to grFogTable. With density 0.5 the
// first entry, at w = 1, is 1 - e^-0.5 = 0.393, stored as 100.
void guFogGenerateExp(GrFog_t* table, FxFloat density) {
    note("guFogGenerateExp %g", static_cast<double>(density));
    const double d = density;
    fog_table(table, [d](double w) { return 1.0 - pow(e, -d * w); });
}

void guFogGenerateExp2(GrFog_t* table, FxFloat density) {
    note("guFogGenerateExp2 %g", static_cast<double>(density));
    const double d = density;
    // The product is squared, so fog starts more slowly and then closes faster than in
    // guFogGenerateExp. With density 0.5 the entry for w = 2 is 1 - e^-1 = 0.632, stored as 161.
    fog_table(table, [d](double w) { return 1.0 - pow(e, -(d * w) * (d * w)); });
}

void guFogGenerateLinear(GrFog_t* table, FxFloat near_w, FxFloat far_w) {
    note("guFogGenerateLinear %g %g", static_cast<double>(near_w), static_cast<double>(far_w));
    const double n = near_w, f = far_w;
    // With near 1 and far 3 the entry for w = 2 is 0.5, stored as 128; fog_table clamps what lies
    // outside the range. When far is not beyond near the slope would divide by zero or turn round,
    // so the fog becomes a step at far.
    fog_table(table, [n, f](double w) { return f > n ? (w - n) / (f - n) : (w >= f ? 1.0 : 0.0); });
}

// Textures.

void grTexFilterMode(GrChipID_t tmu, FxI32 min_filter, FxI32 mag_filter) {
    note("grTexFilterMode %d %d %d", tmu, min_filter, mag_filter);
    // The record has room for one texture unit, so `tmu` goes to the journal only and the last
    // call wins whichever unit it names. The other texture settings work the same way.
    driver.settings.tex_filter[0] = min_filter;
    driver.settings.tex_filter[1] = mag_filter;
}

void grTexClampMode(GrChipID_t tmu, FxI32 s_clamp, FxI32 t_clamp) {
    note("grTexClampMode %d %d %d", tmu, s_clamp, t_clamp);
    driver.settings.tex_clamp[0] = s_clamp;
    driver.settings.tex_clamp[1] = t_clamp;
}

void grTexMipMapMode(GrChipID_t tmu, FxI32 mode, FxBool lod_blend) {
    note("grTexMipMapMode %d %d %d", tmu, mode, lod_blend);
    driver.settings.tex_mipmap[0] = mode;
    driver.settings.tex_mipmap[1] = lod_blend;
}

void grTexLodBiasValue(GrChipID_t tmu, FxFloat bias) {
    note("grTexLodBiasValue %d %g", tmu, static_cast<double>(bias));
    driver.settings.tex_lod_bias = bias;
}

void grTexCombine(GrChipID_t tmu, FxI32 rgb_function, FxI32 rgb_factor, FxI32 alpha_function,
                  FxI32 alpha_factor, FxBool rgb_invert, FxBool alpha_invert) {
    note("grTexCombine %d %d %d %d %d %d %d", tmu, rgb_function, rgb_factor, alpha_function,
         alpha_factor, rgb_invert, alpha_invert);
    const FxI32 values[6] = {rgb_function, rgb_factor, alpha_function,
                             alpha_factor, rgb_invert, alpha_invert};
    memcpy(driver.settings.tex_combine, values, sizeof values);
}

void grTexDetailControl(GrChipID_t tmu, int lod_bias, FxU8 detail_scale, FxFloat detail_max) {
    note("grTexDetailControl %d %d %u %g", tmu, lod_bias, detail_scale,
         static_cast<double>(detail_max));
}

FxU32 grTexMinAddress(GrChipID_t tmu) {
    note("grTexMinAddress %d", tmu);
    return 0;
}

// With two bytes a texel the largest texture takes 256 * 256 * 2 = 131072 bytes, so the answer is
// 2097152 - 131072 = 1966080.
FxU32 grTexMaxAddress(GrChipID_t tmu) {
    note("grTexMaxAddress %d", tmu);
    // The last address at which the largest texture still fits.
    return texture_unit_bytes - max_texture_size * max_texture_size * 2;
}

FxU32 grTexCalcMemRequired(GrLOD_t small_lod, GrLOD_t large_lod, GrAspectRatio_t aspect,
                           GrTextureFormat_t format) {
    note("grTexCalcMemRequired %d %d %d %d", small_lod, large_lod, aspect, format);
    return tdf::texture_bytes(small_lod, large_lod, aspect, format,
                              GR_MIPMAPLEVELMASK_EVEN | GR_MIPMAPLEVELMASK_ODD);
}

// Counts only the levels that `even_odd` selects, whereas grTexCalcMemRequired asks for even and
// odd levels together.
FxU32 grTexTextureMemRequired(FxU32 even_odd, GrTexInfo* info) {
    note("grTexTextureMemRequired %u %d %d %d %d", even_odd, info->smallLodLog2, info->largeLodLog2,
         info->aspectRatioLog2, info->format);
    return tdf::texture_bytes(info->smallLodLog2, info->largeLodLog2, info->aspectRatioLog2,
                              info->format, even_odd);
}

void grTexDownloadMipMap(GrChipID_t tmu, FxU32 address, FxU32 even_odd, GrTexInfo* info) {
    // The size is needed only to limit how many texels the journal line reads from info->data.
    // Nothing is stored, and formats whose texels are not two bytes are noted without any.
    const FxU32 bytes = tdf::texture_bytes(info->smallLodLog2, info->largeLodLog2,
                                           info->aspectRatioLog2, info->format, 3);
    char text[128];
    note("grTexDownloadMipMap %d %u %u %d %d %d %d%s", tmu, address, even_odd, info->smallLodLog2,
         info->largeLodLog2, info->aspectRatioLog2, info->format,
         tdf::texel_bytes(info->format) == 2 ? texels_text(info->data, bytes / 2, text) : "");
}

void grTexDownloadMipMapLevel(GrChipID_t tmu, FxU32 address, GrLOD_t lod, GrLOD_t large_lod,
                              GrAspectRatio_t aspect, GrTextureFormat_t format, FxU32 even_odd,
                              void*) {
    note("grTexDownloadMipMapLevel %d %u %d %d %d %d %u", tmu, address, lod, large_lod, aspect,
         format, even_odd);
}

FxBool grTexDownloadMipMapLevelPartial(GrChipID_t tmu, FxU32 address, GrLOD_t lod,
                                       GrLOD_t large_lod, GrAspectRatio_t aspect,
                                       GrTextureFormat_t format, FxU32 even_odd, void*, int first,
                                       int last) {
    note("grTexDownloadMipMapLevelPartial %d %u %d %d %d %d %u %d %d", tmu, address, lod, large_lod,
         aspect, format, even_odd, first, last);
    return FXTRUE;
}

void grTexDownloadTable(GrTexTable_t type, void* table) {
    // Four bytes are read whatever the type, so the table must hold at least that many. They are
    // enough for a test to tell which table was sent.
    const auto* bytes = static_cast<const FxU8*>(table);
    note("grTexDownloadTable %u %02x %02x %02x %02x", type, bytes[0], bytes[1], bytes[2], bytes[3]);
}

void grTexSource(GrChipID_t tmu, FxU32 address, FxU32 even_odd, GrTexInfo* info) {
    note("grTexSource %d %u %u %d %d %d %d", tmu, address, even_odd, info->smallLodLog2,
         info->largeLodLog2, info->aspectRatioLog2, info->format);
}

FxBool gu3dfGetInfo(const char* file, Gu3dfInfo* info) {
    note("gu3dfGetInfo %s", file);
    return read_3df_file(file, info, false);
}

FxBool gu3dfLoad(const char* file, Gu3dfInfo* info) {
    note("gu3dfLoad %s", file);
    return read_3df_file(file, info, true);
}

// Parses the caller's own bytes in place, with no file and no copy to free. As with the file
// calls, the last argument is all that separates it from gu3dfLoadM.
FxBool gu3dfGetInfoM(const void* bytes, FxU32 size, Gu3dfInfo* info) {
    note("gu3dfGetInfoM %u", size);
    return tdf::read(static_cast<const FxU8*>(bytes), size, info, false);
}

FxBool gu3dfLoadM(const void* bytes, FxU32 size, Gu3dfInfo* info) {
    note("gu3dfLoadM %u", size);
    return tdf::read(static_cast<const FxU8*>(bytes), size, info, true);
}

// The linear frame buffer.

FxBool grLfbWriteRegion(GrBuffer_t destination, FxU32 x, FxU32 y, GrLfbSrcFmt_t format, FxU32 width,
                        FxU32 height, FxBool pipeline, FxI32 stride, void* pixels) {
    char text[128];
    // Passing the width as the count keeps the sample within the first row; at most eight of its
    // pixels are shown, and only for the 565 format, whose pixels are 16-bit words.
    note("grLfbWriteRegion %d %u %u %d %u %u %d %d%s", destination, x, y, format, width, height,
         pipeline, stride, format == GR_LFB_SRC_FMT_565 ? texels_text(pixels, width, text) : "");
    // Success needs both an open screen and the 565 format. The position and size are noted but
    // not checked.
    return driver.open && format == GR_LFB_SRC_FMT_565 ? FXTRUE : FXFALSE;
}

FxBool grLfbReadRegion(GrBuffer_t source, FxU32 x, FxU32 y, FxU32 width, FxU32 height, FxU32 stride,
                       void* pixels) {
    // Rows are `stride` bytes apart and two bytes a pixel are cleared in each: width 3 with stride
    // 8 clears bytes 0 to 5 and 8 to 13, leaving the padding as it was.
    note("grLfbReadRegion %d %u %u %u %u %u", source, x, y, width, height, stride);
    // Nothing was drawn: the region reads as black.
    for (FxU32 row = 0; row < height; ++row)
        memset(static_cast<FxU8*>(pixels) + row * stride, 0, width * 2);
    // The caller's memory has been cleared even when no screen is open; only the result tells the
    // two cases apart.
    return driver.open ? FXTRUE : FXFALSE;
}

// Refuses every lock and leaves `info` unwritten, so a caller must test the result before using
// any pointer in it.
FxBool grLfbLock(GrLock_t type, GrBuffer_t buffer, FxI32 write_mode, FxI32 origin, FxBool pipeline,
                 GrLfbInfo_t* info) {
    note("grLfbLock %d %d %d %d %d", type, buffer, write_mode, origin, pipeline);
    (void)info;
    // There is no frame buffer memory to hand out.
    return FXFALSE;
}

// Fails to match grLfbLock: no lock is ever granted, so there is none to release.
FxBool grLfbUnlock(GrLock_t type, GrBuffer_t buffer) {
    note("grLfbUnlock %d %d", type, buffer);
    return FXFALSE;
}

} // extern "C"
#pragma GCC visibility pop
