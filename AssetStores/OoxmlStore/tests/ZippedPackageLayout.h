// A package layout (OfficeOpenXMLPackageLayout.h) written as a ZIP file by
// Info-ZIP zip, as document writers store packages, for the programs that
// read packages as files of a folder: the benchmarks and the end-to-end
// cataloging runs. The members pass through a scratch folder beside the
// file, which is removed again.

#ifndef OOXML_STORE_TESTS_ZIPPED_PACKAGE_LAYOUT_H
#define OOXML_STORE_TESTS_ZIPPED_PACKAGE_LAYOUT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "OfficeOpenXMLPackageLayout.h"

// False when a member cannot be written or zip fails.
inline bool writeZippedLayout(const PackageLayout& layout, const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const fs::path unpacked = file.string() + ".members";
  bool written = true;
  for (const auto& [path, bytes] : layout.members) {
    fs::create_directories((unpacked / path).parent_path());
    std::ofstream member(unpacked / path, std::ios::binary);
    written = written && (member << bytes);
  }
  fs::remove(file);
  const std::string command = "cd '" + unpacked.string() + "' && zip -q -r -X '" + fs::absolute(file).string() + "' .";
  const bool zipped = written && std::system(command.c_str()) == 0;
  fs::remove_all(unpacked);
  return zipped;
}

#endif  // OOXML_STORE_TESTS_ZIPPED_PACKAGE_LAYOUT_H
