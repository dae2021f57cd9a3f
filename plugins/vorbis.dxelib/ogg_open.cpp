#include "ogg_open.h"

#include "core/byte_reader.h"
#include "core/util.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace kaxo::vorbis {

namespace {

constexpr std::size_t serial_field = 14;

// The stream that a page, whose header is whole, belongs to.
std::uint32_t page_serial(const std::uint8_t* page) {
    ByteReader in({page, serial_field + 4});
    in.seek(serial_field);
    return in.le32();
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
        if (at == 0) serial = page_serial(page);
        const bool ours = page_serial(page) == serial;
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
    ByteReader in(page);
    in.seek(checksum_field);
    return page_checksum(page) == in.le32();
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
    bool counted_from = false;
    while (file.size() - at >= page_header) {
        const std::uint8_t* page = file.data() + at;
        const std::size_t segments = page[26];
        // Every page is of version 0: the decoder's seeking looks for pages by that byte too, and
        // fails its own checks on a stream with pages it can't find.
        if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0 ||
            file.size() - at - page_header < segments)
            return false;
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s)
            body += page[page_header + s];
        if (file.size() - at - page_header - segments < body ||
            !checksum_matches({page, page_header + segments + body}))
            return false;
        if (at == 0) serial = page_serial(page);
        if (page_serial(page) == serial) {
            for (std::size_t s = 0; s < segments; ++s)
                if (page[page_header + s] < 255 && ++packets > header_packets)
                    most += most_per_packet;
            std::uint64_t granule = 0;
            for (int i = 7; i >= 0; --i)
                granule = granule << 8 | page[6 + i];
            // A page on which no packet ends has no position. A stream cut from a live one
            // starts at the position where it was cut: the first page of sound sets where the
            // count of its samples begins, as long as the decoder's 32-bit sample numbers
            // (signed in places) still hold it.
            if (granule != ~std::uint64_t{0}) {
                constexpr std::uint64_t furthest_start = std::uint64_t{1} << 31;
                if (!counted_from && packets > header_packets) {
                    counted_from = true;
                    if (granule < furthest_start) most = std::max(most, granule);
                }
                if (granule < position || granule > most) return false;
                position = granule;
            }
            if (page[5] & last_page) ended = true;
        }
        at += page_header + segments + body;
    }
    return at == file.size() && ended;
}

// The decoder's way through the header packets: one page after another, whatever their stream,
// and a packet that goes on over pages that say so. Where the pages hold the header packets
// otherwise (a packet going on over a page that doesn't say so, or running past the file; an
// empty page or one of another version among them), the decoder would read bytes of other
// packets or page headers as packet data, so no packet comes.
class HeaderPages {
  public:
    explicit HeaderPages(std::span<const std::uint8_t> file) : file_(file) {}

    // The identification packet, which the first page must hold alone in 30 bytes.
    std::optional<std::span<const std::uint8_t>> identification() {
        constexpr std::uint8_t first_page = 2, flags_that_may_not = 1 | 4;
        if (!start_page() || !(flags_ & first_page) || (flags_ & flags_that_may_not) ||
            segments_.size() != 1 || segments_[0] != identification_size)
            return std::nullopt;
        const std::span<const std::uint8_t> packet = file_.subspan(at_, identification_size);
        at_ += identification_size;
        next_segment_ = none;
        return packet;
    }

