// The script class `File`: one file, opened either for reading or for writing.
#include "core/file.h"

#include "core/arrays.h"
#include "core/byte_lists.h"
#include "script/define.h"
#include "script/text.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace kaxo {

namespace {

// Closes a file that the script has not closed itself. The result of fclose is lost here, which is
// why `close` makes its own call.
struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// The native record behind a `File` object. An empty `stream` means that the file was closed;
// `writable` is set at opening and decides for the file's whole life which methods accept it.
struct file_state {
    static constexpr const char* tag = "File";
    std::unique_ptr<std::FILE, FileCloser> stream;
    bool writable = false;
};

// The longest piece that `read_line` returns. A line of 5000 bytes comes back as 4096 bytes and
// then 904.
constexpr std::size_t line_limit = 4096;

enum class Direction { read, write, either };

// The methods get their stream through this check, which fails for a closed file and for the wrong
// direction. The direction comes from the first letter of the mode alone, so a file opened with
// "r+" still refuses to be written.
std::FILE* open_stream(file_state& file, Direction direction) {
    if (!file.stream) script::fail("File was closed!");
    if (direction == Direction::read && file.writable) script::fail("File was opened for writing!");
    if (direction == Direction::write && !file.writable)
        script::fail("File was opened for reading!");
    return file.stream.get();
}

// A count argument, when one is given as a number.
std::optional<std::uint32_t> count_argument(script::Call& call, int i) {
    // Anything but a number, a missing argument included, means no limit.
    if (!call.is_number(i)) return std::nullopt;
    return call.uint32(i);
}

void write_all(std::FILE* stream, const void* data, std::size_t size) {
    // An empty write is skipped, since the data pointer of an empty vector may be null.
    if (size && std::fwrite(data, 1, size, stream) != size) script::fail("Error writing to file!");
}

// fwrite may only fill the stream's buffer. Flushing brings a failure such as a full disk to light
// in the call that wrote the data.
void flush(std::FILE* stream) {
    if (std::fflush(stream) != 0) script::fail("Error writing to file!");
}

// Reads up to `count` bytes (all to the end without a count).
std::vector<std::uint8_t> read_some(std::FILE* stream, std::optional<std::uint32_t> count) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    while (!count || bytes.size() < *count) {
        std::size_t want = sizeof chunk;
        // Asks for no more than is still missing, so the file position ends right after the last
        // byte returned. A count of 20000 is read as 16384 and then 3616 bytes.
        if (count) want = std::min<std::size_t>(want, *count - bytes.size());
        const std::size_t got = std::fread(chunk, 1, want, stream);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read means the end of the file or an error; in both cases the bytes read so far
        // are the result.
        if (got < want) break;
    }
    return bytes;
}

void construct(script::Call& call) {
    js_State* J = call.state();
    // Collecting first closes the files of unreachable `File` objects, which gives back their
    // handles before another one is opened.
    script::collect_garbage(J);
    const std::string name = call.string(1);
    const std::string mode = call.string(2);
    // Only the first letter is checked here; the whole mode string goes on to fopen.
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        script::fail("Unknown mode for file '%s'", mode.c_str());
    auto file = std::make_unique<file_state>();
    file->writable = mode[0] != 'r';
    file->stream.reset(std::fopen(name.c_str(), mode.c_str()));
    if (!file->stream)
        script::fail("cannot open file '%s': %s", name.c_str(), std::strerror(errno));
    struct stat info;
    // On POSIX systems fopen can open a directory for reading, and only the reads would fail. It
    // is refused here with the message that an open error would give; the record then closes the
    // stream as the exception passes.
    if (fstat(fileno(file->stream.get()), &info) == 0 && S_ISDIR(info.st_mode))
        script::fail("cannot open file '%s': %s", name.c_str(), std::strerror(EISDIR));
    script::push_record(J, std::move(file), script::Prototype::constructor);
    // `filename` and `mode` only inform the script: the methods work from the record and do not
    // read them back.
    script::push(J, std::string_view(name));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    script::push(J, std::string_view(mode));
    script::define_property(J, -2, "mode", script::descriptive_attributes);
    call.result_pushed();
}

