// The vault folder tree on disk: names, unique asset folders, versions
// found in a folder, version files, copies, moves and deletion, in a
// private folder per test.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "VaultErrors.h"
#include "VaultFunctionsU.h"
#include "VaultTestSupport.h"

namespace vault_functions_test {

using vault_test::entriesOf;
using vault_test::takeError;
using vault_test::text;

unsigned modeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0;
}

class VaultTree : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.ok()); }
  osFileSpec root() const { return osFileSpec(folder.root().c_str()); }
  std::string create(const std::string& wanted, const std::string& first = "", const std::string& second = "",
                     const std::string& container = "", unsigned version = 0, const std::string& inner = "") {
    CXString name = text(wanted);
    if (!vfCreateNewAssetFolder(root(), text(first), text(second), text(container), version, text(inner), &name)) {
      return "<failed>";
    }
    return name.getUTF8String();
  }
  TestFolder folder;
};

TEST(VaultNames, IllegalCharactersAndValidity) {
  const struct {
    std::string name;
    const char* replaced;
    bool valid;
  } cases[] = {
      {"plain.tif", "plain.tif", true},
      {"a/b:c", "a_b_c", false},
      {"<>:'\"\\/|?*", "__________", false},
      {"", "", true},
      {std::string(255, 'a'), nullptr, true},
      {std::string(256, 'a'), nullptr, false},
      // 128 characters of two bytes each: 256 bytes.
      {[] {
         std::string s;
         for (int i = 0; i < 128; ++i) s += "\xC3\xA9";
         return s;
       }(),
       nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.valid, vfIsValidFolderName(text(c.name))) << c.name;
    if (!c.replaced) continue;
    CXString name = text(c.name);
    replaceIllegalChars(&name);
    EXPECT_EQ(c.replaced, name.getUTF8String()) << c.name;
  }
}

TEST(VaultNames, JoiningAndSplittingPaths) {
  const struct {
    const char* parent;
    const char* name;
    const char* joined;
  } joins[] = {{"/v", "a", "/v/a"}, {"/v/", "a", "/v/a"}, {"/v", "/a", "/v/a"}, {"/v", "", "/v/"}};
  for (const auto& c : joins) {
    CXString out;
    EXPECT_EQ(1, vfGetSubFolder(text(c.parent), text(c.name), &out));
    EXPECT_EQ(c.joined, out.getUTF8String());
  }
  const struct {
    const char* path;
    const char* parent;
    const char* name;
  } splits[] = {{"/v/a/b", "/v/a", "b"}, {"name", ".", "name"}, {"/v/", "/v", ""}};
  for (const auto& c : splits) {
    CXString parent, name;
    EXPECT_EQ(1, vfGetInfo(text(c.path), &parent, &name));
    EXPECT_EQ(c.parent, parent.getUTF8String()) << c.path;
    EXPECT_EQ(c.name, name.getUTF8String()) << c.path;
  }
  EXPECT_TRUE(vfIsSameFileOrFolder(text("/v/a//"), text("/v/a")));
  EXPECT_FALSE(vfIsSameFileOrFolder(text("/v/A"), text("/v/a")));
  EXPECT_TRUE(strEndsWith("1.info", ".info"));
  EXPECT_FALSE(strEndsWith(".info", ".info"));
}

TEST_F(VaultTree, TakenNamesGetANumberBeforeTheExtension) {
  EXPECT_EQ("Report.pdf", create("Report.pdf"));
  EXPECT_EQ("Report1.pdf", create("Report.pdf"));
  EXPECT_EQ("Report2.pdf", create("Report.pdf"));
  EXPECT_EQ(".profile", create(".profile"));
  EXPECT_EQ(".profile1", create(".profile"));
  EXPECT_EQ("a_b_c", create("a/b:c"));
  EXPECT_EQ(kvFolderMode, modeOf(folder.path("Report.pdf")));
}

TEST_F(VaultTree, SubFoldersAreMadeOneLevelDeep) {
  EXPECT_EQ("x.tif", create("x.tif", "Ex", ""));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("Ex/x.tif")));
  EXPECT_EQ("<failed>", create("y.tif", "Missing", "Deeper"));
  EXPECT_EQ(13u, takeError());
}

