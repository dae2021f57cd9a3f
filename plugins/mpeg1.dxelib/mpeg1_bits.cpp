// The bit reader. Reads take a fast path over a 64-bit big-endian load whenever eight bytes lie
// ahead in the buffer, and fall back to byte-wise extraction near the end of the loaded data;
// both give the same bits.
#include "mpeg1_bits.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A start code itself takes four bytes, the prefix 00 00 01 and the code value, so each test also
// waits for one byte beyond it.
constexpr int start_code_bytes = 5; // a position is tested only when this many bytes are loaded

mpeg1_bits* allocate_reader(std::size_t capacity, int mode) {
    // Zeroed memory is the starting state that the openers rely on: position 0, nothing loaded, no
    // refill, total size unknown and no ownership flags set.
    auto* reader = static_cast<mpeg1_bits*>(std::calloc(1, sizeof(mpeg1_bits)));
    if (!reader) return nullptr;
    reader->mode = mode;
    if (capacity > 0) {
        reader->bytes = static_cast<std::uint8_t*>(std::malloc(capacity));
        if (!reader->bytes) {
            std::free(reader);
            return nullptr;
        }
        reader->capacity = capacity;
        reader->free_when_done = 1;
    }
    return reader;
}

// Asks for more bytes until `needed` bits lie ahead of the read position or a refill brings
// nothing: one refill may bring less than a read needs, as a packet of a few bytes does.
bool refill_until(mpeg1_bits* r, std::uint64_t needed) {
    if (!r->refill) return false;
    for (;;) {
        // Progress is measured in bits ahead of the position rather than in `length`, because a
        // refill may compact the buffer and shrink `length` while still adding data.
        const std::uint64_t before = mpeg1_bits_loaded(r);
        r->refill(r, r->refill_user);
        const std::uint64_t after = mpeg1_bits_loaded(r);
        if (after >= needed) return true;
        if (after <= before) return false;
    }
}

// Records the end only when the total size is known and all of it is loaded; a reader that may
// still be appended to just runs short. The constant false lets `mpeg1_bits_available` return the
// result directly.
bool end_test(mpeg1_bits* r) {
    if (r->total_size != 0 && r->total_size == r->length) r->has_ended = 1;
    return false;
}

// Follows one code from the top bit of `bits` and returns its length. If table[1].next is 4 and
// table[4].next is 0, the bits 10 read entries 1 and 4, giving the value of entry 4 and a length
// of 2.
inline int walk_tree(std::uint32_t bits, const mpeg1_vlc* table, std::int16_t* value) {
    int index = 0, used = 0;
    mpeg1_vlc entry;
    do {
        entry = table[index + static_cast<int>(bits >> 31)];
        bits <<= 1;
        ++used;
        index = entry.next;
    } while (index > 0);
    *value = entry.value;
    return used;
}

} // namespace

// On failure the file stays open and remains the caller's, even with `close_when_done` set;
// `mpeg1_bits_open_path` closes it for that reason.
mpeg1_bits* mpeg1_bits_open_file(std::FILE* file, bool close_when_done) {
    mpeg1_bits* reader = allocate_reader(mpeg1_file_buffer_size, mpeg1_mode_file);
    if (!reader) return nullptr;
    reader->file = file;
    reader->close_when_done = close_when_done;
    reader->discard_read_bytes = 1;
    reader->refill = mpeg1_bits_refill_from_file;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) reader->total_size = static_cast<std::uint64_t>(size);
    }
    std::fseek(file, 0, SEEK_SET);
    return reader;
}

mpeg1_bits* mpeg1_bits_open_path(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    mpeg1_bits* reader = mpeg1_bits_open_file(file, true);
    if (!reader) std::fclose(file);
    return reader;
}

