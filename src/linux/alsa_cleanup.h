// The ALSA library keeps its parsed configuration for the life of the process, but the media
// library loads and unloads it with its sound modules at every run, which strands that memory.
// On a machine without a sound card it writes its own errors to standard error at every start,
// where they would hide the program's words; the start-up report says what sound there is.
#pragma once

namespace kaxo::linux_program {

// Frees ALSA's configuration cache while the library is still loaded; nothing when it is not.
void free_alsa_configuration();

// Keeps ALSA's error messages to itself, for the whole program; nothing without ALSA.
void silence_alsa_errors();

} // namespace kaxo::linux_program
