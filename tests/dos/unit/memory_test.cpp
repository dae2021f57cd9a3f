// `MemoryInfo`'s figures from the DPMI host's report, on PCs that report in different ways.
#include "dos/dos_funcs.h"
#include "dos/standin/pc.h"

#include <gtest/gtest.h>

namespace {

using kaxo::dos_program::memory_figures;

struct Case {
    const char* config;
    bool known;
    double total;
    double remaining;
};

TEST(MemoryInfo, FollowsTheHostsReport) {
    const Case cases[] = {
        {"memory.physical_pages = 16384\nmemory.free_pages = 100\n", true, 67108864, 409600},
        // 4 GB and more do not wrap.
        {"memory.physical_pages = 1048576\nmemory.free_pages = 1048575\n", true, 4294967296.0,
         4294963200.0},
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