// With `free_when_done` the bytes must come from malloc, as they go to std::free. Otherwise they
// must outlive the reader.
mpeg1_bits* mpeg1_bits_open_memory(const std::uint8_t* bytes, std::size_t length,
                                   bool free_when_done) {
    mpeg1_bits* reader = allocate_reader(0, mpeg1_mode_memory);
    if (!reader) return nullptr;
    // Dropping const is acceptable because append and compact both return early in memory mode and
    // never write to the buffer.
    reader->bytes = const_cast<std::uint8_t*>(bytes);
    reader->capacity = length;
    reader->length = length;
    reader->total_size = length;
    reader->free_when_done = free_when_done;
    return reader;
}

mpeg1_bits* mpeg1_bits_new_ring(std::size_t capacity) {
    mpeg1_bits* reader = allocate_reader(capacity, mpeg1_mode_ring);
    if (reader) reader->discard_read_bytes = 1;
    return reader;
}

mpeg1_bits* mpeg1_bits_new_append(std::size_t capacity) {
    return allocate_reader(capacity, mpeg1_mode_append);
}

void mpeg1_bits_free(mpeg1_bits* reader) {
    if (!reader) return;
    if (reader->close_when_done && reader->file) std::fclose(reader->file);
    if (reader->free_when_done) std::free(reader->bytes);
    std::free(reader);
}

// A file reader's `length` covers only the part now in the buffer, so its size comes from the
// total measured on opening.
std::uint64_t mpeg1_bits_size(const mpeg1_bits* reader) {
    return reader->mode == mpeg1_mode_file ? reader->total_size : reader->length;
}

// Counts loaded bytes only, and a partly read byte counts whole: with 100 bytes loaded and bit 83
// next, 90 remain.
std::uint64_t mpeg1_bits_remaining(const mpeg1_bits* reader) {
    return reader->length - reader->bit_index / 8;
}

void mpeg1_bits_mark_end(mpeg1_bits* reader) {
    reader->total_size = reader->length;
}

void mpeg1_bits_set_refill(mpeg1_bits* reader, mpeg1_refill refill, void* user) {
    reader->refill = refill;
    reader->refill_user = user;
}

// The flag is raised when a read or refill runs short, not at the moment the last bit is consumed.
bool mpeg1_bits_at_end(const mpeg1_bits* reader) {
    return reader->has_ended;
}

void mpeg1_bits_rewind(mpeg1_bits* reader) {
    mpeg1_bits_seek(reader, 0);
}

void mpeg1_bits_seek(mpeg1_bits* reader, std::uint64_t offset) {
    reader->has_ended = 0;
    switch (reader->mode) {
    case mpeg1_mode_file:
        std::fseek(reader->file, static_cast<long>(offset), SEEK_SET);
        reader->bit_index = 0;
        // Forgetting the loaded bytes makes the next read refill from the new file position.
        reader->length = 0;
        break;
    case mpeg1_mode_ring:
        // A ring has dropped its earlier bytes, so the start is the one place it accepts, and
        // going there empties it.
        if (offset == 0) {
            reader->bit_index = 0;
            reader->length = 0;
            reader->total_size = 0;
            reader->dropped = 0;
            mpeg1_stamps_clear(&reader->stamps);
        }
        break;
    default:
        // An offset at or past the end leaves the position unchanged.
        if (offset < reader->length) reader->bit_index = offset * 8;
        break;
    }
}

std::uint64_t mpeg1_bits_tell(const mpeg1_bits* reader) {
    if (reader->mode == mpeg1_mode_file) {
        const long position = std::ftell(reader->file);
        const std::uint64_t file_position = position < 0 ? 0 : static_cast<std::uint64_t>(position);
        // The file position marks the end of the loaded bytes. With 131072 bytes read, all still
        // in the buffer, and bit 80 next, the result is 10.
        return file_position - reader->length + reader->bit_index / 8;
    }
    return reader->bit_index / 8;
}

