// What the fuzz targets that work on files share: a folder of the target's
// own for the files of each input.
// Files live in memory where the system offers a file system there
// (/dev/shm), else in the temporary folder: files on disk cost an input far
// more than its own work, since forced syncs, renames over existing files
// and large writes all wait for the disk.

#ifndef VELMORA_FUZZ_FUZZ_FOLDER_H
#define VELMORA_FUZZ_FUZZ_FOLDER_H

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "FuzzCheck.h"

// Where inputs keep their files.
inline std::filesystem::path fuzzTempFolder() {
  std::error_code ignored;
  return std::filesystem::is_directory("/dev/shm", ignored) ? std::filesystem::path("/dev/shm")
                                                           : std::filesystem::temp_directory_path();
}

// A new folder named `prefix` and six random characters in `parent`.
inline std::filesystem::path newFuzzFolder(const std::filesystem::path& parent, const char* prefix) {
  std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
  fuzzCheck(mkdtemp(pattern.data()) != nullptr);
  return std::filesystem::path(pattern);
}

#endif  // VELMORA_FUZZ_FUZZ_FOLDER_H
