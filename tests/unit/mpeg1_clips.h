// Clips made by ffmpeg for the MPEG-1 tests, and what ffmpeg and our player decode from them.
#pragma once

#include "mpeg1_player.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mpeg1_test {

// A folder of its own for the test's files, removed at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

  private:
    std::string dir_;
};

struct PlayerFree {
    void operator()(mpeg1_player* p) const { mpeg1_player_free(p); }
};
using Player = std::unique_ptr<mpeg1_player, PlayerFree>;

// Runs a shell command quietly; true when it succeeded.
bool run(const std::string& command);
std::vector<std::uint8_t> read_bytes(const std::string& path);

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::vector<std::uint8_t>> pictures; // I420, cropped to the picture size
    std::vector<double> times;
    std::vector<float> left, right;
    int channels = 0;
};

// One picture of a decoded frame as I420, cropped to the picture size.
std::vector<std::uint8_t> to_i420(const mpeg1_frame& frame);

// Everything that the player decodes from `path` by its clock; `seek` >= 0 seeks there first.
Decoded decode_with_player(const std::string& path, double seek = -1);
Decoded decode_with_player(const std::vector<std::uint8_t>& bytes);

// What ffmpeg decodes from the clip: pictures at the given size, audio as floats.
Decoded decode_with_ffmpeg(const TempDir& dir, const std::string& clip, int width, int height,
                           int channels);

// A file of tests/fixtures/mpeg1.
std::vector<std::uint8_t> fixture(const char* name);

// The payload of one stream type of a system stream, as the player's ring would receive it.
std::vector<std::uint8_t> elementary(const std::vector<std::uint8_t>& system, int type);

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// The gain g that fits a ≈ g × b best, and the ratio in dB of a to what is left after it.
struct AudioFit {
    double gain;
    double snr_db;
};
AudioFit fit_audio(const std::vector<float>& a, const std::vector<float>& b);

} // namespace mpeg1_test
