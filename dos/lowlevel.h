// Direct access to PC hardware for scripts: I/O ports, the serial and parallel port addresses
// and drive counts of the BIOS data area, the printer BIOS, and whole disk sectors through the
// disk BIOS, by the extensions' block numbers where the drive has them and by cylinder, head
// and sector otherwise. Writing sectors needs the option -x.
#pragma once

#include <mujs.h>

#include <cstdint>

namespace kaxo::dos_program {

void init_lowlevel(js_State* J);

// Where a sector lies on a drive of `heads` heads and `sectors_per_track` sectors per track.
struct CylinderHeadSector {
    std::uint32_t cylinder;
    std::uint32_t head;
    std::uint32_t sector; // from 1
};
CylinderHeadSector chs_address(std::uint32_t lba, std::uint32_t heads,
                               std::uint32_t sectors_per_track);

} // namespace kaxo::dos_program
