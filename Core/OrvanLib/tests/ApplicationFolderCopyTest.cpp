// The tests' copy of an application folder (ApplicationFolderCopy.h): what
// a run writes in its copy must never reach the build's folder, and what
// it does not write need not be copied.

#include "ApplicationFolderCopy.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestFolder.h"

namespace fs = std::filesystem;

namespace {

std::string textOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

bool sameFile(const std::string& one, const std::string& other) {
  struct stat a {}, b {};
  return stat(one.c_str(), &a) == 0 && stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

TEST(ApplicationFolderCopy, LinksProgramsAndLibrariesCopiesWhatRunsWriteAndLeavesOutRunState) {
  const TestFolder folder;
  ASSERT_TRUE(folder.ok());
  for (const char* name : {"app", "app/bin", "app/lib", "app/lib/Filters", "app/conf", "app/conf/Options", "app/etc",
                           "app/var", "app/var/logs", "app/Cache", "app/Cache/tmp"})
    folder.makeFolder(name);
  for (const char* name : {"app/bin/Server", "app/lib/libCore.so", "app/lib/Filters/Reader.so", "app/conf/servers.xml",
                           "app/conf/Options/Server.pack", "app/etc/Users.vkf", "app/var/logs/Server.log",
                           "app/Cache/tmp/part", "app/versions.txt"})
    folder.writeFile(name, name);
  fs::create_symlink("libCore.so", folder.path("app/lib/libCore.jnilib"));

  ASSERT_FALSE(copyApplicationFolder(folder.path("app"), folder.path("copy")));

  // The same file system: the programs and libraries are the build's files.
  for (const char* name : {"bin/Server", "lib/libCore.so", "lib/Filters/Reader.so"})
    EXPECT_TRUE(sameFile(folder.path("app/") + name, folder.path("copy/") + name)) << name;
  EXPECT_TRUE(fs::is_symlink(folder.path("copy/lib/libCore.jnilib")));
  EXPECT_EQ("libCore.so", fs::read_symlink(folder.path("copy/lib/libCore.jnilib")));
  // Writing the copy's configuration leaves the build's as it was.
  for (const char* name : {"conf/servers.xml", "conf/Options/Server.pack", "etc/Users.vkf", "versions.txt"}) {
    EXPECT_FALSE(sameFile(folder.path("app/") + name, folder.path("copy/") + name)) << name;
    std::ofstream(folder.path("copy/") + name, std::ios::binary | std::ios::trunc) << "written by a run";
    EXPECT_EQ(std::string("app/") + name, textOf(folder.path("app/") + name)) << name;
  }
  EXPECT_TRUE(fs::is_empty(folder.path("copy/var")));
  EXPECT_FALSE(fs::exists(folder.path("copy/Cache")));
}
