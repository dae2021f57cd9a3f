#include "media/jpeg_check.h"

#include "media/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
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
constexpr std::uint8_t dnl = 0xDC;
constexpr std::uint8_t first_restart = 0xD0;
constexpr std::uint8_t last_restart = 0xD7;
constexpr std::uint8_t sof_baseline = 0xC0;
constexpr std::uint8_t sof_extended = 0xC1;
constexpr std::uint8_t sof_progressive = 0xC2;
constexpr std::uint8_t app0 = 0xE0;
constexpr std::uint8_t app1 = 0xE1;
constexpr std::uint8_t app14 = 0xEE;
constexpr std::uint8_t app15 = 0xEF;
constexpr int max_tables = 4;
constexpr int max_sampling = 4;
constexpr int huffman_codes = 16;
constexpr int max_huffman_values = 256;

int u16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] << 8 | b[at + 1];
}

// Thrown by the walk of the coded data at the first thing a valid encoder never writes.
struct Damaged {};

struct Component {
    int id = 0, h = 1, v = 1, quantisation = 0;
    int blocks_wide = 0, blocks_high = 0;
    // The successive-approximation bit that each coefficient has been coded down to, or -1
    // while no scan has coded it.
    std::array<std::int8_t, 64> coded_to{};
    // In progressive frames, one bit per coefficient of each block: set once the coefficient
    // is known to be nonzero, which decides how a refinement scan codes it.
    std::vector<std::uint64_t> nonzero;
};

struct Frame {
    bool progressive = false;
    int width = 0, height = 0, count = 0;
    int mcus_wide = 0, mcus_high = 0;
    std::array<Component, 4> components;
};

int blocks_for(int samples) {
    return (samples + 7) / 8;
}

// A Huffman table as the canonical codes that its counts and values define.
class Huffman {
  public:
    static constexpr int fast_bits = 9;

    // Empty when the counts give more codes of some length than the length has room for.
    static std::optional<Huffman> from(bool ac, std::span<const std::uint8_t> counts,
                                       std::span<const std::uint8_t> values) {
        Huffman table;
        table.ac_ = ac;
        std::copy(values.begin(), values.end(), table.values_.begin());
        int code = 0, index = 0;
        for (int length = 1; length <= huffman_codes; ++length) {
            const int count = counts[static_cast<std::size_t>(length - 1)];
            table.first_index_[static_cast<std::size_t>(length)] = index - code;
            for (int i = 0; i < count; ++i, ++code, ++index) {
                if (code >= 1 << length) return std::nullopt;
                if (length <= fast_bits) {
                    const int spread = 1 << (fast_bits - length);
                    for (int k = 0; k < spread; ++k)
                        table.fast_[static_cast<std::size_t>(code * spread + k)] =
                            static_cast<std::uint16_t>(length << 8 |
                                                       values[static_cast<std::size_t>(index)]);
                }
            }
            table.last_code_[static_cast<std::size_t>(length)] = count ? code - 1 : -1;
            code <<= 1;
        }
        return table;
    }

    // Reads a code and the bits of the value whose magnitude category it gives (for AC
    // tables in its low four bits), no more than `most` of them. Gives the code's value.
    std::uint8_t take(class BitReader& bits, int most) const;

  private:
    std::uint8_t decode(BitReader& bits) const;

    bool ac_ = false;
    std::array<std::uint16_t, 1 << fast_bits> fast_{};
    std::array<int, huffman_codes + 1> last_code_{};
    std::array<int, huffman_codes + 1> first_index_{};
    std::array<std::uint8_t, max_huffman_values> values_{};
};

// The bits of a scan's coded data, with the zero bytes stuffed after 0xFF taken out. It stops
// in front of the first marker: a code that would need bits from beyond it is damage.
class BitReader {
  public:
    BitReader(std::span<const std::uint8_t> b, std::size_t at) : b_(b), at_(at) {}

    int get(int n) {
        if (n == 0) return 0;
        if (!has(n)) throw Damaged{};
        const int value = peek(n);
        skip(n);
        return value;
    }

