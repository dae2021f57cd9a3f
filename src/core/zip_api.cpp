// The script class `Zip`: one archive, opened for reading, writing or deleting entries.
// Entries that a script adds are copied at once, so that the archive written at `Close()` does
// not depend on the source file or buffer still being there.
#include "core/file.h"

#include "core/arrays.h"
#include "core/byte_lists.h"
#include "core/util.h"
#include "core/zip_names.h"
#include "script/define.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kaxo {

namespace {

struct zip_state {
    static constexpr const char* tag = "Zip";
    zip_t* archive = nullptr;
    bool can_write = false;
    bool can_read = false;
    bool can_delete = false;
    int level = 6;

    zip_state() = default;
    zip_state(const zip_state&) = delete;
    zip_state& operator=(const zip_state&) = delete;
    // An archive that nobody closed is written as it stands; a failure here has nobody to
    // tell, and libzip then leaves the earlier file as it was.
    ~zip_state() {
        if (archive && zip_close(archive) != 0) zip_discard(archive);
    }
};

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
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) throw std::bad_alloc();
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* source = zip_source_buffer(zip.archive, copy, bytes.size(), 1);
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
    switch (mode.empty() ? '\0' : mode[0]) {
    case 'r':
        zip->can_read = true;
        flags = ZIP_RDONLY;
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
    int error = 0;
    zip->archive = zip_open(name.c_str(), flags, &error);
    if (!zip->archive) script::fail("cannot open ZIP '%s'", name.c_str());
    script::push_record(J, std::move(zip), script::Prototype::constructor);
    call.result_pushed();
}

void close(script::Call& call) {
    zip_state& zip = call.self<zip_state>();
    if (!zip.archive) return;
    zip_t* archive = std::exchange(zip.archive, nullptr);
    if (zip.can_read) {
        zip_discard(archive);
        return;
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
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
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = file && std::fclose(file) == 0;
    if (!written)
        script::fail("Could not extract '%s' into '%s' from ZIP (zip_entry_fread)!", entry.c_str(),
                     path.c_str());
    if (!closed)
        script::fail("Could not extract '%s' into '%s' from ZIP (zip_entry_close)!", entry.c_str(),
                     path.c_str());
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
