#include "media/midi_check.h"

#include "core/byte_reader.h"
#include "core/streams.h"

#include <allegro.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace kaxo::media {

namespace {

constexpr std::uint8_t status_bit = 0x80;
constexpr std::uint8_t sysex = 0xF0;
constexpr std::uint8_t sysex_continued = 0xF7;
constexpr std::uint8_t meta = 0xFF;
constexpr std::uint8_t end_of_track = 0x2F;
constexpr int max_quantity_bytes = 4;

// A variable-length quantity of at most four bytes.
std::uint32_t quantity(ByteReader& in) {
    std::uint32_t out = 0;
    for (int i = 0; i < max_quantity_bytes; ++i) {
        const std::uint8_t b = in.u8();
        out = out << 7 | (b & 0x7F);
        if (!(b & status_bit)) return out;
    }
    refuse_bytes();
}

int data_bytes(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

} // namespace

namespace {

// Throws `BadBytes` at the first thing that no track has; true when the track ended.
bool track_ends(ByteReader in) {
    std::uint8_t running = 0;
    // The player stops at the end-of-track event, but the library also walks every byte of the
    // track's chunk on its own before it plays: whatever follows that event must be events too.
    bool ended = false;
    while (in.left() > 0) {
        quantity(in);
        const std::uint8_t first = in.u8();
        if (first == sysex || first == sysex_continued || first == meta) {
            const std::uint8_t type = first == meta ? in.u8() : 0;
            require(!(type & status_bit));
            in.skip(quantity(in));
            ended = ended || (first == meta && type == end_of_track);
            // The library would take a data byte after these as another one of them.
            running = 0;
            continue;
        }
        require(first <= sysex);
        int needed = 0;
        if (first & status_bit) {
            running = first;
            needed = data_bytes(first);
        } else {
            require(running != 0);
            needed = data_bytes(running) - 1;
        }
        for (int i = 0; i < needed; ++i)
            require(!(in.u8() & status_bit));
    }
    return ended;
}

} // namespace

bool midi_track_is_well_formed(std::span<const std::uint8_t> track) {
    try {
        return track_ends(ByteReader(track));
    } catch (const BadBytes&) {
        return false;
    }
}

bool midi_is_well_formed(const MIDI* song) {
    if (!song || song->divisions <= 0) return false;
    // A track that has data is played, even an empty one: each must end properly.
    for (const auto& track : song->track) {
        if (track.len < 0 || (track.len > 0 && !track.data)) return false;
        if (track.data &&
            !midi_track_is_well_formed({track.data, static_cast<std::size_t>(track.len)}))
            return false;
    }
    return true;
}

namespace {

constexpr std::size_t chunk_head = 8, header_fields = 6;
constexpr std::uint8_t set_tempo = 0x51;

// Moves to where the standard MIDI file starts: at 0, or in the "data" chunk of a RIFF file.
void find_song(ByteReader& in) {
    const bool riff = in.tag("RIFF");
    in.skip(4);
    if (!riff || !in.tag("RMID")) return in.seek(0);
    for (;;) {
        const bool data = in.tag("data");
        const std::uint32_t size = in.le32();
        if (data) return;
        in.skip(std::size_t{size} + (size & 1));
    }
}

// The library counts every song's time in beats at a tempo. A song timed in frames of a
// second (a negative division byte: frames a second, then ticks a frame) becomes one whose
// beat is a second, or 1.001 seconds for the 29.97 frames of drop-frame time code, at a tempo
// that the song's own tempo events, which such time ignores, no longer change.
struct Timing {
    std::uint16_t division = 0;
    std::optional<std::array<std::uint8_t, 3>> fixed_tempo;
};

Timing song_timing(std::uint16_t division) {
    if (!(division & 0x8000)) return {division, std::nullopt};
    const int frames = 256 - (division >> 8), ticks = division & 0xFF;
    require((frames == 24 || frames == 25 || frames == 29 || frames == 30) && ticks > 0);
    const std::uint32_t beat = frames == 29 ? 1001000 : 1000000;
    return {static_cast<std::uint16_t>((frames == 29 ? 30 : frames) * ticks),
            std::array{static_cast<std::uint8_t>(beat >> 16),
                       static_cast<std::uint8_t>(beat >> 8 & 0xFF),
                       static_cast<std::uint8_t>(beat & 0xFF)}};
}

// Appends a track as the library's player walks it, which has no bounds of its own: its events
// up to its end-of-track event, which is added when the track lacks one (the bytes after it are
// never played), and then the meta event `ending` in place of that event. The player takes a
// meta or system exclusive event's status for the running status, where other readers keep the
// last channel message's: a channel message in running status after one gets its status written
// out. A tempo event of fewer than three bytes is refused: the player reads three.
void append_playable_track(std::span<const std::uint8_t> body, const Timing& timing,
                           bool first_track, std::uint8_t ending, std::vector<std::uint8_t>& out) {
    ByteReader in(body);
    const auto copy = [&](std::span<const std::uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    if (timing.fixed_tempo && first_track) {
        const std::uint8_t tempo[] = {0, meta, set_tempo, 3};
        copy(tempo);
        copy(*timing.fixed_tempo);
    }
    std::uint8_t running = 0;
    bool restate = false;
    const auto end = [&](std::span<const std::uint8_t> delta) {
        copy(delta);
        const std::uint8_t event[] = {meta, ending, 0};
        copy(event);
    };
    while (in.left() > 0) {
        const std::size_t event = in.at();
        quantity(in);
        const std::span<const std::uint8_t> delta = body.subspan(event, in.at() - event);
        const std::uint8_t first = in.u8();
        if (first == sysex || first == sysex_continued || first == meta) {
            const std::uint8_t type = first == meta ? in.u8() : 0;
            require(!(type & status_bit));
            if (first == meta && type == end_of_track) return end(delta);
            const std::size_t length_at = in.at();
            const std::uint32_t length = quantity(in);
            const std::span<const std::uint8_t> data = in.take(length);
            const bool tempo = first == meta && type == set_tempo;
            require(!tempo || length >= 3);
            copy(body.subspan(event, length_at - event));
            if (tempo && timing.fixed_tempo) {
                const std::uint8_t three[] = {3};
                copy(three);
                copy(*timing.fixed_tempo);
            } else {
                copy(body.subspan(length_at, in.at() - length_at));
            }
            restate = running != 0;
            continue;
        }
        require(first < sysex);
        copy(delta);
        int needed = 0;
        if (first & status_bit) {
            running = first;
            out.push_back(first);
            needed = data_bytes(first);
        } else {
            require(running != 0);
            if (restate) out.push_back(running);
            out.push_back(first);
            needed = data_bytes(running) - 1;
        }
        restate = false;
        for (int i = 0; i < needed; ++i) {
            const std::uint8_t b = in.u8();
            require(!(b & status_bit));
            out.push_back(b);
        }
    }
    const std::uint8_t no_time[] = {0};
    end(no_time);
}

void put_be(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift & 0xFF));
}

void put_quantity(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 21; shift > 0; shift -= 7)
        if (value >> shift) out.push_back(static_cast<std::uint8_t>(value >> shift | status_bit));
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
}

