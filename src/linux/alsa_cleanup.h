// The ALSA library keeps its parsed configuration for the life of the process, but the media
// library loads and unloads it with its sound modules at every run, which strands that memory.
#pragma once

namespace kaxo::linux_program {

// Frees ALSA's configuration cache while the library is still loaded; nothing when it is not.
void free_alsa_configuration();

} // namespace kaxo::linux_program
