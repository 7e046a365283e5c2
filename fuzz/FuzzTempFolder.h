// Where fuzz targets keep the files an input needs: in memory where the
// system offers a file system there (/dev/shm), else in the temporary
// folder. Files on disk cost an input far more than its own work: forced
// syncs, renames over existing files and large writes all wait for the disk.

#ifndef FUZZ_TEMP_FOLDER_H
#define FUZZ_TEMP_FOLDER_H

#include <filesystem>

inline std::filesystem::path fuzzTempFolder() {
  std::error_code ignored;
  return std::filesystem::is_directory("/dev/shm", ignored) ? std::filesystem::path("/dev/shm")
                                                           : std::filesystem::temp_directory_path();
}

#endif  // FUZZ_TEMP_FOLDER_H
