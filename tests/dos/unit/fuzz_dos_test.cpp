// The DOS program's parsers in the mutation test: VGM songs, played by the timer routine, and
// 3DF textures, read by the simulated driver's reader.
#include "../../unit/mutate.h"
#include "dos/standin/glide3x/tdf.h"
#include "dos/standin/opl2.h"
#include "dos/vgm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using fuzz::Bytes;
using fuzz::mutate;

constexpr unsigned seed = 20261229;
constexpr int rounds_per_seed = 500;

// A well-formed song of a 64-byte header and 31 bytes of commands, so that mutations start from
// something the reader accepts.
Bytes vgm_seed() {
    const std::uint8_t commands[] = {0x5A, 0x20, 0x01, 0x61, 0x10, 0x00, 0x67, 0x66,
                                     0x00, 0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0x4F,
                                     0x00, 0x7F, 0x93, 1,    2,    3,    4,    5,
                                     6,    7,    8,    9,    10,   0x62, 0x66};
    Bytes file(0x40, 0);
    std::memcpy(file.data(), "Vgm ", 4);
    file.insert(file.end(), std::begin(commands), std::end(commands));
    // Offsets in the header count from their own field: 0x34 + 0x0C = 0x40, where the commands
    // begin, and the size at 0x04 is 95 - 4 = 91. Values go in low byte first, so 0x171 becomes 71
    // 01 00 00.
    const std::uint32_t fields[][2] = {
        {0x04, static_cast<std::uint32_t>(file.size() - 4)}, {0x08, 0x171}, {0x34, 0x0C}};
    for (const auto& [at, value] : fields)
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
}

// Loads the bytes and runs every command the routine reaches, waits cut short.
void play_vgm(std::span<const std::uint8_t> data) {
    // The extra byte keeps the request above zero, so that an empty input still gets a real block.
    auto* copy = static_cast<std::uint8_t*>(std::malloc(data.size() + 1));
    if (!data.empty()) std::memcpy(copy, data.data(), data.size());
    if (!kaxo::dos_program::vgm_take_song(copy, data.size())) {
        // A song may loop without end, so the number of handler calls is bounded; clearing the
        // wait lets each call go on to the next commands.
        for (int call = 0; call < 64; ++call) {
            vgm_state.wait.store(0);
            vgm_timer_handler();
        }
    }
    kaxo::dos_program::vgm_release_song();
    standin::opl2().take_writes();
}

// A text header, then `table` bytes of colour table and `texels` bytes of image, filled with a
// pattern that wraps at 256.
Bytes tdf_seed(const char* format, const char* lods, std::size_t table, std::size_t texels) {
    const std::string head =
        std::string("3df v1.0\n") + format + "\nlod range: " + lods + "\naspect ratio: 1 1\n";
    Bytes file(head.begin(), head.end());
    for (std::size_t i = 0; i < table + texels; ++i)
        file.push_back(static_cast<std::uint8_t>(i * 13));
    return file;
}

void read_tdf(std::span<const std::uint8_t> data) {
    Gu3dfInfo info{};
    const auto size = static_cast<FxU32>(data.size());
    // The first pass reads only the header and tells the memory needed; the second fills the
    // buffer. The extra byte keeps `data` non-null when that size is 0.
    if (!tdf::read(data.data(), size, &info, false)) return;
    Bytes texels(info.mem_required + 1);
    info.data = texels.data();
    tdf::read(data.data(), size, &info, true);
}

struct Parser {
    const char* name;
    std::vector<Bytes> seeds;
    std::function<void(std::span<const std::uint8_t>)> parse;
};

// There are no expectations on results: the test passes when no input crashes a reader or trips a
// sanitizer.
TEST(FuzzDos, MutatedSongsAndTexturesNeverBreakTheReaders) {
    // 4x4 down to 1x1: 21 texels.
    const Parser parsers[] = {
        {"vgm song", {vgm_seed()}, play_vgm},
        {"3df texture",
         {tdf_seed("rgb565", "1 4", 0, 42), tdf_seed("p8", "2 4", 1024, 20),
          tdf_seed("yiq", "4 4", 64, 16)},
         read_tdf},
    };
    // One generator with a fixed seed serves all parsers in turn, so a failure repeats; adding a
    // seed or a round changes every mutation after it.
    std::mt19937 random(seed);
    for (const Parser& parser : parsers) {
        SCOPED_TRACE(parser.name);
        for (const Bytes& input : parser.seeds) {
            parser.parse(input);
            for (int round = 0; round < rounds_per_seed; ++round)
                parser.parse(mutate(input, random));
        }
    }
}

} // namespace
