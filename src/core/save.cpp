#include "core/save.h"

#include "core/util.h"

#include <kaxo_files.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kaxo {

namespace {

constexpr mode_t new_file_mode = 0666;
constexpr mode_t copy_mode = 0600;
constexpr int max_link_depth = 40;
constexpr int name_attempts = 100;
constexpr std::size_t longest_name = 255;
// What follows a file's name in the names of its new bytes and of a copy of its old ones, before
// the characters that make the name unique.
constexpr std::string_view new_mark = ".kaxo-new-";
constexpr std::string_view old_mark = ".kaxo-old-";
constexpr std::size_t unique_length = 6;
constexpr std::string_view unique_characters = "0123456789abcdefghijklmnopqrstuvwxyz";

Saved failure(int error) {
    return Saved::failure(error);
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
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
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

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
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

// Reads what a pipe brings until its writers close it, or until `done` says that the writer has
// returned and the pipe is empty: a saver that fails may leave its end of the pipe open, and the
// save must not wait for it for ever. 0, or the error that ended the reading.
int read_stream(int fd, std::vector<std::uint8_t>& bytes, const std::atomic<bool>& done) noexcept {
    constexpr auto empty_pipe_wait = std::chrono::milliseconds(1);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
    std::uint8_t chunk[65536];
    bool lost = false;
    for (;;) {
        // Read only after looking: whatever the writer wrote before it returned is in the pipe
        // by then, so an empty pipe after `done` is the end.
        const bool finished = done.load();
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) return lost ? ENOMEM : 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return errno;
            if (finished) return lost ? ENOMEM : 0;
            std::this_thread::sleep_for(empty_pipe_wait);
            continue;
        }
        // Once memory has run out the rest is read and dropped: the writer must not wait for
        // ever on a pipe that nobody empties.
        if (lost) continue;
        try {
            bytes.insert(bytes.end(), chunk, chunk + n);
        } catch (const std::bad_alloc&) {
            lost = true;
        }
    }
}

// Characters that no earlier name of this process had, and names of other processes are
// unlikely to have; the name is then taken exclusively.
std::string unique_part() {
    static unsigned long state = static_cast<unsigned long>(std::time(nullptr)) ^
                                 static_cast<unsigned long>(::getpid()) << 16;
    state = state * 6364136223846793005ul + 1442695040888963407ul;
    std::string part;
    for (unsigned long n = state >> 16; part.size() < unique_length; n /= unique_characters.size())
        part += unique_characters[n % unique_characters.size()];
    return part;
}

// A name beside `target` for its new bytes or a copy of its old ones: the target's name, the
// mark and a unique part; a target whose name leaves no room for them takes the mark alone.
std::string sibling_name(const std::string& target, std::string_view mark) {
    std::string base = base_of(target);
    if (base.size() + mark.size() + unique_length > longest_name) base.clear();
    return folder_of(target) + "/" + base + std::string(mark) + unique_part();
}

// Whether `name` is one that `sibling_name` gives for `base` (any base when it is null).
bool is_sibling(std::string_view name, std::string_view mark, const std::string* base) {
    if (name.size() < mark.size() + unique_length) return false;
    const std::size_t at = name.size() - unique_length - mark.size();
    if (name.substr(at, mark.size()) != mark) return false;
    if (base && name.substr(0, at) != *base) return false;
    return name.substr(at + mark.size()).find_first_not_of(unique_characters) ==
           std::string_view::npos;
}

// A new file of `mode` beside `target` named for `mark`, marked as this process's own; its name
// is left in `name`. A file that another run's clean-up removed before it was marked is made
// again.
Fd new_sibling(const std::string& target, std::string_view mark, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        name = sibling_name(target, mark);
        Fd fd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, mode));
        if (!fd) {
            if (errno == EEXIST) continue;
            return fd;
        }
        if (platform::hold_named(fd.get(), name.c_str())) return fd;
    }
    errno = EEXIST;
    return Fd();
}

// The folder's own entries reach the disk, so that a name given or taken away lasts.
void sync_folder(const std::string& path) {
    Fd folder(::open(folder_of(path).c_str(), O_RDONLY | O_NOCTTY));
    if (folder) (void)::fsync(folder.get());
}

