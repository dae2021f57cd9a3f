// Every picture, every converted pixel and every sample that the player decodes from the test
// clips, held as checksums, in every form of the decoder's inner arithmetic that the processor
// runs: the vector forms must give the plain form's bits, and speed work must leave each bit as
// it was. The clips are the fixtures and ones that ffmpeg makes here with its bit-exact flags; a
// clip that another ffmpeg makes differently is reported, and its recorded checksums are then
// not comparable (the forms must still agree). Damaged streams and the kernels on their own,
// over the extremes of their inputs, must agree as well.
#include "mpeg1_clips.h"
#include "mpeg1_colour.h"
#include "mpeg1_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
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
    bool operator==(const Sums&) const = default;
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

// The player by its clock until the end (or far beyond the clips' length, for damaged ones).
Sums decode(mpeg1_player* player) {
    Collect collect;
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
    for (int i = 0; i < 5000 && !mpeg1_player_ended(player); ++i)
        mpeg1_player_run(player, 1.0 / 50);
    mpeg1_player_free(player);
    return {collect.pictures, collect.planes.value(), collect.pixels.value(),
            collect.samples.value()};
}

Sums decode(const std::string& path) {
    return decode(mpeg1_player_open_path(path.c_str()));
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
// levels at q 1, intra pictures only, dense noisy pictures, custom matrices, mono and stereo
// sound.
const Clip clips[] = {
    {"clip.mpg",
     nullptr,
     0x8282BBEAB0ABCB94,
     {25, 0xB71264A65DC100CD, 0x7EDA41DDD07F0AB1, 0xEED18603B3D71E39}},
    {"audio.mpg",
     nullptr,
     0x492675CFE4BF0903,
     {0, 0xCBF29CE484222325, 0xCBF29CE484222325, 0x1D18E7011D69D391}},
    {"ipb_stereo",
     "testsrc=size=160x120:rate=25 -f lavfi -i sine=sample_rate=44100 -t 2 "
     "-bf 2 -g 12 -b:v 400k -ac 2 -b:a 192k",
     0x88ECB812CAB75173,
     {50, 0x9CA0269B4EA6D3B8, 0x2AC72B0373E13BC1, 0x8A05D2902970A339}},
    {"odd_size_mono",
     "testsrc=size=101x75:rate=25 -f lavfi -i sine=sample_rate=48000 -t 2 "
     "-bf 1 -g 9 -b:v 300k -ac 1 -b:a 64k",
     0x109A5D5BA526A29F,
     {50, 0x576FF9362D628628, 0x05CBADCF02A286F9, 0x42FFC6A413BB0CDD}},
    {"custom_matrices",
     "testsrc2=size=64x48:rate=25 -t 2 -bf 2 -g 6 -q:v 3",
     0x08B70BFA93E25419,
     {50, 0xC651688BA1E0278B, 0xDD58237ACCB15129, 0xCBF29CE484222325}},
    {"zoom_half_pel",
     "mandelbrot=size=176x144:rate=25 -t 2 -bf 2 -g 12 -b:v 500k",
     0xE8E6EFB76BA0A203,
     {50, 0xD4A4E6152D439F62, 0xF30AC02C923A1425, 0xCBF29CE484222325}},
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
     {48, 0x3686E43F5C9F803C, 0x3CE86A8DA17503CD, 0xCBF29CE484222325}},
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
    // Noise in every picture: dense blocks, whose parities and code lengths follow no pattern.
    {"dense_noise",
     "testsrc2=size=176x144:rate=25 -t 1 -vf noise=alls=10:allf=t -g 1 -q:v 2",
     0x56E8CA9E0486E195,
     {25, 0x270C29915C926CE4, 0x49CE99F78E799955, 0xCBF29CE484222325}},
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

void PrintTo(const Sums& sums, std::ostream* out) {
    *out << "{" << sums.pictures << ", " << hex(sums.planes) << ", " << hex(sums.pixels) << ", "
         << hex(sums.samples) << "}";
}

void PrintTo(const Clip& clip, std::ostream* out) {
    *out << clip.name;
}

const char* name(mpeg1_arithmetic form) {
    switch (form) {
    case mpeg1_arithmetic::plain: return "plain";
    case mpeg1_arithmetic::sse2: return "sse2";
    case mpeg1_arithmetic::avx2: return "avx2";
    }
    return "?";
}

// The forms that this processor runs, besides the plain one.
std::vector<mpeg1_arithmetic> vector_forms() {
    std::vector<mpeg1_arithmetic> forms;
    for (const mpeg1_arithmetic form : {mpeg1_arithmetic::sse2, mpeg1_arithmetic::avx2})
        if (mpeg1_arithmetic_supported(form)) forms.push_back(form);
    return forms;
}

// The fastest form again when a test ends.
struct FastestAfterwards {
    ~FastestAfterwards() { mpeg1_use_arithmetic(mpeg1_best_arithmetic()); }
};

class Checksums : public ::testing::TestWithParam<Clip> {};

TEST_P(Checksums, EveryBitAsRecordedInEveryForm) {
    const Clip& clip = GetParam();
    TempDir dir;
    const std::string path = make(dir, clip);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip";
    FastestAfterwards restore;
    ASSERT_TRUE(mpeg1_use_arithmetic(mpeg1_arithmetic::plain));
    const Sums plain = decode(path);
    ASSERT_GT(plain.pictures + (plain.samples != Checksum().value()), 0) << "nothing decoded";
    const std::uint64_t bytes = file_sum(path);
    // The line to record, should the decoder's output change on purpose.
    std::ostringstream line;
    line << hex(bytes) << ", " << ::testing::PrintToString(plain);
    const bool comparable = !clip.recipe || bytes == clip.file;
    if (comparable) {
        EXPECT_EQ(bytes, clip.file) << line.str();
        EXPECT_EQ(plain, clip.sums) << line.str();
    }
    for (const mpeg1_arithmetic form : vector_forms()) {
        ASSERT_TRUE(mpeg1_use_arithmetic(form));
        EXPECT_EQ(decode(path), plain) << name(form) << " differs from the plain form";
    }
    if (!comparable && !HasFailure())
        GTEST_SKIP() << "this ffmpeg makes the clip differently (" << line.str()
                     << "); the forms agree";
}

INSTANTIATE_TEST_SUITE_P(Clips, Checksums, ::testing::ValuesIn(clips), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
});