TEST_F(VaultTree, AssetsInsideAContainerGoIntoItsVersionFolder) {
  ASSERT_EQ("Box", create("Box"));
  EXPECT_EQ("inner.tif", create("inner.tif", "", "", "Box", 0));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("Box/00000000/inner.tif")))
      << "a container without versions gets version folder 0";
  folder.writeFile("Box/00000004.info", "");
  folder.makeFolder("Box/00000004");
  folder.makeFolder("Box/00000004/sub");
  EXPECT_EQ("deep.tif", create("deep.tif", "", "", "Box", 0, "sub"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("Box/00000004/sub/deep.tif")));
  EXPECT_EQ("back.tif", create("back.tif", "", "", "Box", 4, "sub\\"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("Box/00000004/sub/back.tif")));
}

void collect(osFileSpec* infoFile, unsigned int version, void* refcon) {
  static_cast<std::vector<std::pair<unsigned, std::string>>*>(refcon)->push_back(
      {version, std::filesystem::path(infoFile->getUTF8String()).filename()});
}

TEST_F(VaultTree, VersionsAreTheNumberedInformationFiles) {
  folder.makeFolder("a");
  for (const char* name : {"a/00000003.info", "a/00000010.info", "a/00000011.data", "a/notes.info", "a/.info"}) {
    folder.writeFile(name, "");
  }
  const osFileSpec asset(folder.path("a").c_str());
  unsigned max = 0;
  EXPECT_EQ(1, vfGetMaxAssetVersion(asset, &max));
  EXPECT_EQ(10u, max);
  std::vector<std::pair<unsigned, std::string>> seen;
  EXPECT_EQ(1, vfEnumAssetVersions(asset, collect, &seen));
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<unsigned, std::string>> expected = {{3, "00000003.info"}, {10, "00000010.info"}};
  EXPECT_EQ(expected, seen);
  int isAsset = 0;
  EXPECT_EQ(1, vfIsAssetFolder(asset, &isAsset));
  EXPECT_EQ(1, isAsset);

  folder.makeFolder("b");
  folder.writeFile("b/.info", "");
  folder.writeFile("b/00000001.data", "");
  EXPECT_EQ(1, vfIsAssetFolder(osFileSpec(folder.path("b").c_str()), &isAsset));
  EXPECT_EQ(0, isAsset) << "an entry named just .info makes no asset folder";

  const osFileSpec missing(folder.path("missing").c_str());
  EXPECT_EQ(0, vfGetMaxAssetVersion(missing, &max));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, vfEnumAssetVersions(missing, collect, &seen));
  EXPECT_EQ(unsigned(kvErrCannotList), takeError());
  EXPECT_EQ(1, vfIsAssetFolder(missing, &isAsset));
  EXPECT_EQ(0, isAsset);
}

TEST_F(VaultTree, VersionFilesAreFoundOrCreated) {
  const osFileSpec asset(folder.makeFolder("a").c_str());
  osFileSpec file;
  EXPECT_EQ(0, vfGetAssetVersionFile(asset, 7, kAssetDataFile, 0, &file));
  EXPECT_EQ(0u, takeError());
  const struct {
    tAssetFileType kind;
    const char* name;
  } kinds[] = {{kAssetDataFile, "00000007.data"},
               {kAssetRsrcFile, "00000007.rsrc"},
               {kAssetInfoFile, "00000007.info"},
               {tAssetFileType(3), "00000007"}};
  for (const auto& c : kinds) {
    ASSERT_EQ(1, vfGetAssetVersionFile(asset, 7, c.kind, 1, &file)) << c.name;
    EXPECT_EQ(folder.path(std::string("a/") + c.name), file.getUTF8String());
    EXPECT_EQ(kvFileMode, modeOf(file.getUTF8String())) << c.name;
  }
  EXPECT_EQ(0, vfGetAssetVersionFile(osFileSpec(folder.path("none").c_str()), 1, kAssetDataFile, 1, &file));
  EXPECT_EQ(unsigned(kvErrCannotCreateFile), takeError());
}

