// A check of FLI and FLC files before the media library's player sees them: the player
// allocates each frame at the size that the frame's header claims and decodes every chunk
// without looking at the picture's bounds, so a damaged file takes the program down.
#pragma once

#include <cstdint>
#include <span>

namespace kaxo::media {

// True when the file holds every frame that its header counts, every frame lies inside the file
// and every chunk of every frame decodes inside its frame and inside the picture: colour packets
// inside the palette, byte runs and line deltas inside their lines, lines inside the picture.
// The frames are walked as the player walks them, one after another from the end of the
// 128-byte header; the ring frame after them may be left out.
bool flic_is_well_formed(std::span<const std::uint8_t> file);

// Opens the file with the media library's player when it passes the check above: the player's
// own result (FLI_OK, FLI_ERROR, ...), FLI_ERROR for a file that fails it.
int open_checked_fli(const char* path);

} // namespace kaxo::media
