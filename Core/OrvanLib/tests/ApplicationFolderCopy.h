// A copy of a build's application folder for a test's own installation.
//
// The build's folder is shared: in-process tests run in it, and while one
// test copies it another may be making and removing files there (an office
// profile, a temporary folder, an options pack written beside its XML). So
// the copy leaves out what runs write (var starts empty, Cache is left
// out), and an entry that vanishes between the listing and its copy is
// not part of the copy rather than a failure of it.
//
// The programs and libraries (bin, lib: some 450 MB of sanitized modules)
// are hard links to the build's files where the file system allows, which
// spares every served test case that copy; no run writes there. conf and
// etc, which runs write, are real copies.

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

// A file or a link as `how` says; a file that cannot be linked (another
// file system, a file system without hard links, too many links) is copied.
inline std::error_code copyFile(const fs::path& from, const fs::path& to, fs::copy_options how) {
  std::error_code error;
  fs::copy(from, to, how, error);
  if (error && !vanished(error) && (how & fs::copy_options::create_hard_links) != fs::copy_options::none) {
    error.clear();
    fs::copy(from, to, how & ~fs::copy_options::create_hard_links, error);
    vanished(error);
  }
  return error;
}

// A folder entry by entry, anything else as `how` says.
inline std::error_code copyEntry(const fs::path& from, const fs::path& to, fs::copy_options how) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(from, error);
  if (status.type() == fs::file_type::not_found) return {};
  if (error) return error;
  if (!fs::is_directory(status)) return copyFile(from, to, how);
  fs::create_directory(to, error);
  fs::directory_iterator entry(from, error);
  for (const fs::directory_iterator end; !error && entry != end; entry.increment(error))
    error = copyEntry(entry->path(), to / entry->path().filename(), how);
  // The folder's permissions last, once its entries are in: an
  // installation's private folders stay private in the copy.
  if (!error) fs::permissions(to, status.permissions(), error);
  vanished(error);
  return error;
}

}  // namespace application_copy_detail

// The file `from` at `to` as a hard link where the file system allows, a
// copy where not; the error of the copy.
// REQUIRES: as copyApplicationFolder's, the test never writes into `to`
// in place.
inline std::error_code linkOrCopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return application_copy_detail::copyFile(from, to, std::filesystem::copy_options::create_hard_links);
}

// Lays `appFolder` out under `root` (made if missing): bin and lib as hard
// links where the file system allows, copies where not; everything else
// copied; symbolic links as links; var empty; no Cache. The first error
// that is not a vanished entry.
// REQUIRES: the test never writes into a file of the copy's bin or lib in
// place (it may remove one, or add one): that would write the build's file.
inline std::error_code copyApplicationFolder(const std::filesystem::path& appFolder,
                                             const std::filesystem::path& root) {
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
      continue;
    }
    fs::copy_options how = fs::copy_options::copy_symlinks;
    if (name == "bin" || name == "lib") how |= fs::copy_options::create_hard_links;
    error = application_copy_detail::copyEntry(entry->path(), root / name, how);
  }
  return error;
}

#endif  // ORVANLIB_TESTS_APPLICATION_FOLDER_COPY_H
