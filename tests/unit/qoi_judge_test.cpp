// QOI files written by other programs, loaded by ours and decoded by ffmpeg: the pixels of the
// bitmap and of each byte layout must be ffmpeg's, compared by checksum over the whole picture.
#include "qoi.h"

#include "judge_dir.h"
#include <allegro.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kaxo::qoi;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_all(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// FNV-1a over the bytes, with the first byte that differs found beside it when two disagree.
std::uint64_t checksum(const Bytes& bytes) {
    std::uint64_t h = 14695981039346656037u;
    for (std::uint8_t b : bytes)
        h = (h ^ b) * 1099511628211u;
    return h;
}

std::string first_difference(const Bytes& got, const Bytes& want) {
    if (got.size() != want.size())
        return std::to_string(got.size()) + " bytes, not " + std::to_string(want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i])
            return "byte " + std::to_string(i) + " is " + std::to_string(got[i]) + ", not " +
                   std::to_string(want[i]);
    }
    return "same bytes";
}

// The bitmap's pixels as RGBA bytes, read at the shifts the bitmap packs them with.
Bytes bitmap_rgba(BITMAP* bmp) {
    Bytes out;
    for (int y = 0; y < bmp->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(bmp->line[y]);
        for (int x = 0; x < bmp->w; ++x) {
            for (int shift : {_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32, _rgb_a_shift_32})
                out.push_back(static_cast<std::uint8_t>(row[x] >> shift));
        }
    }
    return out;
}

class QoiJudge : public JudgeDir {
  protected:
    static void SetUpTestSuite() {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
    }

    // ffmpeg's decoding of `file` as raw bytes of `pix_fmt`.
    Bytes ffmpeg_pixels(const std::string& file, const char* pix_fmt) {
        const std::string raw = path(std::string("ffmpeg.") + pix_fmt);
        run("ffmpeg -nostdin -loglevel error -y -i '" + file + "' -f rawvideo -pix_fmt " + pix_fmt +
            " '" + raw + "'");
        return read_all(raw);
    }

    // Our bitmap load and both byte layouts of `file` against ffmpeg's.
    void judge(const std::string& file, int channels) {
        SCOPED_TRACE(file);
        const Bytes stream = read_all(file);
        Desc desc;
        ASSERT_TRUE(read_header(stream, desc));
        EXPECT_EQ(desc.channels, channels);
        const Bytes rgba = ffmpeg_pixels(file, "rgba"), rgb = ffmpeg_pixels(file, "rgb24");
        ASSERT_EQ(rgba.size(), std::size_t{desc.width} * desc.height * 4);

        // A file of 3 channels has no alpha: ffmpeg's RGBA pixels are opaque, whatever alpha the
        // chunks leave (0 from an index slot never filled), and so must ours be.
        const auto same = [&](const Bytes& got, const Bytes& want, const char* what) {
            EXPECT_EQ(checksum(got), checksum(want)) << what << ": " << first_difference(got, want);
        };
        BITMAP* bmp = load_bytes(stream);
        ASSERT_NE(bmp, nullptr);
        same(bitmap_rgba(bmp), rgba, "bitmap");
        destroy_bitmap(bmp);
        same(decode(stream, desc, 4), rgba, "RGBA");
        same(decode(stream, desc, 0), channels == 4 ? rgba : rgb, "as stored");
        same(decode(stream, desc, 3), rgb, "RGB");
    }
};

// The fixture and the seeds of the fuzz corpus, all made by ffmpeg.
TEST_F(QoiJudge, FixturesLoadAsFfmpegDecodesThem) {
    const std::string corpus = std::string(KAXO_FUZZ_CORPUS) + "/qoi/";
    for (const std::string& file :
         {std::string(KAXO_TEST_FIXTURES) + "/media/known.qoi", corpus + "rgb.qoi",
          corpus + "rgba.qoi", corpus + "gradient.qoi"})
        judge(file, read_all(file).at(12));
}

