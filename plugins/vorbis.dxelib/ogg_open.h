// Opening Ogg Vorbis files, for the `Ogg` class and the fuzz harness alike.
//
// The file is checked first: it must be whole pages from end to end, its first stream must end
// with a last page, every page's checksum must match and its position must neither go back
// nor lie beyond what the packets up to it can hold, for the decoder trusts the pages'
// positions when it measures the stream and seeks in it.
//
// Then its three header packets are read as the decoder will read them, every table of the
// setup header with the sizes that the decoder will compute from it. The decoder computes
// those sizes in plain ints and trusts the comment header's lengths; on some damaged setup
// headers it fails half-way and leaves part of its memory behind. So a header that the decoder
// would refuse, or whose tables it would size wrongly or larger than `most_decoder_memory`, is
// refused here, and the decoder of any other gets a buffer of our own, as large as those
// tables and its work space need, to allocate everything from: it holds every byte that the
// decoder takes, whatever happens, and goes when the decoder goes.
#pragma once

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "core/buffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace kaxo::vorbis {

struct DecoderCloser {
    void operator()(stb_vorbis* v) const noexcept { stb_vorbis_close(v); }
};

// An open decoder with the file's bytes that it reads and the memory that it lives in.
class Decoder {
  public:
    Decoder() = default;
    Decoder(Decoder&&) noexcept = default;
    // The decoder held so far closes before its memory and its bytes go.
    Decoder& operator=(Decoder&& other) noexcept {
        if (this != &other) {
            reset();
            file_ = std::move(other.file_);
            memory_ = std::move(other.memory_);
            stream_ = std::move(other.stream_);
        }
        return *this;
    }
    ~Decoder() = default;
    explicit operator bool() const noexcept { return stream_ != nullptr; }
    stb_vorbis* get() const noexcept { return stream_.get(); }
    void reset() noexcept;

  private:
    friend Decoder open_ogg(const char* path, int* error);
    Buffer file_;
    std::unique_ptr<std::uint8_t[]> memory_;
    // Last, so that the decoder closes before its memory and its bytes go.
    std::unique_ptr<stb_vorbis, DecoderCloser> stream_;
};

// The file's decoder, or none when the file cannot be read, fails the checks or is no Ogg
// Vorbis stream; `error` receives the decoder's error code. Throws std::bad_alloc when the
// decoder's memory cannot be had.
Decoder open_ogg(const char* path, int* error);

// The most memory that a decoder may have: its setup tables and its work space. Encoders'
// files need a few hundred kilobytes at most.
constexpr std::size_t most_decoder_memory = std::size_t{32} << 20;

// What the decoder will need for a file whose headers it can read: the bytes of its setup
// tables (a bound on them, for the sizes of its own records are its own), the most of its
// work space in use at once while it decodes, and all that it needs at once, the buffer's size.
struct DecoderMemory {
    std::size_t setup = 0;
    std::size_t work = 0;
    std::size_t total = 0;
};
// None when the file's header packets are not such as the decoder reads whole and sizes
// rightly within `most_decoder_memory`. The pages are taken as checked.
std::optional<DecoderMemory> decoder_memory(std::span<const std::uint8_t> file);

// Where a page keeps its checksum, and the checksum that a whole page (header, lacing and body)
// should have there: CRC-32 of polynomial 0x04C11DB7, most significant bit first, over the
// page with that field taken as zero.
constexpr std::size_t checksum_field = 22;
std::uint32_t page_checksum(std::span<const std::uint8_t> page);

} // namespace kaxo::vorbis
