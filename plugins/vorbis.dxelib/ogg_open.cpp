#include "ogg_open.h"

#include "core/util.h"

#include <array>
#include <cstring>
#include <span>
#include <vector>

namespace kaxo::vorbis {

namespace {

std::uint32_t little_endian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

// The first packets of the file's first logical stream, as far as the file holds them whole.
std::vector<std::vector<std::uint8_t>> first_packets(std::span<const std::uint8_t> file,
                                                     std::size_t count) {
    constexpr std::size_t page_header = 27;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::uint8_t> packet;
    std::uint32_t serial = 0;
    for (std::size_t at = 0; packets.size() < count && file.size() - at >= page_header;) {
        const std::uint8_t* page = file.data() + at;
        if (std::memcmp(page, "OggS", 4) != 0) break;
        const std::size_t segments = page[26];
        if (file.size() - at - page_header < segments) break;
        const std::uint8_t* lacing = page + page_header;
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s)
            body += lacing[s];
        if (file.size() - at - page_header - segments < body) break;
        if (at == 0) serial = little_endian32(page + 14);
        const bool ours = little_endian32(page + 14) == serial;
        const std::uint8_t* data = lacing + segments;
        for (std::size_t s = 0; ours && s < segments && packets.size() < count; ++s) {
            packet.insert(packet.end(), data, data + lacing[s]);
            data += lacing[s];
            if (lacing[s] < 255) packets.push_back(std::move(packet)), packet.clear();
        }
        at += page_header + segments + body;
    }
    return packets;
}

constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = r & 0x80000000U ? r << 1 ^ 0x04C11DB7U : r << 1;
        table[i] = r;
    }
    return table;
}();

bool checksum_matches(std::span<const std::uint8_t> page) {
    return page_checksum(page) == little_endian32(page.data() + checksum_field);
}

} // namespace

std::uint32_t page_checksum(std::span<const std::uint8_t> page) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const bool in_field = i >= checksum_field && i < checksum_field + 4;
        const std::uint8_t b = in_field ? 0 : page[i];
        crc = crc << 8 ^ crc_table[(crc >> 24 ^ b) & 0xFF];
    }
    return crc;
}

namespace {

// Whether the file is pages from end to end and its first stream ends with a last page: the
// decoder measures the stream and seeks in it by the positions of its pages, and fails its own
// checks in a file that is cut short or damaged in between. Seeking passes over a page whose
// checksum is wrong, which playing does not, and then fails the same checks: every page must
// be whole. So it does when a page's position goes back or lies beyond the samples that the
// packets up to it can hold, at most half the long block each.
bool pages_whole(std::span<const std::uint8_t> file) {
    constexpr std::size_t page_header = 27, header_packets = 3;
    constexpr std::uint8_t last_page = 4;
    constexpr std::size_t block_sizes_at = 28;
    constexpr int largest_block_exponent = 13;
    const auto identification = first_packets(file, 1);
    if (identification.empty() || identification[0].size() <= block_sizes_at) return false;
    const int long_block_exponent = identification[0][block_sizes_at] >> 4;
    if (long_block_exponent > largest_block_exponent) return false;
    const std::uint64_t most_per_packet = (std::uint64_t{1} << long_block_exponent) / 2;
    bool ended = false;
    std::uint32_t serial = 0;
    std::size_t at = 0, packets = 0;
    std::uint64_t position = 0, most = 0;
    while (file.size() - at >= page_header) {
        const std::uint8_t* page = file.data() + at;
        const std::size_t segments = page[26];
        if (std::memcmp(page, "OggS", 4) != 0 || file.size() - at - page_header < segments)
            return false;
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s)
            body += page[page_header + s];
        if (file.size() - at - page_header - segments < body ||
            !checksum_matches({page, page_header + segments + body}))
            return false;
        if (at == 0) serial = little_endian32(page + 14);
        if (little_endian32(page + 14) == serial) {
            for (std::size_t s = 0; s < segments; ++s)
                if (page[page_header + s] < 255 && ++packets > header_packets)
                    most += most_per_packet;
            std::uint64_t granule = 0;
            for (int i = 7; i >= 0; --i)
                granule = granule << 8 | page[6 + i];
            // A page on which no packet ends has no position.
            if (granule != ~std::uint64_t{0}) {
                if (granule < position || granule > most) return false;
                position = granule;
            }
            if (page[5] & last_page) ended = true;
        }
        at += page_header + segments + body;
    }
    return at == file.size() && ended;
}

// The decoder reads the comment header's counts and lengths as they come and, when they run
// past the packet, frees comments that it never allocated. A header whose vendor text,
// comment count or comment lengths exceed the packet is no header that it can read.
bool comments_fit(std::span<const std::uint8_t> file) {
    const auto packets = first_packets(file, 2);
    if (packets.size() < 2) return false;
    const std::vector<std::uint8_t>& p = packets[1];
    constexpr std::size_t tag = 7; // packet type 3 and "vorbis"
    std::size_t at = tag;
    auto field = [&](std::uint32_t& value) {
        if (p.size() - at < 4) return false;
        value = little_endian32(p.data() + at);
        at += 4;
        return true;
    };
    std::uint32_t length = 0, comments = 0;
    if (p.size() < tag || !field(length) || length > p.size() - at) return false;
    at += length;
    if (!field(comments) || comments > (p.size() - at) / 4) return false;
    for (std::uint32_t i = 0; i < comments; ++i) {
        if (!field(length) || length > p.size() - at) return false;
        at += length;
    }
    return true;
}

} // namespace

Decoder open_ogg(const char* path, int* error) {
    *error = 0;
    const Buffer file = read_file(path);
    if (!file || !pages_whole(file.bytes()) || !comments_fit(file.bytes())) {
        *error = VORBIS_invalid_setup;
        return nullptr;
    }
    return Decoder(stb_vorbis_open_filename(path, error, nullptr));
}

} // namespace kaxo::vorbis
