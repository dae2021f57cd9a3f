// Saving a file whole, the one way every saver of the program writes a file the user names.
//
// Nothing the user had is lost: a file that the user may not write is refused; a regular file
// with one link, in a folder the user may write, whose mode, owner and group the new file can
// keep, is replaced by a complete new file renamed over it. Any other regular file is written in
// place, with a copy of its old bytes kept (beside it, or in the temporary folder when its own
// folder is closed to the user) until the new bytes are safely written; after a failure the old
// bytes are put back. A device or a FIFO is written in place, never replaced; symbolic links are
// followed and stay.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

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
// fails with EEXIST and is left alone. A failure leaves no file behind.
Saved create_file(const char* path, std::span<const std::uint8_t> bytes) noexcept;

// For savers that can only write to a file name: `write` writes a file of the name it is given,
// in a folder of its own, and answers whether it succeeded; the bytes are then saved to `path`.
// EIO when `write` fails.
Saved save_through_file(const char* path, const std::function<bool(const char*)>& write) noexcept;

} // namespace kaxo
