// Plug-in libraries placed in a test's own library folder, where the
// registry looks for the modules of an application folder.

#ifndef VELMORACOMPONENTS_TESTS_ASSETSTOREMGR_PLACED_MODULES_H
#define VELMORACOMPONENTS_TESTS_ASSETSTOREMGR_PLACED_MODULES_H

#include <filesystem>
#include <system_error>

// The registry loads no module through a symbolic link: a hard link where
// the file system allows, else a copy. A plug-in's string resources
// (<name>.lproj beside it) go with it.
inline void placeModule(const char* module, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path source(module);
  std::error_code linkFailed;
  fs::create_hard_link(source, folder / source.filename(), linkFailed);
  if (linkFailed) fs::copy_file(source, folder / source.filename());
  const fs::path resources = fs::path(source).replace_extension(".lproj");
  if (fs::is_directory(resources)) fs::copy(resources, folder / resources.filename(), fs::copy_options::recursive);
}

#endif  // VELMORACOMPONENTS_TESTS_ASSETSTOREMGR_PLACED_MODULES_H
