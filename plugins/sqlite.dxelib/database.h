// One database connection of a script and the statement handles that `Exec` runs. The file is
// locked as the library locks it, so that connections of this and other programs take turns.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace kaxo {

// A script may close the database while `Exec` still runs a statement on it (from a getter of a
// parameter, or a setter that a result row reaches). `Exec` holds the connection of its own, so
// that it goes only once that statement is finished, and stops at the next step.
using Connection = std::shared_ptr<sqlite3>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct Database {
    static constexpr const char* tag = "SQLite";
    Connection db;
};

// Opens or creates the file for reading and writing; throws "Can't open database: ..." with
// the library's reason. The name is a file name, also where it looks like a URI. A statement
// waits up to a few seconds for a lock that another connection holds.
Connection open_database(const std::string& file_name);

// The first statement of `sql`; throws "Can't prepare statment ..." when it cannot be compiled.
Statement prepare(sqlite3* db, const std::string& sql);

// Throws the library's reason for a failed bind of placeholder `number` (from 1).
void check_bind(sqlite3* db, int result, int number);

// Throws "Database was closed" when a script closed the database while `Exec` ran.
void check_still_open(const Database& database);

// Throws the library's reason for a step that gave neither a row nor the end.
[[noreturn]] void fail_step(sqlite3* db, int result);

} // namespace kaxo
