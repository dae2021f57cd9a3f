// Seeded, bounded mutation of small MPEG-1 system streams played, sought and rewound under the
// sanitizers: the player must not leave its buffers, overflow or hang, and a damaged stream must
// still play to an end. The stages on their own are rows of the parsers' mutation test.
#include "mpeg1_clips.h"
#include "mpeg1_player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int mutations_per_row = 120;

// KAXO_MUTATIONS=n runs a longer campaign by hand.
int mutations() {
    const char* wanted = std::getenv("KAXO_MUTATIONS");
    return wanted ? std::atoi(wanted) : mutations_per_row;
}
constexpr int most_steps = 4000; // of 1/25 s: far beyond the clips' length

Bytes mutate(Bytes bytes, std::mt19937& random) {
    auto pick = [&](std::size_t n) {
        return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random) : 0;
    };
    const int edits = 1 + static_cast<int>(pick(6));
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        switch (pick(6)) {
        case 0: bytes[pick(bytes.size())] ^= static_cast<std::uint8_t>(1 << pick(8)); break;
        case 1: bytes[pick(bytes.size())] = static_cast<std::uint8_t>(pick(256)); break;
        case 2: { // a start code where none was
            const std::size_t at = pick(bytes.size());
            const std::uint8_t code[] = {0, 0, 1, static_cast<std::uint8_t>(pick(256))};
            for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = code[i];
            break;
        }
        case 3: bytes.resize(pick(bytes.size())); break;
        case 4: {
            const std::size_t at = pick(bytes.size()), n = pick(512);
            bytes.erase(bytes.begin() + static_cast<long>(at),
                        bytes.begin() + static_cast<long>(std::min(bytes.size(), at + n)));
            break;
        }
        default: {
            const std::size_t at = pick(bytes.size()), n = std::min(pick(512), bytes.size() - at);
            const Bytes chunk(bytes.begin() + static_cast<long>(at),
                              bytes.begin() + static_cast<long>(at + n));
            bytes.insert(bytes.begin() + static_cast<long>(pick(bytes.size())), chunk.begin(),
                         chunk.end());
            break;
        }
        }
    }
    return bytes;
}

void ignore_frame(mpeg1_player*, mpeg1_frame* frame, void*) {
    // Touch every sample the consumer would read.
    volatile unsigned sum = 0;
    for (unsigned i = 0; i < frame->y.width * frame->y.height; ++i)
        sum = sum + frame->y.data[i];
}
void ignore_samples(mpeg1_player*, mpeg1_samples*, void*) {}

// Plays to the end, seeks and rewinds; the time reached at the end.
int play_to_end(mpeg1_player* player) {
    mpeg1_player_set_video_sink(player, ignore_frame, nullptr);
    mpeg1_player_set_audio_sink(player, ignore_samples, nullptr);
    mpeg1_player_set_audio_lead(player, 0.5);
    int steps = 0;
    while (!mpeg1_player_ended(player) && steps++ < most_steps)
        mpeg1_player_advance(player, 0.04);
    EXPECT_TRUE(mpeg1_player_ended(player) || !mpeg1_player_has_headers(player))
        << "a damaged stream still ends";
    const int reached = static_cast<int>(mpeg1_player_time(player) * 25);
    for (const double time : {0.3, -1.0, 0.7, 1e9}) {
        mpeg1_player_seek(player, time, true);
        for (int i = 0; i < 10; ++i)
            mpeg1_player_run(player, 0.04);
    }
    mpeg1_player_rewind(player);
    for (int i = 0; i < 5; ++i)
        mpeg1_player_run(player, 0.04);
    return reached;
}

struct Row {
    const char* name;
    const char* seed_file;
    std::function<int(const Bytes&)> run; // how far the undamaged stream played
};

const Row rows[] = {
    {"player from memory", "clip.mpg",
     [](const Bytes& bytes) {
         mpeg1_player* player = mpeg1_player_open_memory(bytes.data(), bytes.size(), false);
         const int reached = play_to_end(player);
         mpeg1_player_free(player);
         return reached;
     }},
    {"player from a file", "audio.mpg",
     [](const Bytes& bytes) {
         std::FILE* file = std::tmpfile();
         std::fwrite(bytes.data(), 1, bytes.size(), file);
         std::rewind(file);
         mpeg1_player* player = mpeg1_player_open_file(file, true);
         const int reached = play_to_end(player);
         mpeg1_player_free(player);
         return reached;
     }},
};

class Mutated : public ::testing::TestWithParam<Row> {};

TEST_P(Mutated, StreamsAreReadSafely) {
    const Row& row = GetParam();
    const Bytes seed = mpeg1_test::fixture(row.seed_file);
    ASSERT_FALSE(seed.empty());
    EXPECT_GT(row.run(seed), 10) << "the undamaged stream decodes";
    for (int i = 0, n = mutations(); i < n; ++i) {
        std::mt19937 random(static_cast<unsigned>(i) * 7919u + 17u);
        SCOPED_TRACE("mutation " + std::to_string(i));
        row.run(mutate(seed, random));
    }
}

INSTANTIATE_TEST_SUITE_P(Mpeg1, Mutated, ::testing::ValuesIn(rows), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});

} // namespace
