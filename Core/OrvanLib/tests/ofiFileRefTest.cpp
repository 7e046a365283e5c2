#include "ofiFileRef.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CXString.h"
#include "PackTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "platform/osMountTable.h"
#include "runtime/ofiInternal.h"
#include "upkPack.h"

namespace {

// References owned by the test.
Pack unixRef(const std::string& path) {
  unsigned char** ref = nullptr;
  EXPECT_EQ(1, ofiMakeUnixFileRef(path.c_str(), &ref));
  return Pack::adopt(ref);
}
Pack minimalRef(const std::string& path) {
  unsigned char** ref = nullptr;
  EXPECT_EQ(1, ofiMakeMinimalFileRef(CXString(path.c_str()), &ref));
  return Pack::adopt(ref);
}
Pack tempRef(const char* prefix) {
  unsigned char** ref = nullptr;
  ofiMakeTempFileRef(CXString(prefix), &ref);
  return Pack::adopt(ref);
}

std::string utf8(const CXString& text) { return text.getCharBuf(); }

std::string pathOf(unsigned char** ref) {
  char path[kofiPathBufferSize];
  return ofiGetPathFromUnixFileRef(ref, sizeof path, path) ? path : "<none>";
}

std::vector<std::string> foldersOf(unsigned char** ref) {
  int count = -1;
  EXPECT_EQ(1, ufiGetFolderCount(ref, &count));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    CXString name;
    EXPECT_EQ(1, ufiGetFolderName(ref, i, &name));
    names.push_back(utf8(name));
  }
  return names;
}

// A reference made of the given keys, as another platform writes them.
Pack composedRef(const char* volume, const std::vector<const char*>& folders, const char* name) {
  Pack ref = Pack::record();
  const Pack list = Pack::list();
  for (const char* folder : folders) upkListAppendString(list.get(), CXString(folder));
  upkRecPutPack(ref.get(), kofiKeyFolders, list.get());
  if (volume) upkRecPutCXString(ref.get(), kofiKeyVolume, CXString(volume));
  upkRecPutCXString(ref.get(), kofiKeyFileName, CXString(name));
  upkRecPutCXString(ref.get(), kofiKeyPath, CXString("/from/the/given/path"));
  return ref;
}

class FileRefs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    root = folder.resolvedRoot();
    uerResetError();
  }
  TestFolder folder;
  std::string root;
};

TEST(FileRefKeys, AMinimalReferenceOnTheRootVolume) {
  std::string mountPoint;
  ASSERT_TRUE(osMountPointOf("/Users/anna/Photos/a.jpg", &mountPoint));
  if (mountPoint != "/") GTEST_SKIP() << "/Users is a mount point here";
  const Pack minimal = minimalRef("/Users/anna/Photos/a.jpg");
  CXString text;
  EXPECT_EQ(1, ufiGetVolName(minimal.get(), &text));
  EXPECT_EQ("/", utf8(text));
  EXPECT_EQ((std::vector<std::string>{"Users", "anna", "Photos"}), foldersOf(minimal.get()));
  EXPECT_EQ(1, ufiGetFileName(minimal.get(), &text));
  EXPECT_EQ("a.jpg", utf8(text));
  EXPECT_EQ(1, ufiGetFullPath(minimal.get(), &text));
  EXPECT_EQ("/Users/anna/Photos/a.jpg", utf8(text));
  unsigned char has = 1;
  EXPECT_EQ(1, upkRecHasKey(minimal.get(), kofiKeyUnixPaths, &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ("/Users/anna/Photos/a.jpg", pathOf(minimal.get()));
}

TEST(FileRefKeys, ComposedPathsFollowTheVolume) {
  const struct {
    const char* volume;
    std::vector<const char*> folders;
    const char* name;
    const char* path;
  } cases[] = {
      {"Disk", {"x"}, "y", "/Disk/x/y"},  // a volume name from another platform
      {"/", {"x"}, "y", "/x/y"},          // the root volume
      {"/mnt/data", {}, "y", "/mnt/data/y"},
      {"/mnt/data/", {"a", "b"}, "y", "/mnt/data/a/b/y"},
      {nullptr, {"x"}, "y", "/x/y"},  // no volume
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.path, pathOf(composedRef(c.volume, c.folders, c.name).get())) << (c.volume ? c.volume : "none");
  }
}

TEST(FileRefKeys, WithoutFoldersThePathAsGivenServes) {
  const Pack ref = Pack::record();
  upkRecPutCXString(ref.get(), kofiKeyPath, CXString("/given/path"));
  EXPECT_EQ("/given/path", pathOf(ref.get()));
  upkRecDeleteItem(ref.get(), kofiKeyPath);
  char path[kofiPathBufferSize];
  EXPECT_EQ(0, ofiGetPathFromUnixFileRef(ref.get(), sizeof path, path));
  EXPECT_NE(0u, takeError());
}

TEST_F(FileRefs, AFullReferenceKeepsThePathBytes) {
  folder.makeFolder("sub");
  const std::string file = folder.writeFile("sub/f.txt", "x");
  const Pack full = unixRef(file);
  EXPECT_EQ(file, pathOf(full.get()));
  CXString name;
  EXPECT_EQ(1, ufiGetFileName(full.get(), &name));
  EXPECT_EQ("f.txt", utf8(name));
  const std::vector<std::string> folders = foldersOf(full.get());
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ("sub", folders.back());
  char resolved[kofiPathBufferSize];
  EXPECT_EQ(1, ofiResolveUnixFileRef(full.get(), sizeof resolved, resolved));
  EXPECT_TRUE(ofiFileExists(full.get()));

  const Pack missing = unixRef(folder.path("none"));
  errno = EDOM;
  EXPECT_FALSE(ofiFileExists(missing.get()));
  EXPECT_EQ(EDOM, errno);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, ofiResolveUnixFileRef(missing.get(), sizeof resolved, resolved));
  EXPECT_EQ(2008u, takeError());
}

