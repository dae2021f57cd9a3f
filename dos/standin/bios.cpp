// The PC's firmware and DOS services as the DPMI host reaches them in real mode.
#include "dos/standin/pc.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace standin {

namespace {

constexpr std::uint32_t sector_size = 512;

// These values go back to the caller in AH; every one except disk_ok also sets the carry flag.
enum DiskStatus : std::uint8_t {
    disk_ok = 0x00,
    bad_command = 0x01,
    write_protected = 0x03,
    sector_not_found = 0x04,
    drive_not_ready = 0xAA,
};

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A segment counts 16-byte steps: 0xB800 with offset 0x0010 gives 0xB8010. The sum can pass 1 MB
// and is not wrapped, so users of the result check it against the memory size.
std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return (static_cast<std::uint32_t>(segment) << 4) + offset;
}

void set_carry(__dpmi_regs& r, bool carry) {
    r.x.flags = static_cast<std::uint16_t>(carry ? r.x.flags | dpmi_carry_flag
                                                 : r.x.flags & ~dpmi_carry_flag);
}

// Hard disks count from 0x80, so drive 0x81 is present only with at least two of them.
bool drive_present(const Pc& machine, int drive) {
    if (drive < 0x80) return drive < machine.floppies;
    return drive - 0x80 < machine.harddisks;
}

// The geometry that the BIOS reports: from the configuration, or from the image's size.
struct Geometry {
    std::uint32_t cylinders, heads, sectors;
    std::uint64_t total;
};

