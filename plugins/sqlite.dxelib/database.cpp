#include "database.h"

#include "script/guard.h"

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
