#include "media/sample_check.h"

#include "core/byte_reader.h"
#include "core/streams.h"

#include <allegro.h>

#include <cstring>
#include <limits>
#include <optional>

namespace kaxo::media {

namespace {

constexpr std::size_t riff_header = 12, chunk_header = 8, format_bytes = 16;
constexpr std::uint16_t plain_pcm = 1, extensible = 0xFFFE;
constexpr std::uint32_t unknown_length = 0xFFFFFFFF;
// An extensible format chunk's sub-format of plain samples: the tag 1 in Microsoft's GUID.
constexpr std::size_t extensible_bytes = 40, sub_format_at = 24;
constexpr std::uint8_t pcm_guid[] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void put_le32(std::uint8_t* p, std::size_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Buffer shaped_wav(std::span<const std::uint8_t> file) {
    ByteReader in(file);
    require(in.tag("RIFF"));
    in.skip(4);
    require(in.tag("WAVE"));
    std::optional<std::span<const std::uint8_t>> format, data;
    while (in.left() >= chunk_header) {
        const std::span<const std::uint8_t> name = in.take(4);
        const bool is_data = ByteReader(name).tag("data");
        std::size_t length = in.le32();
        // A writer to a pipe cannot go back to write the length of its sound, and leaves the
        // largest one: the sound runs to the end of the file.
        if (length == unknown_length && is_data) length = in.left();
        const std::span<const std::uint8_t> body = in.take(length);
        if (!format && ByteReader(name).tag("fmt ")) format = body;
        if (!data && is_data) data = body;
        // The sound is whole: what follows it is no part of it, be it a tag appended after the
        // RIFF chunk or a note cut short.
        if (format && data) break;
        // The pad byte after an odd length may be missing at the very end of the file.
        if (length & 1 && in.left() > 0) in.skip(1);
    }
    require(format && format->size() >= format_bytes && data);
    // A last frame cut short is no sound to other readers; the media library would fill it up
    // with zeros, a click at full swing.
    ByteReader fields(*format);
    fields.skip(2);
    const std::size_t channels = fields.le16();
    // The library keeps the rate in an int; ffmpeg refuses 0 and what an int cannot hold.
    const std::uint32_t rate = fields.le32();
    require(rate > 0 && rate <= static_cast<std::uint32_t>(std::numeric_limits<int>::max()));
    fields.skip(6);
    const std::size_t bits = fields.le16();
    const std::size_t frame = channels * ((bits + 7) / 8);
    if (frame > 0) data = data->first(data->size() - data->size() % frame);
    Buffer shaped = Buffer::allocate(riff_header + 2 * chunk_header + format_bytes + data->size());
    if (!shaped) return {};
    std::uint8_t* out = shaped.data();
    std::memcpy(out, "RIFF", 4);
    put_le32(out + 4, shaped.size() - 8);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    put_le32(out + 16, format_bytes);
    std::memcpy(out + 20, format->data(), format_bytes);
    // Plain samples in the extensible chunk that writers use for other channel layouts are
    // plain samples to the reader too.
    if (ByteReader(*format).le16() == extensible && format->size() >= extensible_bytes &&
        std::memcmp(format->data() + sub_format_at, pcm_guid, sizeof pcm_guid) == 0) {
        out[20] = plain_pcm;
        out[21] = 0;
    }
    std::memcpy(out + 36, "data", 4);
    put_le32(out + 40, data->size());
    std::memcpy(out + 44, data->data(), data->size());
    return shaped;
}

} // namespace

Buffer wav_for_reader(std::span<const std::uint8_t> file) {
    try {
        return shaped_wav(file);
    } catch (const BadBytes&) {
        return {};
    }
}

SAMPLE* load_checked_wav(Buffer file) {
    if (!file) return nullptr;
    Buffer shaped = wav_for_reader(file.bytes());
    file = Buffer();
    if (!shaped) return nullptr;
    PACKFILE* stream = open_memory_stream(std::move(shaped));
    if (!stream) return nullptr;
    SAMPLE* sample = load_wav_pf(stream);
    pack_fclose(stream);
    return sample;
}

} // namespace kaxo::media
