/*
 * Runs ffmpeg in a shell, discarding the pictures, and picks the picture count and decoding time
 * out of its log; the process's own user time comes from getrusage.
 */
#include "ffmpeg_decode.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kaxo::bench {

double user_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
}

double ffmpeg_decode_seconds(const std::string& path, int& pictures) {
    // ffmpeg logs to stderr, while popen reads only stdout, hence the 2>&1.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -benchmark -threads 1 -i '" + path + "' -an -f null - 2>&1";
    std::FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    double utime = -1;
    pictures = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, out)) {
        // Progress lines end in carriage returns; the last one counts the pictures.
        for (char* part = line; part && *part;) {
            char* next = std::strchr(part, '\r');
            if (next) *next++ = '\0';
            int frames = 0;
            // %d skips padding, so "frame=  200 fps=50" gives 200; later counts overwrite earlier
            // ones.
            if (std::sscanf(part, "frame=%d", &frames) == 1) pictures = frames;
            if (const char* bench = std::strstr(part, "bench: utime="))
                utime = std::atof(bench + std::strlen("bench: utime="));
            part = next;
        }
    }
    // A clean exit without a bench line still returns the initial -1.
    return pclose(out) == 0 ? utime : -1;
}

} // namespace kaxo::bench