    // The next packet, whole. The comment packet begins on the second page whatever its
    // flags; the setup packet begins on a page of its own only if that page doesn't say that
    // it goes on with a packet.
    std::optional<std::vector<std::uint8_t>> packet(bool on_any_page) {
        constexpr std::uint8_t continued = 1;
        if (next_segment_ == none) {
            if (!start_page() || (!on_any_page && (flags_ & continued))) return std::nullopt;
        }
        std::vector<std::uint8_t> packet;
        for (;;) {
            if (next_segment_ == none) {
                if (!start_page() || !(flags_ & continued)) return std::nullopt;
            }
            const std::size_t length = segments_[next_segment_++];
            packet.insert(packet.end(), file_.begin() + static_cast<std::ptrdiff_t>(at_),
                          file_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
            at_ += length;
            if (next_segment_ == segments_.size()) next_segment_ = none;
            if (length < 255) return packet;
        }
    }

  private:
    static constexpr std::size_t identification_size = 30;
    static constexpr std::size_t none = ~std::size_t{0};

    bool start_page() {
        constexpr std::size_t header = 27;
        if (file_.size() - at_ < header) return false;
        const std::uint8_t* page = file_.data() + at_;
        const std::size_t count = page[26];
        if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0 || count == 0 ||
            file_.size() - at_ - header < count)
            return false;
        flags_ = page[5];
        segments_ = file_.subspan(at_ + header, count);
        std::size_t body = 0;
        for (const std::uint8_t s : segments_)
            body += s;
        at_ += header + count;
        if (file_.size() - at_ < body) return false;
        next_segment_ = 0;
        return true;
    }

    std::span<const std::uint8_t> file_;
    std::size_t at_ = 0;
    std::uint8_t flags_ = 0;
    std::span<const std::uint8_t> segments_;
    std::size_t next_segment_ = none;
};

// The identification header's fields as the decoder takes them: channels and sample rate not
// 0, at most the decoder's 16 channels, a rate that fits in an int (ffmpeg too refuses larger
// ones), block sizes of 2^6 to 2^13 with the short one no longer than the long one, and the
// framing bit.
struct Identification {
    int channels = 0;
    std::uint32_t short_block = 0, long_block = 0;
};
std::optional<Identification> read_identification(std::span<const std::uint8_t> p) {
    constexpr int most_channels = 16, least_exponent = 6, most_exponent = 13;
    ByteReader in(p);
    const bool tagged = in.u8() == 1 && in.tag("vorbis");
    const std::uint32_t version = in.le32();
    const int channels = in.u8();
    const std::uint32_t rate = in.le32();
    in.skip(12); // the three bit rates
    const std::uint8_t block_sizes = in.u8(), framing = in.u8();
    if (!tagged || version != 0 || channels == 0 || channels > most_channels || rate == 0 ||
        rate > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) || !(framing & 1))
        return std::nullopt;
    const int short_exponent = block_sizes & 15, long_exponent = block_sizes >> 4;
    if (short_exponent < least_exponent || long_exponent > most_exponent ||
        short_exponent > long_exponent)
        return std::nullopt;
    return Identification{channels, 1u << short_exponent, 1u << long_exponent};
}

// The decoder reads the comment header's counts and lengths as they come and, when they run
// past the packet, frees comments that it never allocated or reads on for as long as a length
// says. A header whose vendor text, comment count or comment lengths exceed the packet is no
// header that it can read.
bool comments_fit(const std::vector<std::uint8_t>& p) {
    constexpr std::size_t tag = 7; // packet type 3 and "vorbis"
    if (p.size() < tag || p[0] != 3 || std::memcmp(p.data() + 1, "vorbis", 6) != 0) return false;
    ByteReader in(p);
    try {
        in.seek(tag);
        in.skip(in.le32());
        const std::uint32_t comments = in.le32();
        require(comments <= in.left() / 4);
        for (std::uint32_t i = 0; i < comments; ++i)
            in.skip(in.le32());
    } catch (const BadBytes&) {
        return false;
    }
    // The framing bit; a packet that ends before it passes.
    return in.left() == 0 || (in.u8() & 1);
}

// The setup packet's bits as the decoder takes them, least significant first: past the end
// of the packet every field reads as 0.
class SetupBits {
  public:
    explicit SetupBits(std::span<const std::uint8_t> packet) : packet_(packet) {}

