#include "dos/libraries.h"

#include "core/kaxo.h"
#include "core/log.h"
#include "script/guard.h"

#include <dlfcn.h>
#include <sys/dxe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kaxo::dos_program {

namespace {

// Room for a file or symbol name and its NUL. The odd size is the loader's limit as scripts see
// it: a name of more than 2009 characters is refused as a file name, one of more than 2007 as an
// init name, and one of more than 2003 has no shutdown function. No module that the DOS file
// system can open has a name that long (a path there has at most 260 characters), so the size
// decides those messages alone and stays as scripts know it.
constexpr std::size_t name_buffer_size = 2014;

const char* loader_error() {
    const char* text = dlerror();
    return text ? text : "";
}

// Formats `pattern` with `name`; false when the result would not fit the buffer.
bool build_name(char (&buffer)[name_buffer_size], const char* pattern, const char* name) {
    const int length = std::snprintf(buffer, sizeof buffer, pattern, name);
    return length >= 0 && static_cast<std::size_t>(length) < sizeof buffer;
}

void load_library(script::Call& call) {
    if (call.is_undefined(1) || !call.is_string(1)) script::fail("library name string expected");
    const std::string name = call.string(1);
    if (dxe_is_loaded(name.c_str())) return;
    _dlsymresolver = dxe_unresolved_symbol;

    char file[name_buffer_size];
    if (!build_name(file, "%s.dxe", name.c_str()))
        script::fail("Can't build DXE file name: %s", name.c_str());
    void* handle = dlopen(file, RTLD_GLOBAL);
    if (!handle) script::fail("%s: Error loading %s: %s\n", name.c_str(), file, loader_error());

    // From here on the module stays open; it is only registered once it has run its init.
    char init_name[name_buffer_size];
    if (!build_name(init_name, "_init_%s", name.c_str()))
        script::fail("Can't build init function name: %s", name.c_str());
    const auto init = reinterpret_cast<LibraryInit>(dlsym(handle, init_name));
    if (!init)
        script::fail("%s: Error resolving %s: %s\n", name.c_str(), init_name, loader_error());
    js_State* J = call.state();
    script::guard(J, [&] { init(J); });

    // A name too long for its shutdown symbol cannot have one: the module is registered
    // without it, like any module that has none.
    char shutdown_name[name_buffer_size];
    LibraryShutdown shutdown = nullptr;
    if (build_name(shutdown_name, "_shutdown_%s", name.c_str())) {
        shutdown = reinterpret_cast<LibraryShutdown>(dlsym(handle, shutdown_name));
        dlerror();
    }
    if (!dxe_register_library(name.c_str(), handle, init, shutdown))
        script::fail(
            "Out of memory while registering native library. System will be unstable now!");
}

void get_loaded_libraries(script::Call& call) {
    js_State* J = call.state();
    script::push_new_array(J);
    int index = 0;
    for (const LoadedLibrary* library = Kaxo.loaded_libraries; library; library = library->next) {
        script::push(J, std::string_view(library->name));
        script::set_index(J, -2, index++);
    }
    call.result_pushed();
}

constexpr script::Function functions[] = {
    {"LoadLibrary", 1, script::native<load_library>},
    {"GetLoadedLibraries", 0, script::native<get_loaded_libraries>},
};

} // namespace

std::span<const script::Function> library_functions() {
    return functions;
}

void init_loaded_libraries(js_State* J) {
    for (LoadedLibrary* library = Kaxo.loaded_libraries; library; library = library->next) {
        if (!library->init || library->initialised) continue;
        // A module whose init fails is reported like any script error; the others still start.
        if (!script::protect(J, [&] { library->init(J); })) {
            const std::string text = script::error_text(J, -1);
            js_pop(J, 1);
            js_report(J, text.c_str());
        }
        library->initialised = true;
    }
}

void shutdown_loaded_libraries() {
    for (LoadedLibrary* library = Kaxo.loaded_libraries; library; library = library->next) {
        if (library->shutdown) library->shutdown();
        library->initialised = false;
    }
}

} // namespace kaxo::dos_program

extern "C" {

// Records and names live as long as the program: no module is ever unloaded.
bool dxe_register_library(const char* name, void* handle, LibraryInit init,
                          LibraryShutdown shutdown) {
    auto* library = static_cast<LoadedLibrary*>(std::calloc(1, sizeof(LoadedLibrary)));
    char* copy = library ? static_cast<char*>(std::malloc(std::strlen(name) + 1)) : nullptr;
    if (!copy) {
        std::free(library);
        kaxo::message(">>> WARNING: Could not register shutdown hook for loaded library %s!", name);
        return false;
    }
    std::strcpy(copy, name);
    library->name = copy;
    library->handle = handle;
    library->init = init;
    library->shutdown = shutdown;
    library->initialised = true;
    library->next = Kaxo.loaded_libraries;
    Kaxo.loaded_libraries = library;
    return true;
}

bool dxe_is_loaded(const char* name) {
    for (const LoadedLibrary* library = Kaxo.loaded_libraries; library; library = library->next) {
        if (std::strcmp(library->name, name) == 0) return true;
    }
    return false;
}

void* dxe_unresolved_symbol(const char* symbol) {
    if (Kaxo.logfile) {
        std::fprintf(Kaxo.logfile, ">>> %s: undefined symbol in dynamic module\n", symbol);
        std::fflush(Kaxo.logfile);
    }
    return nullptr;
}
}
