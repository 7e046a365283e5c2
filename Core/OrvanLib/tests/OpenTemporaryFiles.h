// The files of the shared temporary folder that this process holds open,
// for tests of spools that must go with their last reference: other
// processes' spools come and go in the folder meanwhile, so counting the
// folder's files races with them.

#ifndef ORVANLIB_TESTS_OPEN_TEMPORARY_FILES_H
#define ORVANLIB_TESTS_OPEN_TEMPORARY_FILES_H

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// The paths of the open files in /tmp whose names begin with `prefix` and
// end with `suffix`.
inline std::set<std::string> openTemporaryFiles(std::string_view prefix, std::string_view suffix = "") {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), gone);
    const std::string name = target.filename().string();
    if (!gone && target.parent_path() == "/tmp" && name.starts_with(prefix) && name.ends_with(suffix) &&
        name.size() >= prefix.size() + suffix.size()) {
      paths.insert(target.string());
    }
  }
  return paths;
}

#endif  // ORVANLIB_TESTS_OPEN_TEMPORARY_FILES_H
