/*
 * Opens and closes the one Glide screen and decides at the start of a run which fx functions
 * scripts get. `init_fx` looks for the driver file: without it a lone `fxInit` that throws is
 * registered, with it the whole table from `fx_functions`. `fx_init` then opens the screen and
 * sets `Kaxo.glide_active`, the flag by which `present_frame` chooses between the Glide swap and
 * the ordinary copy. Every way of closing goes through `close_screen`, which keeps that flag and
 * `context` in step.
 */
#include "dos/fx.h"

#include "core/kaxo.h"
#include "media/screen.h"

#include <cstdio>

namespace kaxo::dos_program {

namespace {

constexpr const char* driver_file = "GLIDE3X.DXE";
constexpr double screen_width = 640, screen_height = 480;
constexpr int color_buffers = 2, aux_buffers = 1;
constexpr FxU32 swap_interval = 1;

// The open Glide screen; it outlives runs and is closed by the end of every run.
GrContext_t context = 0;
// Whether the driver file was there when this run started.
bool driver_present = false;

// A null text, as from a driver that does not answer a string query, is logged as "(null)". Each
// line is flushed at once, so that it is not left in the buffer if the driver then brings the
// program down.
void log_line(const char* format, const char* text) {
    if (!Kaxo.logfile) return;
    std::fprintf(Kaxo.logfile, format, text ? text : "(null)");
    std::fflush(Kaxo.logfile);
}

void log_number(const char* format, long value) {
    if (!Kaxo.logfile) return;
    std::fprintf(Kaxo.logfile, format, value);
    std::fflush(Kaxo.logfile);
}

// `grGet` returns the number of bytes it wrote, 0 for a query it refuses. Only exactly 4 counts as
// an answer here, so queries with longer answers need their own call.
bool query(FxU32 which, FxI32* value) {
    return grGet(which, sizeof *value, value) == sizeof *value;
}

void fx_error_callback(const char* message, FxBool fatal) {
    if (!Kaxo.logfile) return;
    std::fprintf(Kaxo.logfile, ">>> [GLIDE %s] %s", fatal ? "fatal" : "error", message);
    std::fflush(Kaxo.logfile);
}

// The flag is cleared even when no screen is open. Without a context no Glide call is made, so
// this can run twice in a row, or at the end of a run that never had the driver.
void close_screen() {
    Kaxo.glide_active = 0;
    if (!context) return;
    grSstWinClose(context);
    grGlideShutdown();
    context = 0;
}

void missing_driver(script::Call&) {
    script::fail("%s", missing_driver_text);
}

constexpr script::Function missing_driver_functions[] = {
    {"fxInit", 0, script::native<missing_driver>},
};

struct Described {
    FxU32 query;
    const char* line;
};

constexpr Described strings[] = {
    {GR_VENDOR, ">>> GR_VENDOR: %s\n"},       {GR_RENDERER, ">>> GR_RENDERER: %s\n"},
    {GR_VERSION, ">>> GR_VERSION: %s\n"},     {GR_HARDWARE, ">>> GR_HARDWARE: %s\n"},
    {GR_EXTENSION, ">>> GR_EXTENSION: %s\n"},
};

constexpr Described values[] = {
    {GR_NUM_BOARDS, ">>> GR_NUM_BOARDS: %ld\n"}, {GR_NUM_FB, ">>> GR_NUM_FB: %ld\n"},
    {GR_NUM_TMU, ">>> GR_NUM_TMU: %ld\n"},       {GR_MEMORY_FB, ">>> GR_MEMORY_FB: %ld\n"},
    {GR_MEMORY_TMU, ">>> GR_MEMORY_TMU: %ld\n"}, {GR_MEMORY_UMA, ">>> GR_MEMORY_UMA: %ld\n"},
};

} // namespace

bool fx_driver_present() {
    return driver_present;
}

void require_fx_driver() {
    if (!driver_present) script::fail("%s", missing_driver_text);
}

FxI32 fx_query(FxU32 which) {
    FxI32 value = 0;
    if (!query(which, &value)) script::fail("Can't determine value.");
    return value;
}

GrContext_t fx_context() {
    return context;
}

void fx_init(script::Call&) {
    // A second fxInit opens the screen anew: the one still open is closed first, so that
    // the driver never holds two.
    close_screen();
    grGlideInit();
    grSstSelect(0);
    context = grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                           GR_ORIGIN_UPPER_LEFT, color_buffers, aux_buffers);
    // On failure `context` is 0 and `glide_active` is still 0 from `close_screen`, so frames keep
    // going through `media::present`.
    if (!context) script::fail("Can't initialize GLIDE3.");
    Kaxo.glide_active = 1;
    grErrorSetCallback(fx_error_callback);
    grCoordinateSpace(GR_WINDOW_COORDS);
    // The driver's texts are asked for only to be written to the log.
    if (Kaxo.logfile) {
        for (const Described& s : strings)
            log_line(s.line, grGetString(s.query));
    }
    for (const Described& v : values) {
        FxI32 value = 0;
        if (query(v.query, &value)) log_number(v.line, value);
    }
}

void fx_shutdown(script::Call&) {
    close_screen();
}

void init_fx(js_State* J) {
    // The file is opened only to learn whether it exists. The answer holds for the whole run,
    // since `driver_present` is set nowhere else.
    std::FILE* file = std::fopen(driver_file, "rb");
    driver_present = file != nullptr;
    if (!file) {
        if (Kaxo.logfile) {
            std::fprintf(Kaxo.logfile, ">>> %s\n", missing_driver_text);
            std::fflush(Kaxo.logfile);
        }
        script::define_functions(J, missing_driver_functions);
        return;
    }
    std::fclose(file);
    script::define_number_object(J, "FX_WIDTH", screen_width);
    script::define_number_object(J, "FX_HEIGHT", screen_height);
    script::define_functions(J, fx_functions());
    // The first Glide call: it binds the driver.
    FxI32 boards = 0;
    if (query(GR_NUM_BOARDS, &boards)) log_number(">>> 3dfx cards detected: %ld\n", boards);
}

void shutdown_fx() {
    close_screen();
}

void present_frame() {
    if (Kaxo.glide_active) {
        grBufferSwap(swap_interval);
    } else {
        media::present();
    }
}

} // namespace kaxo::dos_program
