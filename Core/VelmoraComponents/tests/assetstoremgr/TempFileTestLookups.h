// What the tests of temporary video files look up: the path behind a
// file access, and the names a folder holds.

#ifndef VELMORACOMPONENTS_TESTS_TEMP_FILE_TEST_LOOKUPS_H
#define VELMORACOMPONENTS_TESTS_TEMP_FILE_TEST_LOOKUPS_H

#include <filesystem>
#include <set>
#include <string>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"

// The path of a file access of the POSIX store, "" for any other access.
inline std::string pathOf(IAssetAccess* access) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char path[4096] = {};
  if (!access || access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(path, sizeof path) != kcomSuccess) {
    return "";
  }
  return path;
}

// The names in `folder`.
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

#endif  // VELMORACOMPONENTS_TESTS_TEMP_FILE_TEST_LOOKUPS_H