void read_byte(script::Call& call) {
    std::FILE* stream = open_stream(call.self<file_state>(), Direction::read);
    const int byte = std::fgetc(stream);
    // The end of the file gives null, which a script can tell from a zero byte, given as the
    // number 0.
    if (byte == EOF) {
        call.result_null();
    } else {
        call.result(byte);
    }
}

void read_bytes(script::Call& call) {
    auto count = count_argument(call, 1);
    // The count is tested after each byte, so a count of 0 still reads one.
    if (count == 0u) count = 1;
    std::FILE* stream = open_stream(call.self<file_state>(), Direction::read);
    push_byte_list(call.state(), read_some(stream, count));
    call.result_pushed();
}

// Despite its name it reads single bytes and returns them as a `ByteArray`, where `read_bytes`
// gives a plain script array.
void read_ints(script::Call& call) {
    auto count = count_argument(call, 1);
    // The count is counted down before it is tested, so a count of 0 never runs out: it reads
    // to the end.
    if (count == 0u) count.reset();
    std::FILE* stream = open_stream(call.self<file_state>(), Direction::read);
    const std::vector<std::uint8_t> bytes = read_some(stream, count);
    push_bytearray(call.state(), bytes);
    call.result_pushed();
}

void read_line(script::Call& call) {
    std::FILE* stream = open_stream(call.self<file_state>(), Direction::read);
    std::string line;
    // The length is tested before the next byte is fetched; the other way round, the byte after a
    // full piece would be read and lost.
    for (int c; line.size() < line_limit && (c = std::getc(stream)) != EOF;) {
        line += static_cast<char>(c);
        // The line feed stays in the result. An empty line is thus a text of one character, while
        // null is left for the end of the file.
        if (c == '\n') break;
    }
    if (line.empty()) {
        call.result_null();
        return;
    }
    // Every byte of the line, a zero too, which the interpreter holds in a form of its own.
    call.result(std::string_view(script::held_text(line)));
}

void close(script::Call& call) {
    file_state& file = call.self<file_state>();
    // Closing a second time does nothing.
    if (!file.stream) return;
    const bool writable = file.writable;
    // The pointer is released first, because after fclose the stream is gone even when the call
    // reports a failure, and the deleter must not close it again.
    const int status = std::fclose(file.stream.release());
    // Buffered bytes may be written only by fclose, so for a written file its failure can mean
    // lost data. For a file that was read it has no such meaning and is ignored.
    if (writable && status != 0) script::fail("Error writing to file!");
}

void write_byte(script::Call& call) {
    file_state& file = call.self<file_state>();
    // Checked before the argument is converted, so a closed file or a wrong direction is reported
    // first.
    std::FILE* stream = open_stream(file, Direction::write);
    const auto byte = static_cast<std::uint8_t>(call.int16(1) & 0xFF);
    // Asked for again, because converting the argument can run script code that closes this file;
    // the earlier pointer would then be dangling.
    stream = open_stream(file, Direction::write);
    if (std::fputc(byte, stream) == EOF) script::fail("Error writing to file!");
    flush(stream);
}

void write_bytes(script::Call& call) {
    file_state& file = call.self<file_state>();
    open_stream(file, Direction::write);
    if (!call.is_array(1)) script::fail("Array expected");
    const auto count = count_argument(call, 2);
    std::uint32_t size = call.length(1);
    // The count can only shorten the write: with 10 elements, a count of 4 writes 4 bytes and a
    // count of 50 writes 10.
    if (count) size = std::min(size, *count);
    const std::vector<std::uint8_t> bytes = byte_list(call, 1, size);
    // The stream is fetched after `byte_list`, whose conversions can run script code that closes
    // the file. There is no flush here, so a write error may show only at a later flush or at
    // `Close`.
    write_all(open_stream(file, Direction::write), bytes.data(), bytes.size());
}

