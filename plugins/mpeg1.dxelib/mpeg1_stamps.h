// The time stamps of the packets appended to a decoder's ring. A packet's stamp belongs to the
// first picture or audio frame whose first byte lies in that packet's payload; pictures and
// frames without one take their time by counting on from the last stamped one. Places are
// counted as `mpeg1_bits_stream_position` counts them.
#pragma once

#include <cstdint>

struct mpeg1_stamp {
    std::uint64_t begin, end; // the payload's place in the ring (mpeg1_bits_stream_position)
    double seconds;           // from the start of the stream
};

struct mpeg1_stamps {
    static constexpr int capacity = 64;
    mpeg1_stamp entries[capacity];
    int first, count;
};

inline void mpeg1_stamps_clear(mpeg1_stamps* stamps) {
    stamps->first = stamps->count = 0;
}

// A ring that nobody drains drops its oldest stamps, which no unit will ask for any more.
inline void mpeg1_stamps_add(mpeg1_stamps* stamps, std::uint64_t begin, std::uint64_t end,
                             double seconds) {
    if (stamps->count == mpeg1_stamps::capacity) {
        stamps->first = (stamps->first + 1) % mpeg1_stamps::capacity;
        --stamps->count;
    }
    stamps->entries[(stamps->first + stamps->count) % mpeg1_stamps::capacity] = {begin, end,
                                                                                 seconds};
    ++stamps->count;
}

// The stamp of the unit that begins at `position`, when its packet has one and no earlier unit
// of that packet took it; stamps of packets that lie wholly before it are dropped.
inline bool mpeg1_stamps_take(mpeg1_stamps* stamps, std::uint64_t position, double* seconds) {
    while (stamps->count > 0) {
        const mpeg1_stamp& stamp = stamps->entries[stamps->first];
        if (stamp.begin > position) return false;
        const bool holds = position < stamp.end;
        if (holds) *seconds = stamp.seconds;
        stamps->first = (stamps->first + 1) % mpeg1_stamps::capacity;
        --stamps->count;
        if (holds) return true;
    }
    return false;
}
