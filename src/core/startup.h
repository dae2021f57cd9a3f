// Start-up: the record's defaults, the ini file "kaxo.ini", the command line (which wins), the
// choice of the script, and the checks that end the program with the usage text.
#pragma once

#include "core/ini.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kaxo {

// What tells one program's command line from another's.
struct CommandLine {
    const char* version;      // "V1.12"
    const char* options;      // the option letters for getopt
    std::uint8_t* fullscreen; // what -u sets; nullptr where the program has no -u
};

// Reads the settings into `Kaxo`; usage errors and bad settings end the program with status 1.
void configure(int argc, char** argv, const CommandLine& line);

// The words from the script name on: the script and its parameters.
std::span<const std::string> script_arguments();

// Frees what start-up kept for the whole program, before it ends.
void release_settings();

} // namespace kaxo