std::optional<Geometry> geometry(const Disk& disk, bool floppy) {
    File f(std::fopen(disk.image.c_str(), "rb"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
    const long size = std::ftell(f.get());
    if (size < 0) return std::nullopt;
    // An incomplete sector at the end of the image is not counted.
    const std::uint64_t total = static_cast<std::uint64_t>(size) / sector_size;
    Geometry g{disk.cylinders, disk.heads, disk.sectors, total};
    // Heads and sectors are replaced as a pair, even if only one of them is missing from the
    // configuration.
    if (!g.heads || !g.sectors) {
        g.heads = floppy ? 2 : 16;
        g.sectors = floppy ? 18 : 63;
    }
    // Rounded up, so that a partly filled last cylinder can still be addressed. A floppy image of
    // 2880 sectors has 2 * 18 = 36 per cylinder and gets (2880 + 35) / 36 = 80 cylinders; one
    // sector more makes it 81.
    if (!g.cylinders)
        g.cylinders =
            static_cast<std::uint32_t>((total + g.heads * g.sectors - 1) / (g.heads * g.sectors));
    return g;
}

// Moves `count` sectors between the image and conventional memory.
DiskStatus transfer(Pc& machine, Disk& disk, std::uint64_t lba, std::uint32_t count,
                    std::uint32_t address, bool write) {
    if (write && disk.read_only) return write_protected;
    // Mode "r+b" changes the image in place and does not create a missing one, which is then
    // reported as a drive that is not ready.
    File f(std::fopen(disk.image.c_str(), write ? "r+b" : "rb"));
    if (!f) return drive_not_ready;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return drive_not_ready;
    const auto sectors = static_cast<std::uint64_t>(std::ftell(f.get())) / sector_size;
    // Subtracting avoids the overflow that lba + count could have with a 64-bit block number from
    // a packet. The first test keeps the subtraction from wrapping: of 2880 sectors, lba 2879
    // leaves room for 1, so a count of 2 is refused.
    if (lba >= sectors || count > sectors - lba) return sector_not_found;
    const std::size_t bytes = std::size_t{count} * sector_size;
    if (address + bytes > Pc::memory_size) return bad_command;
    if (std::fseek(f.get(), static_cast<long>(lba * sector_size), SEEK_SET) != 0)
        return sector_not_found;
    std::uint8_t* data = machine.memory.data() + address;
    const std::size_t moved =
        write ? std::fwrite(data, 1, bytes, f.get()) : std::fread(data, 1, bytes, f.get());
    return moved == bytes ? disk_ok : sector_not_found;
}

void disk_bios(Pc& machine, __dpmi_regs& r) {
    // Function and drive are copied first because the answers overwrite AH and DL. Function 0x08
    // returns the number of drives in DL, yet the status must be stored for the drive that was
    // asked about.
    const int function = r.h.ah;
    const int drive = r.h.dl;
    const bool floppy = drive < 0x80;
    auto answer = [&](DiskStatus status) {
        r.h.ah = status;
        set_carry(r, status != disk_ok);
        // Function 0x01 reports the stored status, so a failure of that query must not replace it.
        if (function != 0x01) machine.disks[static_cast<std::size_t>(drive)].last_status = status;
    };
    if (machine.fails(0x13, function)) return answer(bad_command);
    if (!drive_present(machine, drive)) return answer(bad_command);
    Disk& disk = machine.disks[static_cast<std::size_t>(drive)];

    switch (function) {
    case 0x01:
        r.h.ah = disk.last_status;
        set_carry(r, disk.last_status != disk_ok);
        return;
    case 0x08: {
        const auto g = geometry(disk, floppy);
        if (!g) return answer(drive_not_ready);
        // The registers have 10 bits for the cylinder, so the highest number reported is 1023,
        // however large the disk is.
        const std::uint32_t max_cylinder = std::min<std::uint32_t>(g->cylinders, 1024) - 1;
        r.h.ch = static_cast<std::uint8_t>(max_cylinder);
        // CL holds the sector count in its low six bits and cylinder bits 8 and 9 on top. For 615
        // cylinders of 17 sectors the highest cylinder is 614, or 0x266: CH becomes 0x66 and CL
        // 0x80 | 0x11 = 0x91.
        r.h.cl = static_cast<std::uint8_t>((g->sectors & 0x3F) | ((max_cylinder >> 2) & 0xC0));
        r.h.dh = static_cast<std::uint8_t>(g->heads - 1);
        r.h.dl = static_cast<std::uint8_t>(floppy ? machine.floppies : machine.harddisks);
        return answer(disk_ok);
    }
    case 0x02:
    case 0x03: {
        const auto g = geometry(disk, floppy);
        if (!g) return answer(drive_not_ready);
        // Undoes the packing of function 0x08: CH 0x66 and CL 0x91 give 0x66 | 0x200 = 0x266.
        const std::uint32_t cylinder = r.h.ch | (r.h.cl & 0xC0u) << 2;
        const std::uint32_t sector = r.h.cl & 0x3Fu;
        const std::uint32_t head = r.h.dh;
        if (sector == 0 || sector > g->sectors || head >= g->heads || cylinder >= g->cylinders)
            return answer(sector_not_found);
        // Sectors count from 1 but blocks from 0, hence the final subtraction. With 2 heads and 18
        // sectors, cylinder 1, head 0, sector 1 is block (1 * 2 + 0) * 18 + 1 - 1 = 36.
        const std::uint64_t lba =
            (std::uint64_t{cylinder} * g->heads + head) * g->sectors + sector - 1;
        const DiskStatus status =
            transfer(machine, disk, lba, r.h.al, linear(r.x.es, r.x.bx), function == 0x03);
        // AL is the number of sectors moved. It still holds the requested count after a success,
        // so only a failure has to change it.
        if (status != disk_ok) r.h.al = 0;
        return answer(status);
    }
    case 0x41:
        if (!disk.extensions || r.x.bx != 0x55AA) return answer(bad_command);
        r.x.bx = 0xAA55;
        r.x.cx = 0x0001; // extended disk access
        r.h.ah = 0x21;   // version 1.1
        set_carry(r, false);
        // Returns without answer(), which would overwrite the version in AH with a status.
        return;
    case 0x42:
    case 0x43: {
        if (!disk.extensions) return answer(bad_command);
        const std::uint32_t at = linear(r.x.ds, r.x.si);
        if (at + 16 > Pc::memory_size) return answer(bad_command);
        const std::uint8_t* packet = machine.memory.data() + at;
        if (packet[0] < 16) return answer(bad_command);
        std::uint16_t blocks, offset, segment;
        std::uint64_t lba;
        // The fields are copied out because the packet may lie at any address, where a direct
        // 16-bit or 64-bit access could be misaligned.
        std::memcpy(&blocks, packet + 2, 2);
        std::memcpy(&offset, packet + 4, 2);
        std::memcpy(&segment, packet + 6, 2);
        std::memcpy(&lba, packet + 8, 8);
        return answer(
            transfer(machine, disk, lba, blocks, linear(segment, offset), function == 0x43));
    }
    case 0x48: {
        if (!disk.extensions) return answer(bad_command);
        const auto g = geometry(disk, floppy);
        if (!g) return answer(drive_not_ready);
        const std::uint32_t at = linear(r.x.ds, r.x.si);
        if (at + 0x1E > Pc::memory_size || machine.peek16(at) < 0x1A) return answer(bad_command);
        std::uint8_t* block = machine.memory.data() + at;
        const std::uint16_t size = 0x1E, flags = 0x0002, bytes = sector_size;
        const std::uint32_t none = 0xFFFFFFFF;
        std::memcpy(block, &size, 2);
        std::memcpy(block + 0x02, &flags, 2);
        std::memcpy(block + 0x04, &g->cylinders, 4);
        std::memcpy(block + 0x08, &g->heads, 4);
        std::memcpy(block + 0x0C, &g->sectors, 4);
        std::memcpy(block + 0x10, &g->total, 8);
        std::memcpy(block + 0x18, &bytes, 2);
        std::memcpy(block + 0x1A, &none, 4);
        return answer(disk_ok);
    }
    default: return answer(bad_command);
    }
}

void video_bios(Pc& machine, __dpmi_regs& r) {
    if (r.h.ah == 0x00) {
        // Bit 7 asks the BIOS to keep the screen's contents and is not part of the mode: 0x83
        // selects mode 3.
        machine.video_mode = r.h.al & 0x7F;
        // The BIOS data area repeats the mode, for programs that read it from memory instead of
        // calling the BIOS.
        machine.memory[0x449] = machine.video_mode;
    } else if (r.h.ah == 0x0F) {
        r.h.al = machine.video_mode;
        r.h.ah = 80;
    }
}

void dos_services(Pc& machine, __dpmi_regs& r) {
    if (machine.fails(0x21, r.h.ah)) {
        set_carry(r, true);
        return;
    }
    if (r.h.ah == 0x19) {
        r.h.al = static_cast<std::uint8_t>(machine.current_drive);
    } else if (r.h.ah == 0x0E) {
        // A drive that does not exist is ignored, as DOS does.
        if (r.h.dl < 32 && (machine.existing_drives >> r.h.dl & 1)) machine.current_drive = r.h.dl;
        r.h.al = static_cast<std::uint8_t>(machine.logical_drives);
    }
    set_carry(r, false);
}

} // namespace

std::uint8_t print(Pc& machine, int command, int byte, int number) {
    // The BIOS data area keeps one port address per printer, at 0x408, 0x40A and 0x40C; zero means
    // that the port is absent.
    if (number < 0 || number > 2 ||
        machine.peek16(0x408 + 2 * static_cast<std::uint32_t>(number)) == 0)
        return 0x30; // no such port: out of paper and not selected
    Printer& printer = machine.printers[static_cast<std::size_t>(number)];
    constexpr std::uint8_t failing = 0x01 | 0x08 | 0x20;
    // A failing printer takes no bytes. A file that cannot be opened sets 0x08, one of these bits,
    // so later bytes are dropped too until the status is reset elsewhere.
    if (command == 0 && !(printer.status & failing)) {
        if (File f{std::fopen(printer.file.c_str(), "ab")})
            std::fputc(byte & 0xFF, f.get());
        else
            printer.status |= 0x08;
    }
    return printer.status;
}

// False means that the interrupt call itself failed, which __dpmi_int turns into -1. A function
// that fails inside a disk or DOS service still gives true and reports through the carry flag.
bool interrupt(Pc& machine, int vector, __dpmi_regs& r) {
    if (machine.fails(vector)) return false;
    switch (vector) {
    case 0x10: video_bios(machine, r); break;
    case 0x13: disk_bios(machine, r); break;
    case 0x17: r.h.ah = print(machine, r.h.ah, r.h.al, r.x.dx); break;
    case 0x21: dos_services(machine, r); break;
    // An interrupt that is not simulated succeeds and leaves the registers as they were.
    default: break;
    }
    return true;
}

} // namespace standin
