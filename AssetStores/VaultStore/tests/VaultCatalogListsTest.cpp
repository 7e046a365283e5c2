// Catalog lists of vault folders: exclusive catalogs, folder information,
// and the asset and folder lists a client asks for.

#include <gtest/gtest.h>

#include <filesystem>

#include "VaultErrors.h"
#include "VaultServerFixture.h"

namespace vault_catalog_lists_test {

using vault_test::AsUser;
using vault_test::Pack;
using vault_test::takeError;
using vault_test::VaultServerTest;
using vault_test::VaultUser;

// The records of a list pack item, each as its 'CatN' (or 'Asst', 'cFol')
// with the other items named after it.
std::vector<std::string> recordsOf(unsigned char** answer, u32 key, const std::vector<u32>& shown) {
  std::vector<std::string> rows;
  const bool listed = vault_test::forEachListRecord(answer, key, [&](const Pack& record) {
    std::string row;
    for (size_t f = 0; f < shown.size(); ++f) {
      row += (f ? "|" : "") + (record.has(shown[f]) ? record.string(shown[f]) : std::string("-"));
    }
    rows.push_back(row);
  });
  if (!listed) return {"<no list>"};
  std::sort(rows.begin(), rows.end());
  return rows;
}

class CatalogLists : public VaultServerTest {
 protected:
  void SetUp() override {
    VaultServerTest::SetUp();
    folder.makeFolder("vault/Ex");
  }
  // An exclusive sub-folder as a client makes it: an asset folder made
  // directly in the vault folder, with the catalog's list.
  void makeExclusive(const std::string& name, const std::string& catalog) {
    Pack request = about(name);
    request.putBool(kvkUseVaultFolder, true).put(kvkCatalogName, catalog);
    ASSERT_TRUE(send(request, kVaultCreateNewAsset).ok);
    EXPECT_EQ(0, claim(name, catalog, true));
  }
  // 0 when the catalog's record was stored, else the error (-1: none).
  int claim(const std::string& folderName, const std::string& catalog, bool exclusive) {
    Pack request;
    request.put(kvkExclusiveFolder, folderName).put(kvkCatalogName, catalog).put(kvkCatalogAddress, "10.0.0.1");
    request.put(kvkCatalogAlternateAddress, "").putBool(kvkExclusiveCatalog, exclusive);
    const auto reply = send(request, kVaultSetExclusiveCatalogInfo);
    return reply.ok ? 0 : reply.error ? int(reply.error) : -1;
  }
  std::vector<std::string> listOf(const std::string& folderName) {
    Pack request;
    request.put(kvkExclusiveFolder, folderName);
    auto reply = send(request, kVaultGetFolderInfo);
    if (!reply.ok) return {"<unreadable>"};
    std::vector<std::string> rows;
    vault_test::forEachListRecord(reply.answer.pack, kvkFolderInfo, [&](const Pack& record) {
      rows.push_back(record.string(kvkCatalogName) + (record.boolValue(kvkExclusiveCatalog) ? "!" : ""));
    });
    return rows;
  }
  bool validFor(const std::string& folderName, const std::string& catalog) {
    Pack request;
    request.put(kvkExclusiveFolder, folderName);
    if (!catalog.empty()) request.put(kvkCatalogName, catalog);
    return send(request, kVaultIsValidForExclusiveCatalog).ok;
  }
};

TEST_F(CatalogLists, OneCatalogHoldsAFolderExclusively) {
  EXPECT_FALSE(validFor("Ex", "")) << "a folder without a list";
  makeExclusive("Mine", "A");
  EXPECT_EQ(std::vector<std::string>{"A!"}, listOf("Mine"));
  EXPECT_EQ(0, claim("Mine", "B", false));
  EXPECT_EQ(0, claim("Mine", "A", true));
  EXPECT_EQ((std::vector<std::string>{"B", "A!"}), listOf("Mine")) << "a catalog's record is replaced at the end";
  EXPECT_EQ(kvLibErrRefused, claim("Mine", "B", true));
  EXPECT_EQ(-1, claim("Missing", "A", true)) << "a folder that does not exist";

  Pack asked;
  asked.put(kvkExclusiveFolder, "Mine");
  auto holder = send(asked, kVaultGetExclusiveCatalogInfo);
  ASSERT_TRUE(holder.ok);
  EXPECT_EQ("A", holder.answer.string(kvkCatalogName));
  EXPECT_EQ("10.0.0.1", holder.answer.string(kvkCatalogAddress));

  EXPECT_FALSE(validFor("Mine", "A")) << "two records";
  Pack remove;
  remove.put(kvkExclusiveFolder, "Mine").put(kvkCatalogName, "B").put(kvkCatalogAddress, "");
  ASSERT_TRUE(send(remove, kVaultRemoveCatalogInfo).ok);
  EXPECT_TRUE(validFor("Mine", "A"));
  EXPECT_FALSE(validFor("Mine", "C"));
  EXPECT_TRUE(validFor("Mine", ""));
}

TEST_F(CatalogLists, AnExclusiveFolderStartsWithAnEmptyList) {
  Pack request = about("Fresh");
  request.putBool(kvkUseVaultFolder, true).put(kvkCatalogName, "A").put(kvkSubFolder, "ignored");
  auto created = send(request, kVaultCreateNewAsset);
  ASSERT_TRUE(created.ok);
  EXPECT_EQ("", created.answer.string(kvkSubFolder));
  EXPECT_TRUE(std::filesystem::exists(path("Fresh/VaultFolderInfo.xml")));
  EXPECT_TRUE(validFor("Fresh", "B"));
  EXPECT_TRUE(listOf("Fresh").empty());
  EXPECT_TRUE(server.isVault3Folder(osFileSpec(path("Fresh").c_str())));

  Pack odd = about("a:b");
  odd.putBool(kvkUseVaultFolder, true).put(kvkCatalogName, "A");
  ASSERT_EQ("a_b", send(odd, kVaultCreateNewAsset).answer.string(kvkName));
  EXPECT_EQ(0, claim("a:b", "A", true)) << "a named folder is found with its characters replaced";
  EXPECT_EQ(std::vector<std::string>{"A!"}, listOf("a_b"));
}

TEST_F(CatalogLists, AMemberOfAContainerGetsItsListInItsOwnFolder) {
  createAsset("box");
  checkIn("box", "1");
  Pack member = about("box");
  member.put(kvkSubAssetName, "inner").put(kvkCatalogName, "A");
  auto created = send(member, kVaultCreateNewAsset);
  ASSERT_TRUE(created.ok);
  EXPECT_EQ("inner", created.answer.string(kvkSubAssetName));
  EXPECT_TRUE(std::filesystem::exists(path("box/00000001/inner/VaultFolderInfo.xml")));
}

TEST_F(CatalogLists, FolderInformationIsStoredAsGiven) {
  Pack noAdmin;
  noAdmin.put(kvkExclusiveFolder, "Ex").put(kvkUser, "bob");
  unsigned char** given = nullptr;
  ASSERT_EQ(1, upkNewList(&given));
  Pack record;
  record.put(kvkCatalogName, "Z").put(kvkCatalogAddress, "");
  upkListAppendPack(given, record.pack);
  upkRecPutPack(noAdmin.pack, kvkFolderInfo, given);
  upkDispose(given);
  EXPECT_EQ(unsigned(kvErrNoAdminPermission), send(noAdmin, kVaultSetFolderInfo).error);

  VaultUser admin("root");
  admin.serverPermissions = {"$VaultAdmin"};
  AsUser as(&admin);
  Pack missing;
  missing.put(kvkExclusiveFolder, "Ex");
  EXPECT_EQ(unsigned(kvLibErrRefused), send(missing, kVaultSetFolderInfo).error);
  ASSERT_TRUE(send(noAdmin, kVaultSetFolderInfo).ok);
  EXPECT_EQ(std::vector<std::string>{"Z"}, listOf("Ex"));

  folder.writeFile("vault/Ex/VaultFolderInfo.xml", "<not pack xml");
  EXPECT_EQ(std::vector<std::string>{"<unreadable>"}, listOf("Ex"));
  EXPECT_NE(0, claim("Ex", "A", false)) << "a damaged list is not overwritten";
  EXPECT_EQ("<not pack xml", TestFolder::read(path("Ex/VaultFolderInfo.xml")));
  folder.writeFile("vault/Ex/VaultFolderInfo.xml",
                   "<?xml version=\"1.0\"?><reco xmlns=\"http://ns.example/none\"/>");
  EXPECT_EQ(std::vector<std::string>{"<unreadable>"}, listOf("Ex"));
  takeError();
}

TEST_F(CatalogLists, TheAssetListWalksSubFoldersButNotOtherCatalogsFolders) {
  createAsset("top.tif");
  checkIn("top.tif", "1");
  folder.makeFolder("vault/Sub");
  folder.makeFolder("vault/Sub/Deeper");
  for (const char* name : {"vault/Sub/s.tif", "vault/Sub/Deeper/d.tif", "vault/.hidden"}) {
    folder.makeFolder(name);
    folder.writeFile(std::string(name) + "/00000001.info", "");
  }
  makeExclusive("Mine", "A");
  folder.makeFolder("vault/Mine/m.tif");
  folder.writeFile("vault/Mine/m.tif/00000001.info", "");
  checkIn("top.tif", "2");
  folder.makeFolder("vault/top.tif/00000001");  // inside an asset: never entered
  folder.makeFolder("vault/top.tif/00000001/inner.tif");
  folder.writeFile("vault/top.tif/00000001/inner.tif/00000001.info", "");

  Pack all;
  all.put(kvkServer, "srv").put(kvkCatalogName, "A").put(kvkUser, "anna");
  auto reply = send(all, kVaultGetAssetList);
  ASSERT_TRUE(reply.ok);
  const std::vector<u32> shown = {kvkFolder, kvkAsset, kvkServer, kvkUser, kvkExclusiveFolder};
  EXPECT_EQ((std::vector<std::string>{"Sub/Deeper|d.tif|srv|anna|-", "Sub|s.tif|srv|anna|-", "|top.tif|srv|anna|-"}),
            recordsOf(reply.answer.pack, kvkAssetList, shown));

  Pack own;
  own.put(kvkServer, "srv").put(kvkCatalogName, "A").put(kvkUser, "anna").put(kvkExclusiveFolder, "Mine");
  EXPECT_EQ(std::vector<std::string>{"|m.tif|srv|anna|Mine"},
            recordsOf(send(own, kVaultGetAssetList).answer.pack, kvkAssetList, shown));
  Pack other;
  other.put(kvkServer, "srv").put(kvkCatalogName, "B").put(kvkUser, "anna").put(kvkExclusiveFolder, "Mine");
  EXPECT_EQ(std::vector<std::string>{"Mine|m.tif|srv|anna|-"},
            recordsOf(send(other, kVaultGetAssetList).answer.pack, kvkAssetList, shown));
  Pack incomplete;
  incomplete.put(kvkServer, "srv").put(kvkUser, "anna");
  EXPECT_EQ(1003u, send(incomplete, kVaultGetAssetList).error);
}

TEST_F(CatalogLists, TheFolderListNamesSubFoldersAndTheirCatalogs) {
  createAsset("top.tif");
  checkIn("top.tif", "1");
  makeExclusive("Mine", "A");
  folder.makeFolder("vault/Plain");
  Pack request;
  auto reply = send(request, kVaultGetFolderList);
  ASSERT_TRUE(reply.ok);
  const std::vector<u32> shown = {kvkSubFolder, kvkCatalogName, kvkCatalogAddress};
  EXPECT_EQ((std::vector<std::string>{"Ex|-|-", "Mine|A|10.0.0.1", "Plain|-|-"}),
            recordsOf(reply.answer.pack, kvkAssetList, shown));
  request.putBool(kvkOnlyListedFolders, true);
  EXPECT_EQ(std::vector<std::string>{"Mine|A|10.0.0.1"},
            recordsOf(send(request, kVaultGetFolderList).answer.pack, kvkAssetList, shown));
}

}  // namespace vault_catalog_lists_test
