// The VGM player against the simulated OPL2: which register writes reach the chip on which
// timer call, how the song loops, what bad files give, and how the chip is found and silenced.
#include "dos/standin/opl2.h"
#include "dos/standin/pc.h"
#include "dos/vgm.h"
#include "dos/vgm_format.h"

#include "script/interpreter.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<std::pair<int, int>>;
using namespace kaxo::dos_program;

constexpr std::uint32_t data_at = 0x40;

void put32(Bytes& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A file of the given version whose commands start at 0x40.
Bytes song(const Bytes& commands, std::uint32_t version = 0x171) {
    Bytes file(data_at, 0);
    std::memcpy(file.data(), "Vgm ", 4);
    file.insert(file.end(), commands.begin(), commands.end());
    put32(file, 0x04, static_cast<std::uint32_t>(file.size() - 4));
    put32(file, 0x08, version);
    put32(file, 0x34, data_at - 0x34);
    return file;
}

// Hands a copy to the player as `VgmLoad` does; the error text or null.
const char* load(const Bytes& file) {
    vgm_release_song();
    auto* copy = static_cast<std::uint8_t*>(std::malloc(file.size() + 1));
    if (!file.empty()) std::memcpy(copy, file.data(), file.size());
    return vgm_take_song(copy, file.size());
}

Writes chip_writes() {
    Writes out;
    for (const auto& w : standin::opl2().take_writes())
        out.emplace_back(w.reg, w.value);
    return out;
}

// The writes of each of `calls` timer calls.
std::vector<Writes> play(int calls) {
    chip_writes();
    std::vector<Writes> per_call;
    for (int i = 0; i < calls; ++i) {
        vgm_timer_handler();
        per_call.push_back(chip_writes());
    }
    return per_call;
}

class Vgm : public ::testing::Test {
  protected:
    void SetUp() override { standin::opl2().set_present(true); }
    void TearDown() override { vgm_release_song(); }
};

TEST_F(Vgm, WritesRegistersOnTheExpectedCallsAndLoops) {
    ASSERT_EQ(
        load(song({0x5A, 0x20, 0x01, 0x61, 44, 0, 0x5A, 0x40, 0x10, 0x62, 0x5A, 0xA0, 0x98, 0x66})),
        nullptr);
    const auto calls = play(18);
    // The first call runs what is due at once; the wait of 44 samples ends on it too. The last
    // write is due 44 + 735 samples into the song, at the 18th call's 792.
    EXPECT_EQ(calls[0], (Writes{{0x20, 0x01}, {0x40, 0x10}}));
    for (int i = 1; i <= 16; ++i)
        EXPECT_TRUE(calls[static_cast<std::size_t>(i)].empty()) << "call " << i + 1;
    EXPECT_EQ(calls[17], (Writes{{0xA0, 0x98}}));
    // The end of the data starts the song again on the next call.
    EXPECT_EQ(vgm_state.position.load(), 0u);
    EXPECT_EQ(play(1)[0], (Writes{{0x20, 0x01}, {0x40, 0x10}}));
}

// Songs of one kind of wait each, with a register write before every wait as a mark. The
// 44,100 Hz clock of the format is the judge: the n-th timer call stands at 44 n samples, and
// every mark must be written on the first call at or after the sum of the waits before it.
TEST_F(Vgm, EverySongKeepsItsTempo) {
    struct Wait {
        const char* name;
        Bytes command;
        std::uint32_t samples;
    };
    const Wait waits[] = {
        {"60th", {0x62}, 735},
        {"50th", {0x63}, 882},
        {"45 samples", {0x61, 45, 0}, 45},
        {"735 samples", {0x61, 0xDF, 0x02}, 735},
        {"44 samples", {0x61, 44, 0}, 44},
        {"one sample", {0x61, 1, 0}, 1},
        {"16 samples, short", {0x7F}, 16},
        {"one sample, short", {0x70}, 1},
        {"9 samples, short", {0x78}, 9},
    };
    constexpr int marks = 200;
    for (const Wait& w : waits) {
        Bytes commands;
        std::vector<std::uint64_t> due;
        for (int i = 0; i < marks; ++i) {
            commands.insert(commands.end(), {0x5A, 0x20, static_cast<std::uint8_t>(i)});
            commands.insert(commands.end(), w.command.begin(), w.command.end());
            due.push_back(std::uint64_t{w.samples} * static_cast<std::uint64_t>(i));
        }
        ASSERT_EQ(load(song(commands)), nullptr) << w.name;
        const auto last_call = static_cast<int>(due.back() / vgm_samples_per_call) + 2;
        const auto calls = play(last_call);
        std::vector<int> written_on(marks, -1);
        for (std::size_t call = 0; call < calls.size(); ++call)
            for (const auto& [reg, value] : calls[call])
                if (written_on[static_cast<std::size_t>(value)] < 0)
                    written_on[static_cast<std::size_t>(value)] = static_cast<int>(call) + 1;
        for (std::size_t i = 0; i < marks; ++i) {
            const auto first = std::max<std::uint64_t>(1, (due[i] + vgm_samples_per_call - 1) /
                                                              vgm_samples_per_call);
            ASSERT_EQ(written_on[i], static_cast<int>(first))
                << w.name << ": mark " << i << ", due at " << due[i] << " samples";
        }
    }
}

// The timer routine reads the song's commands at interrupt time.
TEST_F(Vgm, KeepsTheCommandsOfALoadedSongResident) {
    standin::pc().locked.clear();
    ASSERT_EQ(load(song({0x62, 0x66})), nullptr);
    const auto& locked = standin::pc().locked;
    ASSERT_EQ(locked.size(), 1u);
    EXPECT_EQ(locked[0].first, vgm_state.data.load());
    EXPECT_EQ(locked[0].second, 2u);
}

TEST_F(Vgm, OtherChipsCommandsTakeNoTime) {
    // 0x7F waits 16 samples; 0x50 (another chip), 0x4F and a data block are skipped by length.
    ASSERT_EQ(load(song({0x7F, 0x50, 0x11, 0x4F, 0x22, 0x67, 0x66, 0x00, 3,    0,    0,
                         0,    1,    2,    3,    0x5A, 0xB0, 0x31, 0x63, 0x5A, 0xB0, 0x00})),
              nullptr);
    const auto calls = play(23);
    // The first write is due at 16 samples, the second 882 later, at the 21st call's 924.
    EXPECT_EQ(calls[0], (Writes{{0xB0, 0x31}}));
    for (int i = 1; i <= 19; ++i)
        EXPECT_TRUE(calls[static_cast<std::size_t>(i)].empty());
    EXPECT_EQ(calls[20], (Writes{{0xB0, 0x00}}));
}

TEST_F(Vgm, TheCommandLengthFollowsTheFilesVersion) {
    // 0x40 takes two bytes in a file of version 1.51, three from 1.61 on.
    EXPECT_EQ(load(song({0x40, 0x01, 0x5A, 0x01, 0x02}, 0x151)), nullptr);
    EXPECT_EQ(play(1)[0], (Writes{{0x01, 0x02}}));
    EXPECT_EQ(load(song({0x40, 0x01, 0x02, 0x5A, 0x03, 0x04}, 0x161)), nullptr);
    EXPECT_EQ(play(1)[0], (Writes{{0x03, 0x04}}));
}

TEST_F(Vgm, ASongWithoutItsEndHoldsAtItsLastCommand) {
    ASSERT_EQ(load(song({0x5A, 0x20, 0x01})), nullptr);
    const auto calls = play(3);
    EXPECT_EQ(calls[0], (Writes{{0x20, 0x01}}));
    EXPECT_TRUE(calls[1].empty() && calls[2].empty());
    EXPECT_EQ(vgm_state.position.load(), 3u);
}

TEST_F(Vgm, CutOrUnknownCommandsEndTheSongWithoutReadingFurther) {
    const Bytes cases[] = {
        {0x5A, 0x20, 0x01, 0x5A, 0x40},                         // operands cut short
        {0x5A, 0x20, 0x01, 0x61, 0x10},                         // wait count cut short
        {0x5A, 0x20, 0x01, 0x67, 0x66, 0x00, 0xFF, 0xFF, 0, 0}, // data block beyond the end
        {0x5A, 0x20, 0x01, 0x67, 0x66},                         // data block head cut short
        {0x5A, 0x20, 0x01, 0x00, 0x5A, 0x40, 0x10},             // undefined command
        {0x5A, 0x20, 0x01, 0x96, 0x5A, 0x40, 0x10},             // undefined command
    };
    for (const Bytes& commands : cases) {
        // Exactly as long as the file: the sanitizer sees any read beyond it.
        ASSERT_EQ(load(song(commands)), nullptr);
        const auto calls = play(3);
        EXPECT_EQ(calls[0], (Writes{{0x20, 0x01}}));
        EXPECT_TRUE(calls[1].empty() && calls[2].empty());
        EXPECT_EQ(vgm_state.position.load(), commands.size());
    }
}

TEST_F(Vgm, BadFilesGetTheirMessages) {
    Bytes padded = song({0x66});
    padded.push_back(0);
    Bytes beyond = song({0x66});
    put32(beyond, 0x34, 0x100);
    Bytes cut = song({0x66});
    cut.pop_back();
    Bytes compressed = {0x1F, 0x8B, 0x08, 0x00};
    compressed.resize(0x60);
    const std::pair<Bytes, const char*> cases[] = {
        {compressed, "VGM header error."},
        {Bytes{'V', 'g', 'z'}, "VGM header error."},
        // Too short to say what it is.
        {Bytes{}, "VGM header error."},
        {Bytes{'V', 'g'}, "VGM header error."},
        {Bytes{'V', 'g', 'm', ' ', 8, 0, 0, 0, 0x71, 1, 0, 0}, "VGM format error."},
        {cut, "VGM format error."},
        {padded, "VGM format error."},
        {beyond, "VGM format error."},
        {song({0x66}, 0x150), "only VGM >= 1.51 is supported."},
    };
    for (const auto& [file, message] : cases) {
        const char* error = load(file);
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error, message);
        // Kept until the next load or discard, but not playable.
        EXPECT_EQ(vgm_state.data.load(), nullptr);
        vgm_timer_handler();
    }
    // Commands may start at the very end: an empty song.
    Bytes empty = song({});
    EXPECT_EQ(load(empty), nullptr);
    EXPECT_EQ(vgm_state.length.load(), 0u);
}

