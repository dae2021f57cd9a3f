// A structural check of JPEG files before the JPEG add-on decodes them: that decoder trusts the
// segment lengths, table numbers and sampling factors it reads, and a damaged file corrupts
// memory. The check walks the markers up to the scan and wants the end marker at the end.
#pragma once

#include <cstdint>
#include <span>

namespace kaxo::media {

bool jpeg_is_plausible(std::span<const std::uint8_t> bytes);

} // namespace kaxo::media
