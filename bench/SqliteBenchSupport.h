// What the benchmarks with an SQLite anchor share: running statements and
// removing a database with its WAL and shared-memory files.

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

#endif  // SQLITE_BENCH_SUPPORT_H