// Seeded damage to a clip with large levels and one with every half-pel case: escapes, DC
// predictors and vectors far out of range, abandoned blocks. Every form decodes the same.
TEST(ChecksumsDamaged, EveryFormDecodesDamageAlike) {
    TempDir dir;
    const Clip sources[] = {
        {"q1", "testsrc2=size=64x48:rate=25 -t 0.6 -bf 2 -g 6 -q:v 1", 0, {}},
        {"zoom", "mandelbrot=size=64x48:rate=25 -t 0.6 -bf 2 -g 6 -b:v 300k", 0, {}},
    };
    const std::vector<mpeg1_arithmetic> forms = vector_forms();
    FastestAfterwards restore;
    std::mt19937 random(20261229);
    for (const Clip& source : sources) {
        const std::string path = make(dir, source);
        ASSERT_FALSE(path.empty());
        const std::vector<std::uint8_t> clean = read_bytes(path);
        ASSERT_GT(clean.size(), 4096u);
        for (int mutant = 0; mutant < 12; ++mutant) {
            std::vector<std::uint8_t> bytes = clean;
            // Past the headers, so that the damage lands in pictures.
            std::uniform_int_distribution<std::size_t> at(512, bytes.size() - 1);
            const int edits = 1 + mutant % 6;
            for (int e = 0; e < edits; ++e) {
                std::uint8_t& b = bytes[at(random)];
                b = e % 2 ? static_cast<std::uint8_t>(random()) : b ^ (1 << (random() % 8));
            }
            SCOPED_TRACE(std::string(source.name) + ", mutant " + std::to_string(mutant));
            auto decode_bytes = [&] {
                return decode(mpeg1_player_open_memory(bytes.data(), bytes.size(), false));
            };
            ASSERT_TRUE(mpeg1_use_arithmetic(mpeg1_arithmetic::plain));
            const Sums plain = decode_bytes();
            for (const mpeg1_arithmetic form : forms) {
                ASSERT_TRUE(mpeg1_use_arithmetic(form));
                EXPECT_EQ(decode_bytes(), plain) << name(form);
            }
        }
    }
}

