#include "media/jpeg_check.h"

#include "media/picture.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kaxo::media {

namespace {

constexpr std::uint8_t marker = 0xFF;
constexpr std::uint8_t soi = 0xD8;
constexpr std::uint8_t eoi = 0xD9;
constexpr std::uint8_t sos = 0xDA;
constexpr std::uint8_t dqt = 0xDB;
constexpr std::uint8_t dht = 0xC4;
constexpr std::uint8_t dri = 0xDD;
constexpr std::uint8_t sof_baseline = 0xC0;
constexpr std::uint8_t sof_extended = 0xC1;
constexpr std::uint8_t sof_progressive = 0xC2;
constexpr std::uint8_t app0 = 0xE0;
constexpr std::uint8_t app1 = 0xE1;
constexpr std::uint8_t app15 = 0xEF;
constexpr int max_tables = 4;
constexpr int max_sampling = 4;
constexpr int huffman_codes = 16;
constexpr int max_huffman_values = 256;

int u16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] << 8 | b[at + 1];
}

struct Frame {
    bool progressive = false;
    int components = 0;
    std::array<int, 4> ids{};
    std::array<int, 4> quantisation{};
};

// The tables defined so far, one bit for each number: the decoder uses a table that was never
// defined as if it had been.
struct Tables {
    unsigned quantisation = 0, dc = 0, ac = 0;
};

bool check_frame(std::span<const std::uint8_t> s, Frame& frame) {
    if (s.size() < 6 || s[0] != 8) return false;
    const int height = u16(s, 1), width = u16(s, 3), count = s[5];
    // The decoder allocates the whole picture before it reads a byte of it.
    if (!plausible_picture_size(width, height)) return false;
    if ((count != 1 && count != 3) || s.size() != 6 + 3 * static_cast<std::size_t>(count))
        return false;
    for (int c = 0; c < count; ++c) {
        const std::uint8_t* p = &s[6 + 3 * static_cast<std::size_t>(c)];
        const int h = p[1] >> 4, v = p[1] & 15;
        if (h < 1 || h > max_sampling || v < 1 || v > max_sampling || p[2] >= max_tables)
            return false;
        for (int k = 0; k < c; ++k) {
            if (frame.ids[static_cast<std::size_t>(k)] == p[0]) return false;
        }
        frame.ids[static_cast<std::size_t>(c)] = p[0];
        frame.quantisation[static_cast<std::size_t>(c)] = p[2];
    }
    // The decoder draws colour right only with full-size chroma under a luma of 1 x 1, 2 x 1,
    // 1 x 2 or 2 x 2 blocks: other layouts come out as noise (three equal samplings other than
    // 1 x 1, as ffmpeg writes them from RGB) or corrupt its heap (a luma of 4 x 1).
    if (count == 3) {
        const int luma = s[7];
        if (s[10] != 0x11 || s[13] != 0x11 ||
            (luma != 0x11 && luma != 0x21 && luma != 0x12 && luma != 0x22))
            return false;
    }
    frame.components = count;
    return true;
}

bool check_quantisation(std::span<const std::uint8_t> s, Tables& tables) {
    std::size_t at = 0;
    while (at < s.size()) {
        const int precision = s[at] >> 4, id = s[at] & 15;
        const std::size_t size = 1 + (precision ? 128 : 64);
        if (precision > 1 || id >= max_tables || s.size() - at < size) return false;
        tables.quantisation |= 1u << id;
        at += size;
    }
    return !s.empty();
}

bool check_huffman(std::span<const std::uint8_t> s, Tables& tables) {
    std::size_t at = 0;
    while (at < s.size()) {
        if (s.size() - at < 1 + huffman_codes) return false;
        const int kind = s[at] >> 4, id = s[at] & 15;
        if (kind > 1 || id >= max_tables) return false;
        int values = 0;
        for (int i = 0; i < huffman_codes; ++i)
            values += s[at + 1 + static_cast<std::size_t>(i)];
        if (values > max_huffman_values ||
            s.size() - at - 1 - huffman_codes < static_cast<std::size_t>(values))
            return false;
        (kind ? tables.ac : tables.dc) |= 1u << id;
        at += 1 + huffman_codes + static_cast<std::size_t>(values);
    }
    return !s.empty();
}

bool check_scan(std::span<const std::uint8_t> s, const Frame& frame, const Tables& tables) {
    if (frame.components == 0 || s.empty()) return false;
    for (int c = 0; c < frame.components; ++c) {
        if (!(tables.quantisation & 1u << frame.quantisation[static_cast<std::size_t>(c)]))
            return false;
    }
    const int count = s[0];
    if (count < 1 || count > frame.components ||
        s.size() != 1 + 2 * static_cast<std::size_t>(count) + 3)
        return false;
    const std::size_t tail = 1 + 2 * static_cast<std::size_t>(count);
    const int start = s[tail], end = s[tail + 1];
    if (start > 63 || end > 63 || start > end) return false;
    // A sequential scan codes every coefficient, whatever its header says.
    if (!frame.progressive && (start != 0 || end != 63 || s[tail + 2] != 0)) return false;
    // The DC coefficient is coded with a DC table, the others with an AC table; a progressive
    // scan may carry only one kind.
    const bool needs_dc = start == 0, needs_ac = end > 0;
    unsigned seen = 0;
    for (int c = 0; c < count; ++c) {
        const std::uint8_t id = s[1 + 2 * static_cast<std::size_t>(c)];
        const std::uint8_t selectors = s[2 + 2 * static_cast<std::size_t>(c)];
        // Each component at most once: the decoder keeps one state per component.
        bool known = false;
        for (int k = 0; k < frame.components; ++k) {
            if (frame.ids[static_cast<std::size_t>(k)] != id) continue;
            known = !(seen & 1u << k);
            seen |= 1u << k;
        }
        const int dc = selectors >> 4, ac = selectors & 15;
        if (!known || dc >= max_tables || ac >= max_tables ||
            (needs_dc && !(tables.dc & 1u << dc)) || (needs_ac && !(tables.ac & 1u << ac)))
            return false;
    }
    return true;
}

