// The sound card's recording side. The host's media library records nothing here, so its
// recording calls are answered by a source of our own: a steady tone, handed over block by block
// at the pace of the chosen rate, each block announced through the library's recorder callback
// as a card's interrupt would announce it.
#include "dos/standin/pc.h"

#include <allegro.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

// The host's own loader; <dlfcn.h> here is the DOS runtime library's.
extern "C" {
void* host_dlopen(const char* file, int mode) __asm__("dlopen");
void* host_dlsym(void* handle, const char* symbol) __asm__("dlsym");
int host_dlclose(void* handle) __asm__("dlclose");
}

namespace {

constexpr int host_lazy = 0x0001;
constexpr int host_noload = 0x0004;
constexpr int lowest_rate = 4000;
constexpr int highest_rate = 48000;
constexpr int first_source = SOUND_INPUT_MIC;
constexpr int last_source = SOUND_INPUT_CD;
constexpr double amplitude = 0.5;

class Recorder {
  public:
    ~Recorder() { stop(); }

    void start(int rate, int bits, bool stereo, std::uint32_t samples, std::uint32_t tone) {
        stop();
        rate_ = rate;
        bits_ = bits;
        channels_ = stereo ? 2 : 1;
        samples_ = samples;
        tone_ = tone;
        position_ = 0;
        fresh_ = false;
        newest_.assign(block_bytes(), 0);
        running_ = true;
        worker_ = std::thread([this] { run(); });
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    // Copies the newest block once; false when none arrived since the last copy.
    bool take(void* buffer) {
        std::lock_guard lock(mutex_);
        if (!fresh_) return false;
        std::memcpy(buffer, newest_.data(), newest_.size());
        fresh_ = false;
        return true;
    }

  private:
    std::size_t block_bytes() const {
        return std::size_t{samples_} * channels_ * (bits_ == 16 ? 2 : 1);
    }

    void record_block(std::vector<std::uint8_t>& block) {
        const double step = 2 * std::numbers::pi * tone_ / rate_;
        std::size_t at = 0;
        for (std::uint32_t i = 0; i < samples_; ++i, ++position_) {
            const double wave = amplitude * std::sin(step * static_cast<double>(position_));
            for (int c = 0; c < channels_; ++c) {
                // Unsigned values around the middle of the range, as cards deliver them.
                if (bits_ == 16) {
                    const auto v = static_cast<std::uint16_t>(32768 + std::lround(wave * 32767));
                    block[at++] = static_cast<std::uint8_t>(v);
                    block[at++] = static_cast<std::uint8_t>(v >> 8);
                } else {
                    block[at++] = static_cast<std::uint8_t>(128 + std::lround(wave * 127));
                }
            }
        }
    }

    void run() {
        const auto period = std::chrono::microseconds(1'000'000LL * samples_ / rate_);
        auto due = std::chrono::steady_clock::now() + period;
        std::vector<std::uint8_t> block(block_bytes());
        std::unique_lock lock(mutex_);
        while (running_) {
            if (wake_.wait_until(lock, due, [this] { return !running_; })) break;
            due += period;
            lock.unlock();
            record_block(block);
            lock.lock();
            newest_.swap(block);
            fresh_ = true;
            // The program's callback only raises a flag; it runs outside the lock all the same.
            lock.unlock();
            if (void (*announce)() = digi_recorder) announce();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread worker_;
    bool running_ = false;
    bool fresh_ = false;
    std::vector<std::uint8_t> newest_;
    int rate_ = 0, bits_ = 8, channels_ = 1;
    std::uint32_t samples_ = 0, tone_ = 0;
    std::uint64_t position_ = 0;
};

// The host's sound library keeps its parsed configuration until it is told to drop it; a real
// sound card's driver has nothing of the kind, so it is dropped whenever the media library shuts
// down, while the library's sound drivers are still loaded.
void drop_host_sound_configuration() {
    void* alsa = host_dlopen("libasound.so.2", host_lazy | host_noload);
    if (!alsa) return;
    using FreeGlobal = int (*)();
    if (auto free_global =
            reinterpret_cast<FreeGlobal>(host_dlsym(alsa, "snd_config_update_free_global")))
        free_global();
    host_dlclose(alsa);
}

Recorder recorder;
std::atomic<bool> installed = false;
bool recording = false;

} // namespace

extern "C" {

void __real_allegro_exit();
void __wrap_allegro_exit() {
    recorder.stop();
    recording = false;
    drop_host_sound_configuration();
    __real_allegro_exit();
}

int __wrap_install_sound_input(int, int) {
    if (!standin::pc().sound_input.present) {
        std::snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "%s", "No sound input card found");
        return -1;
    }
    installed = true;
    return 0;
}

void __wrap_stop_sound_input() {
    recorder.stop();
    recording = false;
}

void __wrap_remove_sound_input() {
    __wrap_stop_sound_input();
    installed = false;
}

int __wrap_get_sound_input_cap_bits() {
    return installed ? 8 | 16 : 0;
}

int __wrap_get_sound_input_cap_stereo() {
    return installed ? 1 : 0;
}

int __wrap_get_sound_input_cap_rate(int, int) {
    return installed ? highest_rate : 0;
}

int __wrap_set_sound_input_source(int source) {
    return installed && source >= first_source && source <= last_source ? 0 : -1;
}

// The samples per block, or 0 for parameters that the card cannot record.
int __wrap_start_sound_input(int rate, int bits, int stereo) {
    if (!installed || recording || rate < lowest_rate || rate > highest_rate ||
        (bits != 8 && bits != 16))
        return 0;
    const standin::SoundInput& card = standin::pc().sound_input;
    recorder.start(rate, bits, stereo != 0, card.block_samples, card.tone);
    recording = true;
    return static_cast<int>(card.block_samples);
}

int __wrap_read_sound_input(void* buffer) {
    return recording && recorder.take(buffer) ? 1 : 0;
}
}
