// Saving a file whole, the one way every saver of the program writes a file the user names.
//
// Nothing the user had is lost: a file that the user may not write is refused; a regular file
// with one link, in a folder the user may write, whose mode, owner and group the new file can
// keep, is replaced by a complete new file renamed over it. Any other regular file is written in
// place, with a copy of its old bytes kept (beside it as "<name>.kaxo-old-XXXXXX", or in the
// temporary folder when its own folder is closed to the user) until the new bytes are written
// and synced; after a failure the old bytes are put back, and after a crash the copy is there
// to be found. A device or a FIFO is written in place, never replaced; symbolic links are
// followed and stay.
//
// New bytes appear under a name only once they are whole: they go into a file without a name
// where the file system has them, else into "<name>.kaxo-new-XXXXXX", which this process marks
// as its own while it writes it, so that one left behind by a crash is told apart and removed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kaxo {

struct Saved {
    // 0, or the system's error number of the failure.
    int error = 0;
    // Whether the failure came once the file was open, while its bytes were written.
    bool writing = false;
    // After a failure that left the file damaged: where its old bytes are kept.
    std::string kept;
    // The file had to be written in place, and no copy of its old bytes could be made first,
    // so it was left alone.
    bool uncopied = false;

    // A failure with the system's error number `error`, found before anything was written.
    static Saved failure(int error) noexcept {
        Saved saved;
        saved.error = error;
        return saved;
    }

    explicit operator bool() const noexcept { return error == 0; }
    // The system's text for the failure, and where the old bytes are when they are not in place.
    std::string message() const;
};

// Writes `bytes` as the whole content of `path`.
Saved save_file(const char* path, std::span<const std::uint8_t> bytes) noexcept;

// Whether the user may save to `path`: write the file where it exists (through its links), else
// create one in its folder. For savers that learn of a failure too late to tell the user.
bool may_save(const char* path) noexcept;

// Creates `path` with `bytes`; a name that is taken, even by a file that appeared a moment ago,
// fails with EEXIST and is left alone. A symbolic link that points nowhere yet makes the file
// it points to. A failure leaves no file behind.
Saved create_file(const char* path, std::span<const std::uint8_t> bytes) noexcept;

// For savers that can only write to a file name: `write` writes a file of the name it is given,
// a file in memory, and answers whether it succeeded; the bytes are then saved to `path`. EIO
// when `write` fails.
Saved save_through_memory(const char* path, const std::function<bool(const char*)>& write) noexcept;

// The copies of old bytes that saves in place, cut short, left beside `path` and no running
// process is writing: the names under which they are found, as `path` names its folder.
std::vector<std::string> kept_copies(const char* path) noexcept;

// Removes the new files that saves of this program, cut short, left in the folder of `path`
// and no running process is writing. Nothing else is touched: no file of another name, of
// another user, or of another kind.
void clear_leftovers(const char* path) noexcept;

} // namespace kaxo