    std::uint32_t get(int n) {
        if (valid_ < 0) return 0;
        if (valid_ < n) {
            // The decoder takes the longer fields in two parts, and loses what it has of one
            // when the packet ends inside.
            if (n > 24) {
                const std::uint32_t low = get(24);
                return low + (get(n - 24) << 24);
            }
            if (valid_ == 0) bits_ = 0;
            while (valid_ < n) {
                if (at_ == packet_.size()) {
                    valid_ = -1;
                    return 0;
                }
                bits_ += static_cast<std::uint32_t>(packet_[at_++]) << valid_;
                valid_ += 8;
            }
        }
        const std::uint32_t value = bits_ & ((1u << n) - 1);
        bits_ >>= n;
        valid_ -= n;
        return value;
    }
    bool ended() const { return valid_ < 0; }

  private:
    std::span<const std::uint8_t> packet_;
    std::size_t at_ = 7; // past packet type 5 and "vorbis"
    std::uint32_t bits_ = 0;
    int valid_ = 0;
};

// The number of bits that hold n, as the decoder counts them (0 for 0 and below).
int bit_count(std::int32_t n) {
    return n <= 0 ? 0 : std::bit_width(static_cast<std::uint32_t>(n));
}

// A double converted to int as the processor converts it: out of range, the lowest int.
int truncated(double v) {
    constexpr double limit = 2147483648.0;
    return v >= -limit && v < limit ? static_cast<int>(v) : std::numeric_limits<int>::min();
}

// The number of values per dimension of a lookup table of type 1, as the decoder computes it
// in floats and doubles (-1 where it finds none).
int lookup1_values(int entries, int dimensions) {
    const auto power = [&](int r) {
        return std::pow(static_cast<double>(static_cast<float>(r) + 1.0f),
                        static_cast<double>(dimensions));
    };
    const float log_entries =
        static_cast<float>(std::log(static_cast<double>(static_cast<float>(entries))));
    int r = truncated(
        std::floor(std::exp(static_cast<double>(log_entries / static_cast<float>(dimensions)))));
    if (truncated(std::floor(power(r))) <= entries) ++r;
    if (power(r) <= entries) return -1;
    if (truncated(std::floor(std::pow(static_cast<double>(static_cast<float>(r)),
                                      static_cast<double>(dimensions)))) > entries)
        return -1;
    return r;
}

// Whether code lengths make a code that the decoder can build: each length takes the first
// free leaf of its depth or above, as the decoder assigns them.
bool lengths_make_code(std::span<const std::uint8_t> lengths) {
    constexpr std::uint8_t no_code = 255;
    std::array<std::uint32_t, 32> available{};
    std::size_t k = 0;
    while (k < lengths.size() && lengths[k] == no_code)
        ++k;
    if (k == lengths.size()) return true;
    for (int i = 1; i <= lengths[k]; ++i)
        available[i] = 1u << (32 - i);
    for (std::size_t i = k + 1; i < lengths.size(); ++i) {
        if (lengths[i] == no_code) continue;
        int z = lengths[i];
        while (z > 0 && !available[z])
            --z;
        if (z == 0) return false;
        const std::uint32_t leaf = available[z];
        available[z] = 0;
        for (int y = lengths[i]; y > z; --y)
            available[y] = leaf + (1u << (32 - y));
    }
    return true;
}

// The decoder's allocations from its buffer as they come: setup tables from the front, work
// space from the back, freed in the reverse order.
class Allocations {
  public:
    // False once the decoder would hold more than it may.
    bool setup(std::uint64_t bytes) {
        setup_ += rounded(bytes);
        return fits();
    }
    bool work(std::uint64_t bytes) {
        work_ += rounded(bytes);
        return fits();
    }
    void free_work(std::uint64_t bytes) { work_ -= rounded(bytes); }
    std::uint64_t setup_total() const { return setup_; }
    std::uint64_t peak() const { return peak_; }

  private:
    static std::uint64_t rounded(std::uint64_t bytes) { return (bytes + 7) & ~std::uint64_t{7}; }
    bool fits() {
        peak_ = std::max(peak_, setup_ + work_);
        return peak_ <= most_decoder_memory;
    }
    std::uint64_t setup_ = 0, work_ = 0, peak_ = 0;
};

