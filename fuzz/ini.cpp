// An ini file tokenised as `IniFile` reads it, then looked up.
#include "harness.h"

#include "core/ini.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto ini = kaxo::IniFile::parse({reinterpret_cast<const char*>(data), size});
    for (const char* section : {static_cast<const char*>(nullptr), "s", "", "open"})
        for (const char* key : {"k", "v", "a", ""})
            if (const char* value = ini.lookup(section, key))
                fuzz::touch(value, std::strlen(value));
    return 0;
}
