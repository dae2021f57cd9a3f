// The script class `SQLite`. `Exec(sql, params)` runs the first statement of the text with its
// placeholders bound to the array's values and gives typed rows; `Exec(sql)` runs every
// statement of the text and gives each value as text.
#include "database.h"
#include "sqlite_module.h"

#include "core/arrays.h"
#include "core/log.h"
#include "script/define.h"
#include "script/text.h"

#include <new>

namespace kaxo {

namespace {

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    const std::string file_name = call.string(1);
    auto database = std::make_unique<Database>();
    database->db = open_database(file_name);
    script::push_record(J, std::move(database), script::Prototype::constructor);
    call.result_pushed();
}

void close(script::Call& call) {
    call.self<Database>().db.reset();
}

// Binds element i of the array at index 2 to placeholder i + 1 by its type; other kinds of
// values leave the placeholder unbound, which reads as NULL.
void bind_parameter(js_State* J, sqlite3* db, sqlite3_stmt* statement, int i) {
    const int number = i + 1;
    script::get_index(J, 2, i);
    int result = SQLITE_OK;
    if (const ByteArray* bytes = to_bytearray(J, -1)) {
        // The bytes are bound as a copy: reading a later element may run a getter that grows,
        // empties or drops this array before the statement runs. An empty array is an empty
        // BLOB, which a null data pointer would turn into NULL.
        result = bytes->length == 0 ? sqlite3_bind_zeroblob(statement, number, 0)
                                    : sqlite3_bind_blob64(statement, number, bytes->data,
                                                          bytes->length, SQLITE_TRANSIENT);
    } else if (js_isnumber(J, -1)) {
        result = sqlite3_bind_double(statement, number, js_tonumber(J, -1));
    } else if (js_isnull(J, -1)) {
        result = sqlite3_bind_null(statement, number);
    } else if (js_isstring(J, -1)) {
        const char* text = nullptr;
        script::guard(J, [&] { text = js_tostring(J, -1); });
        const std::string stored = script::outside_text(text);
        result = sqlite3_bind_text64(statement, number, stored.data(), stored.size(),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    script::pop(J, 1);
    check_bind(db, result, number);
}

// Pushes column j of the current row as its script value.
void push_column(js_State* J, sqlite3_stmt* statement, int j) {
    switch (sqlite3_column_type(statement, j)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: script::push(J, sqlite3_column_double(statement, j)); break;
    case SQLITE_TEXT: {
        // Every byte of the text, also those after a zero; the length is read after the text,
        // which the library may first convert from the file's UTF-16. No text for a TEXT
        // value means that the library ran out of memory on the way.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, j));
        if (!text) throw std::bad_alloc();
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, j));
        script::push(J, script::held_text(std::string_view(text, size)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, j));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, j));
        push_bytearray(J, std::span<const std::uint8_t>(data, data ? size : 0));
        break;
    }
    default: script::push_null(J); break;
    }
}

// Pushes the current row of `s` as an object, each column by `push`, at `index` of the array
// on the stack. Setting a property may run a script's setter, which may close the database.
template <class Push> void push_row(js_State* J, sqlite3_stmt* s, int index, Push push) {
    const int columns = sqlite3_column_count(s);
    if (columns <= 0) return;
    script::push_new_object(J);
    for (int j = 0; j < columns; ++j) {
        push(J, s, j);
        // The library gives no name only when it runs out of memory.
        const char* name = sqlite3_column_name(s, j);
        if (!name) throw std::bad_alloc();
        script::set_property(J, -2, name);
    }
    script::set_index(J, -2, index);
}

// Every row of `s` into the array on the stack; the array is dropped when a step fails or the
// script closed the database on the way, and nothing runs once it is closed.
template <class Push, class Fail>
void step_rows(js_State* J, const Database& database, sqlite3_stmt* s, int& index, Push push,
               Fail fail) {
    for (;;) {
        const int result = sqlite3_step(s);
        if (result == SQLITE_DONE) return;
        if (result != SQLITE_ROW) {
            script::pop(J, 1);
            fail(result);
        }
        push_row(J, s, index++, push);
        if (!database.db) {
            script::pop(J, 1);
            check_still_open(database);
        }
    }
}

void exec_prepared(js_State* J, const Database& database, sqlite3* db, const std::string& sql,
                   std::uint32_t count) {
    const Statement statement = prepare(db, sql);
    sqlite3_stmt* s = statement.get();
    for (std::uint32_t i = 0; i < count; ++i)
        bind_parameter(J, db, s, static_cast<int>(i));
    // A getter of a parameter may have closed the database: then the statement must not run.
    check_still_open(database);
    script::push_new_array(J);
    // Text without a statement (blanks, a comment) compiles to nothing and gives no rows.
    if (!s) return;
    int index = 0;
    step_rows(J, database, s, index, push_column, [db](int result) { fail_step(db, result); });
}

// A value of the plain path: text, or null for SQL's NULL.
void push_text(js_State* J, sqlite3_stmt* s, int j) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, j));
    if (text) {
        script::push(J, std::string_view(text));
    } else {
        script::push_null(J);
    }
}

// Every statement of the text in turn, each value as text. The library's own loop for this
// never lets go of a connection that a script closed from a row, so the loop is ours.
void exec_plain(js_State* J, const Database& database, sqlite3* db, const std::string& sql) {
    script::push_new_array(J);
    const auto fail = [db](int) { script::fail("SQL error: %s\n", sqlite3_errmsg(db)); };
    int index = 0;
    const char* rest = sql.c_str();
    while (*rest != '\0') {
        sqlite3_stmt* compiled = nullptr;
        const char* tail = nullptr;
        const int result = sqlite3_prepare_v2(db, rest, -1, &compiled, &tail);
        const Statement statement(compiled);
        if (result != SQLITE_OK) {
            script::pop(J, 1);
            fail(result);
        }
        // Blanks and comments compile to no statement.
        if (compiled) step_rows(J, database, compiled, index, push_text, fail);
        if (!tail || tail == rest) break;
        rest = tail;
    }
}

void exec(script::Call& call) {
    js_State* J = call.state();
    const bool prepared = call.is_string(1) && call.is_array(2);
    const std::string sql = call.string(1);
    const std::uint32_t count = prepared ? call.length(2) : 0;
    const Database& database = call.self<Database>();
    check_still_open(database);
    // Held here, the connection outlives a Close() that a script's code calls on the way.
    const Connection held = database.db;
    if (prepared) {
        exec_prepared(J, database, held.get(), sql, count);
    } else {
        exec_plain(J, database, held.get(), sql);
    }
    call.result_pushed();
}

constexpr script::Function methods[] = {
    {"Close", 0, script::native<close>},
    {"Exec", 1, script::native<exec>},
};

} // namespace

void init_sqlite(js_State* J) {
    message(">>> %s\n", "init_sqlite");
    script::define_class(J, {Database::tag, "SQLite", 1, script::native<construct>, methods});
}

} // namespace kaxo
