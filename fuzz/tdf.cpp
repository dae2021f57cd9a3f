// A 3DF texture file read as the Glide driver reads it: its header first, then its texels into
// memory of the size that the header asked for.
#include "harness.h"

#include <tdf.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Gu3dfInfo info{};
    if (!tdf::read(data, static_cast<FxU32>(size), &info, false)) return 0;
    // A header may ask for more than any texture; the driver's caller would fail to allocate.
    constexpr FxU32 most_bytes = 64u << 20;
    if (info.mem_required > most_bytes) return 0;
    std::vector<std::uint8_t> texels(info.mem_required);
    info.data = texels.data();
    if (tdf::read(data, static_cast<FxU32>(size), &info, true))
        fuzz::touch(texels.data(), texels.size());
    return 0;
}
