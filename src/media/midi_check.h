// A check of MIDI track data before the media library's player walks it: the player trusts every
// status, length and note number it meets, and a damaged song would take the program down.
#pragma once

#include "core/buffer.h"

#include <cstdint>
#include <span>

struct MIDI;

namespace kaxo::media {

// True when the track is a well-formed sequence of delta times and events: channel messages
// with data bytes below 128 (running status only after a channel message's status),
// system-exclusive and meta events whose lengths stay inside the track, and nothing else, with
// an end-of-track event among them: every byte of the track, also those after that event.
bool midi_track_is_well_formed(std::span<const std::uint8_t> track);

// The same for every track of a loaded song that has data; divisions must be positive.
bool midi_is_well_formed(const MIDI* song);

// True when every track chunk that the library's reader will allocate and read lies inside the
// file: a standard MIDI file, bare or in a RIFF "RMID" file's "data" chunk.
bool midi_file_is_whole(std::span<const std::uint8_t> file);

// A song from a whole file's bytes as the `Midi` class loads one: the file is checked, read by the
// media library, and its tracks checked; nullptr for a file that fails any of these.
MIDI* load_checked_midi(Buffer file);

} // namespace kaxo::media
