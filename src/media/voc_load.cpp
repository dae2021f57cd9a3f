#include "media/voc_load.h"

#include <allegro.h>

#include <cstring>
#include <optional>
#include <vector>

namespace kaxo::media {

namespace {

constexpr char magic[] = "Creative Voice File\x1A";
constexpr std::size_t magic_size = sizeof magic - 1;
constexpr std::size_t block_header = 4;
// More sound than this is refused: silence blocks could otherwise ask for any amount.
constexpr std::size_t max_bytes = std::size_t{1} << 28;

enum Block : std::uint8_t {
    terminator = 0,
    sound = 1,
    continuation = 2,
    silence = 3,
    extended = 8,
    typed_sound = 9,
};
constexpr std::uint8_t pcm_8 = 0, pcm_16 = 4;

std::uint32_t le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

struct Format {
    int bits = 8;
    bool stereo = false;
    int frequency = 0;
    bool operator==(const Format&) const = default;
};

// The sound collected so far, in the media library's layout: unsigned values, channels
// interleaved.
class Collector {
  public:
    // False when `f` differs from the format of the sound before it.
    bool begin(const Format& f) {
        if (format_ && !(*format_ == f)) return false;
        format_ = f;
        return true;
    }
    bool started() const { return format_.has_value(); }

    bool add(const std::uint8_t* data, std::size_t size) {
        if (format_->bits == 8) return append(data, size);
        const std::size_t values = size / 2;
        if (!room(values * 2)) return false;
        for (std::size_t i = 0; i < values; ++i) {
            // Signed in the file, unsigned with silence at 0x8000 in the library.
            const auto v = static_cast<std::uint16_t>(le(data + 2 * i, 2) ^ 0x8000);
            bytes_.push_back(static_cast<std::uint8_t>(v));
            bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        return true;
    }

    bool add_silence(std::size_t frames) {
        const std::size_t values = frames * (format_->stereo ? 2 : 1);
        const std::size_t size = values * static_cast<std::size_t>(format_->bits / 8);
        if (!room(size)) return false;
        for (std::size_t i = 0; i < values; ++i) {
            if (format_->bits == 8) {
                bytes_.push_back(0x80);
            } else {
                bytes_.push_back(0x00);
                bytes_.push_back(0x80);
            }
        }
        return true;
    }

    SAMPLE* finish() const {
        if (!format_ || format_->frequency <= 0) return nullptr;
        const std::size_t frame =
            static_cast<std::size_t>(format_->bits / 8) * (format_->stereo ? 2 : 1);
        const std::size_t frames = bytes_.size() / frame;
        if (frames == 0) return nullptr;
        SAMPLE* s = create_sample(format_->bits, format_->stereo ? 1 : 0, format_->frequency,
                                  static_cast<int>(frames));
        if (s) std::memcpy(s->data, bytes_.data(), frames * frame);
        return s;
    }

  private:
    bool room(std::size_t size) const { return size <= max_bytes - bytes_.size(); }
    bool append(const std::uint8_t* data, std::size_t size) {
        if (!room(size)) return false;
        bytes_.insert(bytes_.end(), data, data + size);
        return true;
    }

    std::optional<Format> format_;
    std::vector<std::uint8_t> bytes_;
};

// The highest sample rate taken, in samples a second: the sound library works in thousandths
// of them in an int.
constexpr std::uint32_t most_rate = 1000000;

int rate_of_time_constant(std::uint32_t tc) {
    return static_cast<int>(1000000 / (256 - (tc & 0xFF)));
}

} // namespace

SAMPLE* load_voc_bytes(std::span<const std::uint8_t> b) {
    if (b.size() < magic_size + 2 || std::memcmp(b.data(), magic, magic_size) != 0) return nullptr;
    std::size_t at = le(b.data() + magic_size, 2);
    if (at < magic_size + 2) return nullptr;
    Collector collected;
    // The format that an extended block gives the next sound block, which then ignores its own.
    Format announced;
    bool has_announced = false;
    while (at < b.size()) {
        const std::uint8_t type = b[at];
        if (type == terminator) break;
        // No kind of block lies beyond the typed sound: what follows is not part of the sound.
        // sox writes the length of a typed block 8 bytes short, leaving those bytes and the
        // terminator as one such block whose length runs past the end.
        if (type > typed_sound) break;
        if (b.size() - at < block_header) return nullptr;
        const std::size_t size = le(b.data() + at + 1, 3);
        const std::uint8_t* data = b.data() + at + block_header;
        if (b.size() - at - block_header < size) return nullptr; // cut short
        at += block_header + size;
        switch (type) {
        case sound: {
            if (size < 2 || data[1] != pcm_8) return nullptr;
            Format f{8, false, rate_of_time_constant(data[0])};
            if (has_announced) f = announced;
            has_announced = false;
            if (!collected.begin(f) || !collected.add(data + 2, size - 2)) return nullptr;
            break;
        }
        case continuation:
            if (!collected.started() || !collected.add(data, size)) return nullptr;
            break;
        case silence: {
            if (size < 3) return nullptr;
            if (!collected.started() &&
                !collected.begin({8, false, rate_of_time_constant(data[2])}))
                return nullptr;
            if (!collected.add_silence(le(data, 2) + 1)) return nullptr;
            break;
        }
        case extended: {
            if (size < 4 || data[2] != pcm_8) return nullptr;
            const bool stereo = data[3] != 0;
            const std::uint32_t tc = le(data, 2);
            const std::uint32_t divisor = (stereo ? 2 : 1) * (65536 - tc);
            const std::uint32_t rate = 256000000 / divisor;
            if (rate > most_rate) return nullptr;
            announced = Format{8, stereo, static_cast<int>(rate)};
            has_announced = true;
            break;
        }
        case typed_sound: {
            if (size < 12) return nullptr;
            const std::uint32_t rate = le(data, 4);
            const int bits = data[4], channels = data[5];
            const std::uint32_t codec = le(data + 6, 2);
            const bool pcm = (bits == 8 && codec == pcm_8) || (bits == 16 && codec == pcm_16);
            if (!pcm || (channels != 1 && channels != 2) || rate == 0 || rate > most_rate)
                return nullptr;
            if (!collected.begin({bits, channels == 2, static_cast<int>(rate)}) ||
                !collected.add(data + 12, size - 12))
                return nullptr;
            break;
        }
        default: break; // markers, texts and repeats: the sound is played once, as it stands
        }
    }
    return collected.finish();
}

} // namespace kaxo::media
