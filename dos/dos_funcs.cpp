#include "dos/dos_funcs.h"

#include "core/funcs.h"
#include "dos/libraries.h"

#include <dpmi.h>
#include <sys/stat.h>

namespace kaxo::dos_program {

namespace {

constexpr std::uint32_t page_bytes = 4096;
constexpr std::uint32_t unknown = 0xFFFFFFFF;
constexpr int dos_interrupt = 0x21;
constexpr std::uint8_t dos_get_drive = 0x19;
constexpr std::uint8_t dos_select_disk = 0x0E;

void memory_info(script::Call& call) {
    js_State* J = call.state();
    script::push_new_object(J);
    const MemoryFigures figures = memory_figures();
    if (figures.known) {
        script::push(J, static_cast<double>(figures.total));
        script::set_property(J, -2, "total");
        script::push(J, static_cast<double>(figures.remaining));
        script::set_property(J, -2, "remaining");
    }
    call.result_pushed();
}

void get_drive(script::Call& call) {
    __dpmi_regs r{};
    r.h.ah = dos_get_drive;
    __dpmi_int(dos_interrupt, &r);
    call.result(r.h.al + 1);
}

void set_drive(script::Call& call) {
    __dpmi_regs r{};
    r.h.ah = dos_select_disk;
    // Only the low 8 bits reach DOS, so drive 0 asks for 255, which DOS ignores like any
    // drive that does not exist.
    r.h.dl = static_cast<std::uint8_t>(call.uint16(1) - 1);
    __dpmi_int(dos_interrupt, &r);
    call.result(static_cast<int>(r.h.al));
}

std::string drive_letter(const struct stat& info) {
    return std::string(1, static_cast<char>('A' + info.st_dev)) + ":";
}

constexpr script::Function memory_functions[] = {
    {"MemoryInfo", 0, script::native<memory_info>},
};

constexpr script::Function drive_functions[] = {
    {"GetDrive", 0, script::native<get_drive>},
    {"SetDrive", 1, script::native<set_drive>},
};

} // namespace

MemoryFigures memory_figures() {
    __dpmi_free_mem_info info;
    if (__dpmi_get_free_memory_information(&info) != 0) return {};
    if (info.total_number_of_physical_pages == unknown) return {};
    MemoryFigures figures;
    // In bytes, in 32 bits as the host's own fields: 4 GB and more wrap.
    figures.total = info.total_number_of_physical_pages * page_bytes;
    const std::uint32_t free_pages = info.total_number_of_free_pages;
    if (free_pages != 0 && free_pages != unknown) {
        figures.remaining = free_pages * page_bytes;
    } else {
        // Without a page count the largest free block is the best figure the host gives.
        if (__dpmi_get_free_memory_information(&info) != 0) return {};
        if (info.largest_available_free_block_in_bytes == unknown) return {};
        figures.remaining = info.largest_available_free_block_in_bytes;
    }
    figures.known = true;
    return figures;
}

void init_funcs(js_State* J) {
    init_funcs_with(J, {version, false, _use_lfn(nullptr) != 0, memory_functions, drive_functions,
                        library_functions(), drive_letter});
}

} // namespace kaxo::dos_program
