// The script class `Zip`: one archive, opened for reading, writing or deleting entries.
// Entries that a script adds are copied at once, so that the archive written at `Close()` does
// not depend on the source file or buffer still being there.
#include "core/file.h"

#include "core/arrays.h"
#include "core/byte_lists.h"
#include "core/log.h"
#include "core/save.h"
#include "core/util.h"
#include "core/zip_names.h"
#include "script/define.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace kaxo {

namespace {

// An archive of no entries: the end record alone, as every reader of the format accepts it.
constexpr std::uint8_t empty_archive[22] = {'P', 'K', 5, 6};
constexpr std::size_t longest_entry_name = 65535;

// The archive file behind an archive that is changed: libzip reads the old archive from memory
// and writes the new one into memory, and its commit saves that whole, so that the file is only
// ever replaced by a complete archive and saved the way every file of the program is saved.
// Where libzip would remove an archive left without entries, an empty archive is written.
class ArchiveFile {
  public:
    ArchiveFile(std::string path, Buffer old) : path_(std::move(path)), old_(std::move(old)) {
        zip_error_init(&error_);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    ~ArchiveFile() { zip_error_fini(&error_); }

    const std::string& path() const { return path_; }
    // The reason of the last failed commit.
    const Saved& saved() const { return saved_; }

    // Called from libzip's C code, which no exception may cross: running out of memory while
    // the new archive grows is a failed write.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) noexcept {
        auto* file = static_cast<ArchiveFile*>(state);
        try {
            return file->handle(data, length, command);
        } catch (const std::bad_alloc&) {
            return file->failed(ZIP_ER_MEMORY, ENOMEM);
        } catch (const std::length_error&) {
            return file->failed(ZIP_ER_MEMORY, ENOMEM);
        }
    }

  private:
    std::span<const std::uint8_t> old() const { return old_.bytes(); }

    zip_int64_t failed(int zip_error, int system_error) {
        zip_error_set(&error_, zip_error, system_error);
        return -1;
    }