TEST_F(Vgm, ARegisterWriteSettlesAfterEachHalf) {
    standin::opl2().take_status_reads();
    vgm_opl2_write(0x20, 0x01);
    EXPECT_EQ(standin::opl2().take_status_reads(), 24u + 99u);
    EXPECT_EQ(standin::opl2().reg(0x20), 0x01);
}

TEST_F(Vgm, SilencingClearsAllRegistersInOrder) {
    chip_writes();
    vgm_silence();
    const Writes writes = chip_writes();
    ASSERT_EQ(writes.size(), 256u);
    for (int r = 0; r < 256; ++r)
        EXPECT_EQ(writes[static_cast<std::size_t>(r)], std::make_pair(r, 0));
}

// The media library's timer runs only with a system driver, which needs a display here.
bool start_timer() {
    if (install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) != 0) return false;
    install_timer();
    return true;
}

TEST_F(Vgm, TheEndOfARunSilencesTheChipAndKeepsTheSong) {
    ASSERT_EQ(load(song({0x5A, 0xB0, 0x31, 0x66})), nullptr);
    play(1);
    shutdown_vgm();
    const Writes writes = chip_writes();
    ASSERT_EQ(writes.size(), 256u);
    EXPECT_EQ(writes[0xB0], std::make_pair(0xB0, 0));
    EXPECT_EQ(standin::opl2().reg(0xB0), 0);
    EXPECT_NE(vgm_state.data.load(), nullptr);
}

