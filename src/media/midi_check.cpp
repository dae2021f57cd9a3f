#include "media/midi_check.h"

#include "core/streams.h"

#include <allegro.h>

#include <cstring>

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

bool midi_file_is_whole(std::span<const std::uint8_t> file) {
    constexpr std::size_t header_bytes = 14, chunk_head = 8;
    constexpr int most_tracks = MIDI_TRACKS;
    std::size_t at = song_start(file);
    if (!tag_at(file, at, "MThd") || file.size() - at < header_bytes) return false;
    const int tracks = file[at + 10] << 8 | file[at + 11];
    if (tracks < 1 || tracks > most_tracks) return false;
    // The reader takes the header as 14 bytes whatever its length field says.
    at += header_bytes;
    for (int t = 0; t < tracks; ++t) {
        if (!tag_at(file, at, "MTrk") || file.size() - at < chunk_head) return false;
        const std::uint32_t length = big_endian32(&file[at + 4]);
        if (length > file.size() - at - chunk_head) return false;
        at += chunk_head + length;
    }
    return true;
}

MIDI* load_checked_midi(Buffer file) {
    if (!file || !midi_file_is_whole(file.bytes())) return nullptr;
    PACKFILE* stream = open_memory_stream(std::move(file));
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
