// The simulated PC behind the DOS platform calls: conventional memory with its BIOS data area,
// a latch for every I/O port, printers that write to files, drives, disks over image files, and
// the memory figures of a DPMI host. It never touches the real machine's ports or disks.
//
// It is described by the file named in the environment variable KAXO_PC, else by "PC.CFG" in
// the folder the program starts in, else by the defaults; `pc.cfg` beside this file documents
// every key. The configuration is read on first use.
#pragma once

#include <dpmi.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// A BIOS or DOS service that the configuration makes fail: either the whole DPMI call
// ("int13"), or one function of an interrupt that then answers with the carry flag
// ("int13.42").
struct Failure {
    int vector;
    int function; // -1: the DPMI call itself fails
};

struct Disk {
    std::string image;
    bool extensions = true;
    bool read_only = false;
    // Geometry; cylinders 0 means "from the image's size".
    std::uint32_t cylinders = 0, heads = 0, sectors = 0;
    std::uint8_t last_status = 0;
};

struct Printer {
    std::string file;
    std::uint8_t status = 0x90;
};

struct Memory {
    std::uint32_t physical_pages = 16384;
    std::uint32_t free_pages = 12288;
    std::uint32_t largest_block = 48u << 20;
};

// The sound card's recording side: a tone on every source, handed over in blocks.
struct SoundInput {
    bool present = true;
    std::uint32_t tone = 440;          // Hz; 0 records silence
    std::uint32_t block_samples = 512; // samples per recorded block
};

// The network card's packet driver and what the TCP/IP kit's configuration gives it.
struct Network {
    bool packet_driver = true;
    std::uint32_t address = 0xC0A8010A; // 192.168.1.10, host byte order
    std::uint32_t netmask = 0xFFFFFF00;
    int timeout = 30; // seconds, for opening and closing connections
    std::string domain;
};

struct Pc {
    static constexpr std::size_t memory_size = 0x110000; // 1 MB and the high memory area
    static constexpr std::uint32_t conventional_top = 0xA0000;

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(memory_size);
    std::array<std::uint8_t, 0x10000> ports{};
    std::array<Disk, 256> disks{};
    std::array<Printer, 3> printers{};
    Memory dpmi;
    SoundInput sound_input;
    Network network;
    std::vector<Failure> failures;
    int floppies = 1;
    int harddisks = 1;
    // Current drive, 0 for A:, and the number of logical drives (LASTDRIVE).
    int current_drive = 2;
    int logical_drives = 5;
    std::uint32_t existing_drives = 0b101; // A: and C:
    // Host folders of drives, for the drive that `stat` reports; the longest match wins.
    std::vector<std::pair<int, std::string>> drive_folders;
    // Conventional memory blocks handed out: segment and paragraphs.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> dos_blocks;
    // Code and data that the program locked.
    std::vector<std::pair<const void*, unsigned long>> locked;
    std::uint8_t video_mode = 3;
    // An OPL2 FM chip answers at ports 0x388 and 0x389.
    bool opl2 = true;

    bool fails(int vector, int function = -1) const;
    std::uint16_t peek16(std::uint32_t linear) const;
    void poke16(std::uint32_t linear, std::uint16_t value);
};

// The PC, configured on first use.
Pc& pc();
// Reads a configuration from `text`, on top of the defaults; for tests.
Pc configured(const std::string& text);

// The disk BIOS (INT 13h), the printer BIOS (INT 17h), the video BIOS (INT 10h) and the DOS
// drive calls (INT 21h) on the PC's registers; false when the call itself fails.
bool interrupt(Pc& machine, int vector, __dpmi_regs& regs);
// The printer BIOS: sends (0), resets (1) or asks (2); the status byte.
std::uint8_t print(Pc& machine, int command, int byte, int printer);

} // namespace standin