    zip_int64_t save(std::span<const std::uint8_t> bytes) {
        saved_ = save_file(path_.c_str(), bytes);
        if (!saved_) return failed(ZIP_ER_WRITE, saved_.error);
        return 0;
    }

    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
                ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        case ZIP_SOURCE_STAT: {
            if (!old_) return failed(ZIP_ER_READ, ENOENT);
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (!st) return -1;
            zip_stat_init(st);
            st->size = st->comp_size = old().size();
            st->comp_method = ZIP_CM_STORE;
            st->encryption_method = ZIP_EM_NONE;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                        ZIP_STAT_ENCRYPTION_METHOD;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN: read_at_ = 0; return 0;
        case ZIP_SOURCE_READ: {
            const std::size_t n =
                std::min<std::size_t>(length, old().size() - std::min(read_at_, old().size()));
            if (n) std::memcpy(data, old().data() + read_at_, n);
            read_at_ += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t at =
                zip_source_seek_compute_offset(read_at_, old().size(), data, length, &error_);
            if (at < 0) return -1;
            read_at_ = static_cast<std::size_t>(at);
            return 0;
        }
        case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(read_at_);
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            written_.clear();
            write_at_ = 0;
            return 0;
        case ZIP_SOURCE_WRITE: {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            if (write_at_ + length > written_.size()) written_.resize(write_at_ + length);
            if (length) std::memcpy(written_.data() + write_at_, bytes, length);
            write_at_ += length;
            return static_cast<zip_int64_t>(length);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t at =
                zip_source_seek_compute_offset(write_at_, written_.size(), data, length, &error_);
            if (at < 0) return -1;
            write_at_ = static_cast<std::size_t>(at);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(write_at_);
        case ZIP_SOURCE_COMMIT_WRITE: {
            const zip_int64_t result = save(written_);
            std::vector<std::uint8_t>().swap(written_);
            return result;
        }
        case ZIP_SOURCE_ROLLBACK_WRITE: written_.clear(); return 0;
        case ZIP_SOURCE_REMOVE: return save(empty_archive);
        default: return failed(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    std::string path_;
    Buffer old_;
    std::size_t read_at_ = 0;
    std::vector<std::uint8_t> written_;
    std::size_t write_at_ = 0;
    zip_error_t error_;
    Saved saved_;
};

// Writes a changed archive; false, and the archive given up, when it could not be written.
bool commit(zip_t* archive) {
    if (zip_close(archive) == 0) return true;
    zip_discard(archive);
    return false;
}

struct zip_state {
    static constexpr const char* tag = "Zip";
    zip_t* archive = nullptr;
    bool can_write = false;
    bool can_read = false;
    bool can_delete = false;
    int level = 6;
    // The file of an archive opened for changes.
    std::unique_ptr<ArchiveFile> file;

    zip_state() = default;
    zip_state(const zip_state&) = delete;
    zip_state& operator=(const zip_state&) = delete;
    // An archive that nobody closed is written as it stands; a failure has nobody to throw to,
    // so the log tells it. The earlier file is then left as it was.
    ~zip_state() {
        if (!archive) return;
        if (!file) {
            zip_discard(archive);
        } else if (!commit(archive)) {
            message(">>> Could not write ZIP '%s': %s\n", file->path().c_str(),
                    file->saved().message().c_str());
        }
    }
};

// Opens an archive for changes through its `ArchiveFile`.
zip_t* open_for_changes(zip_state& zip, const std::string& name, int flags) {
    // The archive is written only at its close, which is too late to tell the script that it
    // cannot be.
    if (!may_save(name.c_str())) return nullptr;
    Buffer old;
    struct stat st {};
    if (!(flags & ZIP_TRUNCATE) && ::stat(name.c_str(), &st) == 0) {
        old = read_file(name.c_str());
        if (!old) return nullptr;
    }
    zip.file = std::make_unique<ArchiveFile>(name, std::move(old));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_function_create(ArchiveFile::callback, zip.file.get(), &error);
    zip_t* archive = source ? zip_open_from_source(source, flags, &error) : nullptr;
    if (source && !archive) zip_source_free(source);
    zip_error_fini(&error);
    return archive;
}

constexpr int default_level = 6;
constexpr int max_level = 9;

zip_state& open_record(script::Call& call) {
    zip_state& zip = call.self<zip_state>();
    if (!zip.archive) script::fail("ZIP was closed!");
    return zip;
}

zip_state& for_reading(script::Call& call) {
    zip_state& zip = open_record(call);
    if (!zip.can_read) script::fail("ZIP was not opened for reading!");
    return zip;
}

zip_state& for_writing(script::Call& call) {
    zip_state& zip = open_record(call);
    if (!zip.can_write) script::fail("ZIP was not opened for writing!");
    return zip;
}

// The step at which adding an entry failed, named as the messages name it.
enum class AddStep { done, open, write, close };

// Adds (or replaces) the entry with a copy of `bytes`.
AddStep add_entry(zip_state& zip, const std::string& name, std::span<const std::uint8_t> bytes) {
    // The format keeps a name's length in 16 bits: a longer name would be stored cut.
    if (name.size() > longest_entry_name) return AddStep::open;
    // An empty entry needs no copy: libzip would never free one of no bytes.
    void* copy = nullptr;
    if (!bytes.empty()) {
        copy = std::malloc(bytes.size());
        if (!copy) throw std::bad_alloc();
        std::memcpy(copy, bytes.data(), bytes.size());
    }
    zip_source_t* source = zip_source_buffer(zip.archive, copy, bytes.size(), copy ? 1 : 0);
    if (!source) {
        std::free(copy);
        return AddStep::write;
    }
    const zip_int64_t index =
        zip_file_add(zip.archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return AddStep::open;
    }
    const zip_int32_t method = zip.level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(zip.archive, static_cast<zip_uint64_t>(index), method,
                                 static_cast<zip_uint32_t>(zip.level)) != 0)
        return AddStep::close;
    return AddStep::done;
}

void add_or_fail(zip_state& zip, const std::string& name, std::span<const std::uint8_t> bytes) {
    switch (add_entry(zip, name, bytes)) {
    case AddStep::done: return;
    case AddStep::open: script::fail("Could create '%s' in ZIP (zip_entry_open)!", name.c_str());
    case AddStep::write: script::fail("Could create '%s' in ZIP (zip_entry_write)!", name.c_str());
    case AddStep::close: script::fail("Could create '%s' in ZIP (zip_entry_close)!", name.c_str());
    }
}

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    const std::string name = call.string(1);
    const std::string mode = call.string(2);
    int level = default_level;
    if (call.is_number(3)) level = std::clamp<int>(call.int16(3), 0, max_level);

    auto zip = std::make_unique<zip_state>();
    int flags = 0;
    bool changes = true;
    switch (mode.empty() ? '\0' : mode[0]) {
    case 'r':
        zip->can_read = true;
        flags = ZIP_RDONLY;
        changes = false;
        break;
    case 'w':
        zip->can_write = true;
        flags = ZIP_CREATE | ZIP_TRUNCATE;
        break;
    case 'a':
        zip->can_write = true;
        flags = ZIP_CREATE;
        break;
    case 'd': zip->can_delete = true; break;
    default: script::fail("Unknown mode for ZIP '%s'", mode.c_str());
    }
    zip->level = level;
    if (changes) {
        // Nothing to append to: the archive starts empty, and is written even so.
        struct stat st {};
        if (flags == ZIP_CREATE && ::stat(name.c_str(), &st) != 0) flags |= ZIP_TRUNCATE;
        zip->archive = open_for_changes(*zip, name, flags);
    } else {
        int error = 0;
        zip->archive = zip_open(name.c_str(), flags, &error);
    }
    if (!zip->archive) script::fail("cannot open ZIP '%s'", name.c_str());
    script::push_record(J, std::move(zip), script::Prototype::constructor);
    call.result_pushed();
}

void close(script::Call& call) {
    zip_state& zip = call.self<zip_state>();
    if (!zip.archive) return;
    zip_t* archive = std::exchange(zip.archive, nullptr);
    if (!zip.file) {
        zip_discard(archive);
        return;
    }
    if (!commit(archive)) {
        // The message stays the one scripts know; the log tells why.
        message(">>> Could not write ZIP '%s': %s\n", zip.file->path().c_str(),
                zip.file->saved().message().c_str());
        script::fail("ZIP error!");
    }
}

void num_entries(script::Call& call) {
    const zip_int64_t count = zip_get_num_entries(for_reading(call).archive, 0);
    if (count < 0) script::fail("ZIP error!");
    call.result(static_cast<double>(count));
}

void get_entries(script::Call& call) {
    js_State* J = call.state();
    zip_t* archive = for_reading(call).archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    script::push_new_array(J);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) break;
        const std::string_view name = stat.name ? stat.name : "";
        script::push_new_object(J);
        script::push(J, name);
        script::set_property(J, -2, "name");
        script::push(J, !name.empty() && name.back() == '/');
        script::set_property(J, -2, "is_directory");
        script::push(J, static_cast<double>(stat.size));
        script::set_property(J, -2, "size");
        script::push(J, static_cast<double>(stat.crc));
        script::set_property(J, -2, "crc32");
        script::set_index(J, -2, static_cast<int>(i));
    }
    call.result_pushed();
}

