#include "media/midi_check.h"

#include "core/byte_reader.h"
#include "core/streams.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <iterator>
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

Buffer shaped_midi(std::span<const std::uint8_t> file) {
    constexpr int most_tracks = MIDI_TRACKS;
    ByteReader in(file);
    find_song(in);
    require(in.tag("MThd"));
    const std::uint32_t header_length = in.be32();
    require(header_length >= header_fields);
    const std::span<const std::uint8_t> fields = in.take(header_length).first(header_fields);
    ByteReader header(fields);
    header.skip(2);
    const int tracks = header.be16();
    require(tracks >= 1 && tracks <= most_tracks);
    // The track chunks in their order, past chunks of other kinds, which readers skip.
    std::vector<std::span<const std::uint8_t>> chunks;
    std::size_t size = chunk_head + header_fields;
    while (chunks.size() < static_cast<std::size_t>(tracks)) {
        const std::size_t at = in.at();
        const bool track = in.tag("MTrk");
        const std::uint32_t length = in.be32();
        in.skip(length);
        if (track) {
            chunks.push_back(file.subspan(at, chunk_head + length));
            size += chunk_head + length;
        }
    }
    Buffer shaped = Buffer::allocate(size);
    if (!shaped) return {};
    std::uint8_t* out = shaped.data();
    const std::uint8_t head[] = {'M', 'T', 'h', 'd', 0, 0, 0, header_fields};
    out = std::copy(std::begin(head), std::end(head), out);
    out = std::copy(fields.begin(), fields.end(), out);
    for (const std::span<const std::uint8_t> chunk : chunks)
        out = std::copy(chunk.begin(), chunk.end(), out);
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
