// What saving asks of the file system beyond what every platform has. DOS knows one user, one
// program at a time and no attributes beyond the mode; its files all have names.
#pragma once

#include <cerrno>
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

// Every file has a name from the start.
inline int open_unnamed(const char*, mode_t) {
    errno = ENOSYS;
    return -1;
}

inline bool name_unnamed(int, const char*) {
    errno = ENOSYS;
    return false;
}

// No other program runs while this one writes a file, so none needs to be told.
inline void hold(int) {}

inline bool hold_named(int, const char*) {
    return true;
}

inline bool held(const char*) {
    return false;
}

inline bool is_ours(const struct stat&) {
    return true;
}

// No pipes with a name.
inline bool open_named_pipe(int[2], std::string&) {
    errno = ENOSYS;
    return false;
}

} // namespace kaxo::platform
