/*
 * Allocates and resizes blocks that are one byte longer than the size they report, the extra byte
 * being the closing NUL.
 */
#include "core/buffer.h"

namespace kaxo {

Buffer Buffer::allocate(std::size_t size) noexcept {
    Buffer buffer;
    if (size == SIZE_MAX) return buffer;
    buffer.data_.reset(static_cast<std::uint8_t*>(std::malloc(size + 1)));
    if (!buffer.data_) return buffer;
    buffer.size_ = size;
    buffer.data_.get()[size] = 0;
    return buffer;
}

bool Buffer::resize(std::size_t size) noexcept {
    // The extra byte would make SIZE_MAX wrap to a request for 0 bytes.
    if (size == SIZE_MAX) return false;
    auto* data = static_cast<std::uint8_t*>(std::realloc(data_.get(), size + 1));
    if (!data) return false;
    // realloc has already disposed of the old block, so its pointer is dropped without a second
    // free.
    static_cast<void>(data_.release());
    data_.reset(data);
    size_ = size;
    data_.get()[size] = 0;
    return true;
}

} // namespace kaxo
