// Every picture, every converted pixel and every sample that the player decodes from the test
// clips, held as checksums: the decoder's speed work must leave each bit as it was. The clips
// are the fixtures and ones that ffmpeg makes here with its bit-exact flags; a clip that another
// ffmpeg makes differently is reported, and its checksums are then not comparable.
#include "mpeg1_clips.h"
#include "mpeg1_colour.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

using namespace mpeg1_test;

namespace {

// FNV-1a over 64 bits.
class Checksum {
  public:
    void add(const std::uint8_t* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            value_ = (value_ ^ bytes[i]) * 0x100000001B3u;
    }
    template <class T> void add(const std::vector<T>& items) {
        add(reinterpret_cast<const std::uint8_t*>(items.data()), items.size() * sizeof(T));
    }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 0xCBF29CE484222325u;
};

struct Sums {
    int pictures = 0;
    std::uint64_t planes = 0; // every picture as I420, cropped to the picture size
    std::uint64_t pixels = 0; // every picture in all six layouts, over buffers set beforehand
    std::uint64_t samples = 0;
};

struct Collect {
    Checksum planes, pixels, samples;
    int pictures = 0;
};

// The six layouts each into a buffer with spare bytes at the end of each row, all filled with
// one pattern first: bytes that a conversion must not write count too.
void convert_all(const mpeg1_frame& frame, Checksum& sum) {
    using Convert = void (*)(const mpeg1_frame*, std::uint8_t*, std::size_t);
    constexpr Convert layouts[] = {mpeg1_frame_to_rgb,  mpeg1_frame_to_bgr,  mpeg1_frame_to_rgba,
                                   mpeg1_frame_to_bgra, mpeg1_frame_to_argb, mpeg1_frame_to_abgr};
    for (std::size_t i = 0; i < std::size(layouts); ++i) {
        const std::size_t bytes_per_pixel = i < 2 ? 3 : 4;
        const std::size_t stride = frame.width * bytes_per_pixel + 5;
        std::vector<std::uint8_t> out(stride * frame.height, static_cast<std::uint8_t>(0x5A + i));
        layouts[i](&frame, out.data(), stride);
        sum.add(out);
    }
}

Sums decode(const std::string& path) {
    Collect collect;
    mpeg1_player* player = mpeg1_player_open_path(path.c_str());
    if (!player) return {};
    mpeg1_player_set_video_sink(
        player,
        [](mpeg1_player*, mpeg1_frame* frame, void* user) {
            auto* c = static_cast<Collect*>(user);
            ++c->pictures;
            c->planes.add(to_i420(*frame));
            convert_all(*frame, c->pixels);
        },
        &collect);
    mpeg1_player_set_audio_sink(
        player,
        [](mpeg1_player*, mpeg1_samples* s, void* user) {
            auto* c = static_cast<Collect*>(user);
            const auto n = static_cast<std::size_t>(s->count) * sizeof(float);
            c->samples.add(reinterpret_cast<const std::uint8_t*>(s->left), n);
            c->samples.add(reinterpret_cast<const std::uint8_t*>(s->right), n);
        },
        &collect);
    for (int i = 0; i < 100000 && !mpeg1_player_ended(player); ++i)
        mpeg1_player_run(player, 1.0 / 50);
    mpeg1_player_free(player);
    return {collect.pictures, collect.planes.value(), collect.pixels.value(),
            collect.samples.value()};
}

std::uint64_t file_sum(const std::string& path) {
    Checksum sum;
    sum.add(read_bytes(path));
    return sum.value();
}

struct Clip {
    const char* name;
    // The ffmpeg inputs and options that make it, or null for a fixture of the same name.
    const char* recipe;
    std::uint64_t file; // checksum of the clip's bytes
    Sums sums;
};

constexpr const char* custom_matrices =
    " -intra_matrix 8,16,19,22,26,27,29,34,16,16,22,24,27,29,34,37,19,22,26,27,29,34,34,38,22,22,"
    "26,27,29,34,37,40,22,26,27,29,32,35,40,48,26,27,29,32,35,40,48,58,26,27,29,34,38,46,56,69,"
    "27,29,35,38,46,56,69,90 -inter_matrix 16,17,18,19,20,21,22,23,17,18,19,20,21,22,23,24,18,"
    "19,20,21,22,23,24,25,19,20,21,22,23,24,26,27,20,21,22,23,25,26,27,28,21,22,23,24,26,27,28,"
    "30,22,23,24,26,27,28,30,31,23,24,25,27,28,30,31,33";

// Sizes that are no multiple of 16 and odd ones, I, P and B pictures, zooming pictures whose
// vectors take every half-pel case, skipped macroblocks at a low rate, escape codes and large
// levels at q 1, intra pictures only, custom matrices, mono and stereo sound.
const Clip clips[] = {
    {"clip.mpg",
     nullptr,
     0x8282BBEAB0ABCB94,
     {25, 0x49FD250DD6836CFF, 0x922ED6F9EB08892D, 0xB97C11A500F94E05}},
    {"audio.mpg",
     nullptr,
     0x492675CFE4BF0903,
     {0, 0xCBF29CE484222325, 0xCBF29CE484222325, 0xC160558D09B4F245}},
    {"ipb_stereo",
     "testsrc=size=160x120:rate=25 -f lavfi -i sine=sample_rate=44100 -t 2 "
     "-bf 2 -g 12 -b:v 400k -ac 2 -b:a 192k",
     0x88ECB812CAB75173,
     {50, 0x9CA0269B4EA6D3B8, 0x2AC72B0373E13BC1, 0xF5355BC8DBC61BDF}},
    {"odd_size_mono",
     "testsrc=size=101x75:rate=25 -f lavfi -i sine=sample_rate=48000 -t 2 "
     "-bf 1 -g 9 -b:v 300k -ac 1 -b:a 64k",
     0x109A5D5BA526A29F,
     {50, 0x576FF9362D628628, 0x05CBADCF02A286F9, 0xDF5A8ED35281C8A5}},
    {"custom_matrices",
     "testsrc2=size=64x48:rate=25 -t 2 -bf 2 -g 6 -q:v 3",
     0x08B70BFA93E25419,
     {50, 0xC651688BA1E0278B, 0xDD58237ACCB15129, 0xCBF29CE484222325}},
    {"zoom_half_pel",
     "mandelbrot=size=176x144:rate=25 -t 2 -bf 2 -g 12 -b:v 500k",
     0xE8E6EFB76BA0A203,
     {50, 0x08514565938E79F9, 0x4C4CA565454FA1BD, 0xCBF29CE484222325}},
    {"q1_escapes",
     "testsrc2=size=192x144:rate=30000/1001 -t 1 -bf 2 -g 15 -q:v 1",
     0x66AEA4477A559CF2,
     {30, 0x9455F98963073639, 0x4B7CF9DA52300DA5, 0xCBF29CE484222325}},
    {"intra_only",
     "testsrc2=size=176x144:rate=25 -t 1 -g 1 -b:v 3000k",
     0x844C3A0E72D4E8FA,
     {25, 0x9D8BC5349EB7FC2D, 0xE73DC006B373F84D, 0xCBF29CE484222325}},
    {"low_rate_skips",
     "testsrc2=size=96x64:rate=24000/1001 -t 2 -bf 2 -g 24 -b:v 40k",
     0x9727E93339794B08,
     {48, 0x7499C5A3168B8D7C, 0xCC963229F5D0E8B1, 0xCBF29CE484222325}},
    {"one_macroblock_wide",
     "testsrc=size=16x48:rate=25 -t 1 -bf 2 -g 8 -b:v 100k",
     0x494ED895D0311422,
     {25, 0xBA6DA54C73425D71, 0x06414887A98505AD, 0xCBF29CE484222325}},
    {"tiny_odd",
     "testsrc2=size=35x29:rate=25 -t 1 -bf 2 -g 10 -b:v 100k",
     0xF1CA6F1D2D6E56EF,
     {25, 0xC828E4C870191101, 0xD60E8C3E28CBC38D, 0xCBF29CE484222325}},
    {"b_heavy",
     "testsrc2=size=320x240:rate=25 -t 1 -bf 3 -g 15 -b:v 2500k",
     0x9A7D05CA4F3F5DAF,
     {25, 0xAED9618B9C73D4B4, 0xBD6E172AE5146125, 0xCBF29CE484222325}},
};

std::string make(const TempDir& dir, const Clip& clip) {
    if (!clip.recipe) return std::string(KAXO_TEST_FIXTURES) + "/mpeg1/" + clip.name;
    const std::string out = dir.path(std::string(clip.name) + ".mpg");
    std::string command = std::string("ffmpeg -nostdin -y -f lavfi -i ") + clip.recipe +
                          " -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -c:v "
                          "mpeg1video -c:a mp2";
    if (std::string(clip.name) == "custom_matrices") command += custom_matrices;
    command += " -f mpeg " + out;
    return run(command) ? out : std::string();
}

std::string hex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, v);
    return text;
}

