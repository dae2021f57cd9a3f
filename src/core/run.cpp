#include "core/run.h"

#include "core/kaxo.h"
#include "core/log.h"
#include "core/pacing.h"
#include "core/resident.h"
#include "core/save.h"
#include "core/scripts.h"
#include "core/startup.h"
#include "core/util.h"
#include "script/guard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kaxo {

namespace {

const Platform* current_platform = nullptr;

constexpr int gc_allocation_threshold = 1000;

void reset_run_fields() {
    Kaxo.num_allocs = 0;
    Kaxo.exit_key = escape_scancode;
    reset_ticks();
    Kaxo.glide_active = 0;
    Kaxo.mouse_available = 0;
    Kaxo.mouse_visible = 0;
    set_last_error(nullptr);
}

bool has_function(js_State* J, const char* name) {
    bool callable = false;
    script::protect(J, [&] {
        js_getglobal(J, name);
        callable = js_iscallable(J, -1);
        js_pop(J, 1);
    });
    return callable;
}

// The required callbacks; false (with the last error set) when one is missing.
bool look_up_callbacks(js_State* J) {
    Kaxo.has_input = has_function(J, "Input");
    if (!Kaxo.has_input)
        message(">>> Function %s not found in %s -> input disabled\n", "Input", Kaxo.script_name);
    Kaxo.has_onexit = has_function(J, "OnExit");
    const bool has_loop = has_function(J, "Loop");
    const bool has_setup = has_function(J, "Setup");
    if (!has_loop) {
        set_last_error("Script has no Loop() function");
        message_spaced(">>> Script has no Loop() function\n");
    }
    if (!has_setup) {
        set_last_error("Script has no Setup() function");
        message_spaced(">>> Script has no Setup() function\n");
    }
    return has_loop && has_setup;
}

void call_input(js_State* J, int key, const FrameInput& input) {
    Kaxo.last_mouse_x = input.mouse_x;
    Kaxo.last_mouse_y = input.mouse_y;
    Kaxo.last_mouse_b = input.mouse_b;
    const double ticks = static_cast<double>(kaxo::ticks());
    const bool built = script::protect(J, [&] {
        js_getglobal(J, "Input");
        js_pushnull(J);
        js_newobject(J);
        js_pushnumber(J, Kaxo.last_mouse_x);
        js_setproperty(J, -2, "x");
        js_pushnumber(J, Kaxo.last_mouse_y);
        js_setproperty(J, -2, "y");
        js_pushnumber(J, Kaxo.last_mouse_b);
        js_setproperty(J, -2, "buttons");
        js_pushnumber(J, key);
        js_setproperty(J, -2, "key");
        js_pushnumber(J, ticks);
        js_setproperty(J, -2, "ticks");
    });
    if (built && js_pcall(J, 1) == 0) {
        js_pop(J, 1);
        return;
    }
    const std::string text = script::error_text(J, -1);
    js_pop(J, 1);
    set_last_error(text.c_str());
    message(">>> Error calling Input(): %s\n", text.c_str());
}

// Reads at most one key and hands input to the script; true when the exit key came.
bool handle_input(js_State* J, const Platform& platform) {
    const FrameInput input = platform.media->read_input();
    bool exit_now = false;
    if (input.key >= 0) {
        const int key = input.key;
        exit_now = (key >> 8) == Kaxo.exit_key;
        if (Kaxo.has_input) call_input(J, key, input);
    } else if (Kaxo.has_input &&
               (input.mouse_x != Kaxo.last_mouse_x || input.mouse_y != Kaxo.last_mouse_y ||
                input.mouse_b != Kaxo.last_mouse_b)) {
        call_input(J, -1, input);
    }
    return exit_now;
}

// Milliseconds on the steady clock, which the pacing reads: the millisecond counter moves in
// 10 ms steps, too coarse for frames of 10 ms.
double clock_milliseconds() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Waits until `due`, in short rests. A wait of more than a second (a very low frame rate) ends
// as soon as a key is waiting, so that the frame that reads it comes at once: Escape ends even
// a run whose next frame is due in years.
void wait_until(const MediaSession& media, double due) {
    constexpr double longest_rest = 20;
    constexpr double keys_end_wait_after = 1000;
    const double begin = clock_milliseconds();
    for (double now = begin; now < due; now = clock_milliseconds()) {
        if (now - begin > keys_end_wait_after && media.key_waiting()) return;
        media.rest(static_cast<unsigned int>(std::ceil(std::min(due - now, longest_rest))));
    }
}

void frame_loop(js_State* J, const Platform& platform) {
    FramePacer pacer;
    while (Kaxo.keep_running) {
        const double start = clock_milliseconds();
        if (Kaxo.num_allocs > gc_allocation_threshold) {
            js_gc(J, 0);
            Kaxo.num_allocs = 0;
        }
        if (platform.service) platform.service();
        if (!call_global_function(J, "Loop")) {
            if (!Kaxo.last_error) set_last_error("Loop() not found.");
            break;
        }
        if (handle_input(J, platform)) Kaxo.keep_running = 0;
        platform.present();
        // The last frame has nothing to wait for.
        if (Kaxo.keep_running)
            wait_until(*platform.media,
                       pacer.next_due(start, clock_milliseconds(), Kaxo.wanted_fps));
        Kaxo.current_fps = pacer.frame_ended(start, clock_milliseconds());
    }
}

// A module that cannot register its API is reported like any script error; the run goes on.
void start_modules(js_State* J, std::span<const ModuleInit> modules) {
    for (ModuleInit init : modules) {
        try {
            init(J);
        } catch (const script::Raised&) {
            script::push_raised(J);
            const std::string text = script::error_text(J, -1);
            js_pop(J, 1);
            js_report(J, text.c_str());
        } catch (const std::exception& e) {
            js_report(J, e.what());
        }
    }
}

// Everything between the media library's start and shutdown; false ends the run early.
void run_script(js_State* J, const Platform& platform) {
    platform.media->start_input(platform);
    script::protect(J, [&] {
        js_newboolean(J, Kaxo.mouse_available);
        js_setglobal(J, "MOUSE_AVAILABLE");
    });
    start_modules(J, platform.modules);
    if (!platform.media->open_screen(platform)) return;
    run_boot_scripts(J, platform.boot_scripts);
    if (kaxo_do_file(J, Kaxo.script_name) != 0) return;
    if (!look_up_callbacks(J)) return;

    Kaxo.keep_running = 1;
    Kaxo.wanted_fps = default_fps;
    start_modules(J, platform.late_modules);
    if (!call_global_function(J, "Setup")) return;
    frame_loop(J, platform);
    if (Kaxo.has_onexit) call_global_function(J, "OnExit");
}

void shut_down(script::State state, const Platform& platform, bool media_started) {
    message_spaced(">>> Kaxo Shutdown...\n");
    state.reset();
    for (Routine routine : platform.shutdown)
        routine();
    close_log();
    platform.media->stop(media_started);
    if (platform.media_closed) platform.media_closed();
}

void exit_report() {
    if (Kaxo.exit_message && *Kaxo.exit_message) {
        // On a line of its own: the report follows it.
        std::fputs(Kaxo.exit_message, stdout);
        if (Kaxo.exit_message[std::strlen(Kaxo.exit_message) - 1] != '\n') std::fputc('\n', stdout);
    }
    if (Kaxo.last_error) {
        std::fputs(Kaxo.last_error, stdout);
        std::fputs("\nKaxo ERROR\n", stdout);
    } else {
        std::fputs("Kaxo OK\n", stdout);
    }
    std::fflush(stdout);
}

void run_once(const Platform& platform) {
    open_log();
    reset_run_fields();
    script::State state = script::create_state(interpreter_hooks());
    if (!state) {
        std::fputs("Out of memory.\n\n", stderr);
        std::exit(1);
    }
    message_spaced(">>> -=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=\n");
    message(">>> Kaxo %s (%s %s) starting with file %s\n", platform.version, __DATE__, __TIME__,
            Kaxo.script_name);
    const bool media_started = platform.media->start(platform);
    if (media_started) run_script(state.get(), platform);
    shut_down(std::move(state), platform, media_started);
    exit_report();
}

[[noreturn]] void finish() {
    set_owned_text(Kaxo.last_error, nullptr);
    set_owned_text(Kaxo.exit_message, nullptr);
    release_settings();
    std::exit(0);
}

} // namespace

KAXO_RESIDENT_CODE void tick_handler() {
    __atomic_fetch_add(&Kaxo.ticks, kaxo_ticks_t{tick_milliseconds}, __ATOMIC_RELAXED);
}

void service_network() {
    if (current_platform && current_platform->service) current_platform->service();
}

const MediaSession& running_media() {
    return *current_platform->media;
}

void run_program(const Platform& platform) {
    current_platform = &platform;
    // What saves of an earlier run, cut short, left where this one is likely to save again.
    if (Kaxo.script_name) clear_leftovers(Kaxo.script_name);
    clear_leftovers("./");
    set_console_echo(platform.echo_messages);
    if (Kaxo.run || !platform.edit) {
        run_once(platform);
        finish();
    }
    for (;;) {
        const int answer = platform.edit(Kaxo.script_name, Kaxo.lines50, Kaxo.last_error);
        if (answer == static_cast<int>(EditorAnswer::run)) {
            run_once(platform);
            if (platform.before_editor) platform.before_editor();
        } else if (answer == static_cast<int>(EditorAnswer::quit) ||
                   answer == static_cast<int>(EditorAnswer::unloadable)) {
            finish();
        }
    }
}

} // namespace kaxo