// Bounds on the sizes of the decoder's own records of a codebook, a floor, a residue, a
// mapping, a channel of a mapping and of the whole stream, which it allocates with the
// tables that they point to (Debian's build has 2,120, 1,596, 32, 48, 3 and 1,904 bytes; a
// codebook's record grows to 4,168 where its fast lookup holds ints). The unit tests and the
// fuzz harness hold the decoder's own count of its memory to what is planned from them.
constexpr std::uint64_t codebook_record = 4352, floor_record = 2048, residue_record = 64,
                        mapping_record = 64, mapping_channel_record = 4, stream_record = 4096;

struct Codebook {
    std::uint32_t dimensions = 0, entries = 0;
};

// Reads the codebooks as the decoder does, with what it allocates for each.
bool read_codebooks(SetupBits& bits, Allocations& memory, std::vector<Codebook>& codebooks) {
    constexpr std::uint8_t no_code = 255;
    // Codes longer than the decoder's fast lookup (its default of 10 bits) go into its sorted
    // tables as well.
    constexpr int fast_code_length = 10, longest_code = 32;
    const std::uint32_t count = bits.get(8) + 1;
    if (!memory.setup(codebook_record * count)) return false;
    std::vector<std::uint8_t> lengths;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (bits.get(8) != 0x42 || bits.get(8) != 0x43 || bits.get(8) != 0x56) return false;
        Codebook c;
        c.dimensions = bits.get(8);
        c.dimensions += bits.get(8) << 8;
        c.entries = bits.get(8);
        c.entries += bits.get(8) << 8;
        c.entries += bits.get(8) << 16;
        const bool ordered = bits.get(1) != 0;
        bool sparse = !ordered && bits.get(1) != 0;
        // A codebook of no entries gets no table from the C library's allocator, and the
        // decoder takes that as memory running out.
        if (c.entries == 0 || c.dimensions == 0) return false;
        if (!(sparse ? memory.work(c.entries) : memory.setup(c.entries))) return false;
        lengths.assign(c.entries, 0);
        std::uint32_t present = 0;
        if (ordered) {
            std::uint32_t entry = 0, length = bits.get(5) + 1;
            while (entry < c.entries) {
                const std::uint32_t n = bits.get(bit_count(static_cast<int>(c.entries - entry)));
                if (length >= longest_code || n > c.entries - entry) return false;
                std::fill_n(lengths.begin() + entry, n, static_cast<std::uint8_t>(length));
                entry += n;
                ++length;
            }
        } else {
            for (std::uint32_t j = 0; j < c.entries; ++j) {
                if (sparse && !bits.get(1)) {
                    lengths[j] = no_code;
                    continue;
                }
                lengths[j] = static_cast<std::uint8_t>(bits.get(5) + 1);
                ++present;
                if (lengths[j] == longest_code) return false;
            }
        }
        if (sparse && present >= c.entries >> 2) {
            if (!memory.setup(c.entries)) return false;
            memory.free_work(c.entries);
            sparse = false;
        }
        std::uint64_t sorted = present;
        if (!sparse)
            sorted = static_cast<std::uint64_t>(
                std::count_if(lengths.begin(), lengths.end(),
                              [](std::uint8_t l) { return l > fast_code_length && l != no_code; }));
        if (!sparse) {
            if (!memory.setup(std::uint64_t{4} * c.entries)) return false;
        } else if (sorted > 0) {
            if (!memory.setup(sorted) || !memory.work(4 * sorted) || !memory.work(4 * sorted))
                return false;
        }
        if (!lengths_make_code(lengths)) return false;
        if (sorted > 0 && (!memory.setup(4 * (sorted + 1)) || !memory.setup(4 * (sorted + 1))))
            return false;
        if (sparse) {
            memory.free_work(4 * sorted);
            memory.free_work(4 * sorted);
            memory.free_work(c.entries);
        }

        const std::uint32_t lookup_type = bits.get(4);
        if (lookup_type > 2) return false;
        if (lookup_type > 0) {
            bits.get(32); // the least value
            bits.get(32); // the step between values
            const int value_bits = static_cast<int>(bits.get(4)) + 1;
            bits.get(1); // whether values add up
            std::uint64_t values = 0;
            if (lookup_type == 1) {
                const int per_dimension =
                    lookup1_values(static_cast<int>(c.entries), static_cast<int>(c.dimensions));
                if (per_dimension < 0) return false;
                values = static_cast<std::uint64_t>(per_dimension);
            } else {
                values = std::uint64_t{c.entries} * c.dimensions;
            }
            if (values == 0 || !memory.work(2 * values)) return false;
            for (std::uint64_t j = 0; j < values && !bits.ended(); ++j)
                bits.get(value_bits);
            if (lookup_type == 1) {
                // The decoder expands the table for every entry that it decodes, with one
                // index into the values per dimension, which must fit in 32 bits.
                const std::uint64_t expanded = sparse ? sorted : c.entries;
                if (expanded > 0) {
                    if (!memory.setup(4 * expanded * c.dimensions)) return false;
                    std::uint32_t step = 1;
                    for (std::uint32_t k = 0; k + 1 < c.dimensions; ++k) {
                        if (step > std::numeric_limits<std::uint32_t>::max() / values) return false;
                        step *= static_cast<std::uint32_t>(values);
                    }
                }
            } else if (!memory.setup(4 * values)) {
                return false;
            }
            memory.free_work(2 * values);
        }
        codebooks.push_back(c);
    }
    return true;
}

