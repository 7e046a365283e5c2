/*
 * Checks how paths are cut, joined, searched for, made absolute and assigned to mount points. The
 * first tests work on path text alone; the AbsolutePaths fixture then sets the working folder and
 * the recorded executable, which are state of the whole process, and puts them back afterwards.
 * The mount tests go from parsing a fixed table to the process's own table, which the library
 * keeps open between reads, and on to real mounts and a forked child. Mounts are taken away before
 * a check can leave the test, and tests that need the privilege to mount are skipped without it.
 */
#include <limits.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CXString.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "ofiFiles.h"
#include "platform/osMountTable.h"
#include "runtime/ofiInternal.h"
#include "runtime/updProductInfoInternal.h"
#include "updProductInfo.h"

namespace {

std::string utf8(const CXString& text) { return text.getCharBuf(); }

TEST(PathNames, DirectoryBaseAndJoin) {
  // A path without a slash is its own folder name as well as its own base name. A name directly
  // below the root has an empty folder, not "/", and a path ending in a slash has an empty base.
  const struct {
    const char* path;
    const char* dir;
    const char* base;
  } cases[] = {
      {"/a/b/c.txt", "/a/b", "c.txt"},
      {"c.txt", "c.txt", "c.txt"},
      {"/top", "", "top"},
      {"/a/b/", "/a/b", ""},
  };
  for (const auto& c : cases) {
    CXString dir, base;
    EXPECT_EQ(1, ofiGetDirName(CXString(c.path), &dir));
    EXPECT_EQ(1, ofiGetBaseName(CXString(c.path), &base));
    EXPECT_EQ(c.dir, utf8(dir)) << c.path;
    EXPECT_EQ(c.base, utf8(base)) << c.path;
  }

  // Exactly one slash ends up between the two parts. An empty name adds nothing, not even a slash,
  // while an empty base still gives one, which turns "b" into the absolute "/b".
  const struct {
    const char* base;
    const char* name;
    const char* joined;
  } joins[] = {{"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "", "/a"}, {"", "b", "/b"}};
  for (const auto& j : joins) {
    CXString out;
    EXPECT_EQ(1, ofiAppendFileOrFolder(CXString(j.base), CXString(j.name), &out));
    EXPECT_EQ(j.joined, utf8(out));
  }
}

TEST(PathNames, ExtensionsAreCutOnlyInTheLastElement) {
  // The last dot counts only when no separator follows it, so the dot in folder "b.c" stays. A
  // backslash is a separator here too, and "f.tar.gz" loses just ".gz".
  const struct {
    const char* path;
    const char* stripped;
  } cases[] = {
      {"/a/b.c/d.txt", "/a/b.c/d"},
      {"/a/b.c/d", "/a/b.c/d"},
      {"x\\y.z\\w", "x\\y.z\\w"},
      {"f.tar.gz", "f.tar"},
  };
  for (const auto& c : cases) {
    CXString path(c.path);
    EXPECT_EQ(1, ofiStripFileNameExtension(&path));
    EXPECT_EQ(c.stripped, utf8(path));
  }
}

TEST(PathNames, SecureNamesAndWindowsURIs) {
  // Each reserved character becomes one underscore, so the name keeps its length and its letters
  // keep their places.
  CXString name("a:b/c?d*e;f<g>h\\i|j");
  EXPECT_EQ(1, ufiSubstituteSecureName(&name));
  EXPECT_EQ("a_b_c_d_e_f_g_h_i_j", utf8(name));

  CXString uri;
  // A relative path is put behind "///", while the two backslashes before a server name become the
  // "//" of the result. A path with a drive letter is refused with 2001.
  EXPECT_EQ(1, ufiGetURIfromWindowsPath(CXString("dir\\file"), &uri));
  EXPECT_EQ("///dir/file", utf8(uri));
  EXPECT_EQ(1, ufiGetURIfromWindowsPath(CXString("\\\\server\\share\\f"), &uri));
  EXPECT_EQ("//server/share/f", utf8(uri));
  uerResetError();
  EXPECT_EQ(0, ufiGetURIfromWindowsPath(CXString("C:\\file"), &uri));
  EXPECT_EQ(2001u, takeError());
}

TEST(CommandSearchPath, FindsTheFirstExecutableTwiceInARow) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string first = folder.makeFolder("first");
  const std::string second = folder.makeFolder("second");
  folder.writeFile("first/tool", "", 0644);  // not executable: passed over
  folder.writeFile("second/tool", "", 0755);
  const char* saved = getenv("PATH");
  // Copied at once, because the text getenv points to may change or go away with the setenv below.
  const std::string savedPath = saved ? saved : "";
  // The search has to pass a file that can't be executed and a folder that doesn't exist before it
  // reaches the right one.
  setenv("PATH", (first + ":" + folder.path("none") + ":" + second).c_str(), 1);
  const std::string found = findInPATH("tool");
  EXPECT_EQ(second + "/tool", found);
  // The second search would fail if the first had cut up the text of PATH in place.
  EXPECT_EQ(found, findInPATH("tool"));
  // A name found nowhere still comes back as a path, so a non-empty answer is no proof that the
  // program exists.
  EXPECT_EQ("/absent", findInPATH("absent"));
  setenv("PATH", savedPath.c_str(), 1);
}

// Gives each test a tree with app/bin and work, makes work the current folder and starts the
// library as if app/bin/tool were running. That file is never created, so the start must cope with
// a path that doesn't exist.
class AbsolutePaths : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    // The expected paths are built on the resolved root, since the library resolves links and the
    // temporary folder may itself lie behind one.
    root = folder.resolvedRoot();
    folder.makeFolder("app");
    folder.makeFolder("app/bin");
    folder.makeFolder("work");
    ASSERT_EQ(0, getcwd(savedCWD, sizeof savedCWD) ? 0 : -1);
    // Must come before ofiInit, which notes the working folder that relative paths start from.
    ASSERT_EQ(0, chdir((root + "/work").c_str()));
    ASSERT_EQ(1, ofiInit((root + "/app/bin/tool").c_str()));
  }
  void TearDown() override {
    // Leaves the test folder before the member that owns it is destroyed. The next two calls
    // replace the recorded executable path and drop the product information, so that later tests
    // don't inherit them.
    chdir(savedCWD);
    ofiInit("/");
    updForgetInfo();
  }
  static std::string absolute(const char* path, int size = kofiPathBufferSize) {
    char out[kofiPathBufferSize];
    EXPECT_EQ(1, ofiMakeAbsolutePath(path, size, out));
    return out;
  }