TEST_F(Vgm, TheProbeFindsTheChipByItsTimer) {
    if (!start_timer()) GTEST_SKIP() << "no display for the media library";
    EXPECT_TRUE(vgm_probe_chip());
    standin::opl2().set_present(false);
    EXPECT_FALSE(vgm_probe_chip());
    allegro_exit();
}

TEST_F(Vgm, PlaysOnTheTimerThreadAndStopsWhenRemoved) {
    if (!start_timer()) GTEST_SKIP() << "no display for the media library";
    ASSERT_EQ(load(song({0x5A, 0x20, 0x01, 0x61, 0xFF, 0x00, 0x66})), nullptr);
    chip_writes();
    ASSERT_EQ(install_int_ex(vgm_timer_handler, vgm_timer_period), 0);
    while (chip_writes().size() < 3)
        rest(1);
    remove_int(vgm_timer_handler);
    chip_writes();
    rest(20);
    EXPECT_TRUE(chip_writes().empty());
    allegro_exit();
}

TEST_F(Vgm, TheProbeOfALoadDoesNotMeetThePlayingSong) {
    if (!start_timer()) GTEST_SKIP() << "no display for the media library";
    const auto path =
        std::filesystem::temp_directory_path() / ("kaxo-vgm-" + std::to_string(getpid()) + ".vgm");
    const Bytes file = song({0x5A, 0x20, 0x01, 0x66}); // a write on every timer call
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    script::State state = script::create_state({});
    js_State* J = state.get();
    init_vgm(J);
    const std::string load = "VgmLoad('" + path.string() + "'); VgmPlay();";
    ASSERT_EQ(js_dostring(J, load.c_str()), 0);
    while (chip_writes().size() < 3)
        rest(1);
    // Loading again probes the chip while the song plays.
    ASSERT_EQ(js_dostring(J, load.c_str()), 0);
    const Writes writes = chip_writes();
    const Writes probe = {{0x01, 0x00}, {0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF},
                          {0x04, 0x21}, {0x04, 0x60}, {0x04, 0x80}};
    const auto at = std::search(writes.begin(), writes.end(), probe.begin(), probe.end());
    EXPECT_NE(at, writes.end()) << "the probe's writes are not in one piece";
    ASSERT_EQ(js_dostring(J, "VgmDiscard();"), 0);
    std::filesystem::remove(path);
    allegro_exit();
}

} // namespace