void mpeg1_bits_compact(mpeg1_bits* reader) {
    if (reader->mode == mpeg1_mode_memory) return; // the bytes are the caller's
    const std::uint64_t p = reader->bit_index / 8;
    if (p >= reader->length) {
        reader->dropped += reader->length;
        reader->bit_index = 0;
        reader->length = 0;
    } else if (p > 0) {
        reader->dropped += p;
        std::memmove(reader->bytes, reader->bytes + p, reader->length - p);
        // Only whole bytes are dropped, so the offset within a byte survives: bit 83 drops 10
        // bytes and becomes bit 3.
        reader->bit_index -= 8 * p;
        reader->length -= p;
    }
}

// May move or reallocate the buffer, so pointers into `bytes` and saved values of `bit_index` do
// not survive a call.
std::size_t mpeg1_bits_append(mpeg1_bits* reader, const std::uint8_t* bytes, std::size_t n) {
    if (reader->mode == mpeg1_mode_memory) return 0;
    if (reader->discard_read_bytes) {
        mpeg1_bits_compact(reader);
        // Compaction changes `length`, so a total recorded by `mpeg1_bits_mark_end` no longer
        // applies.
        if (reader->mode == mpeg1_mode_ring) reader->total_size = 0;
    }
    if (reader->capacity - reader->length < n) {
        std::uint64_t capacity = reader->capacity ? reader->capacity : 1;
        // Doubles until the new bytes fit behind the loaded ones: capacity 4 with 3 loaded and 10
        // to add goes to 8, then 16.
        while (capacity - reader->length < n)
            capacity *= 2;
        auto* grown = static_cast<std::uint8_t*>(std::realloc(reader->bytes, capacity));
        if (!grown) throw std::bad_alloc();
        reader->bytes = grown;
        reader->capacity = capacity;
        reader->free_when_done = 1;
    }
    if (n > 0) std::memcpy(reader->bytes + reader->length, bytes, n);
    reader->length += n;
    reader->has_ended = 0;
    return n;
}

void mpeg1_bits_refill_from_file(mpeg1_bits* reader, void*) {
    if (reader->discard_read_bytes) mpeg1_bits_compact(reader);
    const std::size_t got = std::fread(reader->bytes + reader->length, 1,
                                       reader->capacity - reader->length, reader->file);
    reader->length += got;
    if (got == 0) reader->has_ended = 1;
}

bool mpeg1_bits_available(mpeg1_bits* reader, std::uint64_t n) {
    if (mpeg1_bits_loaded(reader) >= n) return true;
    if (refill_until(reader, n)) return true;
    return end_test(reader);
}

// A short read consumes nothing: with 3 bits left, a request for 8 gives 0 and the 3 bits stay.
std::uint32_t mpeg1_bits_read_short(mpeg1_bits* reader, int n) {
    if (!mpeg1_bits_available(reader, static_cast<std::uint64_t>(n))) return 0;
    return mpeg1_bits_take(reader, n);
}

// All or nothing: when fewer than `n` bits can be had, the position stays.
void mpeg1_bits_skip(mpeg1_bits* reader, std::uint64_t n) {
    if (mpeg1_bits_available(reader, n)) reader->bit_index += n;
}

void mpeg1_bits_align(mpeg1_bits* reader) {
    // Bit 83 becomes 88, while 88 stays 88.
    reader->bit_index = (reader->bit_index + 7) & ~std::uint64_t{7};
}

int mpeg1_bits_skip_equal_bytes(mpeg1_bits* reader, std::uint8_t value) {
    mpeg1_bits_align(reader);
    int count = 0;
    while (mpeg1_bits_available(reader, 8)) {
        if (reader->bytes[reader->bit_index >> 3] != value) break;
        reader->bit_index += 8;
        ++count;
    }
    return count;
}

