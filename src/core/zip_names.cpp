#include "core/zip_names.h"

#include "core/streams.h"

#include <zip.h>

#include <algorithm>
#include <limits>

namespace kaxo {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Room for an entry before its first bytes have been read; it doubles as they arrive.
constexpr std::size_t first_claim = 64 * 1024;

Archive open_archive(const char* path) {
    int error = 0;
    return Archive(zip_open(path, ZIP_RDONLY, &error));
}

} // namespace

std::optional<EntryName> split_entry_name(std::string_view name) {
    const auto at = name.find('=');
    if (at == std::string_view::npos) return std::nullopt;
    return EntryName{std::string(name.substr(0, at)), std::string(name.substr(at + 1))};
}

std::int64_t find_entry(zip_t* archive, const char* entry) noexcept {
    return zip_name_locate(archive, entry, ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
}

bool zip_entry_exists(const char* archive, const char* entry) noexcept {
    if (!archive || !entry) return false;
    const Archive zip = open_archive(archive);
    return zip && find_entry(zip.get(), entry) >= 0;
}

Buffer read_open_entry(zip_t* archive, const char* entry) noexcept {
    const zip_int64_t index = find_entry(archive, entry);
    if (index < 0) return {};
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return {};
    if (stat.size >= std::numeric_limits<std::size_t>::max()) return {};
    // libzip hands out an empty entry without reading it, so its checksum is never compared:
    // the checksum of no bytes is 0, and any other one marks a damaged entry.
    if (stat.size == 0 && (stat.valid & ZIP_STAT_CRC) && stat.crc != 0) return {};
    const Entry file(zip_fopen_index(archive, index, 0));
    if (!file) return {};
    // The size comes from the archive: the buffer grows as the bytes arrive, so that a damaged
    // header that claims more than the entry holds costs no more memory than the entry.
    Buffer buffer =
        Buffer::allocate(static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, first_claim)));
    if (!buffer) return {};
    std::size_t done = 0;
    while (done < stat.size) {
        const auto doubled = std::min<zip_uint64_t>(stat.size, zip_uint64_t{done} * 2);
        if (done == buffer.size() && !buffer.resize(static_cast<std::size_t>(doubled))) return {};
        const zip_int64_t got = zip_fread(file.get(), buffer.data() + done, buffer.size() - done);
        if (got <= 0) return {};
        done += static_cast<std::size_t>(got);
    }
    // An entry that holds more than its header says is as damaged as one that holds less.
    std::uint8_t extra;
    if (zip_fread(file.get(), &extra, 1) != 0) return {};
    return buffer;
}

Buffer read_zip_entry(const char* archive, const char* entry) noexcept {
    if (!archive || !entry) return {};
    const Archive zip = open_archive(archive);
    if (!zip) return {};
    return read_open_entry(zip.get(), entry);
}

Buffer read_zip_entry(std::string_view name) noexcept {
    try {
        const auto split = split_entry_name(name);
        if (!split) return {};
        return read_zip_entry(split->archive.c_str(), split->entry.c_str());
    } catch (...) {
        return {};
    }
}

} // namespace kaxo

using namespace kaxo;

extern "C" {

bool check_zipfile2(const char* archive, const char* entry) {
    return zip_entry_exists(archive, entry);
}

bool check_zipfile1(const char* name) {
    if (!name) return false;
    try {
        const auto split = split_entry_name(name);
        return split && zip_entry_exists(split->archive.c_str(), split->entry.c_str());
    } catch (...) {
        return false;
    }
}

namespace {
bool hand_out(Buffer buffer, std::uint8_t** out, std::size_t* size) {
    *out = nullptr;
    *size = 0;
    if (!buffer) return false;
    *size = buffer.size();
    *out = buffer.release();
    return true;
}
} // namespace

bool read_zipfile2(const char* archive, const char* entry, std::uint8_t** buffer,
                   std::size_t* size) {
    return hand_out(read_zip_entry(archive, entry), buffer, size);
}

bool read_zipfile1(const char* name, std::uint8_t** buffer, std::size_t* size) {
    return hand_out(name ? read_zip_entry(std::string_view(name)) : Buffer(), buffer, size);
}

PACKFILE* open_zipfile2(const char* archive, const char* entry) {
    return open_memory_stream(read_zip_entry(archive, entry));
}

PACKFILE* open_zipfile1(const char* name) {
    return name ? open_memory_stream(read_zip_entry(std::string_view(name))) : nullptr;
}
}