// The kernels on their own against the plain ones, over random inputs and the extremes that
// damaged streams can bring: coefficients at their clamps, an intra DC of 2^24, flat values
// far outside 0..255, every prediction case at the planes' edges, and pictures of every small
// width and height. Nothing outside the block or picture may be written.
TEST(ChecksumsKernels, EveryFormGivesThePlainBits) {
    FastestAfterwards restore;
    ASSERT_TRUE(mpeg1_use_arithmetic(mpeg1_arithmetic::plain));
    const mpeg1_kernels& plain = *mpeg1_active_kernels;
    // The scale that dequantisation gives each coefficient: the largest inputs are these × 2048.
    constexpr std::int32_t prescale[64] = {
        32, 44, 42, 38, 32, 25, 17, 9,  44, 62, 58, 52, 44, 35, 24, 12, 42, 58, 55, 49, 42, 33,
        23, 12, 38, 52, 49, 44, 38, 30, 20, 10, 32, 44, 42, 38, 32, 25, 17, 9,  25, 35, 33, 30,
        25, 20, 14, 7,  17, 24, 23, 20, 17, 14, 9,  5,  9,  12, 12, 10, 9,  7,  5,  2,
    };
    for (const mpeg1_arithmetic form : vector_forms()) {
        SCOPED_TRACE(name(form));
        ASSERT_TRUE(mpeg1_use_arithmetic(form));
        const mpeg1_kernels& fast = *mpeg1_active_kernels;
        std::mt19937 random(7);
        auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };

        // Transform and output, into an 8 × 8 area of a 24-wide buffer.
        for (int trial = 0; trial < 3000; ++trial) {
            std::int32_t block[64];
            const int kind = trial % 4;
            for (int i = 0; i < 64; ++i) {
                const std::int32_t scale = prescale[i];
                const int q = kind == 0   ? (pick(0, 5) == 0 ? pick(-40, 40) : 0)
                              : kind == 1 ? pick(-2048, 2047)
                                          : (pick(0, 1) ? 2047 : -2048);
                block[i] = q * scale;
            }
            if (kind == 3) block[0] = pick(0, 1) ? (1 << 24) : -(1 << 24);
            std::vector<std::uint8_t> area(24 * 10);
            for (std::uint8_t& b : area)
                b = static_cast<std::uint8_t>(pick(0, 255));
            for (const bool add : {false, true}) {
                std::int32_t a[64], b[64];
                std::memcpy(a, block, sizeof a);
                std::memcpy(b, block, sizeof b);
                std::vector<std::uint8_t> want = area, got = area;
                (add ? plain.idct_add : plain.idct_put)(a, want.data() + 24 + 8, 24);
                (add ? fast.idct_add : fast.idct_put)(b, got.data() + 24 + 8, 24);
                ASSERT_EQ(got, want) << "transform, trial " << trial << (add ? ", added" : "");
                ASSERT_TRUE(std::all_of(b, b + 64, [](std::int32_t v) { return v == 0; }));
            }
        }
        for (int trial = 0; trial < 400; ++trial) {
            const int value = trial < 4 ? (trial % 2 ? 1 : -1) * (1 << 24) : pick(-70000, 70000);
            std::vector<std::uint8_t> area(24 * 10);
            for (std::uint8_t& b : area)
                b = static_cast<std::uint8_t>(pick(0, 255));
            for (const bool add : {false, true}) {
                std::vector<std::uint8_t> want = area, got = area;
                (add ? plain.flat_add : plain.flat_put)(value, want.data() + 24 + 8, 24);
                (add ? fast.flat_add : fast.flat_put)(value, got.data() + 24 + 8, 24);
                ASSERT_EQ(got, want) << "flat value " << value << (add ? ", added" : "");
            }
        }

        // Prediction: blocks that reach each edge of a 48 × 48 plane.
        constexpr int w = 48;
        std::vector<std::uint8_t> source(w * w), target(w * w);
        for (int trial = 0; trial < 400; ++trial) {
            for (std::uint8_t& b : source)
                b = static_cast<std::uint8_t>(pick(0, 255));
            for (std::uint8_t& b : target)
                b = static_cast<std::uint8_t>(pick(0, 255));
            for (int size = 0; size < 2; ++size)
                for (int average = 0; average < 2; ++average)
                    for (int half = 0; half < 4; ++half) {
                        const int n = size ? 8 : 16;
                        const int most = w - n - 1;
                        const int x = trial % 3 == 0 ? most + !(half & 1) : pick(0, most);
                        const int y = trial % 3 == 1 ? most + !(half & 2) : pick(0, most);
                        const int tx = pick(0, w - n), ty = pick(0, w - n);
                        std::vector<std::uint8_t> want = target, got = target;
                        plain.predict[size][average][half](&source[y * w + x], &want[ty * w + tx],
                                                           w);
                        fast.predict[size][average][half](&source[y * w + x], &got[ty * w + tx], w);
                        ASSERT_EQ(got, want)
                            << "prediction " << n << ", average " << average << ", half " << half;
                    }
        }

        // Conversion: every width and height from 1 to 40 and a few larger ones.
        for (int width = 1; width <= 72; width += width < 40 ? 1 : 11)
            for (int height = 1; height <= 6; ++height) {
                const int mb_width = (width + 15) / 16, mb_height = (height + 15) / 16;
                std::vector<std::uint8_t> y(mb_width * 16 * mb_height * 16);
                std::vector<std::uint8_t> cr(mb_width * 8 * mb_height * 8), cb(cr.size());
                for (auto* plane : {&y, &cr, &cb})
                    for (std::uint8_t& b : *plane)
                        b = static_cast<std::uint8_t>(pick(0, 255));
                // The extremes of every term somewhere in each picture.
                y[0] = 0;
                y[1] = 255;
                cr[0] = 255;
                cb[0] = 0;
                const mpeg1_frame frame{0,
                                        static_cast<std::uint32_t>(width),
                                        static_cast<std::uint32_t>(height),
                                        {static_cast<std::uint32_t>(mb_width * 16),
                                         static_cast<std::uint32_t>(mb_height * 16), y.data()},
                                        {static_cast<std::uint32_t>(mb_width * 8),
                                         static_cast<std::uint32_t>(mb_height * 8), cr.data()},
                                        {static_cast<std::uint32_t>(mb_width * 8),
                                         static_cast<std::uint32_t>(mb_height * 8), cb.data()}};
                for (int layout = 0; layout < 6; ++layout) {
                    const std::size_t stride = static_cast<std::size_t>(width) * 4 + 3;
                    std::vector<std::uint8_t> want(stride * height);
                    for (std::uint8_t& b : want)
                        b = static_cast<std::uint8_t>(pick(0, 255));
                    std::vector<std::uint8_t> got = want;
                    plain.convert[layout](&frame, want.data(), stride);
                    fast.convert[layout](&frame, got.data(), stride);
                    ASSERT_EQ(got, want) << "layout " << layout << ", " << width << " x " << height;
                }
            }
    }
}

} // namespace