// Returns the byte after the prefix 00 00 01 and leaves the position behind it, or -1 when the
// data runs out.
int mpeg1_bits_next_start_code(mpeg1_bits* reader) {
    mpeg1_bits_align(reader);
    std::uint64_t p = reader->bit_index >> 3;
    for (;;) {
        if (p + start_code_bytes > reader->length) {
            // The position is stored before refilling, since compaction drops everything in front
            // of it and renumbers the rest.
            reader->bit_index = p * 8;
            const bool loaded = refill_until(reader, start_code_bytes * 8);
            p = reader->bit_index >> 3; // the refill may have moved the loaded bytes
            if (!loaded) break;
        }
        const std::uint8_t* b = reader->bytes;
        // Cannot wrap below zero, because at least five bytes are loaded by now.
        const std::uint64_t last = reader->length - start_code_bytes;
        for (; p <= last; ++p) {
            if (b[p + 2] > 1) {
                // Together with the loop's own step this advances three bytes. In 47 12 88 00 00
                // 01 B3, the 88 moves the search from 0 straight to 3, where the code matches.
                p += 2; // neither of the next two positions can start a code
                continue;
            }
            if (b[p] == 0 && b[p + 1] == 0 && b[p + 2] == 1) {
                reader->bit_index = (p + 4) * 8;
                return b[p + 3];
            }
        }
    }
    // Stops at the first untested position, so a code split between two appends is found by a
    // later call.
    reader->bit_index = p * 8;
    end_test(reader);
    return -1;
}

// Other codes met on the way are consumed, and without a match the search runs through all
// available data.
int mpeg1_bits_find_start_code(mpeg1_bits* reader, int code) {
    int found;
    do
        found = mpeg1_bits_next_start_code(reader);
    while (found != code && found != -1);
    return found;
}

int mpeg1_bits_peek_start_code(mpeg1_bits* reader, int code) {
    const std::uint64_t position = reader->bit_index;
    const int discard = reader->discard_read_bytes;
    // `position` counts from the front of the buffer, so compaction during the search would make
    // it point at different data. Bytes loaded meanwhile are kept behind it.
    reader->discard_read_bytes = 0;
    const int found = mpeg1_bits_find_start_code(reader, code);
    reader->discard_read_bytes = discard;
    reader->bit_index = position;
    return found;
}

// `n` must be 1 to 32, as the shift by 32 - n is undefined for 0.
bool mpeg1_bits_peek_nonzero(mpeg1_bits* reader, int n) {
    if (!mpeg1_bits_available(reader, static_cast<std::uint64_t>(n))) return false;
    return (mpeg1_bits_peek32(reader) >> (32 - n)) != 0;
}

std::int16_t mpeg1_bits_read_vlc(mpeg1_bits* reader, const mpeg1_vlc* table) {
    std::int16_t value;
    // The tree walk does not check how much is loaded, so it runs only where 32 bits are present;
    // otherwise it could push the position past the data and wrap the unsigned count of loaded
    // bits.
    if (mpeg1_bits_loaded(reader) >= 32) {
        reader->bit_index +=
            static_cast<unsigned>(walk_tree(mpeg1_bits_peek32(reader), table, &value));
        return value;
    }
    int index = 0;
    mpeg1_vlc entry;
    do {
        // Near the end each bit may trigger a refill. Once the data is exhausted, the missing bits
        // read as 0 and the walk follows the 0 branches to an end.
        const int bit = static_cast<int>(mpeg1_bits_read(reader, 1));
        entry = table[index + bit];
        index = entry.next;
    } while (index > 0);
    return entry.value;
}

std::uint16_t mpeg1_bits_read_vlc_unsigned(mpeg1_bits* reader, const mpeg1_vlc* table) {
    // Entries are stored signed, so a symbol of 65535 is held as -1 and regains its value here.
    return static_cast<std::uint16_t>(mpeg1_bits_read_vlc(reader, table));
}

double mpeg1_seconds(double count, double rate) {
    // The comparison also sends negative and NaN rates to 0.
    return rate > 0 ? count / rate : 0;
}

std::int64_t mpeg1_whole(double value) {
    constexpr double limit = 9007199254740992.0; // 2^53
    // NaN is the one value unequal to itself. It and the limits are handled before the cast,
    // because converting an out-of-range double to an integer is undefined.
    if (!(value == value)) return 0;
    if (value > limit) return static_cast<std::int64_t>(limit);
    if (value < -limit) return -static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(value);
}
