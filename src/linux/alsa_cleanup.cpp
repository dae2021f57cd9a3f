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

} // namespace kaxo::linux_program
