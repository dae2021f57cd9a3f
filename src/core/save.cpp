#include "core/save.h"

#include "core/util.h"

#include <kaxo_files.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kaxo {

namespace {

constexpr mode_t new_file_mode = 0666;
constexpr mode_t copy_mode = 0600;
constexpr int max_link_depth = 40;

Saved failure(int error) {
    Saved saved;
    saved.error = error;
    return saved;
}

Saved write_failure(int error) {
    Saved saved = failure(error);
    saved.writing = true;
    return saved;
}

// A descriptor that is closed once; `close` reports the error that a late write may show there.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

// The file that a name finally refers to: links are followed, relative targets taken from the
// link's own folder. A name that does not exist yet stands for itself.
std::string final_target(const char* name) {
    std::string path = name;
    for (int depth = 0; depth < max_link_depth; ++depth) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) break;
        target[n] = '\0';
        if (target[0] == '/') {
            path = target;
        } else {
            const std::size_t slash = path.rfind('/');
            path =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
    }
    return path;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_at(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A device that takes nothing would be written to for ever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool read_all(int fd, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t chunk = 65536;
    bytes.clear();
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + chunk);
        const ssize_t n = ::pread(fd, bytes.data() + used, chunk, static_cast<off_t>(used));
        if (n < 0) {
            bytes.resize(used);
            if (errno == EINTR) continue;
            return false;
        }
        bytes.resize(used + static_cast<std::size_t>(n));
        if (n == 0) return true;
    }
}

// A new file of a unique name made from `stem`; its name is left in `stem`. A stem whose name
// leaves no room for the six characters of the unique part takes a short one of its own, in the
// same folder.
Fd unique_file(std::string& stem) {
    constexpr std::size_t longest_name = 255, unique_part = 7; // ".XXXXXX"
    if (base_of(stem).size() + unique_part > longest_name) stem = folder_of(stem) + "/.kaxo";
    stem += ".XXXXXX";
    return Fd(::mkstemp(stem.data()));
}

// A device, a FIFO and the like are written as they are: they cannot be replaced.
Saved write_special(const std::string& target, std::span<const std::uint8_t> bytes) {
    // A FIFO without a reader refuses at once instead of blocking the program.
    Fd fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK));
    if (!fd) return failure(errno);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return failure(errno);
    if (!write_all(fd.get(), bytes)) return write_failure(errno);
    if (!fd.close()) return write_failure(errno);
    return {};
}

// The new bytes in a file beside the old one, which then takes its place. Only where the new
// file is all that the old one was: the caller has checked the links and the folder; the owner,
// group and mode are checked here. `fallback` is set when another way must be taken.
Saved replace(const std::string& target, const struct stat& old,
              std::span<const std::uint8_t> bytes, bool& fallback) {
    std::string temporary = target;
    Fd fd = unique_file(temporary);
    if (!fd) {
        fallback = true;
        return failure(errno);
    }
    const auto fail = [&](int error, bool writing = false) {
        ::unlink(temporary.c_str());
        return writing ? write_failure(error) : failure(error);
    };
    // The owner first, as changing it may clear the set-id bits of the mode.
    struct stat made {};
    if ((::fstat(fd.get(), &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
        ::fchown(fd.get(), old.st_uid, old.st_gid) == 0) {
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(errno);
    }
    if (::fstat(fd.get(), &made) != 0) return fail(errno);
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid ||
        (made.st_mode & 07777) != (old.st_mode & 07777)) {
        fallback = true;
        return fail(EPERM);
    }
    if (!write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) return fail(errno, true);
    // Writing clears the set-id bits for a user without the right to keep them; the owner may
    // put them back.
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0 || ::fstat(fd.get(), &made) != 0)
        return fail(errno);
    if ((made.st_mode & 07777) != (old.st_mode & 07777)) {
        fallback = true;
        return fail(EPERM);
    }
    if (!fd.close()) return fail(errno, true);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    return {};
}

// A copy of `bytes` beside `target`, or in the temporary folder when its folder is closed.
// Empty when no copy could be made; `error` then tells why.
std::string keep_copy(const std::string& target, std::span<const std::uint8_t> bytes, int& error) {
    const std::string places[] = {target, std::string(P_tmpdir) + "/" + base_of(target)};
    for (const std::string& place : places) {
        std::string name = place;
        Fd fd = unique_file(name);
        if (!fd) {
            error = errno;
            continue;
        }
        if (::fchmod(fd.get(), copy_mode) == 0 && write_all(fd.get(), bytes) &&
            ::fsync(fd.get()) == 0 && fd.close())
            return name;
        error = errno;
        ::unlink(name.c_str());
    }
    return {};
}

