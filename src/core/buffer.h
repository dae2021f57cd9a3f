// `Buffer`: bytes read whole from a file or a ZIP entry, followed by one NUL so that text can be
// used in place. Allocated with malloc, because the C interface hands such buffers to callers
// who free them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace kaxo {

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

class Buffer {
  public:
    Buffer() = default;
    // A buffer of `size` bytes plus the NUL; empty (no data) when memory runs out.
    static Buffer allocate(std::size_t size) noexcept;

    explicit operator bool() const { return data_ != nullptr; }
    std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
    // The text up to the first NUL.
    const char* c_str() const { return reinterpret_cast<const char*>(data_.get()); }
    std::string_view view() const { return {c_str(), size_}; }
    // Changes the size to `size` bytes (and the NUL after them), keeping the bytes that both
    // sizes hold; false, with the buffer unchanged, when memory runs out.
    bool resize(std::size_t size) noexcept;
    // Hands the malloc'ed block to a C caller.
    std::uint8_t* release() { return data_.release(); }

  private:
    std::unique_ptr<std::uint8_t, FreeDeleter> data_;
    std::size_t size_ = 0;
};

} // namespace kaxo
