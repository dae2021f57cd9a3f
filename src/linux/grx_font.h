// Reads a GRX bitmap font from an open media-library stream into a monochrome font. The window
// console uses it for the font inside the boot archive; it stands in for the media module's
// loader of the same format until that one is linked, and is replaced by it in one place.
#pragma once

#include <allegro.h>

namespace kaxo::linux_program {

// The font, or nullptr for a stream that holds no GRX font. The stream is always closed.
FONT* read_grx_font(PACKFILE* stream);

} // namespace kaxo::linux_program
