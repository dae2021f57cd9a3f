// Ogg Vorbis files opened through the header check and the decoder's buffer of our own. Files
// that ffmpeg and sox write, of every usual channel count and rate, must decode to the very
// samples that the library gives when it opens them alone with the C library's allocator; and
// the library's own count of its setup tables and work space must stay within the buffer that
// the check planned. Damaged setup headers that made the library leak, or that would make it
// size a table wrongly in its buffer, are refused, with the leak checker watching.
#include "judge_dir.h"
#include "vorbis.dxelib/ogg_open.h"

#include "core/util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Encoded {
    const char* name;
    const char* rate;
    const char* command; // writes OUT at RATE
};

// Sound that changes over its second, so that every block size and codebook is used.
constexpr const char* ffmpeg_tone =
    "ffmpeg -loglevel error -y -f lavfi -i "
    "'sine=frequency=523:duration=1.2:sample_rate=RATE' -af 'aeval=val(0)*(1+0.4*sin(t*9))'";

const Encoded encoded[] = {
    {"ffmpeg-1-q0", "8000", "FFMPEG -ac 1 -c:a libvorbis -q:a 0 OUT"},
    {"ffmpeg-1-q-1", "96000", "FFMPEG -ac 1 -c:a libvorbis -q:a -1 OUT"},
    {"ffmpeg-2-q5", "44100", "FFMPEG -ac 2 -c:a libvorbis -q:a 5 OUT"},
    {"ffmpeg-3-q2", "22050", "FFMPEG -ac 3 -c:a libvorbis -q:a 2 OUT"},
    {"ffmpeg-6-q3", "48000", "FFMPEG -ac 6 -c:a libvorbis -q:a 3 OUT"},
    {"ffmpeg-8-q10", "32000", "FFMPEG -ac 8 -c:a libvorbis -q:a 10 OUT"},
    {"sox-1-C0", "11025", "sox -n -r RATE -c 1 -C 0 OUT synth 1.1 pinknoise vol 0.5"},
    {"sox-2-C10", "44100", "sox -n -r RATE -c 2 -C 10 OUT synth 1.1 sine 300-3000 vol 0.5"},
    {"sox-6-C5", "192000", "sox -n -r RATE -c 6 -C 5 OUT synth 0.6 pinknoise vol 0.5"},
};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.replace(at, what.size(), with), at += with.size();
    return text;
}

// Everything that the program reads from a decoder: its figures, every sample mixed into one
// channel as `Play` asks for them, and after a seek to the middle, a while of every channel.
struct Decoded {
    std::vector<long long> figures;
    std::vector<short> mixed, after_seek;
};

Decoded decode(stb_vorbis* v) {
    Decoded d;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const unsigned length = stb_vorbis_stream_length_in_samples(v);
    d.figures = {info.channels, info.sample_rate, info.max_frame_size, length};
    std::vector<short> buffer(4096);
    short* channel = buffer.data();
    for (int got; (got = stb_vorbis_get_samples_short(v, 1, &channel, 4096)) > 0;)
        d.mixed.insert(d.mixed.end(), buffer.begin(), buffer.begin() + got);
    stb_vorbis_seek(v, length / 2);
    d.figures.push_back(stb_vorbis_get_sample_offset(v));
    std::vector<short> frame(static_cast<std::size_t>(1024 * info.channels));
    for (int i = 0; i < 8; ++i) {
        const int got = stb_vorbis_get_samples_short_interleaved(v, info.channels, frame.data(),
                                                                 static_cast<int>(frame.size()));
        if (got <= 0) break;
        d.after_seek.insert(d.after_seek.end(), frame.begin(), frame.begin() + got * info.channels);
    }
    return d;
}

using VorbisJudge = JudgeDir;

TEST_F(VorbisJudge, EncodersFilesDecodeAsTheLibraryAloneDecodesThem) {
    for (const Encoded& e : encoded) {
        SCOPED_TRACE(e.name);
        const std::string out = path(std::string(e.name) + ".ogg");
        std::string command = replaced(e.command, "FFMPEG", ffmpeg_tone);
        command = replaced(command, "RATE", e.rate);
        run(replaced(command, "OUT", "'" + out + "'"));

        int error = 0;
        stb_vorbis* alone = stb_vorbis_open_filename(out.c_str(), &error, nullptr);
        ASSERT_NE(alone, nullptr) << "the library alone opens it: " << error;
        const stb_vorbis_info counted = stb_vorbis_get_info(alone);
        const Decoded expected = decode(alone);
        stb_vorbis_close(alone);

        kaxo::vorbis::Decoder ours = kaxo::vorbis::open_ogg(out.c_str(), &error);
        ASSERT_TRUE(ours) << "refused: " << error;
        const Decoded got = decode(ours.get());
        EXPECT_EQ(got.figures, expected.figures);
        EXPECT_GT(got.mixed.size(), 8000u);
        EXPECT_TRUE(got.mixed == expected.mixed) << "the samples differ";
        EXPECT_TRUE(got.after_seek == expected.after_seek) << "the samples after a seek differ";

        const kaxo::Buffer file = kaxo::read_file(out.c_str());
        const auto planned = kaxo::vorbis::decoder_memory(file.bytes());
        ASSERT_TRUE(planned);
        EXPECT_LE(counted.setup_memory_required, planned->setup);
        EXPECT_LE(counted.temp_memory_required, planned->work);
        EXPECT_GE(planned->total, planned->setup + planned->work);
    }
}

// Files whose pages are whole and right, with setup headers that the library cannot use: a
// sparse codebook whose code lengths make no code (the library left the lengths behind, 6,568
// bytes), and a codebook whose lookup table has 20,000 × 65,535 values, a size that the
// library's int arithmetic turns negative, so that in a buffer of its own it would write far
// past the buffer's end.
TEST(VorbisOpen, DamagedSetupHeadersAreRefused) {
    for (const char* name : {"codebook-leak.ogg", "codebook-size.ogg"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(KAXO_TEST_FIXTURES) + "/damaged/" + name;
        const kaxo::Buffer file = kaxo::read_file(path.c_str());
        ASSERT_TRUE(file);
        EXPECT_FALSE(kaxo::vorbis::decoder_memory(file.bytes()));
        int error = 0;
        EXPECT_FALSE(kaxo::vorbis::open_ogg(path.c_str(), &error));
    }
}

} // namespace
