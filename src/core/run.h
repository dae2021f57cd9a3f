// The run cycle: one run takes a fresh interpreter from creation through the boot and user
// scripts, `Setup()`, the paced frame loop and `OnExit()` to shutdown and the exit report.
// Without the run flag the program alternates between the editor and runs. It names no module
// and no platform: each program hands in its module lists and its few differences.
#pragma once

#include <mujs.h>

#include <span>

namespace kaxo {

using ModuleInit = void (*)(js_State* J);
using Routine = void (*)();

// The editor's answers.
enum class EditorAnswer { quit = 1, run = 2, unloadable = 3 };

struct Platform {
    // "V1.12": the banner's and the scripts' version text.
    const char* version;
    // Registered at every run, in this order, before the graphics mode is set.
    std::span<const ModuleInit> modules;
    // Started after the user script's lookups, just before `Setup()`.
    std::span<const ModuleInit> late_modules;
    // Called after the interpreter is freed, in this order.
    std::span<const Routine> shutdown;
    // The boot scripts, as paths inside the boot archive or the current folder.
    std::span<const char* const> boot_scripts;
    // The Allegro graphics driver to ask for.
    int (*graphics_driver)();
    // Shows the default render bitmap.
    Routine present;
    // Once the default render bitmap exists and `Kaxo.transparency` is chosen; may be empty.
    Routine screen_ready = nullptr;
    // After the media library's timer starts, before the tick handler is installed; may be
    // empty. Where the handler runs at interrupt time, this keeps it resident.
    Routine timer_started = nullptr;
    // Why the media library could not start, where it gives no reason itself; may be empty.
    const char* (*media_failure)() = nullptr;
    // After the media library has shut down, before the exit report; may be empty.
    Routine media_closed = nullptr;
    // Runs while sockets wait, once per frame and during `Sleep`; may be empty.
    Routine service = nullptr;
    // Ctrl+Enter arrives as 0x430A instead of 0x430D.
    bool remap_ctrl_enter = false;
    // Runtime messages also go to standard output.
    bool echo_messages = true;
    // The editor: nullptr where the program has none.
    int (*edit)(const char* script, bool lines50, const char* last_error) = nullptr;
    // After a run that goes back to the editor, before it opens.
    Routine before_editor = nullptr;
};

// Runs the program after start-up; never returns.
[[noreturn]] void run_program(const Platform& platform);

// The service routine of the running program, for functions that wait.
void service_network();

// The media library's 10 ms timer callback; it is resident code (core/resident.h).
void tick_handler();

} // namespace kaxo
