// The folder the benchmarks that work on files use: the one named by
// VELMORA_BENCH_DIR, else the current folder (not /tmp, which may be
// memory), so that their figures are those of its disk.

#ifndef BENCH_FOLDER_H
#define BENCH_FOLDER_H

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path catalogBenchFolder() {
  const char* folder = std::getenv("VELMORA_BENCH_DIR");
  return std::filesystem::absolute(folder ? folder : ".");
}

#endif  // BENCH_FOLDER_H