  TestFolder folder;
  std::string root;
  char savedCWD[PATH_MAX];
};

TEST_F(AbsolutePaths, StartRecordsTheExecutablesFolder) {
  EXPECT_EQ(root + "/app/bin", ofiGetAppPath());
  folder.writeFile("app/bin/other", "", 0755);
  ASSERT_EQ(1, ofiInit("../app/bin/other"));  // relative to the working folder, resolved
  EXPECT_EQ(root + "/app/bin", ofiGetAppPath());
  // An executable directly below the root gives "/", not the empty text that ofiGetDirName gives
  // for "/top".
  ASSERT_EQ(1, ofiInit("/tool"));
  EXPECT_STREQ("/", ofiGetAppPath());
}

TEST_F(AbsolutePaths, RelativePathsStartAtTheWorkingFolderAtStart) {
  folder.makeFolder("work/sub");
  ASSERT_EQ(0, symlink((root + "/app").c_str(), (root + "/work/link").c_str()));
  EXPECT_EQ(root + "/work/sub", absolute("sub"));
  EXPECT_EQ(root + "/work/new/file", absolute("new/file"));  // not there yet: appended
  EXPECT_EQ(root + "/app/bin", absolute("link/bin"));
  EXPECT_EQ(root + "/app/bin", absolute((root + "/work/link/bin").c_str()));
  // An absolute path that doesn't exist comes back as it was given, with its ".." still in place.
  EXPECT_EQ("/not/there/..", absolute("/not/there/.."));
  // A size of 5 leaves room for four characters and the terminator. The cut path still counts as
  // success, because the helper expects 1.
  EXPECT_EQ((root + "/work/sub").substr(0, 4), absolute("sub", 5));

  CXString full;
  EXPECT_EQ(1, ofiGetFullPath(CXString("sub"), &full));
  EXPECT_EQ(root + "/work/sub", utf8(full));
}

TEST_F(AbsolutePaths, AServerStartsAtTheApplicationFolder) {
  tProductInfo server = {};
  // For a server, relative paths start one level above the executable's folder: with app/bin
  // recorded, "bin" gives app/bin and not work/bin.
  server.isServer = 1;
  updSetInfo(&server);
  EXPECT_EQ(root + "/app/bin", absolute("bin"));
  EXPECT_EQ(root + "/app/conf/server.xml", absolute("conf/server.xml"));
}

