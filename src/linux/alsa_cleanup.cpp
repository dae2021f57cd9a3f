#include "linux/alsa_cleanup.h"

#include <dlfcn.h>

namespace kaxo::linux_program {

void free_alsa_configuration() {
    // Only a library that a sound module already loaded is used: the program itself does not
    // depend on ALSA.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using FreeGlobal = int (*)();
    if (auto free_global =
            reinterpret_cast<FreeGlobal>(dlsym(alsa, "snd_config_update_free_global")))
        free_global();
    dlclose(alsa);
}

namespace {

extern "C" void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void silence_alsa_errors() {
    // The handler is the library's own setting, so the library stays loaded from here on.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(ErrorHandler);
    if (auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set_handler(ignore_alsa_error);
}

} // namespace kaxo::linux_program
