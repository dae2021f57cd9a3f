// One database connection of a script and the statement handles that `Exec` runs. The file is
// opened without locking, so two connections to one file do not exclude each other.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace kaxo {

// A script may close the database while `Exec` still runs a statement on it (from a getter of a
// parameter or a setter that a result row reaches); the connection then goes once that
// statement is finished, instead of staying open for good.
struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct Database {
    static constexpr const char* tag = "SQLite";
    Connection db;
};

// Opens or creates the file for reading and writing; throws "Can't open database: ..." with
// the library's reason.
Connection open_database(const std::string& file_name);

// The first statement of `sql`; throws "Can't prepare statment ..." when it cannot be compiled.
Statement prepare(sqlite3* db, const std::string& sql);

// Throws the library's reason for a failed bind of placeholder `number` (from 1).
void check_bind(sqlite3* db, int result, int number);

// Throws the library's reason for a step that gave neither a row nor the end.
[[noreturn]] void fail_step(sqlite3* db, int result);

} // namespace kaxo
