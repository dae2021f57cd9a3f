// The Linux program's console codes: the key codes that its window console reports, the numbers
// of its palette and its frame characters. The DOS program brings its own table.
#pragma once

#include "edit/keys.h"

namespace kaxo::linux_program {

// The code that the Linux console reports for a key of the media library's queue (its scan code
// and character) with Shift and Ctrl as they were held.
int linux_key_code(int scancode, int character, bool shift, bool ctrl);

// The Linux program's codes, colour numbers and frame.
extern const edit::Look linux_look;
extern const std::span<const edit::KeyBinding> linux_keys;
extern const edit::Terminal::ViewerKeys linux_viewer_keys;

} // namespace kaxo::linux_program
