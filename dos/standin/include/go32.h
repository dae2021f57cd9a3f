// The runtime library's protected-mode information and its DPMI helpers.
#pragma once

#include <dpmi.h>

#include <cstdint>

extern "C" {

typedef struct {
    std::uint32_t size_of_this_structure_in_bytes;
    std::uint32_t linear_address_of_primary_screen;
    std::uint32_t linear_address_of_secondary_screen;
    std::uint32_t linear_address_of_transfer_buffer;
    std::uint32_t size_of_transfer_buffer;
    std::uint32_t pid;
    std::uint8_t master_interrupt_controller_base;
    std::uint8_t slave_interrupt_controller_base;
    std::uint16_t selector_for_linear_memory;
    std::uint32_t linear_address_of_stub_info_structure;
    std::uint32_t linear_address_of_original_psp;
    std::uint16_t run_mode;
    std::uint16_t run_mode_info;
} Go32_Info_Block;

extern Go32_Info_Block _go32_info_block;
extern int __djgpp_ds_alias;

// The selector through which far reads reach conventional memory.
#define _dos_ds (_go32_info_block.selector_for_linear_memory)

typedef struct {
    std::uint32_t size;
    std::uint32_t pm_offset;
    std::uint16_t pm_selector;
    std::uint16_t rm_offset;
    std::uint16_t rm_segment;
} _go32_dpmi_seginfo;

// Keep code or data resident, because it runs or is touched at interrupt time; 0 on success.
int _go32_dpmi_lock_code(void* address, unsigned long size);
int _go32_dpmi_lock_data(void* address, unsigned long size);
int _go32_dpmi_allocate_dos_memory(_go32_dpmi_seginfo* info);
int _go32_dpmi_allocate_real_mode_callback_retf(_go32_dpmi_seginfo* info, __dpmi_regs* regs);
}
