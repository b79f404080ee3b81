#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sdk/SdkErrors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace OstrelHost {

// A SQLite call failed: a storage error. The message names the database file, what was being
// done and SQLite's own reason.
class SqliteError : public OstrelSDK::StorageError {
public:
    SqliteError(const std::string& message, int code) : OstrelSDK::StorageError(message), code(code) {}
    int Code() const { return code; }

private:
    int code;
};

class SqliteStatement;

// One connection. Opened with a busy time-out, foreign keys on, WAL and synchronous=FULL.
class SqliteDatabase {
public:
    // Creates the file when `create` is set; otherwise a missing file is an error.
    SqliteDatabase(const std::filesystem::path& file, bool create);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs SQL text that takes no values (schema, pragmas). Never called with outside text.
    void Execute(const char* sql);
    SqliteStatement Prepare(const char* sql);
    // The statement for `sql`, prepared on first use and kept; reset and unbound on each call.
    // The returned reference is valid until the connection closes; one user at a time.
    class Lease;
    Lease Cached(const char* sql);
    int64_t LastInsertRowId() const;
    int Changes() const;
    sqlite3* Handle() const { return db; }

private:
    sqlite3* db = nullptr;
    std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> statements;
};

// A prepared statement; values go in through Bind only.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, std::string_view value);
    SqliteStatement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    SqliteStatement& Bind(int index, const std::string& value) {
        return Bind(index, std::string_view(value));
    }
    SqliteStatement& Bind(int index, std::optional<int64_t> value);
    SqliteStatement& Bind(int index, const std::optional<std::string>& value);
    SqliteStatement& BindNull(int index);

    // True while a row is available.
    bool Step();
    // Steps a statement that returns no rows.
    void Run();
    void Reset();

    int64_t Int(int column) const;
    std::optional<int64_t> OptionalInt(int column) const;
    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

// A cached statement in use; resets it when dropped, so that no half-read statement keeps a
// read snapshot open (later reads would not see other processes' writes).
class SqliteDatabase::Lease {
public:
    explicit Lease(SqliteStatement& statement) : statement(&statement) {}
    ~Lease() { statement->Reset(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqliteStatement* operator->() const { return statement; }
    SqliteStatement& operator*() const { return *statement; }

private:
    SqliteStatement* statement;
};

// BEGIN IMMEDIATE on construction; rolls back unless Commit ran.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

private:
    SqliteDatabase& database;
    bool done = false;
};

}  // namespace OstrelHost
