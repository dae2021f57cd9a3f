// The BMP, PCX, TGA and PNG decoders against files that ImageMagick, ffmpeg and Python wrote:
// every variant decodes to the very pixels that ffmpeg reads from it, and damaged files,
// files cut short and sizes that no memory holds are refused.
#include "image_judging.h"
#include "media/image_load.h"
#include "media/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using kaxo::media::Picture;

std::string fixture(const std::string& name) {
    return std::string(KAXO_TEST_FIXTURES) + "/pictures/" + name;
}

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string extension(const std::string& name) {
    return name.substr(name.rfind('.') + 1);
}

enum class Judge;

// What the judge reads from the file, as red, green, blue and alpha bytes, row after row.
std::vector<std::uint8_t> judged_rgba(Judge judge, const std::string& path);

std::vector<std::uint8_t> rgba_of(const Picture& p) {
    std::vector<std::uint8_t> out;
    for (const std::uint32_t c : p.pixels)
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                    static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    return out;
}

// Who judges: ffmpeg; for 16-bit PNGs ffmpeg's 16-bit values cut to their high bytes, as the
// media library's own reader cut them (ffmpeg rounds them, ImageMagick cuts some).
enum class Judge { ffmpeg, ffmpeg_high_bytes };

struct Variant {
    const char* file;
    int width, height;
    bool alpha;
    Judge judge = Judge::ffmpeg;
};

// The files of every writer and kind: BMP of each header kind, depth and compression (odd
// widths, whose rows a writer pads), PCX of each plane layout, TGA of each pixel kind and both
// origins, with and without runs, and PNG of each colour type.
const Variant variants[] = {
    {"rle8.bmp", 37, 23, false},
    {"rle4.bmp", 13, 5, false},
    {"pal4.bmp", 37, 23, false},
    {"pal1.bmp", 37, 23, false},
    {"os2.bmp", 37, 23, false},
    {"v3.bmp", 37, 23, false},
    {"v5.bmp", 37, 23, false},
    {"argb.bmp", 37, 23, true},
    {"565.bmp", 37, 23, false},
    {"555.bmp", 37, 23, false},
    {"444.bmp", 37, 23, false},
    {"bgra.bmp", 37, 23, true},
    {"ffpal8.bmp", 37, 23, false},
    {"ffpal4.bmp", 37, 23, false},
    {"topdown.bmp", 3, 2, false},
    {"rgb.pcx", 37, 23, false},
    {"pal8.pcx", 37, 23, false},
    {"mono.pcx", 37, 23, false},
    {"ffpal8.pcx", 37, 23, false},
    {"ffpal4.pcx", 37, 23, false},
    {"ega.pcx", 21, 6, false},
    {"bgra0.tga", 37, 23, true},
    {"bgra1.tga", 37, 23, true},
    {"bgr0.tga", 37, 23, false},
    {"bgr1.tga", 37, 23, false},
    {"555_0.tga", 37, 23, false},
    {"grey0.tga", 37, 23, false},
    {"grey1.tga", 37, 23, false},
    {"pal0.tga", 37, 23, false},
    {"pal1.tga", 37, 23, false},
    {"bottom.tga", 37, 23, false},
    {"map16_top.tga", 3, 2, false},
    {"rgb.png", 37, 23, false},
    {"rgba.png", 37, 23, true},
    {"grey8.png", 37, 23, false},
    {"grey16.png", 37, 23, false, Judge::ffmpeg_high_bytes},
    {"grey1.png", 37, 23, false},
    {"pal.png", 37, 23, false},
    {"rgb16.png", 37, 23, false, Judge::ffmpeg_high_bytes},
    {"rgba16.png", 37, 23, true, Judge::ffmpeg_high_bytes},
    {"interlaced.png", 37, 23, false},
    {"paltrns.png", 37, 23, true},
};

std::vector<std::uint8_t> judged_rgba(Judge judge, const std::string& path) {
    const bool wide = judge == Judge::ffmpeg_high_bytes;
    std::vector<std::uint8_t> out =
        output_of("ffmpeg -loglevel error -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt " +
                  (wide ? "rgba64be" : "rgba") + " -");
    if (!wide) return out;
    std::vector<std::uint8_t> high;
    for (std::size_t i = 0; i < out.size(); i += 2)
        high.push_back(out[i]);
    return high;
}