// Tracks that play at once, as one track: every event at its time, those of one time in the
// order of their tracks, each channel message with its status, and the end where the last
// track ends. The tracks are ones that `append_playable_track` wrote.
std::vector<std::uint8_t> merged_tracks(const std::vector<std::vector<std::uint8_t>>& tracks) {
    struct Event {
        std::uint64_t time;
        std::uint8_t status;
        std::span<const std::uint8_t> rest;
    };
    std::vector<Event> events;
    std::uint64_t end = 0;
    std::size_t size = 0;
    for (const std::vector<std::uint8_t>& track : tracks) {
        ByteReader in(track);
        std::uint64_t time = 0;
        std::uint8_t running = 0;
        for (;;) {
            time += quantity(in);
            const std::size_t at = in.at();
            const std::uint8_t first = in.u8();
            std::uint8_t status = first;
            if (first == sysex || first == sysex_continued || first == meta) {
                if (first == meta && in.u8() == end_of_track) break;
                in.skip(quantity(in));
            } else if (first & status_bit) {
                running = first;
                in.skip(static_cast<std::size_t>(data_bytes(first)));
            } else {
                status = running;
                in.skip(static_cast<std::size_t>(data_bytes(running) - 1));
            }
            const std::size_t rest = status == first ? at + 1 : at;
            events.push_back({time, status, std::span(track).subspan(rest, in.at() - rest)});
            size += in.at() - at + 5;
        }
        end = std::max(end, time);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    std::vector<std::uint8_t> out;
    out.reserve(size + 4);
    std::uint64_t time = 0;
    for (const Event& e : events) {
        // No later event is further from the one before it than in its own track.
        put_quantity(out, static_cast<std::uint32_t>(e.time - time));
        time = e.time;
        out.push_back(e.status);
        out.insert(out.end(), e.rest.begin(), e.rest.end());
    }
    put_quantity(out, static_cast<std::uint32_t>(end - time));
    const std::uint8_t ending[] = {meta, end_of_track, 0};
    out.insert(out.end(), std::begin(ending), std::end(ending));
    return out;
}

Buffer shaped_midi(std::span<const std::uint8_t> file) {
    constexpr int most_tracks = MIDI_TRACKS;
    // A meta event that the player passes over, the end of a track that another one follows.
    constexpr std::uint8_t sequencer_specific = 0x7F;
    ByteReader in(file);
    find_song(in);
    require(in.tag("MThd"));
    const std::uint32_t header_length = in.be32();
    require(header_length >= header_fields);
    ByteReader header(in.take(header_length).first(header_fields));
    const std::uint16_t format = header.be16();
    const std::uint16_t tracks = header.be16();
    // The tracks of a file of independent sequences are played one after the other, as one
    // track, which the library plays; it refuses such files.
    const bool sequences = format == 2;
    require(format <= 2 && tracks >= 1);
    const Timing timing = song_timing(header.be16());
    // The track chunks in their order, past chunks of other kinds, which readers skip.
    std::vector<std::vector<std::uint8_t>> bodies;
    for (int read = 0; read < tracks;) {
        const bool track = in.tag("MTrk");
        const std::span<const std::uint8_t> body = in.take(in.be32());
        if (!track) continue;
        ++read;
        if (!sequences || bodies.empty()) bodies.emplace_back().reserve(body.size() + 16);
        append_playable_track(body, timing, read == 1,
                              sequences && read < tracks ? sequencer_specific : end_of_track,
                              bodies.back());
    }
    // The library plays at most so many tracks: a song of more plays them merged into one.
    if (bodies.size() > most_tracks) bodies = {merged_tracks(bodies)};
    std::vector<std::uint8_t> head = {'M', 'T', 'h', 'd'};
    put_be(head, header_fields, 4);
    put_be(head, bodies.size() == 1 ? 0 : format, 2);
    put_be(head, static_cast<std::uint32_t>(bodies.size()), 2);
    put_be(head, timing.division, 2);
    std::size_t size = head.size();
    for (const std::vector<std::uint8_t>& body : bodies)
        size += chunk_head + body.size();
    Buffer shaped = Buffer::allocate(size);
    if (!shaped) return {};
    std::uint8_t* out = std::copy(head.begin(), head.end(), shaped.data());
    for (const std::vector<std::uint8_t>& body : bodies) {
        std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
        put_be(chunk, static_cast<std::uint32_t>(body.size()), 4);
        out = std::copy(chunk.begin(), chunk.end(), out);
        out = std::copy(body.begin(), body.end(), out);
    }
    return shaped;
}

} // namespace

