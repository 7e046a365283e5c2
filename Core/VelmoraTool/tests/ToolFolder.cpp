// The tests' application folders for the tool, and running it there
// (ToolFolder.h).

#include "ToolFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestPaths.h"

extern char** environ;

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

// Reads `fd` to its end.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  return text;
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

tToolRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** variable = environ; *variable; ++variable) envp.push_back(*variable);
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  int out[2], err[2];
  EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
  EXPECT_EQ(0, pipe2(err, O_CLOEXEC));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  tToolRun result;
  EXPECT_EQ(0, spawned);
  // The outputs are a few kilobytes, less than a pipe holds, so reading one
  // after the other never blocks the tool.
  result.out = drain(out[0]);
  result.err = drain(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