class Decodes : public ::testing::TestWithParam<Variant> {};

TEST_P(Decodes, AsTheJudgeReadsIt) {
    const Variant& v = GetParam();
    const std::string path = fixture(v.file);
    const auto picture = kaxo::media::decode_picture(file_bytes(path), extension(v.file));
    ASSERT_TRUE(picture) << v.file;
    EXPECT_EQ(picture->width, v.width);
    EXPECT_EQ(picture->height, v.height);
    EXPECT_EQ(picture->alpha, v.alpha);
    const std::vector<std::uint8_t> want = judged_rgba(v.judge, path);
    ASSERT_EQ(want.size(), std::size_t(v.width) * v.height * 4)
        << "the judge could not read " << v.file;
    const std::vector<std::uint8_t> got = rgba_of(*picture);
    std::size_t differ = 0, first = got.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        if (!differ++) first = i;
    }
    EXPECT_EQ(differ, 0u) << v.file << ": first at pixel " << first / 4 << " byte " << first % 4
                          << ": " << int(got[first]) << " against " << int(want[first]);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Decodes, ::testing::ValuesIn(variants), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Grey with alpha, the first row on top: ffmpeg and ImageMagick read other colours from such a
// file, so the values that wrote it are the judge.
TEST(Pictures, GreyWithAlpha) {
    const auto picture =
        kaxo::media::decode_picture(file_bytes(fixture("greyalpha_top.tga")), "tga");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->alpha);
    const std::vector<std::uint32_t> want = {0xFF000000, 0x80505050, 0x00A0A0A0,
                                             0xFFFFFFFF, 0x401E1E1E, 0x0AC8C8C8};
    EXPECT_EQ(picture->pixels, want);
}

// Damaged files: runs and moves that leave the picture, a run past the picture's end, literal
// runs longer than the file, sizes beyond memory, files cut short, and bit fields whose colour
// masks are empty or scattered (on which the decoder once never ended).
const char* const refused[] = {
    "rle8_move_out.bmp", "rle8_after_end.bmp",  "rle8_long_literal.bmp", "rle4_move_out.bmp",
    "run128.tga",        "huge_32768.png",      "huge_46341.png",        "huge_65535.png",
    "cut_bgr1.tga",      "cut_bgra1.tga",       "cut_rgb.pcx",           "cut_rle8.bmp",
    "cut_rgb.png",       "scattered_masks.bmp",
};

// A header that names a large picture over a few bytes of data is refused before any room is
// asked for: no data could fill it, even as the longest runs.
TEST(Pictures, FilesTooShortForTheirPictureAskForNoRoom) {
    struct Counting final : kaxo::media::PictureTarget {
        int asked = 0;
        std::vector<std::uint32_t> room;
        std::uint32_t* place(int width, int height) override {
            ++asked;
            room.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
            return room.data();
        }
    };
    std::vector<std::uint8_t> pcx(128 + 20, 0);
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;              // run-length, 8 bits
    pcx[8] = 0xFE, pcx[9] = 0x7F, pcx[10] = 0xFF, pcx[11] = 0x0F; // 32767 x 4096
    pcx[65] = 3, pcx[66] = 0x00, pcx[67] = 0x80;                  // 3 planes of 32768 bytes
    std::vector<std::uint8_t> tga = {0, 0, 10, 0,    0,    0,    0,    0,  0,
                                     0, 0, 0,  0xFF, 0x7F, 0x00, 0x10, 24, 0x20};
    tga.insert(tga.end(), 20, 0xFF);
    std::vector<std::uint8_t> raw_tga = tga;
    raw_tga[2] = 2;
    for (const auto& [type, file] :
         {std::pair{"pcx", pcx}, std::pair{"tga", tga}, std::pair{"tga", raw_tga}}) {
        Counting target;
        EXPECT_FALSE(kaxo::media::decode_picture_into(file, type, target)) << type;
        EXPECT_EQ(target.asked, 0) << type;
    }
}

