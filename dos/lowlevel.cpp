/*
 * Gives scripts direct access to PC hardware: I/O ports, the BIOS printer service, and floppy and
 * hard disk sectors. Port lists and drive counts come straight from the BIOS data area in low
 * memory. Disk functions first check the drive number, then call the BIOS through DPMI, using the
 * extended calls where the drive offers them and cylinder-head-sector addressing otherwise. The
 * real-mode BIOS can't reach the program's own memory, so packets, parameter blocks and sector
 * data pass through one shared buffer in conventional memory, which must exist before its address
 * is used.
 */
#include "dos/lowlevel.h"

#include "core/kaxo.h"
#include "script/define.h"

#include <bios.h>
#include <dpmi.h>
#include <go32.h>
#include <pc.h>
#include <sys/farptr.h>
#include <sys/movedata.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kaxo::dos_program {

namespace {

// Linear addresses in the BIOS data area (segment 40h), read through the `_dos_ds` selector. Each
// port table is an array of 16-bit port addresses, with 0 for an absent port.
constexpr std::uint32_t bda_com_ports = 0x400;
constexpr std::uint32_t bda_lpt_ports = 0x408;
constexpr std::uint32_t bda_equipment = 0x410;
constexpr std::uint32_t bda_harddisks = 0x475;
constexpr int ports_listed = 3;

constexpr int disk_interrupt = 0x13;
constexpr int first_harddisk = 0x80;
constexpr std::size_t sector_bytes = 512;
constexpr std::uint32_t max_chs_cylinders = 1024;

// The transfer buffer in conventional memory and its layouts.
constexpr int buffer_paragraphs = 0x210;
constexpr std::uint16_t packet_bytes = 0x10;
constexpr std::uint16_t drive_parameter_bytes = 0x1E;
constexpr std::size_t total_sectors_offset = 0x10;

// Values for the first argument of `biosprint`.
enum PrinterCommand { printer_send = 0, printer_reset = 1, printer_status = 2 };

const char* const read_failure = "Could not read disk sector";
const char* const write_failure = "Could not write disk sector";
const char* const size_failure = "Could not determine number of sectors";

// The transfer buffer: allocated by the first disk function that needs it and released when
// the program ends; its segment is 0 while there is none.
struct TransferBuffer {
    // The segment yields the address for copying and for the BIOS; the selector is what DPMI needs
    // to free the block.
    std::uint16_t segment = 0;
    int selector = 0;
} transfer_buffer;

// Clearing the record makes a second call harmless and lets `ensure_buffer` see that there is no
// block.
void disk_free_buffer() {
    if (transfer_buffer.segment) __dpmi_free_dos_memory(transfer_buffer.selector);
    transfer_buffer = {};
}

// A real-mode segment counts 16-byte units, so segment 2000h gives linear address 20000h. Valid
// only after `ensure_buffer` succeeded: with segment 0 the result is address 0, where the
// interrupt vectors lie.
std::uint32_t buffer_address() {
    return static_cast<std::uint32_t>(transfer_buffer.segment) << 4;
}

// Allocates 210h paragraphs, that is 8448 bytes; the largest use here is a packet plus one sector,
// 528 bytes. After a failure the segment stays 0, so the next disk call tries again.
bool ensure_buffer() {
    if (transfer_buffer.segment) return true;
    int selector = 0;
    const int segment = __dpmi_allocate_dos_memory(buffer_paragraphs, &selector);
    if (segment < 0) {
        transfer_buffer = {};
        return false;
    }
    transfer_buffer = {static_cast<std::uint16_t>(segment), selector};
    // Reached only on a successful allocation; later calls return at the top, so the handler isn't
    // registered over and over.
    std::atexit(disk_free_buffer);
    return true;
}

// The BIOS reports a failed disk call in the carry flag, while the result of `__dpmi_int` only
// tells whether the interrupt could be simulated. Disk transfers therefore test both.
bool carry(const __dpmi_regs& r) {
    return r.x.flags & dpmi_carry_flag;
}

// Bits 6 and 7 of the equipment word hold the number of floppy drives less one: 0041h gives 1,
// hence two drives. The result lies between 1 and 4.
int floppy_count() {
    return ((_farpeekw(_dos_ds, bda_equipment) >> 6) & 3) + 1;
}

int harddisk_count() {
    return _farpeekb(_dos_ds, bda_harddisks);
}

// Returns the BIOS drive number from the first script argument. Floppies count from 0 and hard
// disks from 80h, so with two hard disks 80h and 81h pass and 82h is refused; with none, the upper
// limit is 7Fh and every hard disk number is refused.
int disk_get_drive_arg(script::Call& call) {
    if (!call.is_number(1)) script::fail("drive parameter must be a number!");
    const int drive = call.int16(1);
    if (drive < 0) script::fail("drive parameter must be > 0!");
    if (drive >= first_harddisk) {
        if (drive > first_harddisk + harddisk_count() - 1)
            script::fail("drive parameter exeeds number of HDD!");
    } else if (drive > floppy_count() - 1) {
        script::fail("drive parameter exeeds number of FDD!");
    }
    return drive;
}

// Function 41h asks for the extended disk calls. A BIOS that has them returns the signature with
// its bytes swapped, 55AAh becoming AA55h, and a version in AH; one that ignores the call leaves
// BX as it was and so fails the test.
bool disk_has_extensions(int drive) {
    __dpmi_regs r{};
    r.h.ah = 0x41;
    r.x.bx = 0x55AA;
    r.h.dl = static_cast<std::uint8_t>(drive);
    return __dpmi_int(disk_interrupt, &r) == 0 && !carry(r) && r.x.bx == 0xAA55 && r.h.ah != 0;
}

// Asks for the drive parameters by function 48h; 0 stands for any failure.
std::uint32_t disk_ext_sector_count(int drive) {
    if (!ensure_buffer()) return 0;
    std::array<std::uint8_t, drive_parameter_bytes> block{};
    // The caller must state the size of the block in its first word, so the block is copied out
    // before the call as well as back after it.
    std::memcpy(block.data(), &drive_parameter_bytes, sizeof drive_parameter_bytes);
    dosmemput(block.data(), block.size(), buffer_address());
    __dpmi_regs r{};
    r.h.ah = 0x48;
    r.h.dl = static_cast<std::uint8_t>(drive);
    r.x.ds = transfer_buffer.segment;
    r.x.si = 0;
    if (__dpmi_int(disk_interrupt, &r) != 0 || carry(r)) return 0;
    dosmemget(buffer_address(), block.size(), block.data());
    // The sector total is an eight-byte field; its low 32 bits are taken.
    std::uint32_t count;
    std::memcpy(&count, block.data() + total_sectors_offset, sizeof count);
    return count;
}

// The drive's geometry by function 08h: heads and sectors per track; none on failure.
struct Geometry {
    std::uint32_t cylinders, heads, sectors;
};
bool read_geometry(int drive, Geometry& g) {
    __dpmi_regs r{};
    r.h.ah = 0x08;
    r.h.dl = static_cast<std::uint8_t>(drive);
    // ES:DI is zeroed as a well-known precaution against faulty BIOSes.
    r.x.es = 0;
    r.x.di = 0;
    if (__dpmi_int(disk_interrupt, &r) != 0 || carry(r)) return false;
    // The BIOS returns the highest cylinder and head numbers, which count from 0, hence the added
    // ones; sectors count from 1, so their highest number is already the count. CL carries
    // cylinder bits 8 and 9 on top of six sector bits: CH = FFh and CL = FFh give 1024 cylinders
    // and 63 sectors.
    g.cylinders = ((static_cast<std::uint32_t>(r.h.cl & 0xC0) << 2) | r.h.ch) + 1;
    g.heads = r.h.dh + 1u;
    g.sectors = r.h.cl & 0x3Fu;
    return true;
}

// The disk address packet of the extended calls, with the sector data right behind it.
void put_packet(std::int32_t sector) {
    std::array<std::uint8_t, packet_bytes> packet{};
    packet[0] = packet_bytes;
    // The data address is stored as offset then segment, the real-mode far pointer order; offset
    // 10h skips the packet itself.
    const std::uint16_t blocks = 1, offset = packet_bytes, segment = transfer_buffer.segment;
    const std::int64_t block = sector;
    std::memcpy(&packet[2], &blocks, 2);
    std::memcpy(&packet[4], &offset, 2);
    std::memcpy(&packet[6], &segment, 2);
    std::memcpy(&packet[8], &block, 8);
    dosmemput(packet.data(), packet.size(), buffer_address());
}

// Fills the registers of a cylinder-head-sector call of `function` for `sector`; false when
// the sector has no such address: a cylinder beyond ten bits would reach another sector.
bool chs_call(int drive, std::uint32_t sector, std::uint8_t function, __dpmi_regs& r) {
    Geometry g;
    // Zero sectors per track would make `chs_address` divide by zero; heads can't be 0, since
    // `read_geometry` adds one.
    if (!read_geometry(drive, g) || g.sectors == 0) return false;
    const CylinderHeadSector at = chs_address(sector, g.heads, g.sectors);
    if (at.cylinder >= max_chs_cylinders) return false;
    r = {};
    r.h.ah = function;
    r.h.al = 1;
    r.h.ch = static_cast<std::uint8_t>(at.cylinder & 0xFF);
    // Splits the ten-bit cylinder: for cylinder 2A5h and sector 5, CH gets A5h, and CL gets 80h
    // from the top two bits plus 5, which is 85h.
    r.h.cl = static_cast<std::uint8_t>(((at.cylinder >> 2) & 0xC0) | at.sector);
    r.h.dh = static_cast<std::uint8_t>(at.head);
    r.h.dl = static_cast<std::uint8_t>(drive);
    // No packet is used here, so ES:BX points at the very start of the buffer and the sector data
    // lies there, not 10h bytes further on.
    r.x.es = transfer_buffer.segment;
    r.x.bx = 0;
    return true;
}

using Sector = std::array<std::uint8_t, sector_bytes>;

// Reads one sector; false on any failure.
bool read_sector(int drive, std::int32_t sector, Sector& data) {
    // The buffer has to exist before `put_packet` or `chs_call` uses its segment.
    if (sector < 0 || !ensure_buffer()) return false;
    __dpmi_regs r{};
    if (disk_has_extensions(drive)) {
        put_packet(sector);
        r.h.ah = 0x42;
        r.h.dl = static_cast<std::uint8_t>(drive);
        r.x.ds = transfer_buffer.segment;
        r.x.si = 0;
        if (__dpmi_int(disk_interrupt, &r) != 0 || carry(r)) return false;
        std::array<std::uint8_t, packet_bytes + sector_bytes> whole;
        dosmemget(buffer_address(), whole.size(), whole.data());
        std::memcpy(data.data(), whole.data() + packet_bytes, sector_bytes);
        return true;
    }
    if (!chs_call(drive, static_cast<std::uint32_t>(sector), 0x02, r)) return false;
    if (__dpmi_int(disk_interrupt, &r) != 0 || carry(r)) return false;
    dosmemget(buffer_address(), sector_bytes, data.data());
    return true;
}

// Writes one sector by the same two routes as `read_sector`; false on any failure. The data must
// be in the buffer before the interrupt, behind the packet for the extended call and at the start
// for the other.
bool write_sector(int drive, std::int32_t sector, const Sector& data) {
    if (sector < 0 || !ensure_buffer()) return false;
    __dpmi_regs r{};
    if (disk_has_extensions(drive)) {
        put_packet(sector);
        dosmemput(data.data(), sector_bytes, buffer_address() + packet_bytes);
        r.x.ax = 0x4300; // write without verify
        r.h.dl = static_cast<std::uint8_t>(drive);
        r.x.ds = transfer_buffer.segment;
        r.x.si = 0;
        return __dpmi_int(disk_interrupt, &r) == 0 && !carry(r);
    }
    if (!chs_call(drive, static_cast<std::uint32_t>(sector), 0x03, r)) return false;
    dosmemput(data.data(), sector_bytes, buffer_address());
    return __dpmi_int(disk_interrupt, &r) == 0 && !carry(r);
}

// The cast turns a negative 16-bit value into the upper half of the port range: -1 becomes FFFFh.
std::uint16_t port_arg(script::Call& call) {
    return static_cast<std::uint16_t>(call.int16(1));
}

void out_port_byte(script::Call& call) {
    const std::uint16_t port = port_arg(call);
    outportb(port, static_cast<std::uint8_t>(call.int16(2) & 0xFF));
}

void out_port_word(script::Call& call) {
    const std::uint16_t port = port_arg(call);
    outportw(port, static_cast<std::uint16_t>(call.int16(2)));
}

void out_port_long(script::Call& call) {
    const std::uint16_t port = port_arg(call);
    outportl(port, static_cast<std::uint32_t>(call.int32(2)));
}

void in_port_byte(script::Call& call) {
    call.result(static_cast<std::uint32_t>(inportb(port_arg(call))));
}

void in_port_word(script::Call& call) {
    call.result(static_cast<std::uint32_t>(inportw(port_arg(call))));
}

void in_port_long(script::Call& call) {
    call.result(inportl(port_arg(call)));
}

// Pushes an array of the ports in the table at `first`. Empty entries are skipped without leaving
// holes, since `index` advances only for a port found: 3F8h, 0, 3E8h gives [1016, 1000].
void push_ports(script::Call& call, std::uint32_t first) {
    js_State* J = call.state();
    script::push_new_array(J);
    int index = 0;
    for (int i = 0; i < ports_listed; ++i) {
        const std::uint16_t port = _farpeekw(_dos_ds, first + 2 * static_cast<std::uint32_t>(i));
        if (!port) continue;
        script::push(J, static_cast<double>(port));
        script::set_index(J, -2, index++);
    }
    call.result_pushed();
}

void get_parallel_ports(script::Call& call) {
    push_ports(call, bda_lpt_ports);
}

void get_serial_ports(script::Call& call) {
    push_ports(call, bda_com_ports);
}

void lpt_reset(script::Call& call) {
    biosprint(printer_reset, 0, call.int16(1));
}

// Sends the text byte by byte up to its first NUL. The cast to unsigned char keeps bytes above 127
// from reaching `biosprint` as negative numbers.
void lpt_send(script::Call& call) {
    const int printer = call.int16(1);
    const std::string text = call.string(2);
    for (const char c : text) {
        if (c == '\0') break;
        biosprint(printer_send, static_cast<unsigned char>(c), printer);
    }
}

void lpt_status(script::Call& call) {
    call.result(biosprint(printer_status, 0, call.int16(1)));
}

void get_number_of_fdd(script::Call& call) {
    call.result(floppy_count());
}

void get_number_of_hdd(script::Call& call) {
    call.result(harddisk_count());
}

// Returns the status byte of the drive's last operation, 0 to 255, or -1 when the interrupt could
// not be issued, a value that no status can take.
void get_disk_status(script::Call& call) {
    const int drive = disk_get_drive_arg(call);
    __dpmi_regs r{};
    r.h.ah = 0x01;
    r.h.dl = static_cast<std::uint8_t>(drive);
    if (__dpmi_int(disk_interrupt, &r) != 0) return call.result(-1);
    call.result(static_cast<int>(r.h.ah));
}

// Returns the number of sectors on the drive, not a size in bytes. Without the extended calls it
// is the product of the geometry: 80 cylinders, 2 heads and 18 sectors give 2880.
void get_raw_sector_size(script::Call& call) {
    const int drive = disk_get_drive_arg(call);
    std::uint32_t count = 0;
    if (disk_has_extensions(drive)) {
        count = disk_ext_sector_count(drive);
    } else {
        Geometry g;
        if (!read_geometry(drive, g)) script::fail("%s", size_failure);
        count = g.cylinders * g.heads * g.sectors;
    }
    if (count == 0) script::fail("%s", size_failure);
    call.result(count);
}

// Returns the sector as an array of 512 numbers from 0 to 255. The array is created only after the
// read has succeeded.
void raw_read(script::Call& call) {
    const int drive = disk_get_drive_arg(call);
    const std::int32_t sector = call.int32(2);
    Sector data;
    if (!read_sector(drive, sector, data)) script::fail("%s", read_failure);
    js_State* J = call.state();
    script::push_new_array(J);
    for (std::size_t i = 0; i < data.size(); ++i) {
        script::push(J, static_cast<double>(data[i]));
        script::set_index(J, -2, static_cast<int>(i));
    }
    call.result_pushed();
}

// The command line switch is tested before any argument is looked at. Elements past the first 512
// are ignored.
void raw_write(script::Call& call) {
    if (!Kaxo.raw_write)
        script::fail("Raw write is disabled, needs to be enabled at command line!");
    const int drive = disk_get_drive_arg(call);
    const std::int32_t sector = call.int32(2);
    if (!call.is_array(3)) script::fail("Array expected");
    if (call.length(3) < sector_bytes)
        script::fail("data array must contain at least %d bytes", static_cast<int>(sector_bytes));
    Sector data;
    js_State* J = call.state();
    // All elements are converted before the disk is touched, so a script error in a conversion
    // leaves the sector unwritten. Each value keeps its low eight bits, and the pop keeps the
    // script stack from growing with every element.
    for (std::size_t i = 0; i < data.size(); ++i) {
        script::get_index(J, 3, static_cast<int>(i));
        data[i] = static_cast<std::uint8_t>(call.int16(-1) & 0xFF);
        script::pop(J, 1);
    }
    if (!write_sector(drive, sector, data)) script::fail("%s", write_failure);
}

constexpr script::Function functions[] = {
    {"OutPortByte", 2, script::native<out_port_byte>},
    {"OutPortWord", 2, script::native<out_port_word>},
    {"OutPortLong", 2, script::native<out_port_long>},
    {"InPortByte", 1, script::native<in_port_byte>},
    {"InPortWord", 1, script::native<in_port_word>},
    {"InPortLong", 1, script::native<in_port_long>},
    {"GetParallelPorts", 0, script::native<get_parallel_ports>},
    {"GetSerialPorts", 0, script::native<get_serial_ports>},
    {"_LPTReset", 1, script::native<lpt_reset>},
    {"_LPTSend", 2, script::native<lpt_send>},
    {"_LPTStatus", 1, script::native<lpt_status>},
    {"GetNumberOfFDD", 0, script::native<get_number_of_fdd>},
    {"GetNumberOfHDD", 0, script::native<get_number_of_hdd>},
    {"GetDiskStatus", 1, script::native<get_disk_status>},
    {"GetRawSectorSize", 1, script::native<get_raw_sector_size>},
    {"RawRead", 2, script::native<raw_read>},
    {"RawWrite", 3, script::native<raw_write>},
};

} // namespace

// Both counts must be nonzero. With 2 heads and 18 sectors per track a cylinder has 36 sectors, so
// sector 100 is cylinder 2 with 28 left over: head 1, and sector 10 + 1 = 11, because sectors on a
// track count from 1.
CylinderHeadSector chs_address(std::uint32_t lba, std::uint32_t heads,
                               std::uint32_t sectors_per_track) {
    const std::uint32_t per_cylinder = heads * sectors_per_track;
    const std::uint32_t rest = lba % per_cylinder;
    return {lba / per_cylinder, rest / sectors_per_track, rest % sectors_per_track + 1};
}

void init_lowlevel(js_State* J) {
    script::define_functions(J, functions);
}

} // namespace kaxo::dos_program