void add_file(script::Call& call) {
    const std::string entry = call.string(1);
    const std::string path = call.string(2);
    zip_state& zip = for_writing(call);
    const Buffer bytes = read_file(path.c_str());
    if (!bytes || add_entry(zip, entry, bytes.bytes()) != AddStep::done)
        script::fail("Could not add '%s' as '%s' to ZIP (zip_entry_fwrite)!", path.c_str(),
                     entry.c_str());
}

void extract_file(script::Call& call) {
    const std::string entry = call.string(1);
    const std::string path = call.string(2);
    const Buffer bytes = read_open_entry(for_reading(call).archive, entry.c_str());
    if (!bytes)
        script::fail("Could not extract '%s' into '%s' from ZIP (zip_entry_open)!", entry.c_str(),
                     path.c_str());
    // The message names the library's step; the log says why the file could not be written.
    if (const Saved saved = save_file(path.c_str(), bytes.bytes()); !saved) {
        message(">>> Could not write '%s': %s\n", path.c_str(), saved.message().c_str());
        script::fail("Could not extract '%s' into '%s' from ZIP (zip_entry_fread)!", entry.c_str(),
                     path.c_str());
    }
}

void write_bytes(script::Call& call) {
    const std::string entry = call.string(1);
    for_writing(call);
    if (!call.is_array(2)) script::fail("Array expected");
    const std::vector<std::uint8_t> bytes = byte_list(call, 2, call.length(2));
    add_or_fail(for_writing(call), entry, bytes);
}

void write_ints(script::Call& call) {
    const std::string entry = call.string(1);
    zip_state& zip = for_writing(call);
    if (!call.is_userdata(2, bytearray_tag)) script::fail("Array expected");
    const ByteArray& array = *static_cast<ByteArray*>(call.userdata(2, bytearray_tag));
    add_or_fail(zip, entry, {array.data, array.length});
}

Buffer entry_bytes(script::Call& call, const std::string& entry) {
    Buffer bytes = read_open_entry(for_reading(call).archive, entry.c_str());
    if (!bytes)
        script::fail("Could not extract entry '%s' from ZIP (zip_entry_open)!", entry.c_str());
    return bytes;
}

void read_bytes(script::Call& call) {
    const std::string entry = call.string(1);
    const Buffer bytes = entry_bytes(call, entry);
    push_byte_list(call.state(), bytes.bytes());
    call.result_pushed();
}

void read_ints(script::Call& call) {
    const std::string entry = call.string(1);
    const Buffer bytes = entry_bytes(call, entry);
    push_bytearray(call.state(), bytes.bytes());
    call.result_pushed();
}

void delete_file(script::Call& call) {
    const std::string entry = call.string(1);
    zip_state& zip = open_record(call);
    if (!zip.can_delete) script::fail("ZIP was not opened for deleting!");
    const zip_int64_t index = find_entry(zip.archive, entry.c_str());
    if (index < 0 || zip_delete(zip.archive, static_cast<zip_uint64_t>(index)) != 0)
        script::fail("Could not delete '%s' from ZIP (zip_entries_delete)!", entry.c_str());
}

constexpr script::Function methods[] = {
    {"Close", 0, script::native<close>},
    {"NumEntries", 0, script::native<num_entries>},
    {"GetEntries", 0, script::native<get_entries>},
    {"AddFile", 2, script::native<add_file>},
    {"ExtractFile", 2, script::native<extract_file>},
    {"WriteBytes", 2, script::native<write_bytes>},
    {"ReadBytes", 1, script::native<read_bytes>},
    {"WriteInts", 2, script::native<write_ints>},
    {"ReadInts", 1, script::native<read_ints>},
    {"DeleteFile", 1, script::native<delete_file>},
};

} // namespace

void init_zip(js_State* J) {
    script::define_class(J, {"Zip", "Zip", 3, script::native<construct>, methods});
}

} // namespace kaxo
