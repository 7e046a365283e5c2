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
#include "TestErrors.h"
#include "TestFolder.h"
#include "platform/osMountTable.h"
#include "upkPack.h"

namespace {

// Frees a reference at the end of a test.
class RefHolder {
 public:
  RefHolder() = default;
  ~RefHolder() { ofiDisposeFileRef(ref); }
  RefHolder(const RefHolder&) = delete;
  RefHolder& operator=(const RefHolder&) = delete;
  unsigned char** ref = nullptr;
};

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
unsigned char** composedRef(const char* volume, const std::vector<const char*>& folders, const char* name) {
  unsigned char** ref = nullptr;
  unsigned char** list = nullptr;
  upkNewRec(&ref);
  upkNewList(&list);
  for (const char* folder : folders) upkListAppendString(list, CXString(folder));
  upkRecPutPack(ref, kofiKeyFolders, list);
  upkDispose(list);
  if (volume) upkRecPutCXString(ref, kofiKeyVolume, CXString(volume));
  upkRecPutCXString(ref, kofiKeyFileName, CXString(name));
  upkRecPutCXString(ref, kofiKeyPath, CXString("/from/the/given/path"));
  return ref;
}

class FileRefs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    char resolved[PATH_MAX];
    ASSERT_NE(nullptr, realpath(folder.root().c_str(), resolved));
    root = resolved;
    uerResetError();
  }
  TestFolder folder;
  std::string root;
};

TEST(FileRefKeys, AMinimalReferenceOnTheRootVolume) {
  std::string mountPoint;
  ASSERT_TRUE(osMountPointOf("/Users/anna/Photos/a.jpg", &mountPoint));
  if (mountPoint != "/") GTEST_SKIP() << "/Users is a mount point here";
  RefHolder minimal;
  ASSERT_EQ(1, ofiMakeMinimalFileRef(CXString("/Users/anna/Photos/a.jpg"), &minimal.ref));
  CXString text;
  EXPECT_EQ(1, ufiGetVolName(minimal.ref, &text));
  EXPECT_EQ("/", utf8(text));
  EXPECT_EQ((std::vector<std::string>{"Users", "anna", "Photos"}), foldersOf(minimal.ref));
  EXPECT_EQ(1, ufiGetFileName(minimal.ref, &text));
  EXPECT_EQ("a.jpg", utf8(text));
  EXPECT_EQ(1, ufiGetFullPath(minimal.ref, &text));
  EXPECT_EQ("/Users/anna/Photos/a.jpg", utf8(text));
  unsigned char has = 1;
  EXPECT_EQ(1, upkRecHasKey(minimal.ref, kofiKeyUnixPaths, &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ("/Users/anna/Photos/a.jpg", pathOf(minimal.ref));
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
    unsigned char** ref = composedRef(c.volume, c.folders, c.name);
    EXPECT_EQ(c.path, pathOf(ref)) << (c.volume ? c.volume : "none");
    ofiDisposeFileRef(ref);
  }
}

TEST(FileRefKeys, WithoutFoldersThePathAsGivenServes) {
  unsigned char** ref = nullptr;
  upkNewRec(&ref);
  upkRecPutCXString(ref, kofiKeyPath, CXString("/given/path"));
  EXPECT_EQ("/given/path", pathOf(ref));
  upkRecDeleteItem(ref, kofiKeyPath);
  char path[kofiPathBufferSize];
  EXPECT_EQ(0, ofiGetPathFromUnixFileRef(ref, sizeof path, path));
  EXPECT_NE(0u, takeError());
  ofiDisposeFileRef(ref);
}

TEST_F(FileRefs, AFullReferenceKeepsThePathBytes) {
  folder.makeFolder("sub");
  const std::string file = folder.writeFile("sub/f.txt", "x");
  RefHolder full;
  ASSERT_EQ(1, ofiMakeUnixFileRef(file.c_str(), &full.ref));
  EXPECT_EQ(file, pathOf(full.ref));
  CXString name;
  EXPECT_EQ(1, ufiGetFileName(full.ref, &name));
  EXPECT_EQ("f.txt", utf8(name));
  const std::vector<std::string> folders = foldersOf(full.ref);
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ("sub", folders.back());
  char resolved[kofiPathBufferSize];
  EXPECT_EQ(1, ofiResolveUnixFileRef(full.ref, sizeof resolved, resolved));
  EXPECT_TRUE(ofiFileExists(full.ref));

  RefHolder missing;
  ASSERT_EQ(1, ofiMakeUnixFileRef(folder.path("none").c_str(), &missing.ref));
  errno = EDOM;
  EXPECT_FALSE(ofiFileExists(missing.ref));
  EXPECT_EQ(EDOM, errno);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, ofiResolveUnixFileRef(missing.ref, sizeof resolved, resolved));
  EXPECT_EQ(2008u, takeError());
}