Buffer midi_for_reader(std::span<const std::uint8_t> file) {
    try {
        return shaped_midi(file);
    } catch (const BadBytes&) {
        return {};
    }
}

std::vector<std::uint8_t> midi_out_bytes(std::span<const std::uint8_t> bytes) {
    constexpr std::uint8_t song_position = 0xF2, song_select = 0xF3, real_time = 0xF8;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> message;
    std::uint8_t status = 0;
    std::size_t wanted = 0;
    const auto send = [&] {
        if (status == sysex) {
            // The library reads a system exclusive message as its length, then its bytes.
            out.push_back(sysex);
            const std::size_t length = message.size();
            for (int shift = 21; shift > 0; shift -= 7)
                if (length >> shift)
                    out.push_back(static_cast<std::uint8_t>(length >> shift | 0x80));
            out.push_back(static_cast<std::uint8_t>(length & 0x7F));
        } else {
            out.push_back(status);
        }
        out.insert(out.end(), message.begin(), message.end());
        message.clear();
    };
    for (const std::uint8_t b : bytes) {
        if (b >= real_time) continue;
        if (b & status_bit) {
            if (status == sysex && b == sysex_continued) {
                message.push_back(b);
                // The length is read as at most four bytes of seven bits.
                if (message.size() < std::size_t{1} << 28) send();
                status = 0;
                continue;
            }
            message.clear();
            status = b;
            wanted = b < sysex ? data_bytes(b) : b == song_position ? 2 : b == song_select ? 1 : 0;
            // Tune requests and the undefined system messages carry nothing that is sent.
            if (b > sysex && wanted == 0) status = 0;
            continue;
        }
        if (!status) continue;
        message.push_back(b);
        if (status != sysex && message.size() == wanted) {
            send();
            // Running status holds for channel messages alone.
            if (status >= sysex) status = 0;
        }
    }
    return out;
}

MIDI* load_checked_midi(Buffer file) {
    if (!file) return nullptr;
    Buffer shaped = midi_for_reader(file.bytes());
    file = Buffer();
    if (!shaped) return nullptr;
    PACKFILE* stream = open_memory_stream(std::move(shaped));
    if (!stream) return nullptr;
    MIDI* song = load_midi_pf(stream);
    pack_fclose(stream);
    if (song && !midi_is_well_formed(song)) {
        destroy_midi(song);
        song = nullptr;
    }
    return song;
}

} // namespace kaxo::media