    void discard(int n) {
        for (; n > 0; n -= 32) {
            const int now = std::min(n, 32);
            if (!has(now)) throw Damaged{};
            skip(now);
        }
    }

    bool has(int n) {
        if (count_ < n) fill();
        return count_ >= n;
    }
    int peek(int n) const { return static_cast<int>(bits_ >> (64 - n)); }
    void skip(int n) {
        bits_ <<= n;
        count_ -= n;
    }

    // Ends a stretch of coded data at a marker: only the bits that fill up its last byte may be
    // left, and fill bytes of 0xFF may stand in front of the marker. Gives the marker's place.
    std::size_t end_of_data() {
        fill();
        if (count_ >= 8) throw Damaged{};
        count_ = 0;
        bits_ = 0;
        while (at_ + 1 < b_.size() && b_[at_] == marker && b_[at_ + 1] == marker)
            ++at_;
        if (at_ + 1 >= b_.size()) throw Damaged{};
        return at_;
    }

    // The restart marker that ends a restart interval, which must be the next one in turn.
    void restart(int number) {
        const std::size_t at = end_of_data();
        if (b_[at + 1] != first_restart + number) throw Damaged{};
        at_ = at + 2;
        at_marker_ = false;
    }

  private:
    void fill() {
        while (count_ <= 56 && !at_marker_) {
            if (at_ >= b_.size() ||
                (b_[at_] == marker && (at_ + 1 >= b_.size() || b_[at_ + 1] != 0))) {
                at_marker_ = true;
                break;
            }
            const std::uint8_t byte = b_[at_];
            at_ += byte == marker ? 2 : 1;
            bits_ |= std::uint64_t{byte} << (56 - count_);
            count_ += 8;
        }
    }

    std::span<const std::uint8_t> b_;
    std::size_t at_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
    bool at_marker_ = false;
};

std::uint8_t Huffman::take(BitReader& bits, int most) const {
    // A code has at most 16 bits and a value at most 15: with that much at hand, the code and
    // its value are read in one go.
    constexpr int longest = huffman_codes + 15;
    if (!bits.has(longest)) {
        const std::uint8_t symbol = decode(bits);
        const int category = ac_ ? symbol & 15 : symbol;
        if (category > most) throw Damaged{};
        bits.get(category);
        return symbol;
    }
    int length = 0;
    std::uint8_t symbol = 0;
    if (const std::uint16_t entry = fast_[static_cast<std::size_t>(bits.peek(fast_bits))]) {
        length = entry >> 8;
        symbol = static_cast<std::uint8_t>(entry);
    } else {
        for (length = fast_bits + 1;; ++length) {
            if (length > huffman_codes) throw Damaged{};
            const int code = bits.peek(length);
            if (code <= last_code_[static_cast<std::size_t>(length)]) {
                symbol = values_[static_cast<std::size_t>(
                    first_index_[static_cast<std::size_t>(length)] + code)];
                break;
            }
        }
    }
    const int category = ac_ ? symbol & 15 : symbol;
    if (category > most) throw Damaged{};
    bits.skip(length + category);
    return symbol;
}

std::uint8_t Huffman::decode(BitReader& bits) const {
    if (bits.has(fast_bits)) {
        const std::uint16_t entry = fast_[static_cast<std::size_t>(bits.peek(fast_bits))];
        if (entry) {
            bits.skip(entry >> 8);
            return static_cast<std::uint8_t>(entry);
        }
    }
    int code = 0;
    for (int length = 1; length <= huffman_codes; ++length) {
        code = code << 1 | bits.get(1);
        if (code <= last_code_[static_cast<std::size_t>(length)])
            return values_[static_cast<std::size_t>(first_index_[static_cast<std::size_t>(length)] +
                                                    code)];
    }
    throw Damaged{};
}

// The tables defined so far: the decoder uses a table that was never defined as if it had been.
struct Tables {
    unsigned quantisation = 0;
    std::array<std::optional<Huffman>, max_tables> dc, ac;
    int restart_interval = 0;
};