TEST_F(FileRefs, APathTooLongForTheBuffersDoesNotResolve) {
  std::string deep = root;
  while (deep.size() < 1100) {
    deep += "/0123456789abcdef";
    ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
  }
  RefHolder full, minimal;
  ASSERT_EQ(1, ofiMakeUnixFileRef(deep.c_str(), &full.ref));
  ASSERT_EQ(1, ofiMakeMinimalFileRef(CXString(deep.c_str()), &minimal.ref));
  char path[kofiPathBufferSize];
  for (unsigned char** ref : {full.ref, minimal.ref}) {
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
  RefHolder ref;
  const int made = ufiMakeFileRefFromFullPath(CXString("f"), &ref.ref);
  chdir(cwd);
  ofiInit("/");
  ASSERT_EQ(1, made);
  CXString text;
  EXPECT_EQ(1, ufiGetFullPath(ref.ref, &text));
  EXPECT_EQ(root + "/f", utf8(text));
  EXPECT_EQ(1, upkRecGetCXString(ref.ref, kofiKeyGivenPath, &text));
  EXPECT_EQ("f", utf8(text));
}

TEST_F(FileRefs, CreateOpenCompareAndDelete) {
  RefHolder file;
  ASSERT_EQ(1, ofiMakeMinimalFileRef(CXString(folder.path("new.bin").c_str()), &file.ref));
  unsigned char** const handle = file.ref;
  ASSERT_EQ(1, ofiCreate(file.ref));
  EXPECT_EQ(handle, file.ref);  // rebuilt in place, as a full reference
  unsigned char has = 0;
  EXPECT_EQ(1, upkRecHasKey(file.ref, kofiKeyUnixPaths, &has));
  EXPECT_EQ(1, has);
  struct stat info;
  ASSERT_EQ(0, stat(folder.path("new.bin").c_str(), &info));
  EXPECT_EQ(mode_t(0600), info.st_mode & 0777);
  EXPECT_EQ(0, ofiCreate(file.ref));
  EXPECT_EQ(2011u, takeError());

  int fd = -1;
  ASSERT_EQ(1, ofiOpen(file.ref, kofiReadWrite, &fd));
  EXPECT_GE(fd, 256);
  char isOpen = 0;
  EXPECT_EQ(1, ofiFileIsOpen(file.ref, &isOpen));
  EXPECT_EQ(1, isOpen);
  ofiClose(fd);

  RefHolder same, link;
  ASSERT_EQ(0, symlink(folder.path("new.bin").c_str(), folder.path("link").c_str()));
  ASSERT_EQ(1, ofiMakeUnixFileRef(folder.path("new.bin").c_str(), &same.ref));
  ASSERT_EQ(1, ofiMakeUnixFileRef(folder.path("link").c_str(), &link.ref));
  EXPECT_EQ(1, ofiFilesEqual(file.ref, same.ref));
  EXPECT_EQ(1, ofiFilesEqual(file.ref, link.ref));  // the same file by another path

  tOfiFileInfo times = {};
  times.modificationTime = 1000000000;
  EXPECT_EQ(1, ofiSetFileInfo(file.ref, &times));
  times.modificationTime = 0;
  EXPECT_EQ(1, ofiGetFileInfo(file.ref, &times));
  EXPECT_EQ(1000000000u, times.modificationTime);

  int freeBytes = 0;
  EXPECT_EQ(1, ofiGetFileVolSpace(file.ref, &freeBytes));
  EXPECT_NE(0, freeBytes);

  EXPECT_EQ(1, ofiDelete(file.ref));
  EXPECT_FALSE(ofiFileExists(file.ref));
  EXPECT_EQ(0, ofiFilesEqual(file.ref, same.ref));
  EXPECT_EQ(2008u, takeError());
}

TEST_F(FileRefs, NewFilesAndFolders) {
  const std::string path = folder.writeFile("again.txt", "old");
  EXPECT_EQ(1, ufiCreateNewFile(CXString(path.c_str())));
  EXPECT_EQ("", TestFolder::read(path));

  RefHolder dir;
  ASSERT_EQ(1, ofiMakeMinimalFileRef(CXString(folder.path("dir").c_str()), &dir.ref));
  EXPECT_EQ(1, ofiCreateDir(dir.ref));
  EXPECT_TRUE(ofiExistsFolder(CXString(folder.path("dir").c_str())));
  EXPECT_EQ(0, ofiCreateDir(dir.ref));
  EXPECT_EQ(2011u, takeError());
}

TEST(FileRefKeys, AZeroInAPathNeverNamesAShorterPath) {
  unsigned char** ref = composedRef("/", {"safe"}, "x");
  unsigned char** list = nullptr;
  unsigned char** record = nullptr;
  upkNewList(&list);
  upkNewRec(&record);
  upkRecPutPtr(record, kofiKeyPath, "text"_4cc, "/tmp\0/x", 7);
  upkListAppendPack(list, record);
  upkRecPutPack(ref, kofiKeyUnixPaths, list);
  upkDispose(record);
  upkDispose(list);
  EXPECT_EQ("/safe/x", pathOf(ref));  // the damaged path is passed over

  const unsigned short zeroInside[] = {'s', 0, 'f'};
  CXString name;
  name.append(zeroInside, 3);
  upkRecPutCXString(ref, kofiKeyFileName, name);
  uerResetError();
  EXPECT_EQ("<none>", pathOf(ref));
  EXPECT_EQ(2001u, takeError());
  ofiDisposeFileRef(ref);
}

TEST(TemporaryFiles, NewNamesInTmp) {
  RefHolder first, second;
  ASSERT_EQ(1, ofiMakeTempFileRef(CXString("Orvan"), &first.ref));
  ASSERT_EQ(1, ofiMakeTempFileRef(CXString("Orvan"), &second.ref));
  const std::string path = pathOf(first.ref);
  EXPECT_THAT(path,
              testing::MatchesRegex("/tmp/Orvan[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.tmp"));
  EXPECT_NE(path, pathOf(second.ref));
  EXPECT_FALSE(ofiFileExists(first.ref));  // named, not created

  ASSERT_EQ(1, ofiCreate(first.ref));  // the name is free to use
  EXPECT_TRUE(ofiFileExists(first.ref));
  EXPECT_EQ(1, ofiDelete(first.ref));

  RefHolder escaping;
  uerResetError();
  EXPECT_EQ(0, ofiMakeTempFileRef(CXString("../etc/x"), &escaping.ref));
  EXPECT_EQ(2001u, takeError());
}

TEST(FileRefKeys, TheDefaultReferenceNamesQuestionMark) {
  RefHolder ref;
  ASSERT_EQ(1, ofiMakeDefaultFileRef(&ref.ref));
  EXPECT_EQ("/?", pathOf(ref.ref));
  CXString name;
  EXPECT_EQ(1, ufiGetFileName(ref.ref, &name));
  EXPECT_EQ("?", utf8(name));
}

TEST(FileRefKeys, AFolderItemMustBeText) {
  unsigned char** ref = composedRef("/", {"x"}, "y");
  unsigned char** list = nullptr;
  upkNewList(&list);
  const int32 number = 5;
  upkListAppendPtr(list, "Long"_4cc, &number, sizeof number);
  upkRecPutPack(ref, kofiKeyFolders, list);
  upkDispose(list);
  CXString name("stale");
  uerResetError();
  EXPECT_EQ(0, ufiGetFolderName(ref, 0, &name));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ("", utf8(name));
  EXPECT_EQ(0, ufiGetFolderName(ref, 1, &name));
  EXPECT_EQ(1003u, takeError());
  ofiDisposeFileRef(ref);
}

}  // namespace