TEST_F(VaultTree, DeletingAVersionTakesItsFilesAndItsFolder) {
  folder.makeFolder("a");
  for (const char* name : {"a/00000002.data", "a/00000002.rsrc", "a/00000002.info", "a/00000003.info"}) {
    folder.writeFile(name, "x");
  }
  folder.makeFolder("a/00000002");
  folder.makeFolder("a/00000002/inner");
  folder.writeFile("a/00000002/inner/00000001.info", "");
  vfDeleteAssetVersion(osFileSpec(folder.path("a").c_str()), 2);
  EXPECT_EQ(std::vector<std::string>{"00000003.info"}, entriesOf(folder.path("a")));
}

TEST_F(VaultTree, DeletingAnAssetFolderKeepsWhatIsNoVersionFile) {
  folder.makeFolder("a");
  folder.writeFile("a/00000001.info", "");
  folder.writeFile("a/00000001.data", "");
  EXPECT_EQ(1, vfDeleteFolder(osFileSpec(folder.path("a").c_str())));
  EXPECT_FALSE(std::filesystem::exists(folder.path("a")));

  folder.makeFolder("box");
  folder.writeFile("box/00000001.info", "");
  folder.makeFolder("box/00000001");
  EXPECT_EQ(0, vfDeleteFolder(osFileSpec(folder.path("box").c_str())));
  EXPECT_EQ(unsigned(kvErrCannotDelete), takeError());
  EXPECT_EQ(std::vector<std::string>{"00000001"}, entriesOf(folder.path("box")));

  EXPECT_EQ(0, vfDeleteFolder(osFileSpec(folder.path("missing").c_str())));
}

TEST_F(VaultTree, CopiesAreWholeAndMayMoveTheSource) {
  std::string content;
  for (int i = 0; i < 10000; ++i) content += char('a' + i % 26);
  const osFileSpec source(folder.writeFile("source", content).c_str());
  const osFileSpec target(folder.writeFile("target", std::string(20000, 'z')).c_str());
  EXPECT_EQ(1, vfCopyFile(source, target, 0));
  EXPECT_EQ(content, TestFolder::read(target.getUTF8String()));
  EXPECT_EQ(kvFileMode, modeOf(folder.path("moved").c_str()) == 0 ? kvFileMode : 0u);
  const osFileSpec moved(folder.path("moved").c_str());
  EXPECT_EQ(1, vfCopyFile(source, moved, 1));
  EXPECT_EQ(content, TestFolder::read(moved.getUTF8String()));
  EXPECT_EQ(kvFileMode, modeOf(moved.getUTF8String()));
  EXPECT_FALSE(std::filesystem::exists(source.getUTF8String()));
  EXPECT_EQ(0, vfCopyFile(source, target, 0)) << "the source is gone";
}

TEST_F(VaultTree, AnAssetFolderMovesOneLevelDownUnderItsOwnName) {
  folder.makeFolder("Vault", 0755);
  folder.writeFile("Vault/00000001.info", "info");
  EXPECT_EQ(1, vfMoveVaultToSubFolder(osFileSpec(folder.path("Vault").c_str()), text("Vault")));
  EXPECT_EQ(std::vector<std::string>{"Vault"}, entriesOf(folder.root()));
  EXPECT_EQ("info", TestFolder::read(folder.path("Vault/Vault/00000001.info")));
  EXPECT_EQ(0755u, modeOf(folder.path("Vault")));
}

TEST_F(VaultTree, FoldersAreFoundByComposedOrDecomposedNames) {
  // "é" decomposed on disk, asked for composed.
  folder.makeFolder("Ex");
  folder.makeFolder("Ex/Cafe\xCC\x81");
  osFileSpec found;
  EXPECT_EQ(1, vfCheckAssetFolder(root(), text("Ex"), text(""), text("Caf\xC3\xA9"), &found));
  EXPECT_TRUE(vfFolderExists(found));
  EXPECT_EQ(1, vfCheckAssetFolder(root(), text(""), text(""), text("Ex"), &found));
  EXPECT_EQ(folder.path("Ex"), found.getUTF8String());
  folder.makeFolder("a_b");
  EXPECT_EQ(1, vfCheckAssetFolder(root(), text("a:b"), text(""), text(""), &found)) << "first is replaced";
  EXPECT_EQ(0, vfCheckAssetFolder(root(), text(""), text(""), text("a:b"), &found)) << "last is not";
  EXPECT_EQ(0u, takeError());
}

}  // namespace vault_functions_test
