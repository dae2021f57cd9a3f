// What the DOS program does to the PC around the media library: the resident tick handler and
// the return to the text screen.
#include "core/kaxo.h"
#include "core/run.h"
#include "dos/screen.h"
#include "dos/standin/pc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

bool locked(const void* address, unsigned long size) {
    const auto& ranges = standin::pc().locked;
    return std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
        return range.first == address && range.second == size;
    });
}

TEST(DosScreen, KeepsTheTickHandlerResident) {
    standin::pc().locked.clear();
    kaxo::dos_program::timer_started();
    EXPECT_TRUE(locked(&Kaxo.ticks, 4));
    const auto start = reinterpret_cast<std::uintptr_t>(&kaxo::tick_handler);
    const auto end = reinterpret_cast<std::uintptr_t>(&kaxo::tick_handler_end);
    EXPECT_TRUE(locked(reinterpret_cast<void*>(start), end > start ? end - start : 16));
}

TEST(DosScreen, ReturnsToTheTextScreen) {
    __dpmi_regs r{};
    r.x.ax = 0x0013;
    __dpmi_int(0x10, &r);
    ASSERT_EQ(standin::pc().memory[0x449], 0x13);
    kaxo::dos_program::text_mode();
    EXPECT_EQ(standin::pc().memory[0x449], 3);
}

} // namespace