bool check_frame(std::span<const std::uint8_t> s, Frame& frame) {
    if (s.size() < 6 || s[0] != 8) return false;
    const int height = u16(s, 1), width = u16(s, 3), count = s[5];
    // The decoder allocates the whole picture before it reads a byte of it.
    if (!plausible_picture_size(width, height)) return false;
    if ((count != 1 && count != 3) || s.size() != 6 + 3 * static_cast<std::size_t>(count))
        return false;
    int h_max = 1, v_max = 1;
    for (int c = 0; c < count; ++c) {
        const std::uint8_t* p = &s[6 + 3 * static_cast<std::size_t>(c)];
        Component& component = frame.components[static_cast<std::size_t>(c)];
        component.h = p[1] >> 4;
        component.v = p[1] & 15;
        if (component.h < 1 || component.h > max_sampling || component.v < 1 ||
            component.v > max_sampling || p[2] >= max_tables)
            return false;
        // The decoder finds its components by the numbers 1, 2 and 3 in their order; files
        // that number them otherwise come renumbered from jpeg_for_decoder.
        if (p[0] != c + 1) return false;
        component.id = p[0];
        component.quantisation = p[2];
        component.coded_to.fill(-1);
        h_max = std::max(h_max, component.h);
        v_max = std::max(v_max, component.v);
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
    frame.width = width;
    frame.height = height;
    frame.mcus_wide = (width + 8 * h_max - 1) / (8 * h_max);
    frame.mcus_high = (height + 8 * v_max - 1) / (8 * v_max);
    for (int c = 0; c < count; ++c) {
        Component& component = frame.components[static_cast<std::size_t>(c)];
        component.blocks_wide = blocks_for((width * component.h + h_max - 1) / h_max);
        component.blocks_high = blocks_for((height * component.v + v_max - 1) / v_max);
    }
    frame.count = count;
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
        const std::span<const std::uint8_t> counts = s.subspan(at + 1, huffman_codes);
        int values = 0;
        for (const std::uint8_t count : counts)
            values += count;
        if (values > max_huffman_values ||
            s.size() - at - 1 - huffman_codes < static_cast<std::size_t>(values))
            return false;
        auto table = Huffman::from(
            kind == 1, counts, s.subspan(at + 1 + huffman_codes, static_cast<std::size_t>(values)));
        if (!table) return false;
        (kind ? tables.ac : tables.dc)[static_cast<std::size_t>(id)] = std::move(table);
        at += 1 + huffman_codes + static_cast<std::size_t>(values);
    }
    return !s.empty();
}

// What a scan header asks for: its components in order, their tables and the coefficients.
struct Scan {
    int count = 0;
    std::array<Component*, 4> components{};
    std::array<const Huffman*, 4> dc{}, ac{};
    int start = 0, end = 0, high = 0, low = 0;
};

// The deepest DC and AC categories that 8-bit samples give.
constexpr int dc_categories = 11;
constexpr int ac_categories = 10;

void sequential_block(BitReader& bits, const Huffman& dc, const Huffman& ac) {
    dc.take(bits, dc_categories);
    for (int k = 1; k < 64; ++k) {
        const int rs = ac.take(bits, ac_categories), run = rs >> 4, category = rs & 15;
        if (category == 0) {
            if (run == 0) return;
            // Only a run of 16 zeros has no value; other runs without one are not codes.
            if (run != 15) throw Damaged{};
        }
        k += run;
        if (k > 63) throw Damaged{};
    }
}

class ScanWalk {
  public:
    ScanWalk(BitReader& bits, const Scan& scan) : bits_(bits), scan_(scan) {}

    // One block of the scan's component number `c`.
    void block(std::size_t c, std::uint64_t* nonzero) {
        if (scan_.start == 0) {
            if (scan_.high == 0)
                scan_.dc[c]->take(bits_, dc_categories);
            else
                bits_.get(1);
            return;
        }
        if (scan_.high == 0)
            first_ac(*scan_.ac[0], *nonzero);
        else
            refine_ac(*scan_.ac[0], *nonzero);
    }

