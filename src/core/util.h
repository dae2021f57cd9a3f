// Small text and file helpers, and the test that tells an image format from its first bytes.
// The C functions keep plain linkage because run-time modules import them.
#pragma once

#include "core/arrays.h"
#include "core/buffer.h"

#include <cstddef>
#include <cstdint>

extern "C" {
char* ut_clone_string(const char* text);
bool ut_ends_with(const char* text, const char* suffix);
const char* ut_file_extension(const char* name);
bool ut_file_exists(const char* path);
bool ut_read_file(const char* path, std::uint8_t** buffer, std::size_t* size);
// "PCX", "BMP", "GIF", "WEP", "QOI", "PNG", "JPG", "TGA", or nullptr.
const char* ut_image_type(const ByteArray* array);
}

namespace kaxo {

// The whole file and a NUL; empty when it cannot be opened, sized or read in full.
Buffer read_file(const char* path) noexcept;

// The same test on bytes.
const char* image_type(std::span<const std::uint8_t> head) noexcept;

// True for a name longer than any path the system opens: such a name is refused at once, as the
// media library's loaders take time that grows with the square of its length.
bool longer_than_a_path(std::size_t length) noexcept;

} // namespace kaxo
