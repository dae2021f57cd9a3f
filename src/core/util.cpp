/*
 * Reads whole files into memory, tells an image's format from its first 12 bytes, and answers
 * small questions about names and paths. The functions in the namespace do the work on files and
 * images, and report failure by an empty or null result. ut_read_file and ut_image_type wrap them
 * for C callers, trading Buffer and span for plain pointers.
 */
#include "core/util.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

namespace kaxo {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The bytes that identify a format after its first one.
bool matches(std::span<const std::uint8_t> head, std::size_t at, std::string_view expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (head[at + i] != static_cast<std::uint8_t>(expected[i])) return false;
    }
    return true;
}

// TGA has no signature at its start, so two header fields must be plausible: a colour-map flag of
// 0 or 1, and an image type of 1 to 3 once the run-length bit is masked out. Type 10 becomes 2 and
// passes; type 4 does not.
const char* tga_or_none(std::span<const std::uint8_t> head) {
    const std::uint8_t colour_map = head[1];
    const std::uint8_t type = head[2] & ~0x08;
    return colour_map <= 1 && type >= 1 && type <= 3 ? "TGA" : nullptr;
}
} // namespace

Buffer read_file(const char* path) noexcept {
    if (!path) return {};
    File file(std::fopen(path, "rb"));
    if (!file) return {};
    // A folder opens like a file but has no size to read.
    struct stat info;
    // The open handle is asked, not the path, so the answer is about the very file that gets read.
    if (fstat(fileno(file.get()), &info) != 0) return {};
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return {};
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return {};
    Buffer buffer = Buffer::allocate(static_cast<std::size_t>(size));
    if (!buffer) return {};
    if (std::fread(buffer.data(), 1, buffer.size(), file.get()) != buffer.size()) return {};
    return buffer;
}

const char* image_type(std::span<const std::uint8_t> head) noexcept {
    // Twelve bytes cover the farthest test, the WEBP tail at 8 to 11, so matches needs no bounds
    // check.
    constexpr std::size_t needed = 12;
    if (head.size() < needed) return nullptr;
    // The second byte decides whether a format's signature is followed, or TGA is tried.
    struct Signature {
        std::uint8_t first;
        std::uint8_t second;
        const char* type;
        std::size_t rest_at;
        std::string_view rest;
        std::size_t tail_at;
        std::string_view tail;
    };
    static constexpr Signature signatures[] = {
        {'B', 'M', "BMP", 2, "", 0, ""},
        {'G', 'I', "GIF", 2, "F8", 5, "a"},
        {'R', 'I', "WEP", 2, "FF", 8, "WEBP"},
        {'q', 'o', "QOI", 2, "if", 0, ""},
        {0x89, 'P', "PNG", 2, "NG\r\n\x1a\n", 0, ""},
        {0xFF, 0xD8, "JPG", 2, "\xff", 0, ""},
    };
    if (head[0] == 0x0A) return "PCX";
    for (const Signature& s : signatures) {
        if (head[0] != s.first) continue;
        // A TGA may begin with any of these first bytes, so one alone proves nothing: 'B' followed
        // by 0 is still tried as TGA.
        if (head[1] != s.second) return tga_or_none(head);
        const bool ok = matches(head, s.rest_at, s.rest) && matches(head, s.tail_at, s.tail);
        return ok ? s.type : nullptr;
    }
    return tga_or_none(head);
}

bool longer_than_a_path(std::size_t length) noexcept {
    // PATH_MAX counts the closing NUL, so a length equal to it is already too long.
    return length >= PATH_MAX;
}

} // namespace kaxo

extern "C" {

char* ut_clone_string(const char* text) {
    return text ? strdup(text) : nullptr;
}

bool ut_ends_with(const char* text, const char* suffix) {
    if (!text || !suffix) return false;
    const std::size_t length = std::strlen(text);
    const std::size_t tail = std::strlen(suffix);
    // The length test comes first, so the pointer never starts before the text. "a.PNG" with
    // ".png" compares from 5 - 4 = 1, ignoring case.
    return tail <= length && strcasecmp(text + length - tail, suffix) == 0;
}

const char* ut_file_extension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    // A name whose only dot is its first character, such as ".rc", has no extension.
    if (!dot || dot == name) return "";
    return dot + 1;
}

bool ut_file_exists(const char* path) {
    std::FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool ut_read_file(const char* path, std::uint8_t** buffer, std::size_t* size) {
    kaxo::Buffer bytes = kaxo::read_file(path);
    *buffer = nullptr;
    *size = 0;
    // On failure the caller gets nullptr and 0; on success it takes over the buffer.
    if (!bytes) return false;
    *size = bytes.size();
    *buffer = bytes.release();
    return true;
}

const char* ut_image_type(const ByteArray* array) {
    if (!array) return nullptr;
    return kaxo::image_type({array->data, array->length});
}
}
