/*
 * Answers port accesses the way a register chip with two timers would. A write to the address port
 * selects a register; a data write is recorded and then stored there, or handled as timer control
 * for register 4. Nothing ticks in the background: elapsed time is worked out from each timer's
 * start when the status is read or register 4 is written. The methods that the ports and tests
 * call take the lock, and the private helpers rely on it being held, since the mutex is not
 * recursive.
 */
#include "dos/standin/opl2.h"

#include "dos/standin/pc.h"

#include <utility>

namespace standin {

namespace {

constexpr std::uint8_t reg_timer1 = 0x02, reg_timer2 = 0x03, reg_timer_control = 0x04;
// Control bits of register 4.
constexpr std::uint8_t control_reset_flags = 0x80;
constexpr std::uint8_t control_mask[2] = {0x40, 0x20};
constexpr std::uint8_t control_start[2] = {0x01, 0x02};
// Status bits: any unmasked timer ran out, timer 1 ran out, timer 2 ran out; the low bits read
// as the chip's identification.
constexpr std::uint8_t status_irq = 0x80;
constexpr std::uint8_t status_flag[2] = {0x40, 0x20};
constexpr std::uint8_t status_low_bits = 0x06;
constexpr std::uint8_t absent = 0xFF;
// One count of timer 1 lasts 80 microseconds, one of timer 2 320.
constexpr std::chrono::microseconds count_length[2] = {std::chrono::microseconds(80),
                                                       std::chrono::microseconds(320)};
constexpr std::uint8_t preset_reg[2] = {reg_timer1, reg_timer2};
constexpr int counts_to_overflow = 256;
constexpr std::size_t max_recorded = 1 << 20;

} // namespace

void Opl2::update_timers(Clock::time_point now) {
    for (int t = 0; t < 2; ++t) {
        Timer& timer = timers_[t];
        if (!timer.running) continue;
        // A timer counts up from its preset to 256: for timer 1, preset 0xFF lasts one count, 80
        // microseconds, and preset 0 lasts 256 counts, 20480 microseconds.
        const auto period = count_length[t] * (counts_to_overflow - registers_[preset_reg[t]]);
        if (now - timer.started >= period && !(registers_[reg_timer_control] & control_mask[t]))
            timer.flag = status_flag[t];
    }
}

void Opl2::control(std::uint8_t value, Clock::time_point now) {
    // Time that has already passed is settled under the old control value before the new one
    // replaces it.
    update_timers(now);
    // With the reset bit the other bits are not taken.
    if (value & control_reset_flags) {
        timers_[0].flag = timers_[1].flag = 0;
        return;
    }
    registers_[reg_timer_control] = value;
    for (int t = 0; t < 2; ++t) {
        const bool start = value & control_start[t];
        // A timer that already runs keeps its start time, so repeating the start bit does not
        // begin a new period.
        if (start && !timers_[t].running) timers_[t].started = now;
        timers_[t].running = start;
        if (value & control_mask[t]) timers_[t].flag = 0;
    }
}

std::uint8_t Opl2::read(std::uint16_t port) {
    std::lock_guard hold(lock_);
    if (!present_ || port != address_port) return absent;
    ++status_reads_;
    update_timers(Clock::now());
    const std::uint8_t flags = timers_[0].flag | timers_[1].flag;
    // With only timer 1 run out this gives 0x80 | 0x40 | 0x06 = 0xC6; with no flag set, 0x06.
    return static_cast<std::uint8_t>((flags ? status_irq : 0) | flags | status_low_bits);
}

void Opl2::write(std::uint16_t port, std::uint8_t value) {
    std::lock_guard hold(lock_);
    if (!present_) return;
    if (port == address_port) {
        address_ = value;
        return;
    }
    // A song that plays for hours keeps only its latest writes.
    if (writes_.size() == max_recorded)
        writes_.erase(writes_.begin(), writes_.begin() + max_recorded / 2);
    // Register 4 is recorded too, even when its reset bit keeps the value out of registers_.
    writes_.push_back({address_, value});
    if (address_ == reg_timer_control) {
        control(value, Clock::now());
    } else {
        registers_[address_] = value;
    }
}

void Opl2::set_present(bool present) {
    std::lock_guard hold(lock_);
    present_ = present;
}

std::vector<Opl2Write> Opl2::take_writes() {
    std::lock_guard hold(lock_);
    return std::exchange(writes_, {});
}

std::uint8_t Opl2::reg(std::uint8_t number) {
    std::lock_guard hold(lock_);
    return registers_[number];
}

std::uint32_t Opl2::take_status_reads() {
    std::lock_guard hold(lock_);
    return std::exchange(status_reads_, 0);
}

Opl2& opl2() {
    static Opl2 chip;
    // Runs once, after the chip exists; a later change to pc().opl2 does not reach it.
    static const bool configured = (chip.set_present(pc().opl2), true);
    (void)configured;
    return chip;
}

} // namespace standin