struct Floors {
    std::uint32_t count = 0;
    std::uint32_t most_points = 0;
};

// Reads the floors as the decoder does: each of type 1 (it reads no other), its books among
// the codebooks, no two of its points at the same place.
bool read_floors(SetupBits& bits, Allocations& memory, std::size_t codebooks, Floors& floors) {
    floors.count = bits.get(6) + 1;
    if (!memory.setup(floor_record * floors.count)) return false;
    for (std::uint32_t i = 0; i < floors.count; ++i) {
        if (bits.get(16) != 1) return false;
        const std::uint32_t partitions = bits.get(5);
        std::array<std::uint32_t, 32> partition_class{};
        int most_class = -1;
        for (std::uint32_t j = 0; j < partitions; ++j) {
            partition_class[j] = bits.get(4);
            most_class = std::max(most_class, static_cast<int>(partition_class[j]));
        }
        std::array<std::uint32_t, 16> class_dimensions{};
        for (int j = 0; j <= most_class; ++j) {
            class_dimensions[j] = bits.get(3) + 1;
            const std::uint32_t subclasses = bits.get(2);
            if (subclasses && bits.get(8) >= codebooks) return false;
            for (std::uint32_t k = 0; k < 1u << subclasses; ++k)
                if (static_cast<int>(bits.get(8)) - 1 >= static_cast<int>(codebooks)) return false;
        }
        bits.get(2); // the multiplier
        const int range_bits = static_cast<int>(bits.get(4));
        std::vector<std::uint32_t> points{0, 1u << range_bits};
        for (std::uint32_t j = 0; j < partitions; ++j)
            for (std::uint32_t k = 0; k < class_dimensions[partition_class[j]]; ++k)
                points.push_back(bits.get(range_bits));
        floors.most_points =
            std::max(floors.most_points, static_cast<std::uint32_t>(points.size()));
        std::sort(points.begin(), points.end());
        if (std::adjacent_find(points.begin(), points.end()) != points.end()) return false;
    }
    return true;
}

struct Residue {
    std::uint32_t type = 0, begin = 0, end = 0, part_size = 0;
};

