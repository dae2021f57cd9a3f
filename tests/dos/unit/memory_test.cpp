// `MemoryInfo`'s figures from the DPMI host's report, on PCs that report in different ways.
#include "dos/dos_funcs.h"
#include "dos/standin/pc.h"

#include <gtest/gtest.h>

namespace {

using kaxo::dos_program::memory_figures;

struct Case {
    const char* config;
    bool known;
    std::uint32_t total;
    std::uint32_t remaining;
};

TEST(MemoryInfo, FollowsTheHostsReport) {
    const Case cases[] = {
        {"memory.physical_pages = 16384\nmemory.free_pages = 100\n", true, 67108864, 409600},
        // Bytes are counted in 32 bits, as the host's fields: 4 GB and more wrap.
        {"memory.physical_pages = 1048576\nmemory.free_pages = 1048575\n", true, 0, 4294963200u},
        {"memory.physical_pages = 1048577\nmemory.free_pages = 1048577\n", true, 4096, 4096},
        // Without a free page count the largest block stands in.
        {"memory.free_pages = 0\nmemory.largest_block = 1234\n", true, 67108864, 1234},
        {"memory.free_pages = unknown\nmemory.largest_block = 4321\n", true, 67108864, 4321},
        {"memory.free_pages = unknown\nmemory.largest_block = unknown\n", false, 0, 0},
        {"memory.physical_pages = unknown\n", false, 0, 0},
        {"fail = meminfo\n", false, 0, 0},
    };
    const standin::Pc saved = standin::pc();
    for (const Case& c : cases) {
        standin::pc() = standin::configured(c.config);
        const auto figures = memory_figures();
        EXPECT_EQ(figures.known, c.known) << c.config;
        if (!c.known) continue;
        EXPECT_EQ(figures.total, c.total) << c.config;
        EXPECT_EQ(figures.remaining, c.remaining) << c.config;
    }
    standin::pc() = saved;
}

} // namespace
