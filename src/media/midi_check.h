// A check of MIDI track data before the media library's player walks it: the player trusts every
// status, length and note number it meets, and a damaged song would take the program down.
#pragma once

#include <cstdint>
#include <span>

struct MIDI;

namespace kaxo::media {

// True when the track is a well-formed sequence of delta times and events: channel messages
// with data bytes below 128 (running status only after a status), system-exclusive and meta
// events whose lengths stay inside the track, and nothing else, up to an end-of-track event.
bool midi_track_is_well_formed(std::span<const std::uint8_t> track);

// The same for every track of a loaded song that has data; divisions must be positive.
bool midi_is_well_formed(const MIDI* song);

} // namespace kaxo::media
