#include "media/voc_load.h"

#include "core/byte_reader.h"

#include <allegro.h>

#include <cstring>
#include <optional>
#include <vector>

namespace kaxo::media {

namespace {

constexpr char magic[] = "Creative Voice File\x1A";
constexpr std::size_t magic_size = sizeof magic - 1;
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
    std::size_t size() const { return bytes_.size(); }
    // Forgets what was added after the first `size` bytes.
    void truncate(std::size_t size) { bytes_.resize(size); }

    bool add(std::span<const std::uint8_t> data) {
        if (format_->bits == 8) return append(data);
        const std::size_t values = data.size() / 2;
        if (!room(values * 2)) return false;
        ByteReader in(data);
        for (std::size_t i = 0; i < values; ++i) {
            // Signed in the file, unsigned with silence at 0x8000 in the library.
            const auto v = static_cast<std::uint16_t>(in.le16() ^ 0x8000);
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
    bool append(std::span<const std::uint8_t> data) {
        if (!room(data.size())) return false;
        bytes_.insert(bytes_.end(), data.begin(), data.end());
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

// sox writes the length of a typed sound block 8 bytes short, as if its header were 4 bytes and
// not 12, so that the last 8 bytes of its sound and the terminator follow the block as it
// stands. sox and ffmpeg read those bytes as a block, which in most files runs past the end, so
// that the sound they decode is the one that the length holds; so is the reader's.
constexpr std::size_t sox_short_by = 8;

bool may_be_sox_tail(const ByteReader& in) {
    return in.left() == sox_short_by + 1 && in.bytes().back() == terminator;
}

} // namespace

SAMPLE* load_voc_bytes(std::span<const std::uint8_t> b) {
    Collector collected;
    // The sound before what may be sox's tail, kept for when that tail reads as no blocks.
    std::optional<std::size_t> before_sox_tail;
    try {
        ByteReader in(b);
        require(std::memcmp(in.take(magic_size).data(), magic, magic_size) == 0);
        const std::size_t first_block = in.le16();
        require(first_block >= in.at());
        in.seek(first_block);
        // The format that an extended block gives the next sound block, which then ignores its
        // own.
        Format announced;
        bool has_announced = false;
        while (in.left() > 0) {
            const std::uint8_t type = in.u8();
            if (type == terminator) break;
            const std::size_t size = in.le24();
            ByteReader block(in.take(size));
            switch (type) {
            case sound: {
                const std::uint8_t time_constant = block.u8();
                require(block.u8() == pcm_8);
                Format f{8, false, rate_of_time_constant(time_constant)};
                if (has_announced) f = announced;
                has_announced = false;
                require(collected.begin(f) && collected.add(block.take(block.left())));
                break;
            }
            case continuation:
                require(collected.started() && collected.add(block.take(block.left())));
                break;
            case silence: {
                const std::size_t frames = block.le16() + std::size_t{1};
                const std::uint8_t time_constant = block.u8();
                require(collected.started() ||
                        collected.begin({8, false, rate_of_time_constant(time_constant)}));
                require(collected.add_silence(frames));
                break;
            }
            case extended: {
                const std::uint32_t tc = block.le16();
                require(block.u8() == pcm_8);
                const bool stereo = block.u8() != 0;
                const std::uint32_t divisor = (stereo ? 2 : 1) * (65536 - tc);
                const std::uint32_t rate = 256000000 / divisor;
                require(rate <= most_rate);
                announced = Format{8, stereo, static_cast<int>(rate)};
                has_announced = true;
                break;
            }
            case typed_sound: {
                const std::uint32_t rate = block.le32();
                const int bits = block.u8(), channels = block.u8();
                const std::uint32_t codec = block.le16();
                block.skip(4);
                const bool pcm = (bits == 8 && codec == pcm_8) || (bits == 16 && codec == pcm_16);
                require(pcm && (channels == 1 || channels == 2) && rate != 0 && rate <= most_rate);
                require(collected.begin({bits, channels == 2, static_cast<int>(rate)}) &&
                        collected.add(block.take(block.left())));
                // The bytes may still be blocks of another writer's, which are read as such.
                if (may_be_sox_tail(in)) before_sox_tail = collected.size();
                break;
            }
            // Markers, texts, repeats and kinds of block of no known meaning: the sound is
            // played once, as it stands.
            default: break;
            }
        }
        return collected.finish();
    } catch (const BadBytes&) {
        if (!before_sox_tail) return nullptr;
        collected.truncate(*before_sox_tail);
        return collected.finish();
    }
}

} // namespace kaxo::media
