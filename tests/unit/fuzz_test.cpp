// Mutated small files fed to our own parsers and to the image loaders as we call them: none may
// read outside its input or crash. Seeded and bounded, so that every run tries the same inputs.
#include "core/buffer.h"
#include "core/byte_reader.h"
#include "core/ini.h"
#include "core/streams.h"
#include "core/util.h"
#include "core/zip_names.h"
#include "image_judging.h"
#include "media/blurhash.h"
#include "media/font_load.h"
#include "media/image_load.h"
#include "media/midi_check.h"
#include "media/picture_formats.h"
#include "media/voc_load.h"
#include "mpeg1_clips.h"
#include "mpeg1_player.h"
#include "mutate.h"
#include "qoi.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using fuzz::Bytes;
using fuzz::mutate;

constexpr int rounds_per_parser = 1500;
// Each parser adds its table index to this, so the parsers get different but repeatable mutations.
constexpr unsigned seed = 20261229;

// Gives an empty vector when the file cannot be opened, which the test's check for an empty seed
// then reports. c is an int so that a byte of 0xFF is not taken for EOF.
Bytes file_bytes(const char* path) {
    Bytes out;
    if (std::FILE* f = std::fopen(path, "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    return out;
}

// The process id keeps test processes that run at the same time from overwriting each other's
// files.
std::filesystem::path temporary(const char* name) {
    return std::filesystem::temp_directory_path() /
           (std::string("kaxo-") + std::to_string(getpid()) + "-" + name);
}

// A picture fixture, written by another program.
Bytes picture(const char* name) {
    return file_bytes((std::string(KAXO_TEST_FIXTURES) + "/pictures/" + name).c_str());
}

Bytes text(std::string_view t) {
    return {t.begin(), t.end()};
}

// One stored entry "a.txt" holding "hello".
Bytes stored_zip() {
    // The figures depend on one another. The local part is 30 bytes of header, 5 of name and 5 of
    // data, so the directory starts at 40; it is 46 + 5 = 51 bytes long. Both numbers stand in the
    // end record, and the CRC of "hello" stands in both headers, so another name or content means
    // changing them too.
    return {'P',  'K', 3,   4,   10,  0,    0,    0,    0,    0, 0,  0, 0,  0,   0x86, 0xA6, 0x10,
            0x36, 5,   0,   0,   0,   5,    0,    0,    0,    5, 0,  0, 0,  'a', '.',  't',  'x',
            't',  'h', 'e', 'l', 'l', 'o',  'P',  'K',  1,    2, 20, 0, 10, 0,   0,    0,    0,
            0,    0,   0,   0,   0,   0x86, 0xA6, 0x10, 0x36, 5, 0,  0, 0,  5,   0,    0,    0,
            5,    0,   0,   0,   0,   0,    0,    0,    0,    0, 0,  0, 0,  0,   0,    0,    0,
            0,    'a', '.', 't', 'x', 't',  'P',  'K',  5,    6, 0,  0, 0,  0,   1,    0,    1,
            0,    51,  0,   0,   0,   40,   0,    0,    0,    0, 0};
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a reader opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Every way the program reads an entry: whole, tested, and as a stream.
void read_archive(const Bytes& bytes) {
    const auto path = temporary("fuzz.zip");
    write_file(path, bytes);
    const kaxo::Buffer entry = kaxo::read_zip_entry(path.c_str(), "a.txt");
    if (entry) {
        // The buffer promises a zero after its last byte, which lets callers treat an entry as a C
        // string.
        EXPECT_EQ(entry.c_str()[entry.size()], '\0');
    }
    check_zipfile2(path.c_str(), "A.TXT");
    if (PACKFILE* stream = open_zipfile2(path.c_str(), "a.txt")) {
        // Reading to the end makes the stream decode the whole entry instead of just opening it.
        while (pack_getc(stream) != EOF) {
        }
        pack_fclose(stream);
    }
    // Not reached after a crash, so the mutant that caused it stays in the temporary directory.
    std::filesystem::remove(path);
}

// A seed of the fuzz harnesses' corpus, which ImageMagick, ffmpeg and python wrote.
Bytes corpus_file(const char* name) {
    return file_bytes((std::string(KAXO_FUZZ_CORPUS) + "/" + name).c_str());
}

// Glyphs are drawn, not only parsed: a glyph that the reader lets through can still break the
// library's drawing.
void draw_every_glyph(FONT* f) {
    // 32 bits deep, 64 wide and 32 high. A mutated glyph may be larger than that, which makes the
    // drawing code clip it.
    BITMAP* bmp = create_bitmap_ex(32, 64, 32);
    for (int code = get_font_range_begin(f, 0); code <= get_font_range_end(f, 0); ++code) {
        char text[8];
        // The inner call writes the character and returns its length in bytes; the outer one puts
        // the terminator right behind it. Eight bytes have room for the longest encoding and the
        // zero.
        usetc(text + usetc(text, code), 0);
        textout_ex(bmp, f, text, 1, 1, makecol32(255, 255, 255), makecol32(0, 0, 0));
    }
    destroy_bitmap(bmp);
}

Bytes grx_seed() {
    // Magic, a proportional font of height 6 for the characters 65 to 70.
    Bytes out(56, 0);
    const std::uint8_t head[] = {0x14, 0x02, 0x59, 0x19, 0, 0, 0, 0, 0, 0, 6, 0, 65, 0, 70, 0};
    std::copy(std::begin(head), std::end(head), out.begin());
    for (int w : {3, 9, 17, 1, 8, 12}) {
        out.push_back(static_cast<std::uint8_t>(w));
        out.push_back(0);
    }
    // A row takes whole bytes, (w + 7) / 8 of them: widths 3, 9, 17, 1, 8 and 12 need 1, 2, 3, 1,
    // 1 and 2. Six rows of those 10 bytes are 60, so with the 56 bytes of header and 12 of widths
    // the seed is 128 bytes long.
    for (int w : {3, 9, 17, 1, 8, 12})
        for (int i = 0; i < 6 * ((w + 7) / 8); ++i)
            out.push_back(static_cast<std::uint8_t>(i * 37));
    return out;
}

Bytes qoi_seed() {
    Bytes px;
    // Every seventh pixel takes its number as alpha (0, 7, 14 up to 42) and the others are opaque.
    // QOI's difference chunks cannot carry a change of alpha, so the seed holds other kinds of
    // chunk as well.
    for (int i = 0; i < 9 * 5; ++i)
        px.insert(px.end(),
                  {static_cast<std::uint8_t>(i % 3 * 40), static_cast<std::uint8_t>(i),
                   static_cast<std::uint8_t>(200 - i), static_cast<std::uint8_t>(i % 7 ? 255 : i)});
    return kaxo::qoi::encode(px, {9, 5, 4, kaxo::qoi::srgb});
}

// A header may ask for an image of up to 400 million pixels that the few bytes after it then fill
// with one colour; such inputs are right to decode, but too slow for a short test.
bool claims_huge_qoi(const Bytes& b) {
    constexpr std::uint64_t max_test_pixels = 1 << 16;
    // Too short to hold both sizes: answering false passes it on, so the decoder itself has to
    // refuse it.
    if (b.size() < 12) return false;
    kaxo::ByteReader header(b);
    header.skip(4);
    const std::uint64_t w = header.be32(), h = header.be32();
    // Two 32-bit factors cannot overflow a 64-bit product, so a mutated size cannot wrap round to
    // a small one.
    return w * h > max_test_pixels;
}

// A VOC file of several blocks: 8-bit mono sound, its continuation, silence and a marker, or
// 16-bit stereo sound in the newer block and its continuation.
Bytes voc_seed(bool sixteen) {
    const std::string magic = "Creative Voice File\x1A";
    Bytes b;
    b.reserve(64);
    b.insert(b.end(), magic.begin(), magic.end());
    b.insert(b.end(), {26, 0, 0x14, 0x01, 0x1F, 0x11});
    if (sixteen) {
        // The length 16 counts 12 bytes of format (22050 Hz, 16 bits, 2 channels, the codec and
        // padding) and the first 4 bytes of sound that follow: one stereo pair, -32768 and 32767.
        // The continuation block adds 4 bytes more.
        b.insert(b.end(), {9, 16, 0, 0, 0x22, 0x56, 0, 0, 16, 2, 4, 0, 0, 0, 0, 0});
        b.insert(b.end(), {0, 0x80, 0xFF, 0x7F, 2, 4, 0, 0, 1, 2, 3, 4});
    } else {
        // Here the length 6 is the rate byte, the codec byte and four samples. The three bytes
        // after a block's type hold its length, low byte first, so adding samples means changing
        // it.
        b.insert(b.end(), {1, 6, 0, 0, 0xA5, 0, 0x80, 0x90, 0xA0, 0x90, 2, 2, 0, 0, 0x80, 0x70});
        b.insert(b.end(), {3, 3, 0, 0, 9, 0, 0xA5, 4, 2, 0, 0, 1, 0});
    }
    // Block type 0 ends the file and has no length.
    b.push_back(0);
    return b;
}

void read_voc(const Bytes& b) {
    // A null result means the file was refused. An accepted sample must be destroyed, or the leak
    // checker would report each one.
    if (SAMPLE* s = kaxo::media::load_voc_bytes(b)) destroy_sample(s);
}

// The seed comes from a function, so files are read when the test runs and not while the table is
// initialised. A missing fixture then fails its own test.
struct Parser {
    const char* name;
    std::function<Bytes()> seed;
    std::function<void(const Bytes&)> parse;
};

// MPEG-1: the demultiplexer over a system stream (packets, duration, seeks), and the video and
// audio decoders over the elementary streams that it carries.
Bytes mpeg1_system() {
    return mpeg1_test::fixture("clip.mpg");
}

void mpeg1_demultiplex(const Bytes& b) {
    // The bit reader has no name here, so the demultiplexer must take it over and free it. The
    // bytes stay with b, which outlives both.
    mpeg1_demux* demux = mpeg1_demux_new(mpeg1_bits_open_memory(b.data(), b.size(), false), true);
    while (mpeg1_demux_next_packet(demux)) {
    }
    mpeg1_demux_duration(demux, mpeg1_packet_video_1);
    // The packets have been read to the end by now, so the seeks start from an exhausted stream:
    // into the clip, back to its start, and then far past its end.
    for (const double time : {0.5, 0.0, 100.0})
        mpeg1_demux_seek(demux, time, mpeg1_packet_video_1, true);
    mpeg1_demux_seek(demux, 0.2, mpeg1_packet_audio_1, false);
    mpeg1_demux_free(demux);
}

void mpeg1_decode_video(const Bytes& b) {
    mpeg1_video* video = mpeg1_video_new(mpeg1_bits_open_memory(b.data(), b.size(), false), true);
    // Bounds the time a mutant can take; the loop ends sooner when the decoder has no more
    // pictures.
    constexpr int most_pictures = 1000;
    for (int i = 0; i < most_pictures && mpeg1_video_next_frame(video); ++i) {
    }
    mpeg1_video_free(video);
}

void mpeg1_decode_audio(const Bytes& b) {
    mpeg1_audio* audio = mpeg1_audio_new(mpeg1_bits_open_memory(b.data(), b.size(), false), true);
    constexpr int most_frames = 1000;
    for (int i = 0; i < most_frames && mpeg1_audio_next_samples(audio); ++i) {
    }
    mpeg1_audio_free(audio);
}

constexpr const char* qoi_types[] = {"qoi"};
constexpr kaxo::media::PictureFormat formats[] = {
    kaxo::media::bmp_format,
    kaxo::media::pcx_format,
    kaxo::media::tga_format,
    kaxo::media::jpeg_format,
    kaxo::media::png_format,
    {qoi_types, "QOI", kaxo::qoi::load_pf, "SaveQoiImage", kaxo::qoi::save_bitmap}};

// The parameter is an index into parsers, so each row becomes a test of its own and a crash names
// the parser at fault.
class Fuzz : public ::testing::TestWithParam<int> {
  protected:
    // Runs once before the first of these tests. The picture formats have to be registered before
    // load_image is called, and SYSTEM_NONE lets Allegro work without a display.
    static void SetUpTestSuite() {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
        kaxo::media::set_picture_formats(formats);
    }
};

// A row's place decides its random seed and its parameter, so inserting a row in the middle gives
// all later rows other mutants; adding at the end does not.
const Parser parsers[] = {
    {"ini", [] { return text("a=1\n[s]\nk = \"x\\ty\" ; c\nv = a b ;c  \n[open\nq=\"\"\n"); },
     [](const Bytes& b) {
         // Passed as pointer and length with no zero behind the last byte, so a parser that looked
         // for a terminator would read outside the vector.
         const auto ini = kaxo::IniFile::parse({reinterpret_cast<const char*>(b.data()), b.size()});
         (void)ini.lookup(nullptr, "k");
         (void)ini.lookup("s", "v");
     }},
    {"zip", stored_zip, read_archive},
    {"image type", [] { return text("GIF89a......RIFF"); },
     [](const Bytes& b) { (void)kaxo::image_type(b); }},
    {"qoi", qoi_seed,
     [](const Bytes& b) {
         if (claims_huge_qoi(b)) return;
         kaxo::qoi::Desc desc;
         (void)kaxo::qoi::decode(b, desc, 4);
         (void)kaxo::qoi::decode(b, desc, 0);
     }},
    {"qoi bitmap", qoi_seed,
     [](const Bytes& b) {
         if (!claims_huge_qoi(b)) load_image(b, "qoi");
     }},
    {"grx", grx_seed,
     [](const Bytes& b) {
         if (FONT* f = kaxo::media::font_from_grx(b)) {
             draw_every_glyph(f);
             destroy_font(f);
         }
     }},
    {"blurhash",
     [] {
         // The first character, L, is 21 in base 83 and means 4 by 3 components, which need 4 + 2
         // * 4 * 3 = 28 characters. That is the length of this string, so changing either alone
         // makes it invalid.
         return Bytes{'L', 'E', 'H', 'V', '6', 'n', 'W', 'B', '2', 'y', 'k', '8', 'p', 'y',
                      'o', '0', 'a', 'd', 'R', '*', '.', '7', 'k', 'C', 'M', 'd', 'n', 'j'};
     },
     [](const Bytes& b) {
         const std::string hash(b.begin(), b.end());
         // Exactly 6 by 5 pixels of three bytes, so that one byte too many falls outside the
         // allocation.
         Bytes out(6 * 5 * 3);
         (void)kaxo::media::blurhash_decode(hash, 6, 5, 1, 3, out);
     }},
    {"midi track",
     [] {
         // Each event follows its delta time: note on, note off after 96 ticks, program change, a
         // system exclusive of 2 bytes, a tempo of 0x07A120 = 500000 microseconds, and the end of
         // the track. Channel, exclusive and meta events are parsed by different rules, so the
         // seed has all three.
         return Bytes{0, 0x90, 60, 100,  96,   0x80, 60, 0,    0,    0xC0, 5,    0,    0xF0, 2,
                      1, 2,    0,  0xFF, 0x51, 3,    7,  0xA1, 0x20, 0,    0xFF, 0x2F, 0};
     },
     [](const Bytes& b) { (void)kaxo::media::midi_track_is_well_formed(b); }},
    {"jpeg cmyk", [] { return corpus_file("jpg/cmyk.jpg"); },
     [](const Bytes& b) { load_image(b, "jpg"); }},
    {"jpeg scans apart", [] { return corpus_file("jpg/non-interleaved.jpg"); },
     [](const Bytes& b) { load_image(b, "jpg"); }},
    {"jpeg arithmetic", [] { return corpus_file("jpg/arithmetic-progressive.jpg"); },
     [](const Bytes& b) { load_image(b, "jpg"); }},
    {"jpeg progressive", [] { return corpus_file("jpg/progressive.jpg"); },
     [](const Bytes& b) { load_image(b, "jpg"); }},
    {"jpeg restarts", [] { return corpus_file("jpg/restart.jpg"); },
     [](const Bytes& b) { load_image(b, "jpg"); }},
    {"jpeg baseline", [] { return corpus_file("jpg/baseline.jpg"); },
     [](const Bytes& b) { load_image(b, "jpg"); }},
    // Pictures that other programs wrote, of the kinds that the library's savers never write:
    // run-length, palette, grey, 16-bit, bit fields, the oldest header, interlaced.
    {"bmp rle8", [] { return picture("rle8.bmp"); }, [](const Bytes& b) { load_image(b, "bmp"); }},
    {"bmp rle4", [] { return picture("rle4.bmp"); }, [](const Bytes& b) { load_image(b, "bmp"); }},
    {"bmp alpha", [] { return picture("argb.bmp"); }, [](const Bytes& b) { load_image(b, "bmp"); }},
    {"bmp 16", [] { return picture("565.bmp"); }, [](const Bytes& b) { load_image(b, "bmp"); }},
    {"bmp os2", [] { return picture("os2.bmp"); }, [](const Bytes& b) { load_image(b, "bmp"); }},
    {"pcx", [] { return picture("rgb.pcx"); }, [](const Bytes& b) { load_image(b, "pcx"); }},
    {"pcx 8", [] { return picture("pal8.pcx"); }, [](const Bytes& b) { load_image(b, "pcx"); }},
    {"pcx planes", [] { return picture("ega.pcx"); }, [](const Bytes& b) { load_image(b, "pcx"); }},
    {"tga rle", [] { return picture("bgr1.tga"); }, [](const Bytes& b) { load_image(b, "tga"); }},
    {"tga rle alpha", [] { return picture("bgra1.tga"); },
     [](const Bytes& b) { load_image(b, "tga"); }},
    {"tga palette", [] { return picture("pal1.tga"); },
     [](const Bytes& b) { load_image(b, "tga"); }},
    {"tga grey", [] { return picture("grey1.tga"); }, [](const Bytes& b) { load_image(b, "tga"); }},
    {"tga 16", [] { return picture("555_0.tga"); }, [](const Bytes& b) { load_image(b, "tga"); }},
    {"png interlaced", [] { return picture("interlaced.png"); },
     [](const Bytes& b) { load_image(b, "png"); }},
    {"png palette", [] { return picture("paltrns.png"); },
     [](const Bytes& b) { load_image(b, "png"); }},
    {"png 16", [] { return picture("rgba16.png"); }, [](const Bytes& b) { load_image(b, "png"); }},
    {"mpeg1 system stream", mpeg1_system, mpeg1_demultiplex},
    {"mpeg1 video", [] { return mpeg1_test::elementary(mpeg1_system(), mpeg1_packet_video_1); },
     mpeg1_decode_video},
    // The first 8 frames of 144 bytes: every round decodes all that the mutations can reach,
    // and the clip's other 18 frames, of the same kind, would only make each round slower.
    {"mpeg1 audio",
     [] {
         Bytes audio = mpeg1_test::elementary(mpeg1_system(), mpeg1_packet_audio_1);
         // Cuts to 1152 bytes. The minimum keeps resize from padding a shorter stream with zeros.
         audio.resize(std::min<std::size_t>(audio.size(), 8 * 144));
         return audio;
     },
     mpeg1_decode_audio},
    {"voc 8", [] { return voc_seed(false); }, read_voc},
    {"voc 16", [] { return voc_seed(true); }, read_voc},
};

TEST_P(Fuzz, SurvivesMutatedFiles) {
    const Parser& parser = parsers[GetParam()];
    const Bytes seed_file = parser.seed();
    // Without this a missing fixture would pass, since mutating nothing yields little more than
    // random bytes.
    ASSERT_FALSE(seed_file.empty()) << parser.name;
    parser.parse(seed_file);
    std::mt19937 random(seed + static_cast<unsigned>(GetParam()));
    for (int round = 0; round < rounds_per_parser; ++round)
        parser.parse(mutate(seed_file, random));
}

// Guards the handmade archive: if the reader refused it outright, the mutants would hardly get
// past the first checks. The name is asked for in capitals, so the lookup must also ignore case.
TEST(FuzzSeeds, TheArchiveSeedIsValid) {
    const auto path = temporary("seed.zip");
    write_file(path, stored_zip());
    const kaxo::Buffer entry = kaxo::read_zip_entry(path.c_str(), "A.TXT");
    // Removed before the checks, so a failing one does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry.view(), "hello");
}

INSTANTIATE_TEST_SUITE_P(Parsers, Fuzz, ::testing::Range(0, static_cast<int>(std::size(parsers))),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in a test name
                             // and wants each name once, so "bmp 16" becomes "bmp_16" and no two
                             // rows may share a name.
                             std::string name = parsers[info.param].name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

} // namespace
