// JPEG files of every layout that cjpeg, ffmpeg and ImageMagick write load as djpeg shows them,
// CMYK and YCCK ones as ImageMagick turns them into sRGB; cut and damaged files are refused.
// Each file is loaded as a script loads one from a byte array.
#include "image_judging.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

constexpr int width = 45, height = 29;

Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 0xRRGGBB pixels of a binary PPM or PGM file of 8-bit samples, or nothing.
Pixels netpbm_pixels(const Bytes& file) {
    if (file.size() < 2 || file[0] != 'P' || (file[1] != '5' && file[1] != '6')) return {};
    const int channels = file[1] == '6' ? 3 : 1;
    std::size_t at = 2;
    long numbers[3] = {};
    for (long& n : numbers) {
        while (at < file.size() && std::isspace(file[at]))
            ++at;
        while (at < file.size() && std::isdigit(file[at]))
            n = n * 10 + (file[at++] - '0');
    }
    ++at;
    const std::size_t count = static_cast<std::size_t>(numbers[0] * numbers[1]);
    if (numbers[2] != 255 || file.size() - at < count * channels) return {};
    Pixels out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &file[at + i * channels];
        out[i] = channels == 3 ? std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2] : p[0] * 0x010101u;
    }
    return out;
}

Pixels loaded_jpeg(const Bytes& bytes) {
    return load_image(bytes, "jpg");
}

// The mean difference of the components.
double mean_difference(const Pixels& a, const Pixels& b) {
    double sum = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(static_cast<int>(a[i] >> shift & 255) -
                            static_cast<int>(b[i] >> shift & 255));
    return sum / static_cast<double>(3 * std::max<std::size_t>(1, a.size()));
}

class Jpeg : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
    }

    // A picture of 45 x 29 pixels, odd both ways: gradients with seeded noise, for codes of
    // many lengths; and the scan scripts of cjpeg's non-interleaved files.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kaxo-jpeg-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::mt19937 random(20270104);
        std::ofstream out(dir / "in.ppm", std::ios::binary);
        out << "P6\n" << width << ' ' << height << "\n255\n";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out << static_cast<char>(x * 5 + random() % 32) << static_cast<char>(y * 8)
                    << static_cast<char>((x + y) * 3 + random() % 32);
        std::ofstream(dir / "apart.txt") << "0;\n1;\n2;\n";
        std::ofstream(dir / "two.txt") << "0 1;\n2;\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The file that a command writes from in.ppm to out.jpg in the scratch folder.
    Bytes made(const std::string& command) {
        const std::string line = "cd '" + dir.string() + "' && " + command + " 2>/dev/null";
        EXPECT_EQ(std::system(line.c_str()), 0) << command;
        return file_bytes(dir / "out.jpg");
    }

    // What a judge reads from the bytes, a command over judged.jpg that writes a PPM or PGM.
    Pixels judged(const Bytes& file, const std::string& command) {
        std::ofstream(dir / "judged.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        return netpbm_pixels(output_of("cd '" + dir.string() + "' && " + command + " 2>/dev/null"));
    }

    fs::path dir;
};

const char* const djpeg = "djpeg judged.jpg";
const char* const magick_srgb = "convert judged.jpg -colorspace sRGB -depth 8 ppm:-";

// Every layout, with the pixels that djpeg shows (its accurate integer transform and smooth
// upsampling are the library's defaults, and ours); CMYK as ImageMagick shows it in sRGB.
TEST_F(Jpeg, EveryLayoutLoadsAsTheJudgeShowsIt) {
    const struct {
        const char* name;
        const char* command;
        const char* judge;
    } layouts[] = {
        {"baseline", "cjpeg -baseline -outfile out.jpg in.ppm", djpeg},
        {"progressive", "cjpeg -progressive -outfile out.jpg in.ppm", djpeg},
        {"restarts", "cjpeg -restart 1 -outfile out.jpg in.ppm", djpeg},
        {"progressive restarts", "cjpeg -progressive -restart 2B -outfile out.jpg in.ppm", djpeg},
        {"optimised", "cjpeg -optimize -outfile out.jpg in.ppm", djpeg},
        {"grey", "cjpeg -grayscale -outfile out.jpg in.ppm", djpeg},
        {"grey progressive", "cjpeg -grayscale -progressive -outfile out.jpg in.ppm", djpeg},
        {"4:4:4", "cjpeg -sample 1x1 -outfile out.jpg in.ppm", djpeg},
        {"4:2:2", "cjpeg -sample 2x1 -outfile out.jpg in.ppm", djpeg},
        {"4:2:0", "cjpeg -sample 2x2 -outfile out.jpg in.ppm", djpeg},
        {"4:1:1", "cjpeg -sample 4x1 -outfile out.jpg in.ppm", djpeg},
        {"4:4:0", "cjpeg -sample 1x2 -outfile out.jpg in.ppm", djpeg},
        {"scans apart", "cjpeg -scans apart.txt -outfile out.jpg in.ppm", djpeg},
        {"two scans then one", "cjpeg -scans two.txt -outfile out.jpg in.ppm", djpeg},
        {"RGB", "cjpeg -rgb -outfile out.jpg in.ppm", djpeg},
        {"arithmetic", "cjpeg -arithmetic -outfile out.jpg in.ppm", djpeg},
        {"arithmetic progressive", "cjpeg -arithmetic -progressive -outfile out.jpg in.ppm", djpeg},
        {"16-bit tables", "cjpeg -quality 5 -outfile out.jpg in.ppm", djpeg},
        {"ffmpeg 4:4:4", "ffmpeg -loglevel error -y -i in.ppm -pix_fmt yuvj444p out.jpg", djpeg},
        {"ffmpeg 4:2:2", "ffmpeg -loglevel error -y -i in.ppm -pix_fmt yuvj422p out.jpg", djpeg},
        {"ffmpeg 4:2:0", "ffmpeg -loglevel error -y -i in.ppm -pix_fmt yuvj420p out.jpg", djpeg},
        {"ImageMagick progressive", "convert in.ppm -interlace JPEG out.jpg", djpeg},
        {"ImageMagick 4:1:1", "convert in.ppm -sampling-factor 4x1 out.jpg", djpeg},
        {"CMYK", "convert in.ppm -colorspace CMYK out.jpg", magick_srgb},
    };
    for (const auto& layout : layouts) {
        const Bytes file = made(layout.command);
        const Pixels ours = loaded_jpeg(file);
        const Pixels theirs = judged(file, layout.judge);
        ASSERT_EQ(theirs.size(), std::size_t{width * height}) << layout.name;
        ASSERT_EQ(ours.size(), theirs.size()) << layout.name;
        // djpeg decodes through the same library with the same defaults, so that nothing but
        // the same numbers is right; ImageMagick's conversion of inks to sRGB rounds its own way.
        if (layout.judge == djpeg)
            EXPECT_EQ(ours, theirs) << layout.name;
        else
            EXPECT_LE(mean_difference(ours, theirs), 1.0) << layout.name;
        // A trailer after the end marker, as some cameras write, changes nothing.
        Bytes trailed = file;
        trailed.insert(trailed.end(), {'S', 'E', 'F', 'H', 0, 0, 0, 0, 0xFF, 0xD8});
        EXPECT_EQ(loaded_jpeg(trailed), ours) << layout.name;
        // Nor do bytes that pad the first header segment, before the next marker: djpeg warns
        // of them and shows the same picture.
        Bytes padded = file;
        const std::size_t first_end = 4 + (file[4] << 8 | file[5]);
        padded.insert(padded.begin() + static_cast<long>(first_end), {0, 0, 0});
        EXPECT_EQ(judged(padded, layout.judge), theirs) << layout.name;
        EXPECT_EQ(loaded_jpeg(padded), ours) << layout.name;
    }
}

