// The yardstick for `SQLite.Exec` with parameters: the same prepare, bind, step and finalize
// calls for every row, made directly. Prints the milliseconds that the inserts took.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {
constexpr int rows = 100000;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sqlite_direct DATABASE\n");
        return 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return 1;
    sqlite3_exec(db, "CREATE TABLE t(a, b, c)", nullptr, nullptr, nullptr);
    // Timing starts once the table exists and stops after the commit, so writing the transaction
    // counts but opening the file and creating the table do not.
    const auto start = std::chrono::steady_clock::now();
    // One transaction spans all rows. Without it each insert would commit by itself, and waiting
    // for the disk would drown the cost of the calls being compared.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?)", -1, &statement, nullptr);
        const std::string name = "name " + std::to_string(i);
        sqlite3_bind_double(statement, 1, i);
        // SQLITE_TRANSIENT makes SQLite copy the text during the bind, so the statement does not
        // depend on the lifetime of `name`. The row for i = 3 is 3.0, "name 3", 1.5.
        sqlite3_bind_text(statement, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(statement, 3, 0.5 * i);
        if (sqlite3_step(statement) != SQLITE_DONE) return 1;
        sqlite3_finalize(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    sqlite3_close(db);
    return 0;
}
