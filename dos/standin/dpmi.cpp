// The DPMI host and the runtime library's low-level calls, on the simulated PC.
#include "dos/standin/opl2.h"
#include "dos/standin/pc.h"

#include <go32.h>
#include <pc.h>
#include <sys/farptr.h>
#include <sys/movedata.h>
#include <sys/nearptr.h>

#include <algorithm>
#include <cstring>

using standin::pc;

namespace {

// Conventional memory below this segment belongs to DOS and the resident drivers.
constexpr std::uint32_t first_free_segment = 0x1000;
// Segments count paragraphs of 16 bytes, hence the shift by 4.
constexpr std::uint32_t top_segment = standin::Pc::conventional_top >> 4;

// The lowest gap of at least `paragraphs` between the blocks handed out, or none.
std::optional<std::uint32_t> free_gap(const standin::Pc& machine, std::uint32_t paragraphs,
                                      std::uint32_t* largest) {
    // Sorting a copy leaves the machine's own list in the order of allocation.
    auto blocks = machine.dos_blocks;
    std::sort(blocks.begin(), blocks.end());
    std::uint32_t at = first_free_segment;
    std::optional<std::uint32_t> found;
    *largest = 0;
    auto consider = [&](std::uint32_t end) {
        // A block that starts below the current position would make the unsigned difference wrap,
        // so it counts as no gap.
        const std::uint32_t gap = end > at ? end - at : 0;
        *largest = std::max(*largest, gap);
        // Only the first fitting gap is kept, but the walk goes on to find the largest. With
        // blocks of 0x20 at 0x1000 and 0x10 at 0x1100, a request for 0x40 finds no room at 0x1000
        // and then a gap of 0xE0 at 0x1020.
        if (!found && gap >= paragraphs) found = at;
    };
    for (const auto& [segment, size] : blocks) {
        consider(segment);
        // Taking the maximum keeps the position from moving back when a block ends below it.
        at = std::max<std::uint32_t>(at, segment + size);
    }
    consider(top_segment);
    return found;
}

} // namespace

