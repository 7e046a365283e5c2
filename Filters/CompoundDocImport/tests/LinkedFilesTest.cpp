// The files a document links to, resolved from the path texts other
// machines wrote, through real folders of the POSIX file store: a private
// tree x/img, x/y/pics and x/y/z with the document in x/y/z.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "LinkedFiles.h"
#include "PosixFileAsset.h"
#include "ReferencedPaths.h"
#include "TestFolder.h"
#include "uerErrors.h"

namespace {

// The POSIX store's native files, with the paths it was handed.
class CRecordingFileManager final : public CPosixFileManager {
 public:
  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** out) override {
    asked.push_back(path->getUTF8String());
    return CPosixFileManager::createNativeFileAssetAccess(path, out);
  }
  std::vector<std::string> asked;
};

// A document that counts the questions for its folder, and has none.
class CCountingDocument final : public CAssetAccessStub {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getContainer(IAssetAccess** container) override {
    ++asked;
    *container = nullptr;
    return kcomFailure;
  }
  unsigned asked = 0;
};

class LinkedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    for (const char* name : {"x", "x/img", "x/y", "x/y/pics", "x/y/z"}) folder.makeFolder(name);
    for (const char* name : {"x/img/a.png", "x/y/pics/a.jpg", "x/y/z/a.jpg", "x/y/z/my pic.jpg", "x/y/z/caf\xC3\xA9.jpg",
                             "x/y/z/doc.doc"}) {
      folder.writeFile(name, "linked");
    }
    document = fileAsset(folder.path("x/y/z/doc.doc"));
    ASSERT_TRUE(document);
  }
  void TearDown() override { uerResetError(); }

  // Where `path` leads, relative to the tree's root; "<none>" for nowhere.
  std::string resolved(const char* path) {
    CInterfacePtr<IAssetAccess> asset;
    const bool found = resolveLinkedPath(&manager, document, CXString(path), &asset);
    EXPECT_EQ(found, asset != nullptr) << path;
    const std::string full = pathOf(asset);
    return found ? full.substr(folder.resolvedRoot().size() + 1) : "<none>";
  }

  TestFolder folder;
  CRecordingFileManager manager;
  CInterfacePtr<IAssetAccess> document;
};

TEST_F(LinkedFiles, PathsOfEveryFormLeadToTheFilesOfTheTree) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"..\\..\\img\\a.png", "x/img/a.png"},
      {"../../img/a.png", "x/img/a.png"},
      {"..\\pics/a.jpg", "x/y/pics/a.jpg"},  // no backslash after the steps: "/" separates
      {":a.jpg", "x/y/z/a.jpg"},
      {"::pics:a.jpg", "x/y/pics/a.jpg"},
      {"a.jpg", "x/y/z/a.jpg"},
      {"my%20pic.jpg", "x/y/z/my pic.jpg"},
      {"caf%C3%A9.jpg", "x/y/z/caf\xC3\xA9.jpg"},  // one run of escapes read as UTF-8
      {"caf%c3%a9.jpg", "x/y/z/caf\xC3\xA9.jpg"},
      {"C:\\folder\\a.jpg", "x/y/z/a.jpg"},  // no native path: only the name beside the document
      {"Macintosh HD:Pictures:a.jpg", "x/y/z/a.jpg"},
      {"\\\\server\\share\\a.jpg", "x/y/z/a.jpg"},
      {"caf%E9.jpg", "<none>"},  // a byte that is no UTF-8 names another file
      {"img\\a.png", "<none>"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\a.jpg", "<none>"},
      {"missing.jpg", "<none>"},
      {"", "<none>"},
      {"\\\\\\\\", "<none>"},
      {"\\\\\\", "<none>"},
      {"::", "<none>"},
      {":::::", "<none>"},
      {"%%%%", "<none>"},
      {"%", "<none>"},
      {"%00%00", "<none>"},
      {"..\\", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, resolved(c.path)) << c.path;
}

TEST_F(LinkedFiles, OnlyPathsBeginningWithABackslashReachTheNativeFiles) {
  const struct {
    const char* path;
    std::vector<std::string> asked;
  } cases[] = {
      {"\\\\server\\share\\a.jpg", {"\\server\\share\\a.jpg"}},
      {"\\\\server\\\\share\\\\\\a.jpg", {"\\server\\share\\\\a.jpg"}},
      {"\\\\\\\\", {"\\\\"}},
      {"C:\\folder\\a.jpg", {}},
      {"Volume:a.jpg", {}},
      {"..\\a.jpg", {}},
  };
  for (const auto& c : cases) {
    manager.asked.clear();
    resolved(c.path);
    EXPECT_EQ(c.asked, manager.asked) << c.path;
  }
}

TEST_F(LinkedFiles, TheResolvedFilesGoToTheSinkInListOrder) {
  CListOf<CXString> paths;
  for (const char* path : {"", ":a.jpg", "missing.jpg", "..\\..\\img\\a.png", "::pics:a.jpg"}) paths.append(path);
  CReferencedPaths sink;
  EXPECT_TRUE(addResolvedAssets(&manager, document, &sink, &paths));
  const std::string root = folder.resolvedRoot() + "/";
  EXPECT_EQ((std::vector<std::string>{root + "x/y/z/a.jpg", root + "x/img/a.png", root + "x/y/pics/a.jpg"}),
            sink.paths);

  // A refusing sink ends the list.
  CReferencedPaths refusing;
  refusing.refuseFrom = 1;
  EXPECT_FALSE(addResolvedAssets(&manager, document, &refusing, &paths));
  EXPECT_EQ((std::vector<std::string>{root + "x/y/z/a.jpg", root + "x/img/a.png"}), refusing.paths);
}

TEST_F(LinkedFiles, AnEmptyPathIsPassedOverWithoutALookUp) {
  CCountingDocument loose;
  CListOf<CXString> paths;
  paths.append(CXString(""));
  paths.append(CXString(""));
  CReferencedPaths sink;
  EXPECT_TRUE(addResolvedAssets(&manager, &loose, &sink, &paths));
  EXPECT_EQ(0u, loose.asked);
  paths.append(CXString("a.jpg"));
  EXPECT_TRUE(addResolvedAssets(&manager, &loose, &sink, &paths)) << "an unresolved path is no failure";
  EXPECT_EQ(1u, loose.asked);
  EXPECT_TRUE(sink.paths.empty());
}

}  // namespace