TEST(MountTable, EntriesAreParsedAndEscapesDecoded) {
  // The number of fields before the lone "-" varies: none, one or two optional ones such as
  // shared:2 and master:3. Type and source must therefore be found from that dash and not by a
  // fixed position. \040 is a space in octal, and the line without the format is dropped, leaving
  // four entries.
  const std::string table =
      "22 1 0:21 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "23 22 0:22 / /home rw shared:2 master:3 - ext4 /dev/sda2 rw\n"
      "24 22 0:23 / /mnt/My\\040Disk rw - vfat /dev/sdb1 rw\n"
      "garbage line\n"
      "25 22 0:24 / /home/anna/remote rw - nfs server:/export rw\n";
  const std::vector<tMountEntry> entries = osParseMountInfo(table);
  ASSERT_EQ(4u, entries.size());
  EXPECT_EQ("/", entries[0].mountPoint);
  EXPECT_EQ("/home", entries[1].mountPoint);
  EXPECT_EQ("ext4", entries[1].fileSystemType);
  EXPECT_EQ("/dev/sda2", entries[1].source);
  EXPECT_EQ("/mnt/My Disk", entries[2].mountPoint);
  EXPECT_EQ("server:/export", entries[3].source);

  // The longest mount point that matches whole path elements wins. "/home/anna/remote/y" lies in
  // three of them and gets the deepest, while "/homework/x" doesn't belong to "/home".
  const struct {
    const char* path;
    const char* mountPoint;
  } cases[] = {
      {"/Users/anna/a.jpg", "/"},
      {"/home", "/home"},
      {"/home/anna/x", "/home"},
      {"/homework/x", "/"},
      {"/home/anna/remote/y", "/home/anna/remote"},
      {"/mnt/My Disk/z", "/mnt/My Disk"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mountPoint, osMountPointIn(entries, c.path)) << c.path;
}

TEST(MountTable, TheProcessTableHoldsTheRoot) {
  std::string mountPoint;
  ASSERT_TRUE(osMountPointOf("/", &mountPoint));
  EXPECT_EQ("/", mountPoint);
  char cwd[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_TRUE(osMountPointOf(cwd, &mountPoint));
  EXPECT_EQ(0u, std::string(cwd).find(mountPoint));
}

// Keeps the table's order and repeated mount points, so comparing two lists compares both.
std::vector<std::string> mountPointsOf(const std::vector<tMountEntry>& entries) {
  std::vector<std::string> points;
  for (const tMountEntry& entry : entries) points.push_back(entry.mountPoint);
  return points;
}

// Reads the kernel's table with a plain stream, past the table the library keeps, to have
// something to hold the library's reads against.
std::vector<std::string> mountPointsNow() {
  std::ostringstream text;
  text << std::ifstream("/proc/self/mountinfo").rdbuf();
  return mountPointsOf(osParseMountInfo(text.str()));
}

// The process's table is kept between reads: a read without a change in
// between gives what the table itself holds. Other processes may mount and
// unmount meanwhile (another run of these tests among them), so the reads
// are compared from a moment the table stood still around them.
TEST(MountTable, TheProcessTableKeptIsTheTable) {
  std::vector<tMountEntry> first, second;
  std::vector<std::string> table;
  for (int attempt = 0; attempt < 100; ++attempt) {
    table = mountPointsNow();
    first.clear();
    second.clear();
    ASSERT_TRUE(osReadMountTable(&first));
    ASSERT_TRUE(osReadMountTableFile("/proc/self/mountinfo", &second));
    // Equal snapshots before and after the two reads mean that the table held still around them.
    // Otherwise the round is repeated, up to 100 times.
    if (mountPointsNow() == table) break;
  }
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table, mountPointsOf(first));
  EXPECT_EQ(table, mountPointsOf(second));
}

// The mount points of `entries` inside the folder `root`.
std::vector<std::string> mountPointsIn(const std::vector<tMountEntry>& entries, const std::string& root) {
  std::vector<std::string> points;
  for (const std::string& point : mountPointsOf(entries)) {
    // Tests for a prefix. The slash keeps out the root itself and neighbours whose names merely
    // begin like it.
    if (point.rfind(root + "/", 0) == 0) points.push_back(point);
  }
  return points;
}

// A mount and an unmount made after a read are in the next read. Mounting
// needs the privilege to: without it the test is skipped. Other processes
// may mount and unmount meanwhile (another run of this test among them),
// so only the test's own folder is compared.
TEST(MountTable, TheProcessTableFollowsAMountAndItsUnmount) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.makeFolder("mounted");
  const std::string point = folder.resolvedRoot() + "/mounted";
  std::vector<tMountEntry> before, mounted, after;
  ASSERT_TRUE(osReadMountTable(&before));
  ASSERT_NE(point, osMountPointIn(before, point));
  if (mount("none", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  // The result is only noted here, since a failing ASSERT would leave the test with the file
  // system still mounted in the folder that is about to be deleted.
  const bool readMounted = osReadMountTable(&mounted);
  const int unmounted = umount2(point.c_str(), MNT_DETACH);
  ASSERT_EQ(0, unmounted) << std::strerror(errno);
  ASSERT_TRUE(readMounted);
  // The file is never created: the lookup compares path text with the entries and needs nothing on
  // disk.
  EXPECT_EQ(point, osMountPointIn(mounted, point + "/a.jpg"));
  ASSERT_TRUE(osReadMountTable(&after));
  EXPECT_NE(point, osMountPointIn(after, point + "/a.jpg"));
  EXPECT_EQ(mountPointsIn(before, folder.resolvedRoot()), mountPointsIn(after, folder.resolvedRoot()));
}

// The process that opened the kept table, as its descriptor's link names
// it ("/proc/<pid>/mountinfo"); 0 when no descriptor holds a table.
pid_t openerOfTheKeptTable() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code failed;
    const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
    // For "/proc/123/mountinfo" the suffix starts at 9 and 9 + 10 is the whole length of 19, so
    // the three characters from 6 on are the process id.
    const size_t end = target.rfind("/mountinfo");
    if (failed || target.rfind("/proc/", 0) != 0 || end == std::string::npos || end + 10 != target.size()) continue;
    return pid_t(std::atoi(target.substr(6, end - 6).c_str()));
  }
  return 0;
}

