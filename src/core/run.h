// The run cycle: one run takes a fresh interpreter from creation through the boot and user
// scripts, `Setup()`, the paced frame loop and `OnExit()` to shutdown and the exit report.
// Without the run flag the program alternates between the editor and runs. It names no module
// and no platform: each program hands in its module lists and its few differences.
#pragma once

#include <mujs.h>

#include <cstdint>
#include <span>

namespace kaxo {

using ModuleInit = void (*)(js_State* J);
using Routine = void (*)();

struct Platform;

// The drivers that `System` can take from the script while a command runs.
enum DriverFlag : std::uint16_t {
    mouse_driver_flag = 1,
    sound_driver_flag = 2,
    joystick_driver_flag = 4,
    keyboard_driver_flag = 8,
    timer_driver_flag = 16,
};

// What a frame reads: at most one key and the mouse.
struct FrameInput {
    // The key, or -1 when none came (as `Input` is told of a mouse event).
    int key = -1;
    int mouse_x = 0;
    int mouse_y = 0;
    int mouse_b = 0;
};

// The media library as a run uses it, which the media layer fills (`media/session.h`): the run
// cycle itself names nothing of the library.
struct MediaSession {
    // Starts the library; false, reported and with the last error set, when it cannot (no
    // display).
    bool (*start)(const Platform& platform);
    // The timer with `tick_handler`, the keyboard and, where there is one, the mouse
    // (`Kaxo.mouse_available`).
    void (*start_input)(const Platform& platform);
    // The graphics mode and the default render bitmap; false, with the last error set, ends the
    // run.
    bool (*open_screen)(const Platform& platform);
    // Polls the keyboard and the mouse.
    FrameInput (*read_input)();
    // Whether a key waits to be read.
    bool (*key_waiting)();
    // Sleeps for so many milliseconds.
    void (*rest)(unsigned int milliseconds);
    // Runs `command` through the shell with the drivers that `drivers` names (`DriverFlag`) taken
    // from the script meanwhile, then gives them back; the status as `std::system` gives it.
    int (*run_command)(const char* command, std::uint16_t drivers);
    // Frees the render bitmap and, when `started` (as `start` answered), shuts the library down.
    void (*stop)(bool started);
};

// The editor's answers.
enum class EditorAnswer { quit = 1, run = 2, unloadable = 3 };

struct Platform {
    // "V1.12": the banner's and the scripts' version text.
    const char* version;
    // The media library's part of the run.
    const MediaSession* media;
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
    // After the media library's timer starts, before the tick handler is installed; may be
    // empty. Where the handler runs at interrupt time, this keeps it resident.
    Routine timer_started = nullptr;
    // Why the media library could not start, where it gives no reason itself; may be empty.
    const char* (*media_failure)() = nullptr;
    // After the media library has shut down, before the exit report; may be empty.
    Routine media_closed = nullptr;
    // Runs while sockets wait, once per frame and during `Sleep`; may be empty.
    Routine service = nullptr;
    // Ctrl+Enter arrives as 0x430A instead of 0x430D (the media session makes it so as the key
    // is pressed).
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

// The media library's part of the running program, for functions that need more of it.
const MediaSession& running_media();

// The media library's timer callback, every `tick_milliseconds`; it is resident code
// (core/resident.h).
inline constexpr int tick_milliseconds = 10;
void tick_handler();

} // namespace kaxo
