// What the DOS program does to the PC around the media library: what runs at interrupt time
// kept resident, and the return to the text screen.
#include "core/kaxo.h"
#include "core/run.h"
#include "dos/screen.h"
#include "dos/standin/pc.h"
#include "dos/vgm.h"
#include "dos/vgm_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Whether the bytes from `address` on lie inside one locked range.
bool locked(const void* address, std::size_t bytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const auto& ranges = standin::pc().locked;
    return std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
        const auto from = reinterpret_cast<std::uintptr_t>(range.first);
        return at >= from && at + bytes <= from + range.second;
    });
}

const void* code(auto* routine) {
    return reinterpret_cast<const void*>(routine);
}

// The built program's disassembly is checked by a shell test; here, that the routines and
// variables of the interrupt lie in what the program locks once the timer runs.
TEST(DosScreen, LocksWhatRunsAtInterruptTime) {
    standin::pc().locked.clear();
    kaxo::dos_program::timer_started();
    EXPECT_TRUE(locked(&Kaxo.ticks, sizeof Kaxo.ticks));
    EXPECT_TRUE(locked(code(&kaxo::tick_handler), 1));
    EXPECT_TRUE(locked(code(&vgm_timer_handler), 1));
    EXPECT_TRUE(locked(code(&vgm_opl2_write), 1));
    using Measure = std::uint32_t (*)(const std::uint8_t*, std::size_t, std::uint32_t);
    EXPECT_TRUE(locked(code(static_cast<Measure>(&kaxo::vgm::command_length)), 1));
    EXPECT_TRUE(locked(code(&kaxo::vgm::little_endian32), 1));
    EXPECT_TRUE(locked(&vgm_state, offsetof(VgmState, file)));
    // Nothing else: the resident code is a small part of the program.
    for (const auto& range : standin::pc().locked)
        EXPECT_LT(range.second, 64u * 1024u);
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
