// What the catalog benchmarks share: the folder they work in and the
// removal of a catalog with its redo files.
//
// The folder is the one named by VELMORA_BENCH_DIR, else the current folder
// (not /tmp, which may be memory): the figures are those of its disk.

#ifndef CATALOG_BENCH_SUPPORT_H
#define CATALOG_BENCH_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/CPagedFile.h"

inline std::filesystem::path catalogBenchFolder() {
  const char* folder = std::getenv("VELMORA_BENCH_DIR");
  return std::filesystem::absolute(folder ? folder : ".");
}

// Removes the catalog file and its redo files, where they exist.
inline void removeCatalogFiles(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
    std::filesystem::remove(path.string() + "." + std::to_string(n) + ".redo", ignored);
  }
}

#endif  // CATALOG_BENCH_SUPPORT_H
