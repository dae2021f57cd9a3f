// ZIP entry names ("archive=path/in/archive") and the helpers that test for an entry, read it
// whole, or open it as a read-only media-library stream. Each call opens and closes the archive;
// entry paths are compared without regard to case. None of them throws or prints.
#pragma once

#include "core/buffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct PACKFILE;
struct zip;

namespace kaxo {

struct EntryName {
    std::string archive;
    std::string entry;
};

// Splits at the first equals sign; nothing for a name without one.
std::optional<EntryName> split_entry_name(std::string_view name);

bool zip_entry_exists(const char* archive, const char* entry) noexcept;
// The whole entry and a NUL; an empty buffer on any failure, a damaged archive or an entry
// that holds fewer or more bytes than its header says.
Buffer read_zip_entry(const char* archive, const char* entry) noexcept;
Buffer read_zip_entry(std::string_view name) noexcept;

// For an archive that is already open: the index of the entry (negative when it is missing),
// and the whole entry, read as `read_zip_entry` reads it.
std::int64_t find_entry(zip* archive, const char* entry) noexcept;
Buffer read_open_entry(zip* archive, const char* entry) noexcept;

} // namespace kaxo

extern "C" {
bool check_zipfile2(const char* archive, const char* entry);
bool check_zipfile1(const char* name);
bool read_zipfile2(const char* archive, const char* entry, std::uint8_t** buffer,
                   std::size_t* size);
bool read_zipfile1(const char* name, std::uint8_t** buffer, std::size_t* size);
PACKFILE* open_zipfile2(const char* archive, const char* entry);
PACKFILE* open_zipfile1(const char* name);
}