bool write_whole(int fd, std::span<const std::uint8_t> bytes, std::size_t old_size) {
    if (!write_at(fd, bytes, 0)) return false;
    if (bytes.size() < old_size && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return false;
    return ::fsync(fd) == 0;
}

// The new bytes written over the old ones in the file itself, with a copy of the old ones kept
// until the new ones are safe; on a failure the old bytes are put back.
Saved write_in_place(const std::string& target, mode_t mode, std::span<const std::uint8_t> bytes) {
    Fd fd(::open(target.c_str(), O_RDWR | O_NOCTTY));
    if (!fd) return failure(errno);
    std::vector<std::uint8_t> old;
    if (!read_all(fd.get(), old)) return failure(errno);
    int error = 0;
    const std::string copy = keep_copy(target, old, error);
    if (copy.empty()) {
        Saved refused = failure(error);
        refused.uncopied = true;
        return refused;
    }
    if (write_whole(fd.get(), bytes, old.size())) {
        ::unlink(copy.c_str());
        // Writing clears the set-id bits for a user without the right to keep them: the owner
        // may put them back, another user who may write the file can't, and the bytes stand.
        (void)::fchmod(fd.get(), mode & 07777);
        return {};
    }
    error = errno;
    if (write_at(fd.get(), old, 0) && ::ftruncate(fd.get(), static_cast<off_t>(old.size())) == 0 &&
        ::fsync(fd.get()) == 0) {
        ::unlink(copy.c_str());
        return write_failure(error);
    }
    Saved damaged = write_failure(error);
    damaged.kept = copy;
    return damaged;
}

bool may_write_folder(const std::string& target) {
    return platform::may_access(folder_of(target).c_str(), W_OK | X_OK);
}

Saved save_existing(const std::string& target, const struct stat& old,
                    std::span<const std::uint8_t> bytes) {
    if (!S_ISREG(old.st_mode)) return write_special(target, bytes);
    // Whether the user may write the file at all; opening does not change it.
    {
        Fd probe(::open(target.c_str(), O_WRONLY | O_NOCTTY));
        if (!probe) return failure(errno);
    }
    // A new file takes the old one's place only where nothing of the old one is lost: another
    // name for it, or attributes beyond its mode that the new one would not carry.
    if (old.st_nlink == 1 && may_write_folder(target) &&
        !platform::has_extended_attributes(target.c_str())) {
        bool fallback = false;
        Saved saved = replace(target, old, bytes, fallback);
        if (!fallback) return saved;
    }
    return write_in_place(target, old.st_mode, bytes);
}

} // namespace

std::string Saved::message() const {
    std::string text = std::strerror(error);
    if (!kept.empty()) text += "; the old content is kept in '" + kept + "'";
    if (uncopied) text += "; the file was left as it was: no copy of its old content could be kept";
    return text;
}

bool may_save(const char* path) noexcept {
    try {
        const std::string target = final_target(path);
        struct stat st {};
        // A folder is no file to save, whatever the user may write in it.
        if (::stat(target.c_str(), &st) == 0)
            return !S_ISDIR(st.st_mode) && platform::may_access(target.c_str(), W_OK);
        return errno == ENOENT && may_write_folder(target);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Saved create_file(const char* path, std::span<const std::uint8_t> bytes) noexcept {
    try {
        Fd fd(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, new_file_mode));
        if (!fd) return failure(errno);
        if (write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close()) return {};
        const int error = errno;
        ::unlink(path);
        return write_failure(error);
    } catch (const std::bad_alloc&) {
        return failure(ENOMEM);
    }
}

Saved save_file(const char* path, std::span<const std::uint8_t> bytes) noexcept {
    try {
        const std::string target = final_target(path);
        struct stat old {};
        if (::stat(target.c_str(), &old) == 0) return save_existing(target, old, bytes);
        if (errno != ENOENT) return failure(errno);
        Saved saved = create_file(target.c_str(), bytes);
        // A file that appeared in the meantime is saved over as any other.
        if (saved.error == EEXIST && ::stat(target.c_str(), &old) == 0)
            return save_existing(target, old, bytes);
        return saved;
    } catch (const std::bad_alloc&) {
        return failure(ENOMEM);
    }
}

Saved save_through_file(const char* path, const std::function<bool(const char*)>& write) noexcept {
    try {
        std::string folder = std::string(P_tmpdir) + "/kaxo.XXXXXX";
        if (!platform::make_private_folder(folder)) return failure(errno);
        const std::string name = folder + "/" + base_of(path);
        Saved saved = failure(EIO);
        if (write(name.c_str())) {
            const Buffer bytes = read_file(name.c_str());
            saved = bytes ? save_file(path, bytes.bytes()) : failure(errno ? errno : EIO);
        }
        ::unlink(name.c_str());
        ::rmdir(folder.c_str());
        return saved;
    } catch (const std::bad_alloc&) {
        return failure(ENOMEM);
    }
}

} // namespace kaxo
