// What tests of the image loaders share: a load as a script's load from a ByteArray does, and
// what another program writes to its standard output.
#pragma once

#include "core/buffer.h"
#include "core/streams.h"
#include "media/image_load.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// The picture's 0xRRGGBB pixels, row after row, or nothing.
inline std::vector<std::uint32_t> load_image(std::span<const std::uint8_t> bytes,
                                             const char* type) {
    std::vector<std::uint32_t> pixels;
    kaxo::Buffer buffer = kaxo::Buffer::allocate(bytes.size());
    if (!buffer) return pixels;
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    PACKFILE* stream = kaxo::open_memory_stream(std::move(buffer));
    if (!stream) return pixels;
    if (BITMAP* bmp = image_load_pf(stream, nullptr, type)) {
        for (int y = 0; y < bmp->h; ++y)
            for (int x = 0; x < bmp->w; ++x) {
                const int c = getpixel(bmp, x, y);
                pixels.push_back(
                    static_cast<std::uint32_t>(getr32(c) << 16 | getg32(c) << 8 | getb32(c)));
            }
        destroy_bitmap(bmp);
    }
    pack_fclose(stream);
    return pixels;
}

inline std::vector<std::uint8_t> output_of(const std::string& command) {
    std::vector<std::uint8_t> out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        std::uint8_t block[4096];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, pipe)) > 0)
            out.insert(out.end(), block, block + got);
        pclose(pipe);
    }
    return out;
}