    void restart() { end_of_band_run_ = 0; }
    bool band_run_left() const { return end_of_band_run_ != 0; }

  private:
    // The band's coefficients from `k` to its end, as a mask; none when k lies past it.
    std::uint64_t band_from(int k) const {
        if (k > scan_.end) return 0;
        return (~std::uint64_t{0} >> (63 - scan_.end)) & (~std::uint64_t{0} << k);
    }

    // A run of end-of-band codes: 2^r blocks and r more bits of count.
    int band_run(int run) { return (1 << run) + bits_.get(run); }

    void first_ac(const Huffman& ac, std::uint64_t& nonzero) {
        if (end_of_band_run_ > 0) {
            --end_of_band_run_;
            return;
        }
        for (int k = scan_.start; k <= scan_.end; ++k) {
            const int rs = ac.take(bits_, ac_categories), run = rs >> 4, category = rs & 15;
            if (category == 0 && run != 15) {
                end_of_band_run_ = band_run(run) - 1;
                return;
            }
            k += run;
            if (k > scan_.end) throw Damaged{};
            if (category) nonzero |= std::uint64_t{1} << k;
        }
    }

    // The correction bits, one for each coefficient already known to be nonzero, come in the
    // order of the coefficients; only their number matters here.
    void refine_ac(const Huffman& ac, std::uint64_t& nonzero) {
        int k = scan_.start;
        if (end_of_band_run_ == 0) {
            for (; k <= scan_.end; ++k) {
                // A refinement makes a coefficient nonzero only as plus or minus its last bit.
                const int rs = ac.take(bits_, 1);
                int run = rs >> 4;
                const int category = rs & 15;
                if (category == 0 && run != 15) {
                    end_of_band_run_ = band_run(run);
                    break;
                }
                // Zeros are skipped to the run's end, the zero after `run` others; coefficients
                // known to be nonzero on the way don't count towards the run.
                std::uint64_t zeros = ~nonzero & band_from(k);
                for (; run > 0; --run)
                    zeros &= zeros - 1;
                if (!zeros) throw Damaged{};
                const int at = std::countr_zero(zeros);
                bits_.discard(std::popcount(nonzero & band_from(k) & ~band_from(at)));
                k = at;
                if (category) nonzero |= std::uint64_t{1} << k;
            }
        }
        if (end_of_band_run_ > 0) {
            // The band's coefficients from k on, which the end of band leaves as they are.
            bits_.discard(std::popcount(nonzero & band_from(k)));
            --end_of_band_run_;
        }
    }

    BitReader& bits_;
    const Scan& scan_;
    int end_of_band_run_ = 0;
};