TEST_F(FileRefs, APathTooLongForTheBuffersDoesNotResolve) {
  std::string deep = root;
  while (deep.size() < 1100) {
    deep += "/0123456789abcdef";
    ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
  }
  const Pack full = unixRef(deep);
  const Pack minimal = minimalRef(deep);
  char path[kofiPathBufferSize];
  for (unsigned char** ref : {full.get(), minimal.get()}) {
    EXPECT_EQ(0, ofiResolveUnixFileRef(ref, sizeof path, path));
    EXPECT_EQ(2001u, takeError());
    EXPECT_FALSE(ofiFileExists(ref));
  }
}

TEST_F(FileRefs, FullPathReferencesKeepTheGivenPath) {
  folder.writeFile("f", "");
  char cwd[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(root.c_str()));
  ASSERT_EQ(1, ofiInit("/"));
  unsigned char** made = nullptr;
  const int result = ufiMakeFileRefFromFullPath(CXString("f"), &made);
  const Pack ref = Pack::adopt(made);
  chdir(cwd);
  ofiInit("/");
  ASSERT_EQ(1, result);
  CXString text;
  EXPECT_EQ(1, ufiGetFullPath(ref.get(), &text));
  EXPECT_EQ(root + "/f", utf8(text));
  EXPECT_EQ(1, upkRecGetCXString(ref.get(), kofiKeyGivenPath, &text));
  EXPECT_EQ("f", utf8(text));
}

TEST_F(FileRefs, CreateOpenCompareAndDelete) {
  const Pack file = minimalRef(folder.path("new.bin"));
  unsigned char** const handle = file.get();
  ASSERT_EQ(1, ofiCreate(file.get()));
  EXPECT_EQ(handle, file.get());  // rebuilt in place, as a full reference
  unsigned char has = 0;
  EXPECT_EQ(1, upkRecHasKey(file.get(), kofiKeyUnixPaths, &has));
  EXPECT_EQ(1, has);
  struct stat info;
  ASSERT_EQ(0, stat(folder.path("new.bin").c_str(), &info));
  EXPECT_EQ(mode_t(0600), info.st_mode & 0777);
  EXPECT_EQ(0, ofiCreate(file.get()));
  EXPECT_EQ(2011u, takeError());

  int fd = -1;
  ASSERT_EQ(1, ofiOpen(file.get(), kofiReadWrite, &fd));
  EXPECT_GE(fd, 256);
  char isOpen = 0;
  EXPECT_EQ(1, ofiFileIsOpen(file.get(), &isOpen));
  EXPECT_EQ(1, isOpen);
  ofiClose(fd);

  ASSERT_EQ(0, symlink(folder.path("new.bin").c_str(), folder.path("link").c_str()));
  const Pack same = unixRef(folder.path("new.bin"));
  const Pack link = unixRef(folder.path("link"));
  EXPECT_EQ(1, ofiFilesEqual(file.get(), same.get()));
  EXPECT_EQ(1, ofiFilesEqual(file.get(), link.get()));  // the same file by another path

  tOfiFileInfo times = {};
  times.modificationTime = 1000000000;
  EXPECT_EQ(1, ofiSetFileInfo(file.get(), &times));
  times.modificationTime = 0;
  EXPECT_EQ(1, ofiGetFileInfo(file.get(), &times));
  EXPECT_EQ(1000000000u, times.modificationTime);

  int freeBytes = 0;
  EXPECT_EQ(1, ofiGetFileVolSpace(file.get(), &freeBytes));
  EXPECT_NE(0, freeBytes);

  EXPECT_EQ(1, ofiDelete(file.get()));
  EXPECT_FALSE(ofiFileExists(file.get()));
  EXPECT_EQ(0, ofiFilesEqual(file.get(), same.get()));
  EXPECT_EQ(2008u, takeError());
}

