// The bit reader that every stage of the MPEG-1 decoder reads through: a byte buffer with a bit
// position, filled from a file, given whole from memory, or appended to by another stage. Bits
// come most significant first. Readers never report errors: reads past the data give 0 bits and
// `has_ended` tells the caller that the input is exhausted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "mpeg1_stamps.h"

struct mpeg1_bits;

// Asked for more bytes when a read runs short.
using mpeg1_refill = void (*)(mpeg1_bits* reader, void* user);

enum mpeg1_bits_mode : int {
    mpeg1_mode_file = 0,
    mpeg1_mode_memory = 1,
    mpeg1_mode_ring = 2,
    mpeg1_mode_append = 3,
};

struct mpeg1_bits {
    std::uint64_t bit_index;  // read position in bits from the start of the buffer
    std::uint64_t capacity;   // bytes allocated
    std::uint64_t length;     // bytes loaded
    std::uint64_t total_size; // bytes the whole input holds; 0 = not known
    int discard_read_bytes;   // consumed bytes may be dropped before loading more
    int has_ended;
    int free_when_done;
    int close_when_done;
    std::FILE* file;
    mpeg1_refill refill;
    void* refill_user;
    std::uint8_t* bytes;
    int mode;
    // Bytes dropped from the front of the buffer since it last began empty: with it, a place
    // in what was appended keeps its number while the buffer is compacted.
    std::uint64_t dropped;
    // The time stamps of the packets appended to a ring.
    mpeg1_stamps stamps;
};

// One entry of a variable-length code tree. Node k occupies entries k (bit 0) and k + 1 (bit 1);
// a positive `next` leads to another node, 0 marks a leaf holding `value`, and -1 ends a code
// that the standard leaves undefined (value 0).
struct mpeg1_vlc {
    std::int16_t next;
    std::int16_t value;
};

inline constexpr std::size_t mpeg1_file_buffer_size = 128 * 1024;

mpeg1_bits* mpeg1_bits_open_file(std::FILE* file, bool close_when_done);
mpeg1_bits* mpeg1_bits_open_path(const char* path);
mpeg1_bits* mpeg1_bits_open_memory(const std::uint8_t* bytes, std::size_t length,
                                   bool free_when_done);
mpeg1_bits* mpeg1_bits_new_ring(std::size_t capacity);
mpeg1_bits* mpeg1_bits_new_append(std::size_t capacity);
void mpeg1_bits_free(mpeg1_bits* reader);

std::uint64_t mpeg1_bits_size(const mpeg1_bits* reader);
std::uint64_t mpeg1_bits_remaining(const mpeg1_bits* reader);
void mpeg1_bits_mark_end(mpeg1_bits* reader);
void mpeg1_bits_set_refill(mpeg1_bits* reader, mpeg1_refill refill, void* user);
bool mpeg1_bits_at_end(const mpeg1_bits* reader);
void mpeg1_bits_rewind(mpeg1_bits* reader);
void mpeg1_bits_seek(mpeg1_bits* reader, std::uint64_t offset);
std::uint64_t mpeg1_bits_tell(const mpeg1_bits* reader);
// The read position (or the end of the loaded bytes) counted from the first byte loaded since
// the buffer began empty, whatever compaction dropped since.
inline std::uint64_t mpeg1_bits_stream_position(const mpeg1_bits* reader) {
    return reader->dropped + reader->bit_index / 8;
}
inline std::uint64_t mpeg1_bits_stream_end(const mpeg1_bits* reader) {
    return reader->dropped + reader->length;
}
void mpeg1_bits_compact(mpeg1_bits* reader);
std::size_t mpeg1_bits_append(mpeg1_bits* reader, const std::uint8_t* bytes, std::size_t n);
void mpeg1_bits_refill_from_file(mpeg1_bits* reader, void* user);

bool mpeg1_bits_available(mpeg1_bits* reader, std::uint64_t n);
inline std::uint32_t mpeg1_bits_read(mpeg1_bits* reader, int n);
inline std::uint32_t mpeg1_bits_take(mpeg1_bits* reader, int n);
void mpeg1_bits_skip(mpeg1_bits* reader, std::uint64_t n);
void mpeg1_bits_align(mpeg1_bits* reader);
int mpeg1_bits_skip_equal_bytes(mpeg1_bits* reader, std::uint8_t value);
int mpeg1_bits_next_start_code(mpeg1_bits* reader);
int mpeg1_bits_find_start_code(mpeg1_bits* reader, int code);
int mpeg1_bits_peek_start_code(mpeg1_bits* reader, int code);
bool mpeg1_bits_peek_nonzero(mpeg1_bits* reader, int n);
std::int16_t mpeg1_bits_read_vlc(mpeg1_bits* reader, const mpeg1_vlc* table);
std::uint16_t mpeg1_bits_read_vlc_unsigned(mpeg1_bits* reader, const mpeg1_vlc* table);

// Bits loaded from the read position on.
inline std::uint64_t mpeg1_bits_loaded(const mpeg1_bits* reader) {
    return reader->length * 8 - reader->bit_index;
}

// The next 32 bits from the read position, zeros past the loaded data; the position stays.
inline std::uint32_t mpeg1_bits_peek32(const mpeg1_bits* reader) {
    const std::uint64_t byte = reader->bit_index >> 3;
    const int shift = static_cast<int>(reader->bit_index & 7);
    std::uint64_t v = 0;
    if (byte + 8 <= reader->length) {
        __builtin_memcpy(&v, reader->bytes + byte, sizeof v);
        v = __builtin_bswap64(v);
    } else {
        for (std::uint64_t i = 0; i < 8; ++i)
            v = (v << 8) | (byte + i < reader->length ? reader->bytes[byte + i] : 0u);
    }
    return static_cast<std::uint32_t>((v << shift) >> 32);
}

std::uint32_t mpeg1_bits_read_short(mpeg1_bits* reader, int n);

inline std::uint32_t mpeg1_bits_take(mpeg1_bits* reader, int n) {
    if (n <= 0) return 0;
    const std::uint32_t value = mpeg1_bits_peek32(reader) >> (32 - n);
    reader->bit_index += static_cast<unsigned>(n);
    return value;
}

// Reads take the inline path while the bits are loaded and call out only to refill.
inline std::uint32_t mpeg1_bits_read(mpeg1_bits* reader, int n) {
    if (mpeg1_bits_loaded(reader) >= static_cast<std::uint64_t>(n))
        return mpeg1_bits_take(reader, n);
    return mpeg1_bits_read_short(reader, n);
}

// The longest stretch of a stream, in seconds, that a time stamp may show lost: a stamp that
// lies further ahead of the decoder's count is taken for damage and the count goes on.
inline constexpr double mpeg1_longest_gap = 10;

// Seconds of `count` units at `rate` per second; a rate of 0 gives 0 instead of a division.
double mpeg1_seconds(double count, double rate);
// The integer part of `value`, saturated to ±2^53 so that counters built on it cannot overflow
// (NaN gives 0).
std::int64_t mpeg1_whole(double value);
