// Vault references made through the plug-in: the names they hold, their
// saved bytes, display strings, comparisons and the accesses they resolve
// to.

#include <gtest/gtest.h>

#include "VaultAccessErrors.h"
#include "VaultErrors.h"
#include "VaultStoreFixture.h"
#include "comsComponentsFactory.h"

namespace vault_test {
namespace {

class VaultAssetRefTest : public VaultStoreTest {
 protected:
  CInterfacePtr<IAssetRef> refOf(IAssetAccess* access) {
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomSuccess, store->createAssetRef(access, &ref));
    return ref;
  }
  // The record's items as the saved bytes hold them.
  static Pack saved(IAssetRef* ref) {
    CInterfacePtr<IDataStream> stream;
    createMemoryStreamInstance(&stream);
    EXPECT_EQ(kcomSuccess, ref->saveToStream(stream));
    Pack record;
    unsigned char** read = nullptr;
    if (vuStreamToNewPack(stream, &read)) record.reset(read);
    return record;
  }
  static CInterfacePtr<IVault_StoreAssetRef4> exclusiveOf(IAssetRef* ref) {
    return part<IVault_StoreAssetRef4>(ref, IID_IVault_StoreAssetRef4);
  }
};

TEST_F(VaultAssetRefTest, AReferenceHoldsTheFullFolderPathAndNoVersion) {
  folder.makeFolder("vault/E");
  folder.makeFolder("vault/E/F");
  CVaultClient c = client();
  c.setExclusiveSubDirName(text("E"));
  c.setSubDirName(text("F"));
  CXString subDir, name = text("pic.jpg");
  ASSERT_EQ(1, c.createNewAsset(&subDir, &name));
  tAccess asset = vault(name.getUTF8String(), "F", "E");
  ASSERT_TRUE(asset);
  Pack record = saved(refOf(asset));
  EXPECT_EQ("vault.example", record.string(kvkServer));
  EXPECT_EQ("anna", record.string(kvkUser));
  EXPECT_EQ(name.getUTF8String(), record.string(kvkAsset));
  EXPECT_EQ("E", record.string(kvkExclusiveFolder));
  EXPECT_EQ("E/F", record.string(kvkFolder));
  EXPECT_EQ("10.1.2.3", record.string("ASvr"_4cc)) << "the second name the manager knows";
  EXPECT_FALSE(record.has(kvkVersion));

  Pack root = saved(refOf(vault()));
  EXPECT_FALSE(root.has(kvkFolder));
  EXPECT_FALSE(root.has(kvkExclusiveFolder));
  EXPECT_FALSE(root.has(kvkAsset));
  int same = 1;
  ASSERT_EQ(kcomSuccess, refOf(vault())->isSameAsset(refOf(vault()), tAssetResolvingMode(0), &same));
  EXPECT_EQ(1, same);
  ASSERT_EQ(kcomSuccess, refOf(vault())->isSameAsset(refOf(asset), tAssetResolvingMode(0), &same));
  EXPECT_EQ(0, same);
}

TEST_F(VaultAssetRefTest, TheExclusiveSubFolderPrefixesTheFolderPathOnce) {
  struct Case {
    const char* folderBefore;
    const char* exclusive;
    const char* folderAfter;
  };
  const Case cases[] = {
      {"", "E", "E"}, {"F", "E", "E/F"}, {"E", "E", "E"}, {"E/F", "E", "E/F"}, {"EF", "E", "E/EF"},
  };
  for (const Case& one : cases) {
    CInterfacePtr<IAssetRef> ref = refOf(vault());
    part<IVault_StoreAssetRef3>(ref, IID_IVault_StoreAssetRef3)->setSubDirName(units(one.folderBefore));
    exclusiveOf(ref)->setExclusiveSubDirName(units(one.exclusive));
    exclusiveOf(ref)->setExclusiveSubDirName(units(one.exclusive));
    unsigned short* folderPath = nullptr;
    ASSERT_EQ(kcomSuccess, part<IVault_StoreAssetRef3>(ref, IID_IVault_StoreAssetRef3)->getSubDirName(&folderPath));
    EXPECT_EQ(one.folderAfter, takeText(folderPath)) << one.folderBefore;
  }
}

TEST_F(VaultAssetRefTest, EmptyNamesRemoveTheirItems) {
  CInterfacePtr<IAssetRef> ref = refOf(vault("x.txt", "F"));
  CInterfacePtr<IVault_StoreAssetRef> names = part<IVault_StoreAssetRef>(ref, IID_IVault_StoreAssetRef);
  ASSERT_EQ(kcomSuccess, names->setAssetName(units("")));
  ASSERT_EQ(kcomSuccess, part<IVault_StoreAssetRef3>(ref, IID_IVault_StoreAssetRef3)->setSubDirName(units("")));
  EXPECT_EQ(0u, takeError()) << "removing absent items records nothing";
  Pack record = saved(ref);
  EXPECT_FALSE(record.has(kvkAsset));
  EXPECT_FALSE(record.has(kvkFolder));
  unsigned short* asset = nullptr;
  ASSERT_EQ(kcomSuccess, names->getAssetName(&asset));
  EXPECT_EQ("", takeText(asset));
}

TEST_F(VaultAssetRefTest, TheDisplayStringNamesServerFolderAndAsset) {
  const auto shown = [&](IAssetRef* ref) {
    unsigned short *storeText = nullptr, *location = nullptr;
    EXPECT_EQ(kcomSuccess, ref->getDisplayString(&storeText, &location));
    EXPECT_EQ("Vault", takeText(storeText));
    return takeText(location);
  };
  EXPECT_EQ("vault.example", shown(refOf(vault())));
  folder.makeFolder("vault/F");
  EXPECT_EQ("vault.example, F", shown(refOf(vault("", "F"))));
  CInterfacePtr<IAssetRef> withAsset = refOf(vault());
  part<IVault_StoreAssetRef3>(withAsset, IID_IVault_StoreAssetRef3)->setSubDirName(units("F"));
  part<IVault_StoreAssetRef>(withAsset, IID_IVault_StoreAssetRef)->setAssetName(units("a.txt"));
  EXPECT_EQ("vault.example, F, a.txt", shown(withAsset));
}

TEST_F(VaultAssetRefTest, SavedBytesLoadBackAndTruncatedBytesChangeNothing) {
  CInterfacePtr<IAssetRef> ref = refOf(vault("", "F"));
  CInterfacePtr<IDataStream> stream;
  createMemoryStreamInstance(&stream);
  ASSERT_EQ(kcomSuccess, ref->saveToStream(stream));
  CInterfacePtr<IAssetRef> loaded;
  stream->setPos(0);
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(stream, &loaded));
  int same = 0;
  ASSERT_EQ(kcomSuccess, loaded->isSameAsset(ref, tAssetResolvingMode(0), &same));
  EXPECT_EQ(1, same);

