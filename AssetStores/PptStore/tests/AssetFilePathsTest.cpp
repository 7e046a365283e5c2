// Assets as file paths, over files of the built POSIX file store, the
// multi-platform store's access around one of them, and an entry of a
// test container; and new temporary files of the file references of the
// built OrvanComponents.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "AssetFilePaths.h"
#include "NativeFileAssetAccess.h"
#include "PptStoreTestAssets.h"
#include "TestFolder.h"

namespace {

// A fresh folder serves each test, and the assertions in SetUp are fatal, so a test body does not
// run without a usable folder and a POSIX store.
class AssetFilePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    ASSERT_NE(nullptr, posixStore());
  }
  // Writes the file before the asset is made, so the asset stands for a file that exists. The
  // tests compare paths, so the contents do not matter.
  tAssetRef file(const std::string& name) {
    folder.writeFile(name, "presentation");
    return fileAsset(folder.path(name));
  }

  TestFolder folder;
};

TEST_F(AssetFilePathsTest, FilesGiveTheirPathsAndEntriesTheFailureOfTheRequest) {
  tAssetRef posix = file("deck.ppt");
  tAssetRef native;
  ASSERT_TRUE(CNativeFileAssetAccess::newObject(file("native.ppt"), 0, nullptr, &native));
  // The table below keeps plain pointers, so the entry and both references have to stay alive
  // until the loop ends.
  CContainerAsset entry("slide.ppt", "presentation");
  const struct {
    const char* name;
    IAssetAccess* asset;
    tResultCode result;
    std::string path;
  } cases[] = {
      {"POSIX file", posix, kcomSuccess, folder.path("deck.ppt")},
      {"multi-platform file", native, kcomSuccess, folder.path("native.ppt")},
      {"container entry", &entry, kcomNoInterface, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned short* units = nullptr;
    // For the container entry the expected path is empty, so a failed request must leave nothing
    // that takeText turns into text.
    EXPECT_EQ(c.result, getPathFromAsset(c.asset, 0, &units));
    EXPECT_EQ(c.path, takeText(units));
    // The text put in beforehand shows that a failure leaves the caller's path as it was.
    CXString path("untouched");
    EXPECT_EQ(c.result, getCXPathFromAsset(c.asset, 0, &path));
    EXPECT_EQ(c.path.empty() ? "untouched" : c.path, path.getUTF8String());
  }
}

TEST_F(AssetFilePathsTest, TemporaryFilesAreNewEmptyAndTheCallersToDelete) {
  CInterfacePtr<IFileRef> first, second;
  CXString firstPath, secondPath;
  // Both files exist before either is deleted; otherwise the second could rightly get the name of
  // the first and the comparison would prove nothing.
  ASSERT_EQ(1, createTempFile(&first, &firstPath));
  ASSERT_EQ(1, createTempFile(&second, &secondPath));
  EXPECT_NE(firstPath.getUTF8String(), secondPath.getUTF8String());
  for (const CXString* path : {&firstPath, &secondPath}) {
    EXPECT_EQ(0, access(path->getCharBuf(), F_OK));
    EXPECT_EQ("", TestFolder::read(path->getUTF8String()));
  }
  ASSERT_EQ(kcomSuccess, first->deleteFile());
  ASSERT_EQ(kcomSuccess, second->deleteFile());
  EXPECT_NE(0, access(firstPath.getCharBuf(), F_OK));
}

}  // namespace
