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

std::uint32_t little_endian32(const std::uint8_t* bytes);

// The command bytes whose length the format does not give.
inline constexpr std::uint32_t undefined_length = 0;

// Bytes taken by the command that starts `commands` (its own byte included), 0 for a command
// that the format does not define. A data block's length includes its payload; a command whose
// operands would run past the end of `commands` also gives 0. `commands` must not be empty.
std::uint32_t command_length(std::span<const std::uint8_t> commands, std::uint32_t version);

// The player calls `command_length` at interrupt time on DOS, so its code and its table must
// stay resident: the code runs from `little_endian32` to this empty routine, which is placed
// directly behind `command_length`, and the table is the one given here.
void command_length_end();
std::span<const std::uint8_t> command_length_table();

} // namespace kaxo::vgm
