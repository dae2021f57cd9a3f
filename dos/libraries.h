// Plug-in modules: files that the DOS runtime's module loader binds to the program's exported
// symbol tables while a script runs. A module stays loaded for the whole program; after every
// run it is shut down, and before `Setup()` of the next run it is initialised again in the new
// interpreter.
#pragma once

#include "script/define.h"

#include <mujs.h>

#include <span>

extern "C" {

using LibraryInit = void (*)(js_State* J);
using LibraryShutdown = void (*)();

// One loaded module; its layout is part of the program's binary interface.
struct LoadedLibrary {
    LoadedLibrary* next;      // the next older module, null at the end
    char* name;               // the name exactly as the script passed it
    void* handle;             // what the loader returned
    LibraryInit init;         // registers the module's script API
    LibraryShutdown shutdown; // may be null
    bool initialised;         // `init` has run for the current interpreter
};

// Puts a new record at the head of `Kaxo.loaded_libraries`; false when memory runs out.
bool dxe_register_library(const char* name, void* handle, LibraryInit init,
                          LibraryShutdown shutdown);
// A record with exactly this name (byte-wise) is on the list.
bool dxe_is_loaded(const char* name);
// The loader's hook for a symbol it cannot resolve: logs it and supplies no address.
void* dxe_unresolved_symbol(const char* symbol);
}

namespace kaxo::dos_program {

// `LoadLibrary` and `GetLoadedLibraries`.
std::span<const script::Function> library_functions();

// Before `Setup()`: initialises, newest first, every module not yet initialised in this run.
void init_loaded_libraries(js_State* J);
// After the interpreter is freed: shuts every module down and marks it not initialised.
void shutdown_loaded_libraries();

} // namespace kaxo::dos_program