// Writes the elements of a `ByteArray` straight from its record, without a conversion for each
// element. Like `write_bytes` it leaves the data in the stream's buffer.
void write_ints(script::Call& call) {
    if (!call.is_userdata(1, bytearray_tag)) script::fail("%s expected", bytearray_tag);
    const auto count = count_argument(call, 2);
    file_state& file = call.self<file_state>();
    std::FILE* stream = open_stream(file, Direction::write);
    const ByteArray& array = *static_cast<ByteArray*>(call.userdata(1, bytearray_tag));
    const std::uint32_t size = count ? std::min(array.length, *count) : array.length;
    write_all(stream, array.data, size);
}

// Shared by `write_line` and `write_string`. The stream is checked before the text is converted
// and fetched again afterwards, since a `toString` of the script could close the file in between.
void write_text(script::Call& call, bool line_feed) {
    file_state& file = call.self<file_state>();
    open_stream(file, Direction::write);
    // Turns the interpreter's form of the text back into plain bytes, the reverse of what
    // `read_line` does with `held_text`.
    std::string text = script::outside_text(call.string(1));
    if (line_feed) text += '\n';
    std::FILE* stream = open_stream(file, Direction::write);
    write_all(stream, text.data(), text.size());
    flush(stream);
}

void write_line(script::Call& call) {
    write_text(call, true);
}
void write_string(script::Call& call) {
    write_text(call, false);
}

// Measures by seeking to the end and then back, so the script's position is unchanged after a
// successful call. The seek also writes out buffered data, which the size therefore includes.
void get_size(script::Call& call) {
    std::FILE* stream = open_stream(call.self<file_state>(), Direction::either);
    const long position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_END) != 0)
        script::fail("Error getting file position!");
    const long size = std::ftell(stream);
    if (std::fseek(stream, position, SEEK_SET) != 0) script::fail("Error setting file position!");
    call.result(static_cast<double>(size));
}

void tell(script::Call& call) {
    std::FILE* stream = open_stream(call.self<file_state>(), Direction::either);
    const long position = std::ftell(stream);
    if (position < 0) script::fail("Error getting file position!");
    call.result(static_cast<double>(position));
}

void seek(script::Call& call) {
    const std::int32_t offset = call.int32(1);
    // Without a numeric second argument the offset counts from the start.
    const std::uint32_t whence = call.is_number(2) ? call.uint32(2) : 0;
    std::FILE* stream = open_stream(call.self<file_state>(), Direction::either);
    constexpr int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // `whence` is tested before it indexes `origins`: 0 is the start, 1 the current position, 2
    // the end. An offset of -10 with 2 goes to ten bytes before the end.
    if (whence > 2 || std::fseek(stream, offset, origins[whence]) != 0)
        script::fail("Error setting file position!");
    call.result(0);
}

constexpr script::Function methods[] = {
    {"ReadByte", 0, script::native<read_byte>},
    {"ReadBytes", 1, script::native<read_bytes>},
    {"ReadInts", 1, script::native<read_ints>},
    {"ReadLine", 0, script::native<read_line>},
    {"Close", 0, script::native<close>},
    {"WriteByte", 1, script::native<write_byte>},
    {"WriteBytes", 2, script::native<write_bytes>},
    {"WriteInts", 2, script::native<write_ints>},
    {"WriteLine", 1, script::native<write_line>},
    {"WriteString", 1, script::native<write_string>},
    {"GetSize", 0, script::native<get_size>},
    {"Tell", 0, script::native<tell>},
    {"Seek", 2, script::native<seek>},
};

} // namespace

void init_file(js_State* J) {
    script::define_class(J, {"File", "File", 2, script::native<construct>, methods});
}

} // namespace kaxo
