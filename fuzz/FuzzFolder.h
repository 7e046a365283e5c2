// What the fuzz targets that work on files share: a check that stops the
// fuzzer, and a folder of the target's own for the files of each input.

#ifndef VELMORA_FUZZ_FUZZ_FOLDER_H
#define VELMORA_FUZZ_FUZZ_FOLDER_H

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Aborts, which the fuzzer reports with the input, when `condition` fails.
inline void fuzzCheck(bool condition) {
  if (!condition) std::abort();
}

// A new folder named `prefix` and six random characters in `parent`.
inline std::filesystem::path newFuzzFolder(const std::filesystem::path& parent, const char* prefix) {
  std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
  fuzzCheck(mkdtemp(pattern.data()) != nullptr);
  return std::filesystem::path(pattern);
}

#endif  // VELMORA_FUZZ_FUZZ_FOLDER_H
