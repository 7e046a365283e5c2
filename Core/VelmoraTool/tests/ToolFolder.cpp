// The tests' application folders for the tool (ToolFolder.h).

#include "ToolFolder.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestPaths.h"

namespace fs = std::filesystem;

namespace {

void linkEntries(const fs::path& from, const fs::path& into, const char* except) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from))
    if (entry.path().filename() != except) fs::create_directory_symlink(entry.path(), into / entry.path().filename());
}

// The registry loads no module through a symbolic link: modules are hard
// links where the file system allows, else copies.
void placeModule(const fs::path& module, const fs::path& folder) {
  const fs::path place = folder / module.filename();
  std::error_code linkFailed;
  fs::create_hard_link(module, place, linkFailed);
  if (linkFailed) fs::copy_file(module, place);
}

}  // namespace

ToolFolder::ToolFolder(const tOptions& options) {
  char pattern[] = "/tmp/velmora-tool-XXXXXX";
  EXPECT_NE(nullptr, mkdtemp(pattern));
  m_root = pattern;
  const fs::path root(m_root), app(VELMORA_TOOL_APP_DIR);
  fs::create_directory(root / "bin");
  // A copy, not a link: the libraries take the folders from the program's
  // resolved path, and the loader finds them from its folder.
  fs::copy_file(VELMORA_TOOL_PROGRAM, root / "bin" / "VelmoraTool");
  fs::create_directory_symlink(app / "conf", root / "conf");
  fs::create_directory_symlink(app / "etc", root / "etc");
  if (options.varIsAFile) {
    std::ofstream(root / "var") << "not a folder";
  } else {
    fs::create_directory(root / "var");
    fs::permissions(root / "var", fs::perms::owner_all);
  }
  fs::create_directory(root / "lib");
  linkEntries(app / "lib", root / "lib", "Components");
  const fs::path components = root / "lib" / "Components";
  fs::create_directory(components);
  // Resource folders are linked, modules placed.
  for (const fs::directory_entry& entry : fs::directory_iterator(app / "lib" / "Components")) {
    if (entry.is_directory())
      fs::create_directory_symlink(entry.path(), components / entry.path().filename());
    else
      placeModule(entry.path(), components);
  }
  for (const std::string& module : options.extraComponents) placeModule(module, components);
}

ToolFolder::~ToolFolder() {
  std::error_code ignored;
  fs::remove_all(m_root, ignored);
}

tToolRun ToolFolder::run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) const {
  return runProgram(program(), arguments, environment);
}
