// The DPMI host's services as the program calls them: real-mode interrupts, conventional
// memory and the free memory report. Here a simulated PC answers them.
#pragma once

#include <cstdint>

extern "C" {

// The real-mode register set of a DPMI interrupt call, viewed as 32-, 16- or 8-bit registers.
typedef union {
    struct {
        std::uint32_t edi, esi, ebp, res, ebx, edx, ecx, eax;
    } d;
    struct {
        std::uint16_t di, di_hi, si, si_hi, bp, bp_hi, res, res_hi;
        std::uint16_t bx, bx_hi, dx, dx_hi, cx, cx_hi, ax, ax_hi;
        std::uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
    } x;
    struct {
        std::uint8_t edi[4], esi[4], ebp[4], res[4];
        std::uint8_t bl, bh, ebx_b2, ebx_b3, dl, dh, edx_b2, edx_b3;
        std::uint8_t cl, ch, ecx_b2, ecx_b3, al, ah, eax_b2, eax_b3;
    } h;
} __dpmi_regs;

// The carry flag in `__dpmi_regs::x.flags`: a BIOS or DOS call reports failure with it.
inline constexpr std::uint16_t dpmi_carry_flag = 0x0001;

// Function 0500h's record; a field that the host does not know holds 0xFFFFFFFF.
typedef struct {
    std::uint32_t largest_available_free_block_in_bytes;
    std::uint32_t maximum_unlocked_page_allocation_in_pages;
    std::uint32_t maximum_locked_page_allocation_in_pages;
    std::uint32_t linear_address_space_size_in_pages;
    std::uint32_t total_number_of_unlocked_pages;
    std::uint32_t total_number_of_free_pages;
    std::uint32_t total_number_of_physical_pages;
    std::uint32_t free_linear_address_space_in_pages;
    std::uint32_t size_of_paging_file_partition_in_pages;
    std::uint32_t reserved[3];
} __dpmi_free_mem_info;

typedef struct {
    std::uint32_t handle, size, address;
} __dpmi_meminfo;

typedef struct {
    std::uint32_t offset32;
    std::uint16_t selector;
} __dpmi_paddr;

// Calls real-mode interrupt `vector`: 0 with the registers and flags handed back, -1 when the
// call itself fails.
int __dpmi_int(int vector, __dpmi_regs* regs);
int __dpmi_simulate_real_mode_interrupt(int vector, __dpmi_regs* regs);
// Conventional memory in paragraphs of 16 bytes: the real-mode segment, or -1 with the largest
// free block in `*selector_or_max`.
int __dpmi_allocate_dos_memory(int paragraphs, int* selector_or_max);
int __dpmi_free_dos_memory(int selector);
int __dpmi_get_free_memory_information(__dpmi_free_mem_info* info);
int __dpmi_get_protected_mode_interrupt_vector(int vector, __dpmi_paddr* address);
int __dpmi_set_protected_mode_interrupt_vector(int vector, __dpmi_paddr* address);
int __dpmi_physical_address_mapping(__dpmi_meminfo* info);
int __dpmi_free_physical_address_mapping(__dpmi_meminfo* info);
}