TEST(Pictures, DamagedFilesAreRefused) {
    for (const char* name : refused) {
        const std::vector<std::uint8_t> bytes = file_bytes(fixture(name));
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_FALSE(kaxo::media::decode_picture(bytes, extension(name))) << name;
    }
}

// Every file of the table cut at each length in its headers and at steps beyond: never a
// picture. What may go is only what no reader needs: TGA's footer of 26 bytes, the padding of
// a BMP's last row.
constexpr std::size_t unread_tail = 26;
TEST(Pictures, EveryCutIsRefused) {
    for (const Variant& v : variants) {
        const std::vector<std::uint8_t> bytes = file_bytes(fixture(v.file));
        const std::string type = extension(v.file);
        for (std::size_t length = 0; length + unread_tail < bytes.size();
             length += length < 200 ? 1 : 97) {
            const std::span<const std::uint8_t> cut(bytes.data(), length);
            EXPECT_FALSE(kaxo::media::decode_picture(cut, type)) << v.file << " cut at " << length;
        }
    }
}

// Pictures whose runs reach past their rows, which the media library's own reader would write
// past its bitmap on, are told apart: such files, whole as pictures, are no fonts.
TEST(Pictures, FontFilesWithoutRunsPastTheirRows) {
    const struct {
        const char* file;
        bool plausible;
    } files[] = {{"rle8.bmp", false},       {"rle4.bmp", true},     {"v3.bmp", true},
                 {"pal8.pcx", true},        {"cut_rgb.pcx", false}, {"bgr1.tga", true},
                 {"cross_rows.tga", false}, {"big_map.tga", false}};
    for (const auto& f : files) {
        const auto picture =
            kaxo::media::decode_picture(file_bytes(fixture(f.file)), extension(f.file));
        EXPECT_EQ(picture && !picture->cut, f.plausible) << f.file;
    }
    // Both TGA files are whole, and load as pictures with the colours ImageMagick shows.
    const auto cross = kaxo::media::decode_picture(file_bytes(fixture("cross_rows.tga")), "tga");
    ASSERT_TRUE(cross);
    EXPECT_EQ(cross->pixels[14] & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(cross->pixels[15] & 0xFFFFFF, 0x605040u);
    const auto map = kaxo::media::decode_picture(file_bytes(fixture("big_map.tga")), "tga");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->pixels,
              (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
}

// A grey baseline JPEG of flat blocks, its coded data apart: each block is the one-bit code of
// a DC difference of 0 and the one-bit code of its end, a quarter of a byte for any size.
// With a restart interval, a restart marker follows each interval of that many blocks but the
// last.
struct FlatJpeg {
    std::vector<std::uint8_t> head, data;

    FlatJpeg(int width, int height, int restart_interval = 0) {
        head = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        head.insert(head.end(), {0xFF, 0xDB, 0, 67, 0});
        head.insert(head.end(), 64, 1);
        head.insert(head.end(),
                    {0xFF, 0xC0, 0, 11, 8, static_cast<std::uint8_t>(height >> 8),
                     static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
                     static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
        for (const std::uint8_t kind : {0x00, 0x10}) {
            head.insert(head.end(), {0xFF, 0xC4, 0, 20, kind, 1});
            head.insert(head.end(), 15, 0);
            head.push_back(0);
        }
        if (restart_interval)
            head.insert(head.end(),
                        {0xFF, 0xDD, 0, 4, 0, static_cast<std::uint8_t>(restart_interval)});
        head.insert(head.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0});
        const long blocks = static_cast<long>((width + 7) / 8) * ((height + 7) / 8);
        const long interval = restart_interval ? restart_interval : blocks;
        for (long done = 0, number = 0; done < blocks; done += interval, ++number) {
            if (done)
                data.insert(data.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + (number - 1) % 8)});
            const long bits = 2 * std::min(interval, blocks - done);
            data.insert(data.end(), static_cast<std::size_t>(bits / 8), 0);
            if (bits % 8) data.push_back(static_cast<std::uint8_t>(0xFF >> (bits % 8)));
        }
    }

    std::vector<std::uint8_t> file(const std::vector<std::uint8_t>& coded) const {
        std::vector<std::uint8_t> out = head;
        out.insert(out.end(), coded.begin(), coded.end());
        out.insert(out.end(), {0xFF, 0xD9});
        return out;
    }
    std::vector<std::uint8_t> file() const { return file(data); }
};

// Asks for no room: what a decoder gives before it would fill the picture.
struct SizeOnly final : kaxo::media::PictureTarget {
    bool asked = false;
    std::uint32_t* place(int, int) override {
        asked = true;
        throw std::bad_alloc();
    }
};

// JPEG sizes are bounded as the other decoders bound theirs, from the header, before the
// picture is made or any of it decoded.
TEST(Pictures, JpegSizesAreBounded) {
    const struct {
        int width, height;
        bool plausible;
    } sizes[] = {{16384, 8192, true},   {32767, 4096, true}, {16385, 8192, false},
                 {32767, 32767, false}, {32768, 1, false},   {0, 5, false}};
    for (const auto& size : sizes) {
        const FlatJpeg jpeg(size.width, size.height);
        SizeOnly target;
        bool refused = false;
        try {
            refused = !kaxo::media::decode_picture_into(jpeg.file(), "jpg", target);
        } catch (const std::bad_alloc&) {
        }
        EXPECT_EQ(target.asked, size.plausible) << size.width << " x " << size.height;
        if (!size.plausible) {
            EXPECT_TRUE(refused) << size.width << " x " << size.height;
        }
    }
}

// The coded data must hold every block of the picture, with the restart markers where the
// interval puts them and in turn: what the JPEG library mends with a warning (data cut short, a
// code that no table holds, a restart out of turn or left out) is refused.
TEST(Pictures, JpegWarningsRefuse) {
    const FlatJpeg plain(20, 10), restarts(20, 10, 2);
    ASSERT_EQ(plain.data, (std::vector<std::uint8_t>{0x00, 0x0F}));
    ASSERT_EQ(restarts.data, (std::vector<std::uint8_t>{0x0F, 0xFF, 0xD0, 0x0F, 0xFF, 0xD1, 0x0F}));
    using Bytes = std::vector<std::uint8_t>;
    const struct {
        const char* name;
        Bytes file;
        bool loads;
    } cases[] = {
        {"whole", plain.file(), true},
        {"with restarts", restarts.file(), true},
        {"fill bytes before the end", plain.file({0x00, 0x0F, 0xFF, 0xFF}), true},
        {"a block short", plain.file({0x00}), false},
        {"no coded data", plain.file({}), false},
        {"a code no table holds", plain.file({0x00, 0x8F}), false},
        {"restarts out of turn", restarts.file({0x0F, 0xFF, 0xD1, 0x0F, 0xFF, 0xD2, 0x0F}), false},
        {"a restart left out", restarts.file({0x0F, 0xFF, 0xD0, 0x0F, 0x0F}), false},
    };
    for (const auto& c : cases) {
        const std::optional<Picture> picture = kaxo::media::decode_picture(c.file, "jpg");
        EXPECT_EQ(picture.has_value(), c.loads) << c.name;
        if (picture) {
            EXPECT_EQ(picture->pixels, std::vector<std::uint32_t>(200, 0xFF808080u)) << c.name;
        }
    }
    // What follows the end marker, a trailer as some cameras write or a second picture, is no
    // part of the picture; without the end marker, a whole last scan is still a cut file.
    const Bytes whole = plain.file();
    for (const Bytes& after : {Bytes{'S', 'E', 'F', 'T', 0, 0, 0, 0}, whole}) {
        Bytes file = whole;
        file.insert(file.end(), after.begin(), after.end());
        EXPECT_TRUE(kaxo::media::decode_picture(file, "jpg"));
    }
    EXPECT_FALSE(kaxo::media::decode_picture(Bytes(whole.begin(), whole.end() - 2), "jpg"));
}

} // namespace
