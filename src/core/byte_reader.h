// A cursor over the bytes of a file from outside: every reader of such bytes (pictures, fonts,
// sounds, textures) takes its values through one, so that none reads past the end.
//
// A read that would pass the end of the bytes throws `BadBytes`, and so does `require` for a
// value that no file of the reader's kind has: a reader is written as if its input were whole,
// and its front door catches `BadBytes` and turns it into its class's own answer (nullptr, false,
// an error message). Code built without exceptions (the DOS plug-in modules) cannot catch: there
// a read past the end stops the program, so such code checks `left()` before it reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kaxo {

// The one failure of reading outside bytes.
struct BadBytes {};

[[noreturn]] inline void refuse_bytes() {
#if defined(__cpp_exceptions)
    throw BadBytes{};
#else
    __builtin_trap();
#endif
}

inline void require(bool condition) {
    if (!condition) refuse_bytes();
}

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() {
        if (at_ >= bytes_.size()) refuse_bytes();
        return bytes_[at_++];
    }
    std::uint16_t le16() { return static_cast<std::uint16_t>(le(2)); }
    std::uint32_t le24() { return le(3); }
    std::uint32_t le32() { return le(4); }
    std::uint16_t be16() { return static_cast<std::uint16_t>(be(2)); }
    std::uint32_t be32() { return be(4); }

    // The next `count` bytes, which stay where they are.
    std::span<const std::uint8_t> take(std::size_t count) {
        if (left() < count) refuse_bytes();
        const std::span<const std::uint8_t> part = bytes_.subspan(at_, count);
        at_ += count;
        return part;
    }
    void skip(std::size_t count) { take(count); }
    // Takes as many bytes as the name has and tells whether they are its characters: the
    // four-letter names of chunks and files.
    bool tag(std::string_view name) {
        const std::span<const std::uint8_t> part = take(name.size());
        return std::equal(
            part.begin(), part.end(), name.begin(), name.end(),
            [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
    }
    // Moves to `at` bytes from the start; the end itself is a place too.
    void seek(std::size_t at) {
        if (at > bytes_.size()) refuse_bytes();
        at_ = at;
    }

    std::size_t at() const { return at_; }
    std::size_t left() const { return bytes_.size() - at_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    std::uint32_t le(std::size_t count) {
        const std::span<const std::uint8_t> b = take(count);
        std::uint32_t v = 0;
        for (std::size_t i = count; i-- > 0;)
            v = v << 8 | b[i];
        return v;
    }
    std::uint32_t be(std::size_t count) {
        std::uint32_t v = 0;
        for (const std::uint8_t byte : take(count))
            v = v << 8 | byte;
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

} // namespace kaxo
