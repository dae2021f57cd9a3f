// The yardstick of the figures that set our decoding against ffmpeg's: ffmpeg's own account of
// the time it spent decoding, and our user time measured the same way, so that like is compared
// with like and neither side's start-up is counted.
#pragma once

#include <string>

namespace kaxo::bench {

// This process's user time so far, in seconds; children's time is not counted.
double user_seconds();

// The user time that ffmpeg's own -benchmark reports for decoding every picture of the file with
// one thread, in seconds, which leaves out its start-up and the probing of the file; the pictures
// it decoded go to `pictures`. -1 when ffmpeg failed.
double ffmpeg_decode_seconds(const std::string& path, int& pictures);

} // namespace kaxo::bench
