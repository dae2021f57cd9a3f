// Seeded, bounded mutation of valid inputs for the modules' own parsers: the GIF decoder, the
// network weight file and the PDF module's PPM reader. Every mutant must end in a result
// or an error, with the sanitizers watching every buffer.
#include "genpdf.dxelib/pdf_document.h"
#include "gif_builder.h"
#include "gifanim.dxelib/gif.h"
#include "neural.dxelib/neural.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Ties a set of valid inputs to the code that reads them. Plain functions and template instances
// both fit the two std::function members, so a new format needs a seed maker, a reader and one row
// in the table.
struct Parser {
    const char* name;
    std::function<std::vector<Bytes>()> seeds;
    std::function<void(const Bytes&)> parse;
};

constexpr int mutants_per_seed = 4000;
constexpr std::uint32_t fuzz_seed = 20261229;

Bytes mutate(Bytes bytes, std::mt19937& random) {
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(random);
    };
    const int edits = 1 + static_cast<int>(pick(7));
    for (int e = 0; e < edits; ++e) {
        // Position for this edit, chosen afresh because the previous edit may have changed the
        // length. It stays below size(), or is 0 when nothing is left.
        const std::size_t at = bytes.empty() ? 0 : pick(bytes.size() - 1);
        switch (pick(5)) {
        case 0:
            if (!bytes.empty()) bytes[at] ^= static_cast<std::uint8_t>(1u << pick(7));
            break;
        case 1:
            if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(pick(255));
            break;
        case 2: // the values that decoders trip over
            if (!bytes.empty())
                bytes[at] = std::vector<std::uint8_t>{0, 1, 0x7F, 0x80, 0xFF}[pick(4)];
            break;
        // Since at is below the old size, this shortens the data, and at 0 it empties it: the case
        // of a file cut off anywhere.
        case 3: bytes.resize(at); break;
        case 4:
            // Up to 300 equal bytes, enough to push the following fields more than one full
            // 255-byte GIF sub-block away. The two picks are arguments of one call, so their
            // order, and with it the mutant, may differ between compilers.
            bytes.insert(bytes.begin() + static_cast<long>(at), pick(300),
                         static_cast<std::uint8_t>(pick(255)));
            break;
        default: {
            const std::size_t from = bytes.empty() ? 0 : pick(bytes.size() - 1);
            // Clipped to what follows from: in 10 bytes with from at 7, at most 3 are copied.
            // pick(64) may also give 0, which leaves the data as it was.
            const std::size_t n = std::min(bytes.size() - from, pick(64));
            Bytes copy(bytes.begin() + static_cast<long>(from),
                       bytes.begin() + static_cast<long>(from + n));
            bytes.insert(bytes.begin() + static_cast<long>(at), copy.begin(), copy.end());
        }
        }
    }
    return bytes;
}

void draw_nothing(const kaxo::gif::gif_draw_info* line) {
    // Touch every pixel the decoder claims to hand out.
    volatile unsigned sum = 0;
    for (int i = 0; i < line->frame_width; ++i)
        sum = sum + line->pixels[i] + kaxo::gif::gif_palette_entry(line->palette, line->pixels[i]);
}

// The order matters: init prepares the state, open attaches the bytes, and only an opened file is
// asked for its info, frames and comment. The bytes belong to the caller and outlive the state,
// which is destroyed on return.
void play_gif(const Bytes& bytes) {
    using namespace kaxo::gif;
    auto s = std::make_unique<gif_state>();
    gif_init(s.get(), gif_rgb565);
    if (!gif_open_memory(s.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()),
                         draw_nothing))
        return;
    gif_get_info(s.get());
    for (int frame = 0; frame < 6; ++frame)
        if (gif_play_frame(s.get(), nullptr, nullptr) < 0) break;
    std::vector<char> comment(static_cast<std::size_t>(s->comment_length) + 1);
    gif_get_comment(s.get(), comment.data());
}

std::vector<Bytes> gif_seeds() {
    test_gif::File a;
    a.comment = "made by hand";
    test_gif::Frame f = test_gif::solid(3, 5, 2);
    f.interlaced = true;
    f.transparent = 1;
    f.local_palette = {1, 2, 3, 4, 5, 6};
    a.frames = {test_gif::solid(4, 4, 1), f};
    test_gif::File b;
    // More than one sub-block can hold: the builder splits 600 bytes into 255, 255 and 90.
    b.application = 600;
    b.frames = {test_gif::solid(4, 4, 3, 0)};
    return {test_gif::build(a), test_gif::build(b)};
}

// from_text gives an empty result for text that it refuses. Whatever it accepts is also run once,
// so that weights missing for the announced shape would be read here.
void read_network(const Bytes& bytes) {
    auto net = kaxo::neural::from_text(std::string(bytes.begin(), bytes.end()));
    if (!net) return;
    std::vector<double> in(static_cast<std::size_t>(net->shape().inputs), 0.5);
    net->run(in);
}

std::vector<Bytes> network_seeds() {
    const std::string texts[] = {"2 1 3 1 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2 1.3",
                                 "1 0 0 2 5.00000000000000000000e-01 -1e3 3 4"};
    std::vector<Bytes> seeds;
    for (const auto& t : texts)
        seeds.emplace_back(t.begin(), t.end());
    return seeds;
}

// The decoder is a template argument, so each instance is an ordinary function that fits
// Parser::parse. Failure is the one accepted way to refuse: another exception, such as
// std::bad_alloc, escapes and fails the test.
template <kaxo::pdf::RgbImage (*decode)(std::span<const std::uint8_t>)>
void read_image(const Bytes& bytes) {
    try {
        const kaxo::pdf::RgbImage image = decode(bytes);
        // Three bytes a pixel: a 3 by 2 picture must give 18. The cast on width comes first so
        // that the whole product is computed in std::size_t. A mismatch leaves this function but
        // not the loop over the mutants.
        ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(image.width) * image.height * 3);
    } catch (const kaxo::pdf::Failure&) {
    }
}

Bytes text_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::vector<Bytes> ppm_seeds() {
    Bytes binary = text_bytes("P6\n# a comment\n3 2\n255\n");
    // 3 by 2 pixels of three samples are 18 bytes, running from 0 to 17 * 13 = 221, so none goes
    // over the maximum of 255 in the header.
    for (int i = 0; i < 18; ++i)
        binary.push_back(static_cast<std::uint8_t>(i * 13));
    // The text form has 2 by 2 pixels, thus twelve samples, all within its maximum of 15.
    return {binary, text_bytes("P3 2 2 15 0 1 2 3 4 5 6 7 8 9 10 11")};
}

const Parser parsers[] = {
    {"gif", gif_seeds, play_gif},
    {"network weight file", network_seeds, read_network},
    {"ppm", ppm_seeds, read_image<kaxo::pdf::decode_ppm>},
};

} // namespace

TEST(Fuzz, MutatedInputsNeverOverrun) {
    for (const Parser& p : parsers) {
        SCOPED_TRACE(p.name);
        std::mt19937 random(fuzz_seed);
        for (const Bytes& seed : p.seeds()) {
            p.parse(seed);
            for (int i = 0; i < mutants_per_seed; ++i)
                p.parse(mutate(seed, random));
        }
    }
}
