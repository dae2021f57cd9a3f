/*
 * Replaces a file in one step: the bytes go to a temporary file beside the target, which takes
 * over the target's name only once they are written and synced. Until then the old content stays
 * in place, and a failure removes the temporary. The result is null or the system's error text.
 */
#include "edit/save_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kaxo::edit {

namespace {

constexpr mode_t new_file_mode = 0666;
constexpr int max_link_depth = 40;

// The file that a name finally refers to: links are followed, relative targets taken from the
// link's own folder. A name that does not exist yet stands for itself.
std::string final_target(const char* name) {
    std::string path = name;
    for (int depth = 0; depth < max_link_depth; ++depth) {
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        // Fails for a name that is not a link or does not exist, which normally ends the walk.
        if (n < 0) break;
        target[n] = '\0';
        if (target[0] == '/') {
            path = target;
        } else {
            const std::size_t slash = path.rfind('/');
            // If `/a/b` links to `c/d`, this gives `/a/c/d`.
            path =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
    }
    return path;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take fewer bytes than asked; the next round sends the rest.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

const char* write_whole_file(const char* name, std::span<const std::uint8_t> bytes) noexcept {
    try {
        const std::string target = final_target(name);
        struct stat old {};
        const bool exists = ::stat(target.c_str(), &old) == 0;
        mode_t mode = old.st_mode & 07777;
        if (!exists) {
            // The mask can only be read by setting it, so it is put back at once. With mask 022 a
            // new file gets 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = new_file_mode & ~mask;
        }
        // The same folder means the same file system, which `rename` needs.
        std::string temporary = target + ".XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) return std::strerror(errno);
        // `mkstemp` gives access to the owner alone, so the mode is set explicitly.
        bool ok = ::fchmod(fd, mode) == 0;
        if (ok && exists) {
            // Keeping the owner needs rights that a user may lack; the permissions are kept.
            [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        }
        ok = ok && write_all(fd, bytes) && ::fsync(fd) == 0;
        // Saved here because `close` and `unlink` may change `errno`.
        int error = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok) {
            ::unlink(temporary.c_str());
            return std::strerror(error);
        }
        return nullptr;
    } catch (const std::bad_alloc&) {
        return std::strerror(ENOMEM);
    }
}

} // namespace kaxo::edit
