#include "fuzz.h"

#include "core/ini.h"
#include "core/streams.h"
#include "core/util.h"
#include "core/zip_names.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fuzz {

std::vector<Target>& targets() {
    static std::vector<Target> all;
    return all;
}

namespace {

constexpr unsigned seed = 20261229;
constexpr int rounds_per_seed = 300;

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Flips, overwrites, inserts and cuts bytes, and sometimes writes a boundary value.
std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> data, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !data.empty(); ++e) {
        const std::size_t at = random() % data.size();
        switch (random() % 5) {
        case 0: data[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        case 1: data[at] = static_cast<std::uint8_t>(random()); break;
        case 2: data.insert(data.begin() + at, static_cast<std::uint8_t>(random())); break;
        case 3: data.resize(at); break;
        case 4: data[at] = (random() % 2) ? 0xFF : 0x00; break;
        }
    }
    return data;
}

// A small archive made by libzip's own reader's peer: the zip tool is not needed here.
std::vector<std::uint8_t> stored_zip() {
    // One stored entry "a.txt" holding "hello".
    const std::uint8_t archive[] = {
        'P',  'K', 3,   4,   10,  0,    0,    0,    0,    0, 0,  0, 0,  0,   0x86, 0xA6, 0x10,
        0x36, 5,   0,   0,   0,   5,    0,    0,    0,    5, 0,  0, 0,  'a', '.',  't',  'x',
        't',  'h', 'e', 'l', 'l', 'o',  'P',  'K',  1,    2, 20, 0, 10, 0,   0,    0,    0,
        0,    0,   0,   0,   0,   0x86, 0xA6, 0x10, 0x36, 5, 0,  0, 0,  5,   0,    0,    0,
        5,    0,   0,   0,   0,   0,    0,    0,    0,    0, 0,  0, 0,  0,   0,    0,    0,
        0,    'a', '.', 't', 'x', 't',  'P',  'K',  5,    6, 0,  0, 0,  0,   1,    0,    1,
        0,    51,  0,   0,   0,   40,   0,    0,    0,    0, 0};
    return {std::begin(archive), std::end(archive)};
}

void parse_zip(std::span<const std::uint8_t> data) {
    const auto path =
        std::filesystem::temp_directory_path() / ("kaxo-fuzz-" + std::to_string(getpid()) + ".zip");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    const kaxo::Buffer entry = kaxo::read_zip_entry(path.c_str(), "a.txt");
    if (entry) {
        EXPECT_EQ(entry.c_str()[entry.size()], '\0');
    }
    check_zipfile2(path.c_str(), "A.TXT");
    if (PACKFILE* stream = open_zipfile2(path.c_str(), "a.txt")) {
        while (pack_getc(stream) != EOF) {
        }
        pack_fclose(stream);
    }
    std::filesystem::remove(path);
}

const Register ini{{"ini file",
                    {bytes("a=1\n[s]\nk = \"x\\ty\" ; c\nv = a b ;c  \n[open\nq=\"\"\n")},
                    [](std::span<const std::uint8_t> data) {
                        const auto ini = kaxo::IniFile::parse(
                            {reinterpret_cast<const char*>(data.data()), data.size()});
                        (void)ini.lookup(nullptr, "k");
                        (void)ini.lookup("s", "v");
                    }}};

const Register zip{{"zip archive", {stored_zip()}, parse_zip}};

const Register sniff{
    {"image type",
     {bytes("GIF89a......"), bytes("RIFF....WEBP"), bytes("\x89PNG\r\n\x1a\n....")},
     [](std::span<const std::uint8_t> data) { (void)kaxo::image_type(data); }}};

} // namespace

TEST(Fuzz, TheArchiveSeedIsValid) {
    const auto path =
        std::filesystem::temp_directory_path() / ("kaxo-seed-" + std::to_string(getpid()) + ".zip");
    const auto data = stored_zip();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    const kaxo::Buffer entry = kaxo::read_zip_entry(path.c_str(), "A.TXT");
    std::filesystem::remove(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry.view(), "hello");
}

TEST(Fuzz, MutatedInputsNeverBreakTheParsers) {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0);
    std::mt19937 random(seed);
    for (const Target& target : targets()) {
        SCOPED_TRACE(target.name);
        for (const auto& input : target.seeds) {
            target.parse(input);
            for (int round = 0; round < rounds_per_seed; ++round)
                target.parse(mutate(input, random));
        }
    }
    allegro_exit();
}

} // namespace fuzz