bool starts_with(std::span<const std::uint8_t> s, std::string_view text) {
    return s.size() >= text.size() && std::equal(text.begin(), text.end(), s.begin());
}

bool is_jfif(std::span<const std::uint8_t> s) {
    return starts_with(s, {"JFIF\0", 5});
}

bool is_exif(std::span<const std::uint8_t> s) {
    return starts_with(s, {"Exif\0", 5});
}

// The decoder wants its header among the application segments before the scan: the first APP0
// a JFIF one, every APP1 an Exif one. Without one it reads on to the end of the file, and when
// it gives up after a Huffman table it never frees the tables (8 MB for each file).
struct Header {
    bool seen = false, app0_seen = false;
    bool take(std::uint8_t kind, std::span<const std::uint8_t> s) {
        if (kind == app0 && !app0_seen) {
            app0_seen = true;
            if (!is_jfif(s)) return false;
        }
        if (kind == app1 && !is_exif(s)) return false;
        seen = true;
        return true;
    }
};

std::size_t skip_coded_data(std::span<const std::uint8_t> b, std::size_t at) {
    constexpr std::uint8_t first_restart = 0xD0, last_restart = 0xD7;
    while (at + 1 < b.size()) {
        if (b[at] == marker && b[at + 1] != 0 &&
            (b[at + 1] < first_restart || b[at + 1] > last_restart))
            return at;
        ++at;
    }
    return b.size();
}

} // namespace

bool jpeg_is_plausible(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != marker || b[1] != soi) return false;
    // A file cut short has lost its end marker.
    if (b[b.size() - 2] != marker || b[b.size() - 1] != eoi) return false;
    Frame frame;
    Tables tables;
    Header header;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != marker) return false;
        const std::uint8_t kind = b[at + 1];
        if (kind == marker) {
            ++at;
            continue;
        }
        if (kind == eoi) return false;
        const std::size_t length = static_cast<std::size_t>(u16(b, at + 2));
        if (length < 2 || b.size() - at - 2 < length) return false;
        const std::span<const std::uint8_t> segment = b.subspan(at + 4, length - 2);
        switch (kind) {
        case sof_baseline:
        case sof_extended:
        case sof_progressive:
            if (frame.components || !check_frame(segment, frame)) return false;
            frame.progressive = kind == sof_progressive;
            break;
        case dqt:
            if (!check_quantisation(segment, tables)) return false;
            break;
        case dht:
            if (!check_huffman(segment, tables)) return false;
            break;
        case dri:
            if (length != 4) return false;
            break;
        case sos:
            if (!header.seen || !check_scan(segment, frame, tables)) return false;
            // The coded data runs to the next marker that is neither a stuffed zero nor a
            // restart; progressive files define more tables and scans after it.
            at = skip_coded_data(b, at + 2 + length);
            if (at + 2 == b.size()) return true;
            continue;
        default:
            if (kind >= app0 && kind <= app15) {
                if (!header.take(kind, segment)) return false;
                break;
            }
            // Comments and extension segments are skipped; other frame kinds are not decoded.
            if ((kind >= 0xC3 && kind <= 0xCF && kind != dht) || kind < 0xC0) return false;
            break;
        }
        at += 2 + length;
    }
    return false;
}

std::vector<std::uint8_t> jpeg_for_decoder(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != marker || b[1] != soi) return {};
    // Version 1.1, no units, a density of 1 x 1, no thumbnail.
    constexpr std::uint8_t jfif[] = {marker, app0, 0, 16, 'J', 'F', 'I', 'F', 0,
                                     1,      1,    0, 0,  1,   0,   1,   0,   0};
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
    bool header = false;
    std::size_t at = 2;
    while (at + 4 <= b.size() && b[at] == marker && b[at + 1] != sos) {
        const std::uint8_t kind = b[at + 1];
        if (kind == marker) {
            ++at;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(u16(b, at + 2));
        if (length < 2 || b.size() - at - 2 < length) return {};
        if (kind >= app0 && kind <= app15) {
            const std::span<const std::uint8_t> segment = b.subspan(at + 4, length - 2);
            if ((kind == app0 && !is_jfif(segment)) || (kind == app1 && !is_exif(segment)))
                dropped.emplace_back(at, at + 2 + length);
            else
                header = true;
        }
        at += 2 + length;
    }
    if (header && dropped.empty()) return {};
    std::vector<std::uint8_t> out(b.begin(), b.begin() + 2);
    if (!header) out.insert(out.end(), std::begin(jfif), std::end(jfif));
    std::size_t from = 2;
    for (const auto& [begin, end] : dropped) {
        out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(from),
                   b.begin() + static_cast<std::ptrdiff_t>(begin));
        from = end;
    }
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(from), b.end());
    return out;
}

} // namespace kaxo::media