// Reads the residues as the decoder does, with the table of classifications that it computes
// for every entry of the classifying codebook.
bool read_residues(SetupBits& bits, Allocations& memory, const std::vector<Codebook>& codebooks,
                   std::vector<Residue>& residues) {
    const std::uint32_t count = bits.get(6) + 1;
    if (!memory.setup(residue_record * count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        Residue r;
        r.type = bits.get(16);
        if (r.type > 2) return false;
        r.begin = bits.get(24);
        r.end = bits.get(24);
        if (r.end < r.begin) return false;
        r.part_size = bits.get(24) + 1;
        const std::uint32_t classifications = bits.get(6) + 1;
        const std::uint32_t classbook = bits.get(8);
        if (classbook >= codebooks.size()) return false;
        std::vector<std::uint32_t> cascade(classifications);
        for (std::uint32_t& c : cascade) {
            const std::uint32_t low = bits.get(3);
            c = bits.get(1) ? bits.get(5) * 8 + low : low;
        }
        constexpr std::uint64_t books_per_classification = 8 * sizeof(std::int16_t);
        if (!memory.setup(books_per_classification * classifications)) return false;
        for (const std::uint32_t c : cascade)
            for (int k = 0; k < 8; ++k)
                if ((c & 1u << k) && bits.get(8) >= codebooks.size()) return false;
        const Codebook& book = codebooks[classbook];
        const std::uint64_t row = (std::uint64_t{book.dimensions} + 7) & ~std::uint64_t{7};
        if (!memory.setup(sizeof(void*) * std::uint64_t{book.entries}) ||
            !memory.setup(row * book.entries))
            return false;
        residues.push_back(r);
    }
    return true;
}

// Reads the mappings and the modes as the decoder does.
bool read_mappings_and_modes(SetupBits& bits, Allocations& memory, int channels,
                             const Floors& floors, std::size_t residues) {
    const std::uint32_t count = bits.get(6) + 1;
    if (!memory.setup(mapping_record * count)) return false;
    const int channel_bits = bit_count(channels - 1);
    const auto channel_count = static_cast<std::uint32_t>(channels);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (bits.get(16) != 0 || !memory.setup(mapping_channel_record * channel_count))
            return false;
        const std::uint32_t submaps = bits.get(1) ? bits.get(4) + 1 : 1;
        if (bits.get(1)) {
            const std::uint32_t steps = bits.get(8) + 1;
            if (steps > channel_count) return false;
            for (std::uint32_t k = 0; k < steps; ++k) {
                const std::uint32_t magnitude = bits.get(channel_bits);
                const std::uint32_t angle = bits.get(channel_bits);
                if (magnitude >= channel_count || angle >= channel_count || magnitude == angle)
                    return false;
            }
        }
        if (bits.get(2) != 0) return false;
        if (submaps > 1)
            for (std::uint32_t j = 0; j < channel_count; ++j)
                if (bits.get(4) >= submaps) return false;
        for (std::uint32_t j = 0; j < submaps; ++j) {
            bits.get(8); // unused
            if (bits.get(8) >= floors.count || bits.get(8) >= residues) return false;
        }
    }
    const std::uint32_t modes = bits.get(6) + 1;
    for (std::uint32_t i = 0; i < modes; ++i) {
        bits.get(1); // the block size
        if (bits.get(16) != 0 || bits.get(16) != 0 || bits.get(8) >= count) return false;
    }
    return true;
}

} // namespace