void PrintTo(const Clip& clip, std::ostream* out) {
    *out << clip.name;
}

class Checksums : public ::testing::TestWithParam<Clip> {};

TEST_P(Checksums, EveryBitAsRecorded) {
    const Clip& clip = GetParam();
    TempDir dir;
    const std::string path = make(dir, clip);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip";
    const Sums got = decode(path);
    ASSERT_GT(got.pictures + (got.samples != Checksum().value()), 0) << "nothing decoded";
    const std::uint64_t bytes = file_sum(path);
    // The line to record, should the decoder's output change on purpose.
    const std::string line = hex(bytes) + ", {" + std::to_string(got.pictures) + ", " +
                             hex(got.planes) + ", " + hex(got.pixels) + ", " + hex(got.samples) +
                             "}";
    if (bytes != clip.file && clip.recipe) {
        GTEST_SKIP() << "this ffmpeg makes the clip differently (" << line << ")";
    }
    EXPECT_EQ(bytes, clip.file) << line;
    EXPECT_EQ(got.pictures, clip.sums.pictures) << line;
    EXPECT_EQ(got.planes, clip.sums.planes) << "pictures: " << line;
    EXPECT_EQ(got.pixels, clip.sums.pixels) << "converted pixels: " << line;
    EXPECT_EQ(got.samples, clip.sums.samples) << "samples: " << line;
}

INSTANTIATE_TEST_SUITE_P(Clips, Checksums, ::testing::ValuesIn(clips), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
});

} // namespace
