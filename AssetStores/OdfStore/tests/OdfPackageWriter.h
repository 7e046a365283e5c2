// The OdfStore tests' package writer: a package's members (OdfPackageLayout.h)
// laid out in a folder of their own beside the package and zipped there by
// Info-ZIP zip, the "mimetype" entry first and stored, as the format asks.

#ifndef ODF_STORE_TESTS_ODF_PACKAGE_WRITER_H
#define ODF_STORE_TESTS_ODF_PACKAGE_WRITER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "OdfPackageLayout.h"

namespace odf_test {

// Writes `package` as `name` into `folder`, its path in *path; true when
// zip succeeded. Members with empty bytes are left out.
inline bool writePackage(const std::string& folder, const std::string& name, const ODFPackage& package,
                         std::string* path) {
  namespace fs = std::filesystem;
  const fs::path work = fs::path(folder) / (name + ".members");
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::create_directories(work);
  std::string list;
  for (const auto& [member, bytes] : package.members) {
    if (bytes.empty()) continue;
    fs::create_directories((work / member).parent_path());
    std::ofstream(work / member, std::ios::binary) << bytes;
    list += " '" + member + "'";
  }
  std::string command = "cd '" + work.string() + "' && rm -f '../" + name + "'";
  if (!package.mimetype.empty()) {
    std::ofstream(work / "mimetype", std::ios::binary) << package.mimetype;
    command += " && zip -X -0 -q '../" + name + "' mimetype";
  }
  command += " && zip -X -q '../" + name + "'" + list;
  *path = (fs::path(folder) / name).string();
  return std::system(command.c_str()) == 0;
}

}  // namespace odf_test

#endif  // ODF_STORE_TESTS_ODF_PACKAGE_WRITER_H
