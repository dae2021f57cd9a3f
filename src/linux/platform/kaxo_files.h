// What saving asks of the file system beyond what every platform has: rights as the program's
// effective user holds them, attributes beyond the mode, files without a name until they are
// whole, pipes with a name, and locks that tell a file being written from one left behind.
#pragma once

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kaxo::platform {

// Whether the program may access `path` as `mode` (W_OK, X_OK...) asks, with the rights of the
// user it runs as, which a program started through setuid may differ in.
inline bool may_access(const char* path, int mode) {
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS) == 0;
}

// Whether the file carries attributes beyond its mode (access lists, labels), which a new file
// put in its place would not have.
inline bool has_extended_attributes(const char* path) {
    return ::listxattr(path, nullptr, 0) > 0;
}

// A new file in `folder` that has no name yet, of `mode` as the file mask leaves it, for reading
// and writing; -1 with errno set where the file system makes none, or where it could not be
// named later: that goes through the process folder.
inline int open_unnamed(const char* folder, mode_t mode) {
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

// Gives the unnamed file `fd` the name `name`, which must not exist yet (EEXIST).
inline bool name_unnamed(int fd, const char* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
}

// Marks the file as being written by this process for as long as the process keeps it open.
inline void hold(int fd) {
    (void)::flock(fd, LOCK_EX | LOCK_NB);
}

// Marks the file `fd` of the name `name` as being written by this process; false when a clean-up
// removed the name before the mark was made. A clean-up that is just then asking whether the file
// is held keeps a shared lock for a moment, which the mark waits out: a mark not made would leave
// the file to the next clean-up while it is being written.
inline bool hold_named(int fd, const char* name) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat made {
    }, named{};
    return ::fstat(fd, &made) == 0 && ::stat(name, &named) == 0 && made.st_ino == named.st_ino &&
           made.st_dev == named.st_dev;
}

// Whether a running process writes the file `path`, or whether that can't be told.
inline bool held(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

// Whether the file belongs to the user that the program runs as.
inline bool is_ours(const struct stat& st) {
    return st.st_uid == ::geteuid();
}

// A pipe, `ends[0]` to read and `ends[1]` to write, and a name under which the C library can open
// its writing end as a file; false with errno set where there is none. What goes through a pipe
// counts against no file size limit.
inline bool open_named_pipe(int ends[2], std::string& name) {
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    name = "/proc/self/fd/" + std::to_string(ends[1]);
    return true;
}

} // namespace kaxo::platform
