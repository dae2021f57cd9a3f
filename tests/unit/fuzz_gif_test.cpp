// Seeded, bounded mutation of valid inputs for the GIF decoder and the network weight file:
// every mutant must end in a result or an error, with the sanitizers watching every buffer.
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

// One row of the table below: seeds makes the valid inputs and parse consumes one byte string.
// parse reports nothing back, so a refused mutant counts as a pass just like a decoded one.
struct Parser {
    const char* name;
    std::function<std::vector<Bytes>()> seeds;
    std::function<void(const Bytes&)> parse;
};

constexpr int mutants_per_seed = 4000;
// A constant makes a failing mutant come back on the next run. The standard fixes the output of
// mt19937 but not that of uniform_int_distribution, so another standard library may produce other
// mutants.
constexpr std::uint32_t fuzz_seed = 20261229;

// Takes the seed by value, so the caller's copy stays valid for the next mutant. One to eight
// edits are stacked on it, and each has to cope with an empty vector because an earlier cut may
// have left nothing.
Bytes mutate(Bytes bytes, std::mt19937& random) {
    // The upper bound is included: pick(7) gives 0 to 7. Hence the size() - 1 below, guarded for
    // empty input, where the subtraction would wrap round.
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(random);
    };
    const int edits = 1 + static_cast<int>(pick(7));
    for (int e = 0; e < edits; ++e) {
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
        case 3: bytes.resize(at); break;
        case 4:
            bytes.insert(bytes.begin() + static_cast<long>(at), pick(300),
                         static_cast<std::uint8_t>(pick(255)));
            break;
        default: {
            const std::size_t from = bytes.empty() ? 0 : pick(bytes.size() - 1);
            const std::size_t n = std::min(bytes.size() - from, pick(64));
            // The piece is copied out first because insert must not be given a range of the vector
            // that it is changing.
            Bytes copy(bytes.begin() + static_cast<long>(from),
                       bytes.begin() + static_cast<long>(from + n));
            bytes.insert(bytes.begin() + static_cast<long>(at), copy.begin(), copy.end());
        }
        }
    }
    return bytes;
}

// The sum is volatile so that the compiler has to keep the reads, which are what the address
// sanitizer checks.
void draw_nothing(const kaxo::gif::gif_draw_info* line) {
    // Touch every pixel the decoder claims to hand out.
    volatile unsigned sum = 0;
    for (int i = 0; i < line->frame_width; ++i)
        sum = sum + line->pixels[i] + kaxo::gif::gif_palette_entry(line->palette, line->pixels[i]);
}

void play_gif(const Bytes& bytes) {
    using namespace kaxo::gif;
    auto s = std::make_unique<gif_state>();
    gif_init(s.get(), gif_rgb565);
    if (!gif_open_memory(s.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()),
                         draw_nothing))
        return;
    gif_get_info(s.get());
    // The seeds hold two frames and one, so six calls also ask for frames past the last one,
    // unless a negative result ends the loop.
    for (int frame = 0; frame < 6; ++frame)
        if (gif_play_frame(s.get(), nullptr, nullptr) < 0) break;
    // Sized from the decoder's own count plus one byte, so a comment longer than announced
    // overruns a heap block and shows up.
    std::vector<char> comment(static_cast<std::size_t>(s->comment_length) + 1);
    gif_get_comment(s.get(), comment.data());
}

std::vector<Bytes> gif_seeds() {
    test_gif::File a;
    a.comment = "made by hand";
    test_gif::Frame f = test_gif::solid(3, 5, 2);
    f.interlaced = true;
    f.transparent = 1;
    // Six bytes make two colours while the frame's pixels are all index 2, so even the unmutated
    // seed draws an index beyond its local palette.
    f.local_palette = {1, 2, 3, 4, 5, 6};
    a.frames = {test_gif::solid(4, 4, 1), f};
    test_gif::File b;
    b.application = 600;
    b.frames = {test_gif::solid(4, 4, 3, 0)};
    return {test_gif::build(a), test_gif::build(b)};
}

void read_network(const Bytes& bytes) {
    auto net = kaxo::neural::from_text(std::string(bytes.begin(), bytes.end()));
    if (!net) return;
    // The input is as long as the parsed shape says, so a mutant that changes the shape is still
    // run with matching input.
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

const Parser parsers[] = {
    {"gif", gif_seeds, play_gif},
    {"network weight file", network_seeds, read_network},
};

} // namespace

TEST(Fuzz, MutatedInputsNeverOverrun) {
    for (const Parser& p : parsers) {
        SCOPED_TRACE(p.name);
        // Restarted for each parser, so a new row in the table leaves the mutants of the others
        // unchanged.
        std::mt19937 random(fuzz_seed);
        for (const Bytes& seed : p.seeds()) {
            p.parse(seed);
            for (int i = 0; i < mutants_per_seed; ++i)
                p.parse(mutate(seed, random));
        }
    }
}