bool check_scan(std::span<const std::uint8_t> s, Frame& frame, const Tables& tables, Scan& scan) {
    if (frame.count == 0 || s.empty()) return false;
    for (int c = 0; c < frame.count; ++c) {
        if (!(tables.quantisation &
              1u << frame.components[static_cast<std::size_t>(c)].quantisation))
            return false;
    }
    const int count = s[0];
    if (count < 1 || count > frame.count || s.size() != 1 + 2 * static_cast<std::size_t>(count) + 3)
        return false;
    const std::size_t tail = 1 + 2 * static_cast<std::size_t>(count);
    scan.count = count;
    scan.start = s[tail];
    scan.end = s[tail + 1];
    scan.high = s[tail + 2] >> 4;
    scan.low = s[tail + 2] & 15;
    if (scan.start > 63 || scan.end > 63 || scan.start > scan.end) return false;
    if (frame.progressive) {
        // A progressive scan codes either the DC coefficients or a band of one component's AC
        // coefficients, each time one bit deeper than the scan before it.
        if ((scan.start == 0 && scan.end != 0) || (scan.start > 0 && count != 1)) return false;
        if (scan.low > 13 || (scan.high != 0 && scan.low != scan.high - 1)) return false;
    } else if (scan.start != 0 || scan.end != 63 || s[tail + 2] != 0) {
        // A sequential scan codes every coefficient, whatever its header says.
        return false;
    }
    // The DC coefficient is coded with a DC table, the others with an AC table; a progressive
    // scan may carry only one kind.
    const bool needs_dc = scan.start == 0, needs_ac = scan.end > 0;
    int blocks = 0;
    for (int c = 0; c < count; ++c) {
        const std::uint8_t id = s[1 + 2 * static_cast<std::size_t>(c)];
        const std::uint8_t selectors = s[2 + 2 * static_cast<std::size_t>(c)];
        Component* component = nullptr;
        for (int k = 0; k < frame.count; ++k) {
            if (frame.components[static_cast<std::size_t>(k)].id == id)
                component = &frame.components[static_cast<std::size_t>(k)];
        }
        // Each component at most once: the decoder keeps one state per component.
        if (!component || std::find(scan.components.begin(), scan.components.begin() + c,
                                    component) != scan.components.begin() + c)
            return false;
        const int dc = selectors >> 4, ac = selectors & 15;
        if (dc >= max_tables || ac >= max_tables) return false;
        const auto& dc_table = tables.dc[static_cast<std::size_t>(dc)];
        const auto& ac_table = tables.ac[static_cast<std::size_t>(ac)];
        if ((needs_dc && !dc_table) || (needs_ac && !ac_table)) return false;
        scan.components[static_cast<std::size_t>(c)] = component;
        scan.dc[static_cast<std::size_t>(c)] = dc_table ? &*dc_table : nullptr;
        scan.ac[static_cast<std::size_t>(c)] = ac_table ? &*ac_table : nullptr;
        blocks += component->h * component->v;
        // Each coefficient is coded once in a sequential frame; in a progressive one first
        // whole, after its DC, and then refined bit by bit.
        auto& coded = component->coded_to;
        if (!frame.progressive) {
            if (coded[0] >= 0) return false;
            coded.fill(0);
            continue;
        }
        if (scan.start > 0 && coded[0] < 0) return false;
        for (int k = scan.start; k <= scan.end; ++k) {
            if (scan.high == 0 ? coded[static_cast<std::size_t>(k)] >= 0
                               : coded[static_cast<std::size_t>(k)] != scan.high)
                return false;
            coded[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(scan.low);
        }
    }
    // At most ten blocks in one interleaved unit.
    return count == 1 || blocks <= 10;
}

// Decodes the coded data of a scan as far as is needed to know where each code ends, and gives
// the place of the marker after it. Every block must be there, the data must end where the last
// block ends, and restart markers must come where the interval puts them, in turn.
std::size_t walk_scan(std::span<const std::uint8_t> b, std::size_t at, Frame& frame,
                      const Scan& scan, int restart_interval) {
    BitReader bits(b, at);
    ScanWalk walk(bits, scan);
    const bool interleaved = scan.count > 1;
    Component& first = *scan.components[0];
    const int units_wide = interleaved ? frame.mcus_wide : first.blocks_wide;
    const long units =
        static_cast<long>(units_wide) * (interleaved ? frame.mcus_high : first.blocks_high);
    const bool refines_ac = frame.progressive && scan.start > 0;
    if (refines_ac && first.nonzero.empty())
        first.nonzero.resize(static_cast<std::size_t>(first.blocks_wide) *
                             static_cast<std::size_t>(first.blocks_high));
    int next_restart = 0;
    for (long unit = 0; unit < units; ++unit) {
        if (restart_interval && unit && unit % restart_interval == 0) {
            if (walk.band_run_left()) throw Damaged{};
            bits.restart(next_restart);
            next_restart = (next_restart + 1) % 8;
            walk.restart();
        }
        if (!frame.progressive) {
            for (int c = 0; c < scan.count; ++c) {
                const Component& component = *scan.components[static_cast<std::size_t>(c)];
                const int blocks = interleaved ? component.h * component.v : 1;
                for (int k = 0; k < blocks; ++k)
                    sequential_block(bits, *scan.dc[static_cast<std::size_t>(c)],
                                     *scan.ac[static_cast<std::size_t>(c)]);
            }
            continue;
        }
        for (int c = 0; c < scan.count; ++c) {
            const Component& component = *scan.components[static_cast<std::size_t>(c)];
            const int blocks = interleaved ? component.h * component.v : 1;
            std::uint64_t* nonzero =
                refines_ac ? &first.nonzero[static_cast<std::size_t>(unit)] : nullptr;
            for (int k = 0; k < blocks; ++k)
                walk.block(static_cast<std::size_t>(c), nonzero);
        }
    }
    if (walk.band_run_left()) throw Damaged{};
    return bits.end_of_data();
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
    // An Adobe segment that says the colour components are not transformed: RGB, which the
    // decoder would read as YCbCr.
    bool rgb = false;
    bool take(std::uint8_t kind, std::span<const std::uint8_t> s) {
        if (kind == app14 && starts_with(s, "Adobe") && s.size() >= 12 && s[11] == 0) rgb = true;
        if (kind == app0 && !app0_seen) {
            app0_seen = true;
            if (!is_jfif(s)) return false;
        }
        if (kind == app1 && !is_exif(s)) return false;
        seen = true;
        return true;
    }
};

// The coded data runs to the next marker that is neither a stuffed zero nor a restart.
std::size_t skip_coded_data(std::span<const std::uint8_t> b, std::size_t at) {
    for (;;) {
        at = static_cast<std::size_t>(
            std::find(b.begin() + static_cast<std::ptrdiff_t>(at), b.end(), marker) - b.begin());
        if (at + 1 >= b.size()) return b.size();
        if (b[at + 1] != 0 && (b[at + 1] < first_restart || b[at + 1] > last_restart)) return at;
        ++at;
    }
}

// The decoder finds the components of a frame by the numbers 1, 2 and 3 and fails on others
// (some encoders count from 0), or reads outside its memory. Components are told apart by
// their place in the frame, so they are numbered by it, in the frame's three-byte entries
// and, through `numbers`, in its scans. Frames coded as RGB (components named R, G and B)
// keep their names, which the decoder can't read as RGB.
bool renumber_components(std::span<std::uint8_t> entries, std::array<int, 256>& numbers) {
    const std::size_t count = entries.size() / 3;
    if (count == 3 && entries[0] == 'R' && entries[3] == 'G' && entries[6] == 'B') return false;
    std::array<int, 256> given;
    given.fill(-1);
    for (std::size_t c = 0; c < count; ++c) {
        // A name given twice: the check refuses the frame as it stands.
        if (given[entries[3 * c]] >= 0) return false;
        given[entries[3 * c]] = static_cast<int>(c + 1);
    }
    bool changed = false;
    for (std::size_t c = 0; c < count; ++c) {
        std::uint8_t& id = entries[3 * c];
        changed |= id != c + 1;
        id = static_cast<std::uint8_t>(c + 1);
    }
    numbers = given;
    return changed;
}

bool all_coded(const Frame& frame) {
    return std::all_of(frame.components.begin(), frame.components.begin() + frame.count,
                       [](const Component& c) { return c.coded_to[0] >= 0; });
}

} // namespace

