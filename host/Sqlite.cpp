/*
 * Wraps the SQLite C API so that failed opens, prepares, binds, steps and transaction commands
 * surface as SqliteError carrying SQLite's code. A connection tightens the database's file modes,
 * opens it, then hands out statements, either fresh or cached by their SQL text. Callers bind
 * values, step through rows, read columns and reset before binding again. Transactions bracket
 * such work on the same connection. Statements hold a raw pointer to that connection, so it has to
 * outlive their use.
 */
#include "host/Sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/FileIo.h"

namespace OstrelHost {

namespace {

// "storage error: <what> on <file>", so a log line or a message says where the problem is.
std::string Where(sqlite3* db, const std::string& what) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return "storage error: " + what + (file && *file ? std::string(" on ") + file : std::string());
}

// The reason text is the connection's most recent error, so this must run before another SQLite
// call on it replaces the message.
[[noreturn]] void Fail(sqlite3* db, int code, const std::string& what) {
    const char* reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw SqliteError(Where(db, what) + ": " + (reason ? reason : "unknown error"), code);
}

void Check(sqlite3* db, int code, const char* what) {
    if (code != SQLITE_OK) {
        Fail(db, code, what);
    }
}

}  // namespace

namespace {

// The server's database holds every account and purchase: its files are the owner's alone. SQLite
// gives its -wal and -shm files the database file's mode, so making that one 0600 first covers all.
void MakePrivate(const std::filesystem::path& file, bool create) {
    if (file.empty() || file == ":memory:") {
        return;
    }
    if (create) {
        // An existing file keeps its mode here, as 0600 applies only on creation; the loop below
        // tightens it. O_NOFOLLOW refuses a symbolic link as the last path component.
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Side files left by an earlier run already have a mode of their own. The suffix is appended
    // without a separator: server.db gives server.db-wal.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path part = file;
        part += suffix;
        if (const auto failure = Lumo::TightenMode(part, 0600)) {
            throw SqliteError("storage error: cannot open " + file.string() + ": " + failure->Message(),
                              SQLITE_PERM);
        }
    }
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, bool create) {
    MakePrivate(file, create);
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    const int code = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open can still return a handle. The message belongs to it, so it is copied
        // before the close, and the destructor will not run after a throwing constructor.
        const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        db = nullptr;
        throw SqliteError("storage error: cannot open " + file.string() + ": " + reason, code);
    }
    // Later codes keep their detail in the upper bits: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff = 5
    // (SQLITE_BUSY). Compare the low byte when only the kind of error matters.
    sqlite3_extended_result_codes(db, 1);
    // Another process (the admin tool, a second device) may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 5000);
}

SqliteDatabase::~SqliteDatabase() {
    // Cached statements are finalized while the connection is still open.
    statements.clear();
    sqlite3_close_v2(db);
}

void SqliteDatabase::Execute(const char* sql) {
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const std::string reason = error ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        throw SqliteError(Where(db, "a database statement failed") + ": " + reason, code);
    }
}

SqliteStatement SqliteDatabase::Prepare(const char* sql) {
    return SqliteStatement(db, sql);
}

// Equal SQL text shares one statement, so asking for the same text while a lease on it is live
// resets the first user's rows and bindings.
SqliteDatabase::Lease SqliteDatabase::Cached(const char* sql) {
    auto found = statements.find(std::string_view(sql));
    if (found == statements.end()) {
        found = statements.emplace(sql, std::make_unique<SqliteStatement>(db, sql)).first;
    }
    found->second->Reset();
    return Lease(*found->second);
}

int64_t SqliteDatabase::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(db);
}

int SqliteDatabase::Changes() const {
    return sqlite3_changes(db);
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db(db) {
    // Only the first statement in the text is compiled; the rest is ignored.
    Check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), "cannot prepare a database statement");
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : db(other.db), stmt(other.stmt) {
    other.stmt = nullptr;
}

// Parameter indexes start at 1, while column indexes start at 0.
SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    Check(db, sqlite3_bind_int64(stmt, index, value), "cannot bind a value");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
    Check(db, sqlite3_bind_text64(stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "cannot bind a value");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::optional<int64_t> value) {
    return value ? Bind(index, *value) : BindNull(index);
}

SqliteStatement& SqliteStatement::Bind(int index, const std::optional<std::string>& value) {
    return value ? Bind(index, std::string_view(*value)) : BindNull(index);
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    Check(db, sqlite3_bind_null(stmt, index), "cannot bind a value");
    return *this;
}

bool SqliteStatement::Step() {
    const int code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    Fail(db, code, "database statement failed");
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    // sqlite3_reset keeps bindings, hence the second call. Its result only repeats a failure Step
    // already threw, and Lease's destructor relies on nothing being thrown here.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

// NULL reads as 0; OptionalInt tells the two apart.
int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(stmt, column);
}

std::optional<int64_t> SqliteStatement::OptionalInt(int column) const {
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Int(column);
}

std::string SqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    // Asked after the text, since fetching it may convert the value and change its byte count.
    const int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

std::optional<std::string> SqliteStatement::OptionalText(int column) const {
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Text(column);
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database(database) {
    // Taking the write lock up front means a read followed by a write cannot fail halfway on a
    // lock upgrade. Transactions do not nest: a second BEGIN throws.
    database.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (!done) {
        try {
            database.Execute("ROLLBACK");
        } catch (...) {
            // The transaction is gone either way (SQLite rolls back a failed statement's work).
        }
    }
}

void SqliteTransaction::Commit() {
    database.Execute("COMMIT");
    // Set only after COMMIT succeeds, so a commit that throws still gets the destructor's
    // ROLLBACK.
    done = true;
}

}  // namespace OstrelHost
