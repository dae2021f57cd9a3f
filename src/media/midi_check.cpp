#include "media/midi_check.h"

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

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    bool byte(std::uint8_t& out) {
        if (done()) return false;
        out = bytes_[at_++];
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool quantity(std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < max_quantity_bytes; ++i) {
            std::uint8_t b;
            if (!byte(b)) return false;
            out = out << 7 | (b & 0x7F);
            if (!(b & status_bit)) return true;
        }
        return false;
    }
    bool skip(std::uint32_t n) {
        if (n > bytes_.size() - at_) return false;
        at_ += n;
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

int data_bytes(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

} // namespace

bool midi_track_is_well_formed(std::span<const std::uint8_t> track) {
    Reader in(track);
    std::uint8_t running = 0;
    // The player stops at the end-of-track event, but the library also walks every byte of the
    // track's chunk on its own before it plays: whatever follows that event must be events too.
    bool ended = false;
    while (!in.done()) {
        std::uint32_t delta;
        std::uint8_t first;
        if (!in.quantity(delta) || !in.byte(first)) return false;
        if (first == sysex || first == sysex_continued || first == meta) {
            std::uint8_t type = 0;
            if (first == meta && (!in.byte(type) || type & status_bit)) return false;
            std::uint32_t length;
            if (!in.quantity(length) || !in.skip(length)) return false;
            ended = ended || (first == meta && type == end_of_track);
            // The library would take a data byte after these as another one of them.
            running = 0;
            continue;
        }
        if (first > sysex) return false;
        int needed = 0;
        if (first & status_bit) {
            running = first;
            needed = data_bytes(first);
        } else {
            if (!running) return false;
            needed = data_bytes(running) - 1;
        }
        for (int i = 0; i < needed; ++i) {
            std::uint8_t data;
            if (!in.byte(data) || data & status_bit) return false;
        }
    }
    return ended;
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

std::uint32_t big_endian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

std::uint32_t little_endian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

bool tag_at(std::span<const std::uint8_t> file, std::size_t at, const char* tag) {
    return file.size() >= 4 && at <= file.size() - 4 && std::memcmp(&file[at], tag, 4) == 0;
}

// Where the standard MIDI file starts: at 0, or in the "data" chunk of a RIFF file.
std::size_t song_start(std::span<const std::uint8_t> file) {
    if (!tag_at(file, 0, "RIFF") || !tag_at(file, 8, "RMID")) return 0;
    for (std::size_t at = 12; file.size() >= 8 && at <= file.size() - 8;) {
        if (tag_at(file, at, "data")) return at + 8;
        const std::uint32_t size = little_endian32(&file[at + 4]);
        if (size > file.size() - at - 8) break;
        at += 8 + size + (size & 1);
    }
    return file.size();
}

} // namespace

Buffer midi_for_reader(std::span<const std::uint8_t> file) {
    constexpr std::size_t chunk_head = 8, header_fields = 6;
    constexpr int most_tracks = MIDI_TRACKS;
    std::size_t at = song_start(file);
    if (!tag_at(file, at, "MThd") || file.size() - at < chunk_head) return {};
    const std::uint32_t header_length = big_endian32(&file[at + 4]);
    if (header_length < header_fields || header_length > file.size() - at - chunk_head) return {};
    const std::span<const std::uint8_t> fields = file.subspan(at + chunk_head, header_fields);
    const int tracks = fields[2] << 8 | fields[3];
    if (tracks < 1 || tracks > most_tracks) return {};
    at += chunk_head + header_length;
    // The track chunks in their order, past chunks of other kinds, which readers skip.
    std::vector<std::span<const std::uint8_t>> chunks;
    std::size_t size = chunk_head + header_fields;
    while (chunks.size() < static_cast<std::size_t>(tracks)) {
        if (file.size() - at < chunk_head) return {};
        const std::uint32_t length = big_endian32(&file[at + 4]);
        if (length > file.size() - at - chunk_head) return {};
        if (tag_at(file, at, "MTrk")) {
            chunks.push_back(file.subspan(at, chunk_head + length));
            size += chunk_head + length;
        }
        at += chunk_head + length;
    }
    Buffer shaped = Buffer::allocate(size);
    if (!shaped) return {};
    std::uint8_t* out = shaped.data();
    const std::uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, header_fields};
    out = std::copy(std::begin(header), std::end(header), out);
    out = std::copy(fields.begin(), fields.end(), out);
    for (const std::span<const std::uint8_t> chunk : chunks)
        out = std::copy(chunk.begin(), chunk.end(), out);
    return shaped;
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