TEST(FileVolumeSpace, BlocksCountInFragmentsElseInBlocks) {
  const struct {
    unsigned long blockSize, fragmentSize;
    fsblkcnt_t available;
    unsigned long long bytes;
  } cases[] = {
      {4096, 1024, 10, 10240},                        // counted in fragments, not blocks
      {1024, 4096, 10, 40960}, {4096, 0, 10, 40960},  // no fragment size: blocks
      {4096, 4096, 0, 0},      {1u << 20, 1u << 20, 1ull << 24, 1ull << 44},
  };
  for (const auto& c : cases) {
    struct statvfs volume = {};
    volume.f_bsize = c.blockSize;
    volume.f_frsize = c.fragmentSize;
    volume.f_bavail = c.available;
    EXPECT_EQ(c.bytes, ofiAvailableBytes(volume)) << c.blockSize << " " << c.fragmentSize;
  }
}

TEST_F(FileRefs, NewFilesAndFolders) {
  const std::string path = folder.writeFile("again.txt", "old");
  EXPECT_EQ(1, ufiCreateNewFile(CXString(path.c_str())));
  EXPECT_EQ("", TestFolder::read(path));

  const Pack dir = minimalRef(folder.path("dir"));
  EXPECT_EQ(1, ofiCreateDir(dir.get()));
  EXPECT_TRUE(ofiExistsFolder(CXString(folder.path("dir").c_str())));
  EXPECT_EQ(0, ofiCreateDir(dir.get()));
  EXPECT_EQ(2011u, takeError());
}

TEST(FileRefKeys, AZeroInAPathNeverNamesAShorterPath) {
  const Pack ref = composedRef("/", {"safe"}, "x");
  const Pack list = Pack::list(), record = Pack::record();
  upkRecPutPtr(record.get(), kofiKeyPath, "text"_4cc, "/tmp\0/x", 7);
  upkListAppendPack(list.get(), record.get());
  upkRecPutPack(ref.get(), kofiKeyUnixPaths, list.get());
  EXPECT_EQ("/safe/x", pathOf(ref.get()));  // the damaged path is passed over

  const unsigned short zeroInside[] = {'s', 0, 'f'};
  CXString name;
  name.append(zeroInside, 3);
  upkRecPutCXString(ref.get(), kofiKeyFileName, name);
  uerResetError();
  EXPECT_EQ("<none>", pathOf(ref.get()));
  EXPECT_EQ(2001u, takeError());
}

TEST(TemporaryFiles, NewNamesInTmp) {
  const Pack first = tempRef("Orvan"), second = tempRef("Orvan");
  ASSERT_NE(nullptr, first.get());
  const std::string path = pathOf(first.get());
  EXPECT_THAT(path,
              testing::MatchesRegex("/tmp/Orvan[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.tmp"));
  EXPECT_NE(path, pathOf(second.get()));
  EXPECT_FALSE(ofiFileExists(first.get()));  // named, not created

  ASSERT_EQ(1, ofiCreate(first.get()));  // the name is free to use
  EXPECT_TRUE(ofiFileExists(first.get()));
  EXPECT_EQ(1, ofiDelete(first.get()));

  uerResetError();
  EXPECT_EQ(nullptr, tempRef("../etc/x").get());
  EXPECT_EQ(2001u, takeError());
}

TEST(FileRefKeys, TheDefaultReferenceNamesQuestionMark) {
  unsigned char** made = nullptr;
  ASSERT_EQ(1, ofiMakeDefaultFileRef(&made));
  const Pack ref = Pack::adopt(made);
  EXPECT_EQ("/?", pathOf(ref.get()));
  CXString name;
  EXPECT_EQ(1, ufiGetFileName(ref.get(), &name));
  EXPECT_EQ("?", utf8(name));
}

TEST(FileRefKeys, AFolderItemMustBeText) {
  const Pack ref = composedRef("/", {"x"}, "y");
  const Pack list = Pack::list();
  const int32 number = 5;
  upkListAppendPtr(list.get(), "Long"_4cc, &number, sizeof number);
  upkRecPutPack(ref.get(), kofiKeyFolders, list.get());
  CXString name("stale");
  uerResetError();
  EXPECT_EQ(0, ufiGetFolderName(ref.get(), 0, &name));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ("", utf8(name));
  EXPECT_EQ(0, ufiGetFolderName(ref.get(), 1, &name));
  EXPECT_EQ(1003u, takeError());
}

}  // namespace
