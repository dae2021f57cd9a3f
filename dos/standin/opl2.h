// The OPL2 FM chip at ports 0x388 (address and status) and 0x389 (data): its 256 registers, its
// two timers with their status bits, and a record of every register write for tests. It makes
// no sound. The VGM player writes it from the media library's timer thread, so every access
// holds the chip's lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace standin {

struct Opl2Write {
    std::uint8_t reg;
    std::uint8_t value;
};

class Opl2 {
  public:
    static constexpr std::uint16_t address_port = 0x388;
    static constexpr std::uint16_t data_port = 0x389;

    static bool serves(std::uint16_t port) { return port == address_port || port == data_port; }

    // What the port reads: the status byte at 0x388; an absent chip reads 0xFF everywhere.
    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

    // For tests: whether the chip is fitted, the writes since the last call (which empties the
    // record), and a register's value.
    void set_present(bool present);
    std::vector<Opl2Write> take_writes();
    std::uint8_t reg(std::uint8_t number);
    // Reads of the status port since the last call.
    std::uint32_t take_status_reads();

  private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        bool running = false;
        Clock::time_point started;
        std::uint8_t flag = 0;
    };

    void update_timers(Clock::time_point now);
    void control(std::uint8_t value, Clock::time_point now);

    std::mutex lock_;
    bool present_ = true;
    std::uint8_t address_ = 0;
    std::uint8_t registers_[256] = {};
    Timer timers_[2];
    std::vector<Opl2Write> writes_;
    std::uint32_t status_reads_ = 0;
};

// The PC's chip; fitted unless the configuration says "opl2 = no".
Opl2& opl2();

} // namespace standin