// Pictures that ffmpeg encodes: flat areas and repeats (runs, index), gradients (small and luma
// differences), edges (RGB), and with alpha that changes in bands and from pixel to pixel (RGBA).
TEST_F(QoiJudge, FfmpegPicturesLoadAsFfmpegDecodesThem) {
    const struct {
        const char* name;
        const char* source;
        const char* pix_fmt;
        int channels;
    } cases[] = {
        {"bars", "testsrc2=s=203x77", "rgb24", 3},
        {"fractal", "mandelbrot=s=161x119", "rgb24", 3},
        {"noise", "testsrc2=s=97x61,noise=alls=40:allf=t+u:all_seed=7", "rgb24", 3},
        {"bands",
         "testsrc2=s=203x77,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,60),255,if("
         "lt(X,120),128+mod(Y,3),mod(X*7+Y,256)))'",
         "rgba", 4},
    };
    for (const auto& c : cases) {
        const std::string file = path(std::string(c.name) + ".qoi");
        run(std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"") + c.source +
            "\" -frames:v 1 -pix_fmt " + c.pix_fmt + " -c:v qoi '" + file + "'");
        judge(file, c.channels);
    }
}

// Chunk streams written chunk by chunk by python, in seeded random orders of every kind.
TEST_F(QoiJudge, EveryChunkKindLoadsAsFfmpegDecodesIt) {
    const struct {
        int width, height, channels, seed;
    } cases[] = {{1, 1, 3, 1}, {64, 1, 4, 2}, {131, 57, 3, 3}, {131, 57, 4, 4}, {7, 300, 4, 5}};
    for (const auto& c : cases) {
        const std::string file = path("chunks" + std::to_string(c.seed) + ".qoi");
        run("python3 '" KAXO_TEST_FIXTURES "/qoi_chunks.py' '" + file + "' " +
            std::to_string(c.width) + " " + std::to_string(c.height) + " " +
            std::to_string(c.channels) + " " + std::to_string(c.seed));
        judge(file, c.channels);
    }
}

// A file of 3 channels that refers to index slots never filled (alpha 0), written by python:
// opaque everywhere, with the alpha 0 kept where it decides the slots that later chunks use.
// A bitmap is bounded as every loaded picture is: 32767 pixels a side, 2^27 pixels, though the
// format allows more. The streams are long enough to code their pixels as runs of 62.
TEST_F(QoiJudge, BitmapsAreBoundedAsEveryPicture) {
    const auto stream = [](std::uint32_t width, std::uint32_t height) {
        Bytes bytes(14);
        std::size_t at = 0;
        for (const char c : {'q', 'o', 'i', 'f'})
            bytes[at++] = static_cast<std::uint8_t>(c);
        put_u32be(bytes, at, width);
        put_u32be(bytes, at, height);
        bytes[at++] = 4;
        bytes[at++] = srgb;
        bytes.insert(bytes.end(), std::uint64_t{width} * height / 62 + 1, 0xFD);
        bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0, 1});
        return bytes;
    };
    const struct {
        std::uint32_t width, height;
        bool loads;
    } sizes[] = {{32767, 2, true}, {32768, 1, false}, {1, 32768, false}, {16384, 8193, false}};
    for (const auto& size : sizes) {
        const Bytes bytes = stream(size.width, size.height);
        Desc desc;
        ASSERT_TRUE(read_header(bytes, desc)) << size.width << " x " << size.height;
        BITMAP* bmp = load_bytes(bytes);
        EXPECT_EQ(bmp != nullptr, size.loads) << size.width << " x " << size.height;
        if (bmp) destroy_bitmap(bmp);
    }
}

TEST_F(QoiJudge, ThreeChannelsAreOpaqueAfterAnIndexSlotNeverFilled) {
    const std::string file = path("unfilled.qoi");
    run("python3 '" KAXO_TEST_FIXTURES "/qoi_unfilled_index.py' '" + file + "'");
    judge(file, 3);
}

} // namespace
