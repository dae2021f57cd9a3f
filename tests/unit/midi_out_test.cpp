// Raw MIDI bytes as MidiOut hands them to the media library's sender: only whole messages, in
// the form that the sender reads, whatever the script passes.
#include "media/midi_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MidiOut, OnlyWholeMessagesAreSent) {
    // An empty out means that nothing is sent. With running status, 62 and 100 form a whole
    // message and get their own 0x90, while the 64 left over is dropped. A system exclusive
    // message gets a length after 0xF0 that counts the closing 0xF7: 4 data bytes and the end make
    // 5.
    const struct {
        const char* name;
        Bytes in, out;
    } cases[] = {
        {"a note on", {0x90, 60, 127}, {0x90, 60, 127}},
        {"a data byte alone", {1}, {}},
        {"data bytes before any status", {1, 2, 3, 0x90, 60, 100}, {0x90, 60, 100}},
        {"zeros", Bytes(9, 0), {}},
        {"a note cut short", {0x90, 60}, {}},
        {"cut short by the next status", {0x90, 60, 0xC0, 5}, {0xC0, 5}},
        {"running status written out",
         {0x90, 60, 100, 62, 100, 64},
         {0x90, 60, 100, 0x90, 62, 100}},
        {"a program change and pressure", {0xC1, 7, 8, 0xD2, 9}, {0xC1, 7, 0xC1, 8, 0xD2, 9}},
        {"real time bytes inside a message", {0x90, 0xF8, 60, 0xFE, 100, 0xFF}, {0x90, 60, 100}},
        {"song position and select", {0xF2, 1, 2, 0xF3, 4, 5}, {0xF2, 1, 2, 0xF3, 4}},
        {"no running status after a system message", {0xF3, 4, 5, 6}, {0xF3, 4}},
        {"a tune request and its stray data", {0xF6, 1, 0xF1, 2}, {}},
        {"a system exclusive message",
         {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
         {0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"a system exclusive message cut short", {0xF0, 0x7E, 0x7F, 0x90, 1, 2}, {0x90, 1, 2}},
        {"a system exclusive message without its end", {0xF0, 0x7E, 0x7F}, {}},
        {"an end without a start", {0xF7, 1, 2}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kaxo::media::midi_out_bytes(c.in), c.out) << c.name;
    // The 199 data bytes and 0xF7 make a length of 200, too large for one 7-bit byte: 1 × 128 + 72
    // is written as 0x81, 0x48. With 0xF0 and these two bytes the total is 203.
    Bytes long_sysex = {0xF0};
    long_sysex.insert(long_sysex.end(), 199, 0x11);
    long_sysex.push_back(0xF7);
    const Bytes sent = kaxo::media::midi_out_bytes(long_sysex);
    // A wrong size must stop the test, since the next check copies the first three bytes.
    ASSERT_EQ(sent.size(), 203u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 3), (Bytes{0xF0, 0x81, 0x48})); // 200 bytes
}

} // namespace
