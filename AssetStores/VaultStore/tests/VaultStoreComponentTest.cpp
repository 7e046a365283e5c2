// The vault store component as the asset-store manager meets it, created
// by class ID: its identity, the accesses and references it makes, the
// vault fields it fills and the exclusive-reference check.

#include <gtest/gtest.h>

#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "IAssetStore4.h"
#include "RecordingAssetInformation.h"
#include "VaultStoreFixture.h"
#include "comsComponentsFactory.h"

namespace vault_test {
namespace {

class VaultStoreComponentTest : public VaultStoreTest {};

TEST_F(VaultStoreComponentTest, ItAnswersAsAVaultStoreThatCannotBrowse) {
  unsigned version = 0;
  ASSERT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(1u, version);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(5, &name));
  EXPECT_EQ("Vault Store", takeText(name)) << "a language without the text falls back to the default";
  EXPECT_EQ(1, plugIn->hasSetup());
  struct Case {
    unsigned flags;
    tResultCode answer;
  };
  for (const Case& one : {Case{4, 0}, Case{8, 1}, Case{1, 1}, Case{2, 1}, Case{0, 0}})
    EXPECT_EQ(one.answer, store->canBrowseForAsset(one.flags)) << one.flags;
  tAccess none;
  EXPECT_EQ(kcomFailure, store->browseForAsset(0, nullptr, &none));
  EXPECT_EQ(kcomFailure, as<IAssetStore4>(IID_IAssetStore4)->browseForAsset(4, nullptr, nullptr, &none));
  EXPECT_EQ(kcomFailure, store->canConvertToAssetAccessCollection(nullptr, nullptr));
  unsigned relations = 9;
  ASSERT_EQ(kcomSuccess, store->countSupportedRelations(&relations));
  EXPECT_EQ(0u, relations);
  CInterfacePtr<IUnknown> absent;
  EXPECT_NE(kcomSuccess, plugIn->QueryInterface(IID_IFieldSupport3, reinterpret_cast<void**>(&absent)));
}

TEST_F(VaultStoreComponentTest, ItMakesOnlyVaultAccessesAndReferencesOfThem) {
  tAccess access;
  EXPECT_EQ(kcomNoInterface, store->createAssetAccess(IID_IAssetAccess, 0, &access));
  EXPECT_FALSE(access);
  folder.writeFile("local.txt", "x");
  CInterfacePtr<IAssetRef> ref;
  EXPECT_EQ(kcomNoInterface, store->createAssetRef(file("local.txt"), &ref));
  EXPECT_FALSE(ref);
  ASSERT_EQ(kcomSuccess, store->createAssetRef(vault(), &ref));
  _GUID classID = {};
  ASSERT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&classID));
  EXPECT_TRUE(classID == CLSID_Vault_Store);
}

TEST_F(VaultStoreComponentTest, TheVaultFieldsComeFromTheNewestVersion) {
  RecordingAssetInformation plain;
  folder.writeFile("local.txt", "x");
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(file("local.txt"), &plain));
  EXPECT_EQ(0u, plain.countValues());

  folder.writeFile("three.txt", "1");
  tAccess asset = checkedIn(file("three.txt"));
  for (const char* content : {"22", "333"}) {
    folder.writeFile("three.txt", content);
    part<IAssetAccessVersions>(asset, IID_IAssetAccessVersions)
        ->checkIn(file("three.txt"), 5, units("anna"), units(content));
  }
  RecordingAssetInformation record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(vault(assetName(asset), subDirOf(asset)), &record));
  EXPECT_EQ("three.txt", record.string(g_fidAssetName));
  EXPECT_EQ("vault.example", record.string(g_fidServerName));
  EXPECT_EQ("3", record.string(g_fidAssetModificationID));
  EXPECT_EQ(int(record.date(g_fidAssetCreationDate)), record.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(3, record.integer(g_fidAssetDataSize));
  EXPECT_EQ(3, record.wide(g_fidAssetDataSize64Bit));
  EXPECT_FALSE(record.has(g_fidAssetRsrcSize)) << "no resource fork, no size";
  EXPECT_EQ(0u, takeError());
}

TEST_F(VaultStoreComponentTest, ALargeAssetGivesBothSizeFields) {
  const std::string name = storedAsset("large.bin", "x");
  const u64 large = (u64(5) << 30);
  ASSERT_EQ(1, client(name).setAssetStreamSize(false, large));
  RecordingAssetInformation record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(vault(name), &record));
  EXPECT_EQ(1 << 30, record.integer(g_fidAssetDataSize));
  EXPECT_EQ((long long)large, record.wide(g_fidAssetDataSize64Bit));
}

TEST_F(VaultStoreComponentTest, AnExclusiveReferenceIsCheckedAgainstItsCatalog) {
  CVaultClient c = client();
  CXString created;
  ASSERT_EQ(1, c.createNewExclusiveSubFolder(text("Team"), text("Photos"), &created));
  CVaultClient team = client();
  team.setExclusiveSubDirName(created);
  ASSERT_EQ(1, team.setExclusiveCatalogInfo(text("Photos"), text("10.0.0.7"), 1));
  CInterfacePtr<IAssetRef> ref;
  ASSERT_EQ(kcomSuccess, store->createAssetRef(vault("", "", "Team"), &ref));
  CInterfacePtr<IDataStream> bytes;
  createMemoryStreamInstance(&bytes);
  ASSERT_EQ(kcomSuccess, ref->saveToStream(bytes));
  CInterfacePtr<IAssetStore4> checks = as<IAssetStore4>(IID_IAssetStore4);
  struct Case {
    const char* catalog;
    int valid;
    int exclusive;
  };
  for (const Case& one : {Case{"Photos", 1, 1}, Case{"Other", 1, 0}, Case{"", 1, 1}}) {
    int valid = -1, exclusive = -1;
    ASSERT_EQ(kcomSuccess, checks->validateExclusiveAssetReference(units(one.catalog), bytes, &valid, &exclusive));
    EXPECT_EQ(one.valid, valid) << one.catalog;
    EXPECT_EQ(one.exclusive, exclusive) << one.catalog;
    takeError();
  }
  CInterfacePtr<IDataStream> empty;
  createMemoryStreamInstance(&empty);
  int valid = -1;
  EXPECT_EQ(kcomFailure, checks->validateExclusiveAssetReference(units("Photos"), empty, &valid, nullptr));
  EXPECT_EQ(-1, valid);
  takeError();
}

}  // namespace
}  // namespace vault_test