  u64 size = 0;
  stream->getSize(&size);
  ASSERT_EQ(kcomSuccess, stream->setSize(size - 3));
  CInterfacePtr<IAssetRef> other = refOf(vault("", "G"));
  EXPECT_EQ(kcomFailure, other->loadFromStream(stream));
  EXPECT_EQ(u32(kvErrBadReference), takeError());
  EXPECT_EQ("G", saved(other).string(kvkFolder));
}

TEST_F(VaultAssetRefTest, AFolderReferenceContainsTheAssetsOfItsServer) {
  remote.alternates["elsewhere.example"] = "10.9.9.9";
  CInterfacePtr<IAssetRef3> folderRef = part<IAssetRef3>(refOf(vault()), IID_IAssetRef3);
  int contained = 0;
  ASSERT_EQ(kcomSuccess, folderRef->containsAsset(refOf(vault("a.txt")), &contained));
  EXPECT_EQ(1, contained);
  ASSERT_EQ(kcomSuccess, folderRef->containsAsset(refOf(vault("a.txt", "", "", "elsewhere.example")), &contained));
  EXPECT_EQ(0, contained);
  ASSERT_EQ(kcomSuccess,
            part<IAssetRef3>(refOf(vault("b.txt")), IID_IAssetRef3)->containsAsset(refOf(vault("a.txt")), &contained));
  EXPECT_EQ(0, contained) << "an asset reference contains nothing";
}

TEST_F(VaultAssetRefTest, AReferenceResolvesOnlyWhileItsAssetExists) {
  tAccess asset = vault(storedAsset("kept.txt", "kept"));
  CInterfacePtr<IAssetRef> ref = refOf(asset);
  tAccess resolved;
  ASSERT_EQ(kcomSuccess, ref->getAccess(0, nullptr, &resolved));
  EXPECT_EQ("kept", data(resolved));
  ASSERT_EQ(kcomSuccess, asset->deleteAsset());
  EXPECT_EQ(kcomFailure, ref->getAccess(0, nullptr, &resolved));
  EXPECT_EQ(u32(kvErrAssetNotVerified), takeError());
}

}  // namespace
}  // namespace vault_test