// A YCCK file as Adobe's programs write them, inverted inks coded as YCC and K. libjpeg writes
// one when asked through its interface, which no command-line encoder does: the fixture was made
// so.
TEST_F(Jpeg, YcckLoadsAsImageMagickShowsIt) {
    const Bytes file = file_bytes(fs::path(KAXO_TEST_FIXTURES) / "pictures" / "ycck.jpg");
    const Pixels ours = loaded_jpeg(file);
    const Pixels theirs = judged(file, magick_srgb);
    ASSERT_EQ(theirs.size(), 37u * 13);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_LE(mean_difference(ours, theirs), 1.0);
}

// Cut anywhere, in the headers, in a scan or before its end marker, a file is refused: the
// library's warnings of data that it had to make up refuse it as its errors do. So does a
// precision that it does not decode, and a progressive file of more scans than any encoder
// writes.
TEST_F(Jpeg, CutAndDamagedFilesAreRefused) {
    for (const char* command :
         {"cjpeg -baseline -outfile out.jpg in.ppm", "cjpeg -progressive -outfile out.jpg in.ppm",
          "cjpeg -scans apart.txt -outfile out.jpg in.ppm",
          "cjpeg -arithmetic -outfile out.jpg in.ppm"}) {
        const Bytes file = made(command);
        ASSERT_FALSE(loaded_jpeg(file).empty()) << command;
        for (const std::size_t size : {std::size_t{100}, file.size() / 3, file.size() * 2 / 3,
                                       file.size() - 40, file.size() - 2})
            EXPECT_TRUE(
                loaded_jpeg(Bytes(file.begin(), file.begin() + static_cast<long>(size))).empty())
                << command << ", cut to " << size << " of " << file.size() << " bytes";
    }
    Bytes twelve = made("cjpeg -baseline -outfile out.jpg in.ppm");
    for (std::size_t at = 2; at + 4 < twelve.size();
         at += 2 + (twelve[at + 2] << 8 | twelve[at + 3]))
        if (twelve[at + 1] == 0xC0) {
            twelve[at + 4] = 12;
            break;
        }
    EXPECT_TRUE(loaded_jpeg(twelve).empty());
    // 601 scans, where encoders write about ten: the scan of every AC coefficient of a grey
    // picture coded 600 times over, which the library takes without a warning. A few kilobytes
    // of such scans over a large picture would take minutes.
    std::ofstream(dir / "two-scans.txt") << "0: 0 0 0 0;\n0: 1 63 0 0;\n";
    const Bytes two = made("cjpeg -grayscale -scans two-scans.txt -outfile out.jpg in.ppm");
    ASSERT_FALSE(loaded_jpeg(two).empty());
    std::size_t last_scan = 0;
    for (std::size_t at = 2; at + 1 < two.size(); ++at)
        if (two[at] == 0xFF && two[at + 1] == 0xDA) last_scan = at;
    Bytes many(two.begin(), two.end() - 2);
    for (int i = 0; i < 600; ++i)
        many.insert(many.end(), two.begin() + static_cast<long>(last_scan), two.end() - 2);
    many.insert(many.end(), {0xFF, 0xD9});
    ASSERT_EQ(judged(many, djpeg).size(), std::size_t{width * height});
    EXPECT_TRUE(loaded_jpeg(many).empty());
    EXPECT_TRUE(loaded_jpeg({0xFF, 0xD8, 0xFF, 0xD9}).empty());
}

} // namespace
