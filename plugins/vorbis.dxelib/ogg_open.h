// Opening Ogg Vorbis files, for the `Ogg` class and the fuzz harness alike.
//
// The decoder can be handed a buffer to allocate all of its memory from, which would keep it
// from leaking the few hundred bytes that it leaves behind when some damaged files fail to
// open; but it computes the sizes of its setup tables from the file in plain ints, and a damaged
// header turns them negative, which its buffer allocator then takes as room to spare and writes
// before the buffer. The C library's allocator refuses such sizes, so the decoder allocates
// with it and the leak stays, a limit of the library.
//
// The file is checked first: it must be whole pages from end to end, its first stream must end
// with a last page, every page's checksum must match and its position must neither go back
// nor lie beyond what the packets up to it can hold, and its comment header must lie inside its
// packet, for the decoder trusts the header's counts and lengths and the pages' positions.
#pragma once

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kaxo::vorbis {

struct DecoderCloser {
    void operator()(stb_vorbis* v) const noexcept { stb_vorbis_close(v); }
};
using Decoder = std::unique_ptr<stb_vorbis, DecoderCloser>;

// The file's decoder, or none when the file cannot be read, fails the check or is no Ogg Vorbis
// stream; `error` receives the decoder's error code.
Decoder open_ogg(const char* path, int* error);

// Where a page keeps its checksum, and the checksum that a whole page (header, lacing and body)
// should have there: CRC-32 of polynomial 0x04C11DB7, most significant bit first, over the
// page with that field taken as zero.
constexpr std::size_t checksum_field = 22;
std::uint32_t page_checksum(std::span<const std::uint8_t> page);

} // namespace kaxo::vorbis
