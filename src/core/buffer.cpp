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

void Buffer::shrink(std::size_t size) {
    if (size >= size_) return;
    size_ = size;
    data_.get()[size] = 0;
}

} // namespace kaxo