// New bytes for `target`, which appear under a name only once they are whole: an unnamed file
// of `mode` (as the file mask leaves it) in the target's folder where the file system makes
// them, else a sibling named for new bytes and marked as this process's own while it is written.
class NewFile {
  public:
    NewFile(std::string target, mode_t mode) : target_(std::move(target)) {
        fd_ = Fd(platform::open_unnamed(folder_of(target_).c_str(), mode));
        if (fd_)
            platform::hold(fd_.get());
        else
            fd_ = new_sibling(target_, new_mark, mode, name_);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (!name_.empty()) ::unlink(name_.c_str());
    }

    int fd() const { return fd_.get(); }
    explicit operator bool() const { return static_cast<bool>(fd_); }
    // Whether the file has a name of its own until it takes the target's.
    bool named() const { return !name_.empty(); }

    // The new file takes the target's place.
    bool replace_target() {
        if (name_.empty() && !name_itself()) return false;
        if (::rename(name_.c_str(), target_.c_str()) != 0) return false;
        name_.clear();
        sync_folder(target_);
        return true;
    }

    // The new file becomes the target, which must not exist (EEXIST when it does).
    bool create_target() {
        if (name_.empty()) {
            if (!platform::name_unnamed(fd_.get(), target_.c_str())) return false;
        } else {
            if (::link(name_.c_str(), target_.c_str()) != 0) return false;
            ::unlink(std::exchange(name_, {}).c_str());
        }
        sync_folder(target_);
        return true;
    }

    // Gives the whole file a name of its own beside the target, named for `mark`, which it keeps
    // once this object is gone; empty when no name could be given.
    std::string name_beside(std::string_view mark) {
        for (int attempt = 0; attempt < name_attempts; ++attempt) {
            std::string name = sibling_name(target_, mark);
            const bool given = name_.empty() ? platform::name_unnamed(fd_.get(), name.c_str())
                                             : ::link(name_.c_str(), name.c_str()) == 0;
            if (given) {
                if (!name_.empty()) ::unlink(std::exchange(name_, {}).c_str());
                sync_folder(name);
                return name;
            }
            if (errno != EEXIST) return {};
        }
        return {};
    }

  private:
    bool name_itself() {
        for (int attempt = 0; attempt < name_attempts; ++attempt) {
            std::string name = sibling_name(target_, new_mark);
            if (platform::name_unnamed(fd_.get(), name.c_str())) {
                name_ = std::move(name);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    std::string target_;
    std::string name_;
    Fd fd_;
};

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
    NewFile file(target, copy_mode);
    if (!file) {
        fallback = true;
        return failure(errno);
    }
    const int fd = file.fd();
    // The owner first, as changing it may clear the set-id bits of the mode.
    struct stat made {};
    if ((::fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
        ::fchown(fd, old.st_uid, old.st_gid) == 0) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return failure(errno);
    }
    if (::fstat(fd, &made) != 0) return failure(errno);
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid ||
        (made.st_mode & 07777) != (old.st_mode & 07777)) {
        fallback = true;
        return failure(EPERM);
    }
    if (!write_all(fd, bytes) || ::fsync(fd) != 0) return write_failure(errno);
    // Writing clears the set-id bits for a user without the right to keep them; the owner may
    // put them back.
    if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0) return failure(errno);
    if ((made.st_mode & 07777) != (old.st_mode & 07777)) {
        fallback = true;
        return failure(EPERM);
    }
    if (!file.replace_target()) return failure(errno);
    return {};
}

// A copy of old bytes, held open (and so marked as this process's own) until it is no longer
// needed.
struct Copy {
    std::unique_ptr<NewFile> file;
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};

// A copy of `bytes` beside `target`, or in the temporary folder when its folder is closed; it
// gets its name only once it is whole, so that a copy never holds less than the old bytes.
// Empty when no copy could be made; `error` then tells why.
Copy keep_copy(const std::string& target, std::span<const std::uint8_t> bytes, int& error) {
    const std::string places[] = {target, std::string(P_tmpdir) + "/" + base_of(target)};
    for (const std::string& place : places) {
        Copy copy;
        copy.file = std::make_unique<NewFile>(place, copy_mode);
        if (*copy.file && write_all(copy.file->fd(), bytes) && ::fsync(copy.file->fd()) == 0) {
            copy.name = copy.file->name_beside(old_mark);
            if (copy) return copy;
        }
        error = errno;
    }
    return Copy();
}

