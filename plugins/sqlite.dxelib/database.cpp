#include "database.h"

#include "script/guard.h"

#include <cstdint>

namespace kaxo {

namespace {
// How long a statement waits for another connection, in this or another program, to let go of
// the file before it fails with "database is locked".
constexpr int busy_timeout_ms = 5000;
} // namespace

// The library reads a name that begins with "file:" as a URI wherever URIs are switched on for
// the whole program, as the system's library does: its query could then choose read-only mode
// or another file layer than ours. A path that begins with "./" names the very same file.
std::string plain_file_name(const std::string& file_name) {
    constexpr std::string_view uri_scheme = "file:";
    return file_name.starts_with(uri_scheme) ? "./" + file_name : file_name;
}

Connection open_database(const std::string& file_name) {
    sqlite3* db = nullptr;
    // The library's own file layer, with its locks: another program that has the file open (the
    // sqlite3 tool, a second Kaxo) and this one exclude each other, so that neither loses what
    // it wrote.
    const int result = sqlite3_open_v2(plain_file_name(file_name).c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The library hands out a handle even when the open fails; it carries the reason.
    Connection connection(db, sqlite3_close_v2);
    if (result != SQLITE_OK)
        script::fail("Can't open database: %s\n", db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
    sqlite3_busy_timeout(db, busy_timeout_ms);
    return connection;
}

namespace {
constexpr std::string_view interpreter_zero = "\xC0\x80";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The UTF-16 half that the three bytes at `at` encode (ED A0..BF xx), or 0.
std::uint32_t surrogate_at(std::string_view text, std::size_t at) {
    if (at + 3 > text.size()) return 0;
    const auto b0 = static_cast<std::uint8_t>(text[at]);
    const auto b1 = static_cast<std::uint8_t>(text[at + 1]);
    const auto b2 = static_cast<std::uint8_t>(text[at + 2]);
    if (b0 != 0xED || (b1 & 0xE0) != 0xA0 || (b2 & 0xC0) != 0x80) return 0;
    return 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
}

void append_four_bytes(std::string& out, std::uint32_t c) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
}
} // namespace

std::string database_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, interpreter_zero.size()) == interpreter_zero) {
            out += '\0';
            at += interpreter_zero.size();
        } else if (const std::uint32_t high = surrogate_at(text, at); high != 0) {
            const std::uint32_t low = high < 0xDC00 ? surrogate_at(text, at + 3) : 0;
            if (low >= 0xDC00) {
                append_four_bytes(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
                at += 6;
            } else {
                out += replacement_character;
                at += 3;
            }
        } else {
            out += text[at++];
        }
    }
    return out;
}

std::string script_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\0') {
            out += interpreter_zero;
        } else {
            out += c;
        }
    }
    return out;
}

void check_still_open(const Database& database) {
    if (!database.db) script::fail("Database was closed");
}

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    Statement owned(statement);
    if (result != SQLITE_OK)
        script::fail("Can't prepare statment %s (%i): %s\n", sql.c_str(), result,
                     sqlite3_errmsg(db));
    return owned;
}

void check_bind(sqlite3* db, int result, int number) {
    if (result != SQLITE_OK)
        script::fail("Can't bind parameter %i (%i): %s\n", number, result, sqlite3_errmsg(db));
}

void fail_step(sqlite3* db, int result) {
    script::fail("Can't execute statement (%i): %s\n", result, sqlite3_errmsg(db));
}

} // namespace kaxo
