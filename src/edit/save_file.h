// Writing a file whole without ever leaving it half written: the bytes go to a new file beside
// it, which then takes the old one's place. A symbolic link is followed, so the link stays and
// its target gets the new text; the file keeps its permissions.
#pragma once

#include <cstdint>
#include <span>

namespace kaxo::edit {

// Null, or the system's text for the first failure; on failure the old file is untouched.
const char* write_whole_file(const char* name, std::span<const std::uint8_t> bytes) noexcept;

} // namespace kaxo::edit
