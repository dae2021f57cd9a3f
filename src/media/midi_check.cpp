#include "media/midi_check.h"

#include <allegro.h>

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
    // The player reads until the end-of-track event, whatever the track's length says.
    bool ended = false;
    while (!in.done() && !ended) {
        std::uint32_t delta;
        std::uint8_t first;
        if (!in.quantity(delta) || !in.byte(first)) return false;
        if (first == sysex || first == sysex_continued || first == meta) {
            std::uint8_t type = 0;
            if (first == meta && (!in.byte(type) || type & status_bit)) return false;
            std::uint32_t length;
            if (!in.quantity(length) || !in.skip(length)) return false;
            ended = first == meta && type == end_of_track;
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

} // namespace kaxo::media
