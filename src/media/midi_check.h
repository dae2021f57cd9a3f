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
// library's reader and player take: a header of 6 bytes, then the track chunks one after
// another, each holding its events up to and with an end-of-track event, channel messages in
// running status after a meta or system exclusive event with their status written out. The
// reader takes the header as 6 bytes whatever its length field says, fails at a chunk of another
// kind, and refuses format 2 and more than its most tracks; its player takes a division in
// frames of a second for beats. So a longer header is read to its length and other chunks are
// passed over, as the format asks of readers; a format 2 file becomes one track of its tracks
// one after the other, and a file of more tracks one track of them merged; a song in frames of a
// second one in beats of a second at a tempo of its own. Empty for a header shorter than 6
// bytes, no tracks, a frame rate other than 24, 25, 29 (drop frame) and 30 or no ticks a frame,
// a chunk (up to the last track) that runs past the file's end, or a track that is no events.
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
