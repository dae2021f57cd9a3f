#include "dos/vgm_format.h"

#include "core/byte_reader.h"
#include "core/resident.h"

#include <cstring>

namespace kaxo::vgm {

namespace {

constexpr std::uint8_t identification[] = {'V', 'g', 'm', ' '};

// Commands 0x40..0x4E took one operand byte in files up to this version, two from the next on.
constexpr std::uint32_t version_1_60 = 0x160;
constexpr std::uint8_t first_versioned = 0x40, last_versioned = 0x4E;
constexpr std::uint32_t old_versioned_length = 2;

constexpr std::uint8_t data_block = 0x67;
// The data block: command, 0x66, type byte and a 32-bit payload size, then the payload.
constexpr std::uint32_t data_block_head = 7;
constexpr std::size_t data_block_size_at = 3;

// Every command byte of the format, first to last of a run, and its length in bytes.
struct Run {
    std::uint8_t first, last;
    std::uint8_t length;
};

constexpr Run runs[] = {
    {0x00, 0x2F, undefined_length}, // undefined
    {0x30, 0x30, 2},                // second SN76489: write
    {0x31, 0x3E, 2},                // reserved
    {0x3F, 0x3F, 2},                // second SN76489: stereo mask
    {0x40, 0x4E, 3},                // reserved; 2 bytes up to version 1.60
    {0x4F, 0x4F, 2},                // SN76489: stereo mask
    {0x50, 0x50, 2},                // SN76489: write
    {0x51, 0x5F, 3},                // register writes, Yamaha chips (0x5A is the OPL2)
    {0x60, 0x60, undefined_length}, // undefined
    {0x61, 0x61, 3},                // wait, 16-bit sample count
    {0x62, 0x63, 1},                // wait 735 or 882 samples
    {0x64, 0x64, 4},                // proposed: new duration for 0x62 or 0x63
    {0x65, 0x65, undefined_length}, // undefined
    {0x66, 0x66, 1},                // end of the commands
    {0x67, 0x67, data_block_head},  // data block, its payload follows
    {0x68, 0x68, 12},               // copy to PCM RAM
    {0x69, 0x6F, undefined_length}, // undefined
    {0x70, 0x7F, 1},                // short wait
    {0x80, 0x8F, 1},                // YM2612 DAC byte, then a short wait
    {0x90, 0x91, 5},                // DAC stream: set up, choose data
    {0x92, 0x92, 6},                // DAC stream: frequency
    {0x93, 0x93, 11},               // DAC stream: start
    {0x94, 0x94, 2},                // DAC stream: stop
    {0x95, 0x95, 5},                // DAC stream: start by block number
    {0x96, 0x9F, undefined_length}, // undefined
    {0xA0, 0xAF, 3},                // AY8910, and the second chip of 0x51..0x5F
    {0xB0, 0xBF, 3},                // register writes, other chips
    {0xC0, 0xDF, 4},                // memory and register writes, other chips; reserved
    {0xE0, 0xFF, 5},                // data bank position, C352; reserved
};

// A plain array, so that reading it needs no routine.
struct Lengths {
    std::uint8_t of[256];
};

KAXO_RESIDENT_DATA constinit Lengths lengths = [] {
    Lengths table{};
    for (const Run& run : runs) {
        for (int c = run.first; c <= run.last; ++c)
            table.of[c] = run.length;
    }
    return table;
}();

} // namespace

// The timer routine reads with this alone: at interrupt time it may call nothing outside the
// resident section, and the shared reader is neither resident nor free of exceptions.
KAXO_RESIDENT_CODE std::uint32_t little_endian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

Header check_header(std::span<const std::uint8_t> file, Layout* layout) {
    if (file.size() < sizeof identification ||
        std::memcmp(file.data(), identification, sizeof identification) != 0)
        return Header::foreign;
    if (file.size() < header_bytes) return Header::damaged;
    ByteReader in(file.first(header_bytes));
    in.seek(end_of_file_offset);
    if (in.le32() != file.size() - end_of_file_offset) return Header::damaged;
    in.seek(version_offset);
    const std::uint32_t version = in.le32();
    if (version <= version_1_50) return Header::too_old;
    in.seek(data_offset_field);
    const std::uint64_t start = data_offset_field + std::uint64_t{in.le32()};
    if (start > file.size()) return Header::damaged;
    *layout = {version, static_cast<std::size_t>(start)};
    return Header::ok;
}

KAXO_RESIDENT_CODE std::uint32_t command_length(const std::uint8_t* commands, std::size_t left,
                                                std::uint32_t version) {
    const std::uint8_t command = commands[0];
    std::uint32_t length = lengths.of[command];
    if (command >= first_versioned && command <= last_versioned && version <= version_1_60)
        length = old_versioned_length;
    if (length == undefined_length || length > left) return undefined_length;
    if (command == data_block) {
        const std::uint32_t payload = little_endian32(commands + data_block_size_at);
        if (payload > left - data_block_head) return undefined_length;
        length += payload;
    }
    return length;
}

} // namespace kaxo::vgm