// A forked child reads a table of its own: sharing the parent's open table,
// its poll would take the report of a mount it made from the parent, whose
// next read would then miss that mount. Mounting needs the privilege to:
// without it only the child's own table is checked.
TEST(MountTable, AForkedChildKeepsTheParentsChangeReports) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.makeFolder("mounted");
  const std::string point = folder.resolvedRoot() + "/mounted";
  std::vector<tMountEntry> before;
  ASSERT_TRUE(osReadMountTable(&before));
  // "/proc/self" is resolved when the table is opened, so the descriptor's link names the opener
  // and would go on naming the parent in a child that inherited it.
  ASSERT_EQ(getpid(), openerOfTheKeptTable());
  const pid_t child = fork();
  if (child == 0) {
    std::vector<tMountEntry> seen;
    const bool mounted = mount("none", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k") == 0;
    // The read comes first, because it is what makes the child replace the inherited table with
    // its own. Exit code 1 stands for a failed check, 2 for a mount that wasn't permitted and 0
    // for success.
    if (!osReadMountTable(&seen) || openerOfTheKeptTable() != getpid()) _exit(1);
    if (mounted && osMountPointIn(seen, point + "/a.jpg") != point) _exit(1);
    // _exit skips the destructors and exit handlers, so the child doesn't delete the parent's test
    // folder.
    _exit(mounted ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  const int outcome = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  std::vector<tMountEntry> after;
  // The parent reads while the child's mount is still there, and the mount is removed before the
  // checks that may leave the test.
  const bool read = osReadMountTable(&after);
  if (outcome != 2) umount2(point.c_str(), MNT_DETACH);
  ASSERT_NE(1, outcome) << "the child read the parent's table";
  if (outcome == 2) GTEST_SKIP() << "no tmpfs can be mounted here";
  ASSERT_TRUE(read);
  EXPECT_EQ(point, osMountPointIn(after, point + "/a.jpg"));
}

// A table of another file reports no change: it is read anew every time.
TEST(MountTable, AnotherTableIsReadEveryTime) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string file = folder.writeFile("mountinfo", "22 1 0:21 / / rw - ext4 /dev/sda1 rw\n");
  std::vector<tMountEntry> entries;
  ASSERT_TRUE(osReadMountTableFile(file, &entries));
  EXPECT_EQ(std::vector<std::string>{"/"}, mountPointsOf(entries));
  folder.writeFile("mountinfo",
                   "22 1 0:21 / / rw - ext4 /dev/sda1 rw\n23 22 0:22 / /home rw - ext4 /dev/sda2 rw\n");
  // The vector still holds the first answer. Getting two mount points and not three shows that a
  // read replaces its contents.
  ASSERT_TRUE(osReadMountTableFile(file, &entries));
  EXPECT_EQ((std::vector<std::string>{"/", "/home"}), mountPointsOf(entries));
}

}  // namespace
