// The global functions and constants of every run: program and argument constants, output, run
// control, timing, text and byte conversion, environment, mouse and exit control, and the file
// system. What differs between the programs is handed in.
#pragma once

#include "script/define.h"

#include <span>
#include <string>
#include <sys/stat.h>

namespace kaxo {

struct ProgramFunctions {
    const char* version;
    bool linux;
    bool long_file_names;
    // `MemoryInfo`, registered after `Gc`.
    std::span<const script::Function> memory_functions;
    // `GetDrive` and `SetDrive`, registered after `System`.
    std::span<const script::Function> drive_functions;
    // `LoadLibrary` and `GetLoadedLibraries`, registered after `SetExitMessage`.
    std::span<const script::Function> library_functions;
    // The `drive` that `Stat` reports for a file.
    std::string (*stat_drive)(const struct stat& info);
};

void init_funcs_with(js_State* J, const ProgramFunctions& program);

// `DirExists` to `System`, in their registration order.
std::span<const script::Function> file_system_functions();
void set_stat_drive(std::string (*stat_drive)(const struct stat& info));

} // namespace kaxo
