// A check of MIDI track data before the media library's player walks it: the player trusts every
// status, length and note number it meets, and a damaged song would take the program down.
#pragma once

#include "core/buffer.h"

#include <cstdint>
#include <span>
#include <vector>

struct MIDI;

namespace kaxo::media {

// True when the track is a well-formed sequence of delta times and events: channel messages
// with data bytes below 128 (running status only after a channel message's status),
// system-exclusive and meta events whose lengths stay inside the track, and nothing else, with
// an end-of-track event among them: every byte of the track, also those after that event.
bool midi_track_is_well_formed(std::span<const std::uint8_t> track);

// The same for every track of a loaded song that has data; divisions must be positive.
bool midi_is_well_formed(const MIDI* song);

// A standard MIDI file, bare or in a RIFF "RMID" file's "data" chunk, in the shape that the
// library's reader takes: a header of 6 bytes, then the track chunks one after another. The
// reader takes the header as 6 bytes whatever its length field says and fails at a chunk of
// another kind: a longer header is read to its length and such chunks are passed over, as the
// format asks of readers. Empty for a header shorter than 6 bytes, a count of tracks outside 1
// to the library's most, or a chunk (up to the last track) that runs past the file's end.
Buffer midi_for_reader(std::span<const std::uint8_t> file);

// Raw MIDI bytes, as a script hands them to the output, in the form that the library's sender
// reads whole: each complete channel message with its status byte (running status written
// out), song position and song select, and system exclusive messages from F0 to F7 with the
// length that the library reads before their bytes. Data bytes before the first status byte,
// a message cut short by the next status byte or by the end, and the bytes that the library
// would send nothing for (the other system messages, real-time bytes, wherever they stand) are
// left out: the library's sender loops for good on a data byte it has no status for, and reads
// past the end of a message cut short.
std::vector<std::uint8_t> midi_out_bytes(std::span<const std::uint8_t> bytes);

// A song from a whole file's bytes as the `Midi` class loads one: the file is checked, read by the
// media library, and its tracks checked; nullptr for a file that fails any of these.
MIDI* load_checked_midi(Buffer file);

} // namespace kaxo::media
