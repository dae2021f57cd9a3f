// The VGM sound-log format as far as the player reads it: the header checks and the length of
// every command, so that commands for chips other than the OPL2 can be skipped. It knows
// nothing of chips, timers or scripts and is tested alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kaxo::vgm {

// The header fields that the player reads, at their offsets from the start of the file.
inline constexpr std::size_t identification_offset = 0x00;
inline constexpr std::size_t end_of_file_offset = 0x04;
inline constexpr std::size_t version_offset = 0x08;
inline constexpr std::size_t data_offset_field = 0x34;
// The smallest file that holds every field read.
inline constexpr std::size_t header_bytes = data_offset_field + 4;
// Oldest version that the player accepts is the one after this (BCD 1.50).
inline constexpr std::uint32_t version_1_50 = 0x150;

enum class Header : std::uint8_t {
    ok,
    foreign, // not a VGM file: "VGM header error."
    damaged, // cut short, padded or pointing outside itself: "VGM format error."
    too_old, // "only VGM >= 1.51 is supported."
};

struct Layout {
    std::uint32_t version = 0;
    std::size_t data_start = 0; // first command byte, within the file
};

// Checks identification, size, version and data offset in this order.
Header check_header(std::span<const std::uint8_t> file, Layout* layout);

// Resident code: the timer routine reads command operands with it.
std::uint32_t little_endian32(const std::uint8_t* bytes);

// The command bytes whose length the format does not give.
inline constexpr std::uint32_t undefined_length = 0;

// Bytes taken by the command that starts `commands` (its own byte included), 0 for a command
// that the format does not define. A data block's length includes its payload; a command whose
// operands would run past the `left` bytes from `commands` on also gives 0. `left` must not be
// 0. Resident code, with its table: the timer routine measures every command with it.
std::uint32_t command_length(const std::uint8_t* commands, std::size_t left, std::uint32_t version);
inline std::uint32_t command_length(std::span<const std::uint8_t> commands, std::uint32_t version) {
    return command_length(commands.data(), commands.size(), version);
}

} // namespace kaxo::vgm
