// What saving asks of the file system beyond what every platform has: rights as the program's
// effective user holds them, attributes beyond the mode, and a new private folder.
#pragma once

#include <cstdlib>
#include <string>

#include <fcntl.h>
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

// Makes a new folder that only the user may enter, named by `pattern`, whose last six characters
// "XXXXXX" become the name's own; false with errno set when none could be made.
inline bool make_private_folder(std::string& pattern) {
    return ::mkdtemp(pattern.data()) != nullptr;
}

} // namespace kaxo::platform