std::optional<DecoderMemory> decoder_memory(std::span<const std::uint8_t> file) {
    HeaderPages pages(file);
    const auto identification_packet = pages.identification();
    if (!identification_packet) return std::nullopt;
    const auto id = read_identification(*identification_packet);
    if (!id) return std::nullopt;
    const auto comments = pages.packet(true);
    if (!comments || !comments_fit(*comments)) return std::nullopt;
    const auto setup = pages.packet(false);
    if (!setup || setup->size() < 7 || (*setup)[0] != 5 ||
        std::memcmp(setup->data() + 1, "vorbis", 6) != 0)
        return std::nullopt;

    // The vendor text and the comments, each with its NUL, and the list of comments.
    Allocations memory;
    {
        // The header fits, as checked above.
        ByteReader in(*comments);
        in.seek(7);
        const std::uint32_t vendor = in.le32();
        in.skip(vendor);
        const std::uint32_t count = in.le32();
        if (!memory.setup(vendor + std::uint64_t{1}) || !memory.setup(std::uint64_t{8} * count))
            return std::nullopt;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t length = in.le32();
            in.skip(length);
            if (!memory.setup(length + std::uint64_t{1})) return std::nullopt;
        }
    }

    SetupBits bits(*setup);
    std::vector<Codebook> codebooks;
    if (!read_codebooks(bits, memory, codebooks)) return std::nullopt;
    // Time domain transforms, which must all be 0.
    const std::uint32_t transforms = bits.get(6) + 1;
    for (std::uint32_t i = 0; i < transforms; ++i)
        if (bits.get(16) != 0) return std::nullopt;
    Floors floors;
    std::vector<Residue> residues;
    if (!read_floors(bits, memory, codebooks.size(), floors) ||
        !read_residues(bits, memory, codebooks, residues) ||
        !read_mappings_and_modes(bits, memory, id->channels, floors, residues.size()))
        return std::nullopt;

    // Each channel's samples, its window's overlap and its floor's points; the transform's
    // tables of both block sizes.
    const std::uint64_t long_block = id->long_block;
    for (int i = 0; i < id->channels; ++i)
        if (!memory.setup(4 * long_block) || !memory.setup(4 * long_block / 2) ||
            !memory.setup(2 * std::uint64_t{floors.most_points}))
            return std::nullopt;
    for (const std::uint64_t n : {std::uint64_t{id->short_block}, long_block})
        if (!memory.setup(4 * n / 2) || !memory.setup(4 * n / 2) || !memory.setup(4 * n / 4) ||
            !memory.setup(4 * n / 2) || !memory.setup(2 * n / 8))
            return std::nullopt;
    if (!memory.setup(stream_record)) return std::nullopt;

    // While decoding: the inverse transform's half block, or each channel's classifications
    // of the residue's partitions, which the decoder reckons by half the long block but reads
    // for the whole block in a residue of type 2.
    std::uint64_t work = 4 * long_block / 2;
    for (const Residue& r : residues) {
        const std::uint32_t size = r.type == 2 ? id->long_block : id->long_block / 2;
        const std::uint32_t read = std::min(r.end, size) - std::min(r.begin, size);
        const std::uint64_t partitions = read / r.part_size;
        const auto channels = static_cast<std::uint64_t>(id->channels);
        work = std::max(work, channels * (sizeof(void*) + partitions * sizeof(void*)));
    }
    const std::uint64_t total = std::max(memory.peak(), memory.setup_total() + work);
    if (total > most_decoder_memory) return std::nullopt;
    return DecoderMemory{static_cast<std::size_t>(memory.setup_total()),
                         static_cast<std::size_t>(work), static_cast<std::size_t>(total)};
}

void Decoder::reset() noexcept {
    stream_.reset();
    memory_.reset();
    file_ = Buffer();
}

Decoder open_ogg(const char* path, int* error) {
    *error = VORBIS_invalid_setup;
    Decoder ogg;
    ogg.file_ = read_file(path);
    const std::span<const std::uint8_t> file = ogg.file_.bytes();
    if (!ogg.file_ || file.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !pages_whole(file))
        return {};
    const auto memory = decoder_memory(file);
    if (!memory) return {};
    ogg.memory_ = std::make_unique<std::uint8_t[]>(memory->total);
    const stb_vorbis_alloc buffer{reinterpret_cast<char*>(ogg.memory_.get()),
                                  static_cast<int>(memory->total)};
    *error = 0;
    ogg.stream_.reset(
        stb_vorbis_open_memory(file.data(), static_cast<int>(file.size()), error, &buffer));
    if (!ogg.stream_) return {};
    return ogg;
}

} // namespace kaxo::vorbis