extern "C" {

Go32_Info_Block _go32_info_block = {
    sizeof(Go32_Info_Block), 0xB8000, 0, 0x10000, 0x4000, 1, 0x08, 0x70, 0, 0, 0, 0, 0};
int __djgpp_ds_alias = 0;
int __djgpp_base_address = 0;

int __dpmi_int(int vector, __dpmi_regs* regs) {
    // Only a failure of the interrupt itself gives -1; callers must also look at the carry flag in
    // the registers for the service's own result.
    return standin::interrupt(pc(), vector, *regs) ? 0 : -1;
}

int __dpmi_simulate_real_mode_interrupt(int vector, __dpmi_regs* regs) {
    return __dpmi_int(vector, regs);
}

int __dpmi_allocate_dos_memory(int paragraphs, int* selector_or_max) {
    standin::Pc& machine = pc();
    // Stays 0 for a request outside 1 to 0xFFFF, because free_gap is not called then.
    std::uint32_t largest = 0;
    const auto at = paragraphs > 0 && paragraphs <= 0xFFFF
                        ? free_gap(machine, static_cast<std::uint32_t>(paragraphs), &largest)
                        : std::nullopt;
    // On failure the output parameter carries the largest free size in paragraphs instead of a
    // selector, so a caller can retry with less.
    if (machine.fails(0x31, 0x0100) || !at) {
        *selector_or_max = static_cast<int>(largest);
        return -1;
    }
    machine.dos_blocks.emplace_back(static_cast<std::uint16_t>(*at),
                                    static_cast<std::uint16_t>(paragraphs));
    // The selector of a block is its segment.
    *selector_or_max = static_cast<int>(*at);
    return static_cast<int>(*at);
}

int __dpmi_free_dos_memory(int selector) {
    auto& blocks = pc().dos_blocks;
    // Only the start of a block matches, so a number inside a block or a second release of the
    // same block gives -1.
    const auto it = std::find_if(blocks.begin(), blocks.end(),
                                 [&](const auto& b) { return b.first == selector; });
    if (it == blocks.end()) return -1;
    blocks.erase(it);
    return 0;
}

int __dpmi_get_free_memory_information(__dpmi_free_mem_info* info) {
    const standin::Pc& machine = pc();
    if (machine.fails(0x31, 0x0500)) return -1;
    // All bits set marks a field as unknown to the host. The fill must come first, since the three
    // simulated values are then written over it.
    std::memset(info, 0xFF, sizeof *info);
    info->largest_available_free_block_in_bytes = machine.dpmi.largest_block;
    info->total_number_of_free_pages = machine.dpmi.free_pages;
    info->total_number_of_physical_pages = machine.dpmi.physical_pages;
    return 0;
}

int __dpmi_get_protected_mode_interrupt_vector(int, __dpmi_paddr* address) {
    *address = {};
    return 0;
}

// Accepts a new handler without keeping it, so the matching getter goes on giving a zeroed
// address.
int __dpmi_set_protected_mode_interrupt_vector(int, __dpmi_paddr*) {
    return 0;
}

// Physical memory of devices is not simulated.
int __dpmi_physical_address_mapping(__dpmi_meminfo*) {
    return -1;
}

int __dpmi_free_physical_address_mapping(__dpmi_meminfo*) {
    return -1;
}

int _go32_dpmi_lock_code(void* address, unsigned long size) {
    // Locking only records the range, in the one list that code and data share.
    pc().locked.emplace_back(address, size);
    return 0;
}

int _go32_dpmi_lock_data(void* address, unsigned long size) {
    pc().locked.emplace_back(address, size);
    return 0;
}

int _go32_dpmi_allocate_dos_memory(_go32_dpmi_seginfo* info) {
    int selector = 0;
    const int segment = __dpmi_allocate_dos_memory(static_cast<int>(info->size), &selector);
    if (segment < 0) {
        // As in the DPMI call, the failed request's size is replaced by the largest one available,
        // in paragraphs.
        info->size = static_cast<std::uint32_t>(selector);
        return 8; // insufficient memory
    }
    info->rm_segment = static_cast<std::uint16_t>(segment);
    info->rm_offset = 0;
    info->pm_selector = static_cast<std::uint16_t>(selector);
    return 0;
}

// No real-mode code runs here, so nothing can call back.
int _go32_dpmi_allocate_real_mode_callback_retf(_go32_dpmi_seginfo*, __dpmi_regs*) {
    return -1;
}

int __djgpp_nearptr_enable() {
    // Zero is the runtime library's sign for failure, so callers must do without near pointers.
    return 0;
}

void __djgpp_nearptr_disable() {}

std::uint8_t _farpeekb(std::uint16_t, std::uint32_t offset) {
    // The selector is ignored, and an offset past the end wraps round to stay inside the simulated
    // memory.
    return pc().memory[offset % standin::Pc::memory_size];
}

std::uint16_t _farpeekw(std::uint16_t, std::uint32_t offset) {
    return pc().peek16(offset);
}

void dosmemget(std::uint32_t linear, std::size_t size, void* to) {
    const auto& memory = pc().memory;
    if (linear >= memory.size()) return;
    // A range that runs over the end is cut short, and the rest of the caller's buffer keeps its
    // contents.
    std::memcpy(to, memory.data() + linear, std::min(size, memory.size() - linear));
}

void dosmemput(const void* from, std::size_t size, std::uint32_t linear) {
    auto& memory = pc().memory;
    if (linear >= memory.size()) return;
    std::memcpy(memory.data() + linear, from, std::min(size, memory.size() - linear));
}

// Ports latch what was written last; a wider access covers the following ports.
std::uint8_t inportb(std::uint16_t port) {
    // The sound chip's ports answer with its own state, not with the last value written.
    if (standin::Opl2::serves(port)) return standin::opl2().read(port);
    return pc().ports[port];
}

std::uint16_t inportw(std::uint16_t port) {
    const auto& ports = pc().ports;
    // The cast wraps the second port, so a word read at 0xFFFF takes its high byte from port 0.
    return static_cast<std::uint16_t>(ports[port] | ports[static_cast<std::uint16_t>(port + 1)]
                                                        << 8);
}

std::uint32_t inportl(std::uint16_t port) {
    return inportw(port) | static_cast<std::uint32_t>(inportw(static_cast<std::uint16_t>(port + 2)))
                               << 16;
}

void outportb(std::uint16_t port, std::uint8_t value) {
    if (standin::Opl2::serves(port)) return standin::opl2().write(port, value);
    pc().ports[port] = value;
}

void outportw(std::uint16_t port, std::uint16_t value) {
    // The low byte goes first, so one word written to an index and data pair selects the register
    // before filling it: 0x1234 sends 0x34 to the port and 0x12 to the next.
    outportb(port, static_cast<std::uint8_t>(value));
    outportb(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void outportl(std::uint16_t port, std::uint32_t value) {
    // Built on the word write, so 0x11223344 goes out as 0x44, 0x33, 0x22 and 0x11 to four
    // successive ports.
    outportw(port, static_cast<std::uint16_t>(value));
    outportw(static_cast<std::uint16_t>(port + 2), static_cast<std::uint16_t>(value >> 16));
}

int biosprint(int command, int byte, int printer) {
    // Shares print() with interrupt 0x17, so both routes see the same printer status and append to
    // the same file.
    return standin::print(pc(), command, byte, printer);
}

} // extern "C"