std::size_t jpeg_length(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != marker || b[1] != soi) return 0;
    Frame frame;
    Tables tables;
    Header header;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != marker) return 0;
        const std::uint8_t kind = b[at + 1];
        if (kind == marker) {
            ++at;
            continue;
        }
        if (kind == eoi) return 0;
        const std::size_t length = static_cast<std::size_t>(u16(b, at + 2));
        if (length < 2 || b.size() - at - 2 < length) return 0;
        const std::span<const std::uint8_t> segment = b.subspan(at + 4, length - 2);
        switch (kind) {
        case sof_baseline:
        case sof_extended:
        case sof_progressive:
            if (frame.count || !check_frame(segment, frame)) return 0;
            frame.progressive = kind == sof_progressive;
            break;
        case dqt:
            if (!check_quantisation(segment, tables)) return 0;
            break;
        case dht:
            if (!check_huffman(segment, tables)) return 0;
            break;
        case dri:
            if (length != 4) return 0;
            tables.restart_interval = u16(segment, 0);
            break;
        case sos: {
            Scan scan;
            if (!header.seen || (header.rgb && frame.count == 3) ||
                !check_scan(segment, frame, tables, scan))
                return 0;
            try {
                at = walk_scan(b, at + 2 + length, frame, scan, tables.restart_interval);
            } catch (const Damaged&) {
                return 0;
            }
            // Progressive files define more tables and scans after a scan; the picture is
            // whole at the end marker once each component has been coded. What follows that
            // marker (a second picture, or a trailer as some cameras write) is no part of it.
            if (b[at + 1] == eoi) return all_coded(frame) ? at + 2 : 0;
            continue;
        }
        default:
            if (kind >= app0 && kind <= app15) {
                if (!header.take(kind, segment)) return 0;
                break;
            }
            // Comments and extension segments are skipped; other frame kinds are not decoded,
            // and restarts, a second start or a number of lines belong nowhere here.
            if ((kind >= 0xC3 && kind <= 0xCF && kind != dht) || kind < 0xC0 ||
                (kind >= first_restart && kind <= soi) || kind == dnl)
                return 0;
            break;
        }
        at += 2 + length;
    }
    return 0;
}

