// What the benchmarks with an SQLite anchor share: running statements,
// removing a database with its WAL and shared-memory files and making a
// database in WAL mode.

#ifndef SQLITE_BENCH_SUPPORT_H
#define SQLITE_BENCH_SUPPORT_H

#include <sqlite3.h>

#include <filesystem>
#include <string>

inline bool sqliteRun(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

inline void removeSqliteFiles(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
}

// Opens the database (creating it when asked), runs `sql` and closes it.
inline bool sqliteSession(const std::string& path, int flags, const char* sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK && sqliteRun(db, sql);
  return sqlite3_close(db) == SQLITE_OK && ok;
}

// A new database at `path` made in WAL mode with one table and closed, then
// opened, its schema read, and closed. REQUIRES: no database at `path`.
inline bool createWalDatabaseThenOpen(const std::string& path) {
  return sqliteSession(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                       "CREATE TABLE assets (id INTEGER PRIMARY KEY, name TEXT, data BLOB);") &&
         sqliteSession(path, SQLITE_OPEN_READWRITE, "PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master;");
}

#endif  // SQLITE_BENCH_SUPPORT_H
