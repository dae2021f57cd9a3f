// The program's Glide entry points. Glide is the driver module "glide3x.DXE", which matches the
// user's card and is not part of the program; the first call of any entry point loads it with
// global symbols and binds every entry point by name, and later calls go straight to the
// driver. A driver that cannot be loaded, or lacks a name, ends the program with the reason on
// standard error, so the program looks for the file before it makes a Glide call.
#include "dos/glide_api.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* driver_file = "glide3x.DXE";

enum Entry : int {
#define KAXO_GLIDE_SLOT(result, name, parameters, arguments) entry_##name,
    KAXO_GLIDE_API(KAXO_GLIDE_SLOT)
#undef KAXO_GLIDE_SLOT
        entry_count
};

// Names in the object format's spelling.
constexpr const char* entry_names[] = {
#define KAXO_GLIDE_NAME(result, name, parameters, arguments) "_" #name,
    KAXO_GLIDE_API(KAXO_GLIDE_NAME)
#undef KAXO_GLIDE_NAME
};

// Filled all at once by the first call of any entry point; the driver stays bound for the
// whole program.
void* bound[entry_count];

[[noreturn]] void driver_failure(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

void bind_driver() {
    void* driver = dlopen(driver_file, RTLD_GLOBAL);
    if (!driver) {
        const char* text = dlerror();
        driver_failure(std::string("Cannot load ") + driver_file + ": " + (text ? text : ""));
    }
    void* found[entry_count];
    for (int i = 0; i < entry_count; ++i) {
        found[i] = dlsym(driver, entry_names[i]);
        if (!found[i]) driver_failure(std::string(driver_file) + " lacks " + (entry_names[i] + 1));
    }
    for (int i = 0; i < entry_count; ++i)
        bound[i] = found[i];
}

template <class Function> Function entry(Entry e) {
    if (!bound[e]) bind_driver();
    return reinterpret_cast<Function>(bound[e]);
}

} // namespace

extern "C" {

#define KAXO_GLIDE_DEFINE(result, name, parameters, arguments)                                     \
    result name parameters {                                                                       \
        return entry<result(*) parameters>(entry_##name) arguments;                                \
    }
KAXO_GLIDE_API(KAXO_GLIDE_DEFINE)
#undef KAXO_GLIDE_DEFINE
}