// The file's bytes made `bytes`, from its start, and synced.
bool write_whole(int fd, std::span<const std::uint8_t> bytes) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, bytes) &&
           ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// The new bytes written over the old ones in the file itself, with a copy of the old ones kept
// until the new ones are safe; on a failure the old bytes are put back.
Saved write_in_place(const std::string& target, mode_t mode, std::span<const std::uint8_t> bytes) {
    Fd fd(::open(target.c_str(), O_RDWR | O_NOCTTY));
    if (!fd) return failure(errno);
    std::vector<std::uint8_t> old;
    if (!read_all(fd.get(), old)) return failure(errno);
    int error = 0;
    const Copy copy = keep_copy(target, old, error);
    if (!copy) {
        Saved refused = failure(error);
        refused.uncopied = true;
        return refused;
    }
    if (write_whole(fd.get(), bytes)) {
        ::unlink(copy.name.c_str());
        // Writing clears the set-id bits for a user without the right to keep them: the owner
        // may put them back, another user who may write the file can't, and the bytes stand.
        (void)::fchmod(fd.get(), mode & 07777);
        return {};
    }
    error = errno;
    if (write_whole(fd.get(), old)) {
        ::unlink(copy.name.c_str());
        return write_failure(error);
    }
    Saved damaged = write_failure(error);
    damaged.kept = copy.name;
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
        const std::string target = final_target(path);
        {
            NewFile file(target, new_file_mode);
            if (!file) return failure(errno);
            if (!write_all(file.fd(), bytes) || ::fsync(file.fd()) != 0)
                return write_failure(errno);
            if (file.create_target()) return {};
            // A file system without links takes the bytes under the target's name at once.
            if (errno == EEXIST || !file.named()) return failure(errno);
        }
        Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, new_file_mode));
        if (!fd) return failure(errno);
        if (write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close()) return {};
        const int error = errno;
        ::unlink(target.c_str());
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

Saved save_through_memory(const char* path,
                          const std::function<bool(const char*)>& write) noexcept {
    try {
        // The saver writes into a pipe, which a thread of ours empties into memory as it fills.
        std::string name;
        int ends[2];
        if (!platform::open_named_pipe(ends, name)) return failure(errno);
        Fd reader(ends[0]), writer(ends[1]);
        std::vector<std::uint8_t> bytes;
        int read_error = 0;
        std::atomic<bool> done = false;
        std::thread drain([&] { read_error = read_stream(reader.get(), bytes, done); });
        bool written = false;
        try {
            written = write(name.c_str());
        } catch (...) {
        }
        writer.close();
        done = true;
        drain.join();
        if (!written) return failure(EIO);
        if (read_error) return failure(read_error);
        return save_file(path, bytes);
    } catch (const std::bad_alloc&) {
        return failure(ENOMEM);
    } catch (const std::system_error& error) {
        return failure(error.code().value());
    }
}

namespace {

// Calls `found` with the name of every entry of the folder of `path` and the entry's status.
template <typename Found> void each_entry(const std::string& folder, Found found) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string full = folder + "/" + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) == 0) found(name, full, st);
    }
    ::closedir(dir);
}

} // namespace

std::vector<std::string> kept_copies(const char* path) noexcept {
    std::vector<std::string> copies;
    try {
        const std::string target = final_target(path);
        const std::string base = base_of(target);
        const bool here = target.find('/') == std::string::npos;
        each_entry(folder_of(target),
                   [&](const std::string& name, const std::string& full, const struct stat& st) {
                       if (S_ISREG(st.st_mode) && is_sibling(name, old_mark, &base) &&
                           !platform::held(full.c_str()))
                           copies.push_back(here ? name : full);
                   });
    } catch (const std::bad_alloc&) {
    }
    return copies;
}

void clear_leftovers(const char* path) noexcept {
    try {
        each_entry(folder_of(final_target(path)),
                   [](const std::string& name, const std::string& full, const struct stat& st) {
                       if (S_ISREG(st.st_mode) && is_sibling(name, new_mark, nullptr) &&
                           platform::is_ours(st) && !platform::held(full.c_str()))
                           ::unlink(full.c_str());
                   });
    } catch (const std::bad_alloc&) {
    }
}

} // namespace kaxo
