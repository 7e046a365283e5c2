// A copy of a build's application folder for a test's own installation.
//
// The build's folder is shared: in-process tests run in it, and while one
// test copies it another may be making and removing files there (an office
// profile, a temporary folder, an options pack written beside its XML). So
// the copy leaves out what runs write (var starts empty, Cache is left
// out), and an entry that vanishes between the listing and its copy is
// not part of the copy rather than a failure of it.

#ifndef ORVANLIB_TESTS_APPLICATION_FOLDER_COPY_H
#define ORVANLIB_TESTS_APPLICATION_FOLDER_COPY_H

#include <filesystem>
#include <system_error>

namespace application_copy_detail {

namespace fs = std::filesystem;

inline bool vanished(std::error_code& error) {
  if (error != std::errc::no_such_file_or_directory) return false;
  error.clear();
  return true;
}

// A folder entry by entry, anything else as `how` says.
inline std::error_code copyEntry(const fs::path& from, const fs::path& to, fs::copy_options how) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(from, error);
  if (status.type() == fs::file_type::not_found) return {};
  if (error) return error;
  if (!fs::is_directory(status)) {
    fs::copy(from, to, how, error);
    vanished(error);
    return error;
  }
  fs::create_directory(to, error);
  fs::directory_iterator entry(from, error);
  for (const fs::directory_iterator end; !error && entry != end; entry.increment(error))
    error = copyEntry(entry->path(), to / entry->path().filename(), how);
  vanished(error);
  return error;
}

}  // namespace application_copy_detail

// Copies `appFolder` into `root` (made if missing) with `how` for each file
// or link; the first error that is not a vanished entry.
inline std::error_code copyApplicationFolder(const std::filesystem::path& appFolder,
                                             const std::filesystem::path& root,
                                             std::filesystem::copy_options how) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(root, error);
  fs::directory_iterator entry(appFolder, error);
  for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
    const fs::path name = entry->path().filename();
    if (name == "Cache") continue;
    if (name == "var") {
      fs::create_directory(root / name, error);
      if (!error) fs::permissions(root / name, fs::perms::owner_all, error);
    } else {
      error = application_copy_detail::copyEntry(entry->path(), root / name, how);
    }
  }
  return error;
}

#endif  // ORVANLIB_TESTS_APPLICATION_FOLDER_COPY_H
