// What saving asks of the file system beyond what every platform has. DOS knows one user and no
// attributes beyond the mode, and its C library makes temporary files but no folders.
#pragma once

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace kaxo::platform {

// Whether the program may access `path` as `mode` (W_OK, X_OK...) asks.
inline bool may_access(const char* path, int mode) {
    return ::access(path, mode) == 0;
}

// No file carries more than its mode.
inline bool has_extended_attributes(const char*) {
    return false;
}

// Makes a new folder named by `pattern`, whose last six characters "XXXXXX" become a number
// that no folder has yet; false with errno set when none could be made.
inline bool make_private_folder(std::string& pattern) {
    constexpr std::size_t digits = 6;
    if (pattern.size() < digits) {
        errno = EINVAL;
        return false;
    }
    const std::size_t at = pattern.size() - digits;
    unsigned long number = static_cast<unsigned long>(std::time(nullptr));
    for (int attempt = 0; attempt < 100; ++attempt, number = number * 1103515245ul + 12345ul) {
        unsigned long n = number;
        for (std::size_t i = 0; i < digits; ++i, n /= 36)
            pattern[at + i] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        if (::mkdir(pattern.c_str(), S_IRWXU) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace kaxo::platform
