/*
 * Produces decoded pictures and sound from two sides, the player under test and the ffmpeg command
 * line, and measures how far they differ. Both sides fill a Decoded: the player through sink
 * callbacks that append to it while its clock runs, ffmpeg through raw files written into a
 * TempDir and read back. Pictures are packed I420 in both, so they can be compared byte by byte or
 * with psnr, and fit_audio compares one sound channel at a time. Failed commands and unreadable
 * files show up as empty results, so callers must check sizes before they trust a comparison.
 */
#include "mpeg1_clips.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mpeg1_test {

TempDir::TempDir() {
    char pattern[] = "/tmp/kaxo-mpeg1-XXXXXX";
    // mkdtemp replaces the X characters in pattern itself and returns that same array, so the name
    // must be copied into dir_ before the array goes out of scope.
    const char* made = mkdtemp(pattern);
    dir_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // When mkdtemp failed, dir_ is the shared /tmp, which must not be deleted. The error_code
    // overload reports failures without throwing from the destructor.
    if (dir_ != "/tmp") std::filesystem::remove_all(dir_, ignored);
}

bool run(const std::string& command) {
    // The redirection is appended to the end of the text, so in a pipeline it silences the last
    // command only, and the status tested is that command's too.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> to_i420(const mpeg1_frame& frame) {
    // Chroma sizes round up, so a picture 5 pixels wide has 3 chroma samples in a row.
    const unsigned w = frame.width, h = frame.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<std::uint8_t> out;
    out.reserve(w * h + 2 * cw * ch);
    // Rows are plane.width bytes apart but only the visible part is copied, which drops the
    // padding at the right and bottom.
    for (unsigned y = 0; y < h; ++y)
        out.insert(out.end(), frame.y.data + y * frame.y.width,
                   frame.y.data + y * frame.y.width + w);
    for (const mpeg1_plane* plane : {&frame.cb, &frame.cr})
        for (unsigned y = 0; y < ch; ++y)
            out.insert(out.end(), plane->data + y * plane->width,
                       plane->data + y * plane->width + cw);
    return out;
}

namespace {

void collect_picture(mpeg1_player*, mpeg1_frame* frame, void* user) {
    auto* decoded = static_cast<Decoded*>(user);
    decoded->width = static_cast<int>(frame->width);
    decoded->height = static_cast<int>(frame->height);
    decoded->pictures.push_back(to_i420(*frame));
    decoded->times.push_back(frame->time);
}

void collect_samples(mpeg1_player*, mpeg1_samples* samples, void* user) {
    auto* decoded = static_cast<Decoded*>(user);
    decoded->left.insert(decoded->left.end(), samples->left, samples->left + samples->count);
    decoded->right.insert(decoded->right.end(), samples->right, samples->right + samples->count);
}

// Takes over the player and frees it before returning, since its sinks point at the local result.
// A null player gives an empty result.
Decoded play(mpeg1_player* player, double seek) {
    Decoded decoded;
    if (!player) return decoded;
    mpeg1_player_set_video_sink(player, collect_picture, &decoded);
    mpeg1_player_set_audio_sink(player, collect_samples, &decoded);
    if (seek >= 0) {
        // A seek collects only the pictures it delivers itself: the sound sink is removed first
        // and the clock is not run afterwards.
        mpeg1_player_set_audio_sink(player, nullptr, nullptr);
        mpeg1_player_seek(player, seek, true);
    } else {
        constexpr double step = 1.0 / 50;
        // Bounds the loop at 2000 s of clock time, so a player that never reports its end cannot
        // hang the test.
        constexpr int most_steps = 100000;
        for (int i = 0; i < most_steps && !mpeg1_player_ended(player); ++i)
            mpeg1_player_run(player, step);
    }
    mpeg1_player_free(player);
    return decoded;
}

} // namespace

Decoded decode_with_player(const std::string& path, double seek) {
    return play(mpeg1_player_open_path(path.c_str()), seek);
}

Decoded decode_with_player(const std::vector<std::uint8_t>& bytes) {
    return play(mpeg1_player_open_memory(bytes.data(), bytes.size(), false), -1);
}

Decoded decode_with_ffmpeg(const TempDir& dir, const std::string& clip, int width, int height,
                           int channels) {
    Decoded decoded;
    decoded.width = width;
    decoded.height = height;
    const std::string yuv = dir.path("ref.yuv"), pcm = dir.path("ref.f32");
    // Old output goes first, because every call in one folder uses the same names and a failed run
    // would otherwise be read as the previous clip's result.
    std::remove(yuv.c_str());
    std::remove(pcm.c_str());
    if (width > 0) {
        run("ffmpeg -y -threads 1 -i " + clip +
            " -an -vsync passthrough -f rawvideo -pix_fmt yuv420p " + yuv);
        const std::vector<std::uint8_t> bytes = read_bytes(yuv);
        // A 5x3 picture takes 15 + 2 * 3 * 2 = 27 bytes, the same layout as to_i420 writes.
        const std::size_t size = static_cast<std::size_t>(width) * height +
                                 2 * static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2);
        for (std::size_t at = 0; at + size <= bytes.size(); at += size)
            decoded.pictures.emplace_back(bytes.begin() + at, bytes.begin() + at + size);
    }
    if (channels > 0) {
        run("ffmpeg -y -i " + clip + " -vn -f f32le -ac " + std::to_string(channels) + " " + pcm);
        const std::vector<std::uint8_t> bytes = read_bytes(pcm);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        for (std::size_t i = 0; i + channels <= samples.size(); i += channels) {
            decoded.left.push_back(samples[i]);
            // For mono the index is i again, so right repeats left; for stereo it is the second
            // sample.
            decoded.right.push_back(samples[i + channels - 1]);
        }
        decoded.channels = channels;
    }
    return decoded;
}

std::vector<std::uint8_t> fixture(const char* name) {
    return read_bytes(std::string(KAXO_TEST_FIXTURES) + "/mpeg1/" + name);
}

std::vector<std::uint8_t> elementary(const std::vector<std::uint8_t>& system, int type) {
    std::vector<std::uint8_t> out;
    mpeg1_demux* demux =
        mpeg1_demux_new(mpeg1_bits_open_memory(system.data(), system.size(), false), true);
    while (mpeg1_packet* packet = mpeg1_demux_next_packet(demux))
        if (packet->type == type)
            out.insert(out.end(), packet->data, packet->data + packet->length);
    mpeg1_demux_free(demux);
    return out;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Mismatched or empty pictures score 0, so they fail a minimum threshold instead of passing
    // unnoticed.
    if (a.size() != b.size() || a.empty()) return 0;
    double error = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        error += d * d;
    }
    // Identical pictures would divide by zero, so they get 99. For scale, every byte off by one
    // gives about 48.1 dB.
    if (error == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / error);
}

AudioFit fit_audio(const std::vector<float>& a, const std::vector<float>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double ab = 0, bb = 0, aa = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        bb += static_cast<double>(b[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
    }
    // Least-squares gain: a = {2, 4} and b = {1, 2} give 10 / 5 = 2 with nothing left over, hence
    // 99 dB. A silent b gives gain 0. Samples past the shorter input are ignored, so lengths need
    // their own check.
    const double gain = bb > 0 ? ab / bb : 0;
    double rest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = a[i] - gain * b[i];
        rest += d * d;
    }
    return {gain, rest > 0 ? 10 * std::log10(aa / rest) : 99};
}

} // namespace mpeg1_test