std::vector<std::uint8_t> jpeg_for_decoder(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != marker || b[1] != soi) return {};
    // The segments and coded data after the start marker, as the decoder will get them.
    std::vector<std::uint8_t> body;
    bool changed = false, header = false, before_scan = true;
    std::array<int, 256> numbers;
    numbers.fill(-1);
    std::size_t at = 2;
    while (at + 4 <= b.size() && b[at] == marker && b[at + 1] != eoi) {
        const std::uint8_t kind = b[at + 1];
        if (kind == marker) {
            body.push_back(b[at++]);
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(u16(b, at + 2));
        if (length < 2 || b.size() - at - 2 < length) return {};
        const std::span<const std::uint8_t> segment = b.subspan(at + 4, length - 2);
        const std::size_t start = body.size();
        if (kind >= app0 && kind <= app15 && before_scan) {
            if ((kind == app0 && !is_jfif(segment)) || (kind == app1 && !is_exif(segment))) {
                changed = true;
                at += 2 + length;
                continue;
            }
            header = true;
        }
        body.insert(body.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                    b.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
        if ((kind == sof_baseline || kind == sof_extended || kind == sof_progressive) &&
            segment.size() >= 6) {
            const std::size_t count = std::min<std::size_t>(segment[5], (segment.size() - 6) / 3);
            changed |=
                renumber_components(std::span(body).subspan(start + 4 + 6, 3 * count), numbers);
        }
        if (kind == sos && !segment.empty()) {
            const std::size_t count = std::min<std::size_t>(segment[0], (segment.size() - 1) / 2);
            for (std::size_t c = 0; c < count; ++c) {
                std::uint8_t& id = body[start + 4 + 1 + 2 * c];
                if (numbers[id] >= 0) id = static_cast<std::uint8_t>(numbers[id]);
            }
            // Nothing after the first scan header is left out: a file that needs nothing so far
            // goes as it stands.
            if (before_scan && header && !changed) return {};
            before_scan = false;
            const std::size_t end = skip_coded_data(b, at);
            body.insert(body.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(end));
            at = end;
        }
    }
    if (header && !changed) return {};
    // Version 1.1, no units, a density of 1 x 1, no thumbnail.
    constexpr std::uint8_t jfif[] = {marker, app0, 0, 16, 'J', 'F', 'I', 'F', 0,
                                     1,      1,    0, 0,  1,   0,   1,   0,   0};
    std::vector<std::uint8_t> out(b.begin(), b.begin() + 2);
    if (!header) out.insert(out.end(), std::begin(jfif), std::end(jfif));
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
    return out;
}

} // namespace kaxo::media
