// The version side of vault accesses: check-in from a file, copies of
// vault assets with their versions, thumbnails, rollback and moves.

#include <gtest/gtest.h>

#include "VaultErrors.h"
#include "VaultStoreFixture.h"

namespace vault_test {
namespace {

class VaultVersionsTest : public VaultStoreTest {
 protected:
  static CInterfacePtr<IAssetAccessVersions> versions(IAssetAccess* access) {
    return part<IAssetAccessVersions>(access, IID_IAssetAccessVersions);
  }
  // The comments of the asset's versions, oldest first.
  static std::vector<std::string> comments(IAssetAccess* access) {
    std::vector<std::string> found;
    CInterfacePtr<IAssetAccessVersions> list = versions(access);
    u32 count = 0, inUse = 0;
    list->getVersion(&inUse);
    if (list->countVersions(&count) != kcomSuccess) return {"<failed>"};
    for (u32 index = 0; index < count; ++index) {
      u32 version = 0, date = 0;
      unsigned short *user = nullptr, *comment = nullptr;
      list->getIndVersion(index, &version);
      list->useVersion(version);
      if (list->getVersionInfo(&date, &user, &comment) != kcomSuccess) return {"<failed>"};
      uStringDispose(user);
      found.push_back(takeText(comment));
    }
    list->useVersion(inUse);
    return found;
  }
  // An asset with three versions holding "one", "two", "three".
  tAccess threeVersions(const std::string& name) {
    folder.writeFile(name, "one");
    tAccess asset = checkedIn(file(name));
    CInterfacePtr<IAssetAccessVersions> list = versions(asset);
    list->setVersionInfo(10, units("anna"), units("one"));
    for (const char* content : {"two", "three"}) {
      folder.writeFile(name, content);
      EXPECT_EQ(kcomSuccess, list->checkIn(file(name), 20, units("anna"), units(content)));
    }
    return asset;
  }
};

TEST_F(VaultVersionsTest, ACheckInAddsTheNextVersionUnderTheAssetsOwnName) {
  tAccess asset = threeVersions("report.txt");
  ASSERT_TRUE(asset);
  u32 inUse = 0, max = 0;
  versions(asset)->getVersion(&inUse);
  part<IVault_StoreAssetAccess>(asset, IID_IVault_StoreAssetAccess)->getMaxVersion(&max);
  EXPECT_EQ(3u, inUse);
  EXPECT_EQ(3u, max);
  EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), comments(asset));
  EXPECT_EQ("three", data(asset));

  // A file of another name checked in keeps the vault asset's name; the
  // check-in adds the version, stores its information and writes its data
  // through one server stream.
  folder.writeFile("other name.txt", "four");
  tAccess otherName = file("other name.txt");
  remote.clear();
  ASSERT_EQ(kcomSuccess, versions(asset)->checkIn(otherName, 30, units("anna"), units("four")));
  std::vector<int32> changes;
  for (const LoopbackRemoteModule::Sent& one : remote.sent) {
    if (one.request != kVaultGetAssetInfo) changes.push_back(one.request);
  }
  EXPECT_EQ((std::vector<int32>{kVaultCreateNewAssetVersion, kVaultSetAssetInfo, kVaultOpenAssetStream}), changes);
  EXPECT_EQ("four", data(asset));
  unsigned short* original = nullptr;
  part<IAssetAccess2>(asset, IID_IAssetAccess2)->getAssetOriginalName(&original);
  EXPECT_EQ("report.txt", takeText(original));

  u32 version = 0;
  EXPECT_EQ(kcomFailure, versions(asset)->getIndVersion(4, &version));
  EXPECT_EQ(u32(kvLibErrRefused), takeError());
  EXPECT_EQ(kcomSuccess, versions(asset)->undoCheckOut());
}

TEST_F(VaultVersionsTest, ACopyFromAnotherServerBringsTheVersionsInUse) {
  tAccess source = threeVersions("history.txt");
  ASSERT_TRUE(source);
  remote.reachable.insert("other.example");
  const auto copyInto = [&](u32 sourceVersion) {
    versions(source)->useVersion(sourceVersion);
    folder.writeFile("blank.txt", "");
    tAccess made = checkedIn(file("blank.txt"));
    tAccess target = vault(assetName(made), subDirOf(made), "", "other.example");
    EXPECT_EQ(kcomSuccess, target->copyFrom(source));
    return target;
  };
  tAccess all = copyInto(0);
  EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), comments(all));
  versions(all)->useVersion(0);
  EXPECT_EQ("three", data(all));
  versions(all)->useVersion(1);
  EXPECT_EQ("one", data(all));
  EXPECT_EQ(0, remote.count(kVaultCopyAssetVersion)) << "the servers differ by name";

  tAccess one = copyInto(2);
  EXPECT_EQ((std::vector<std::string>{"two"}), comments(one));
  EXPECT_EQ("two", data(one));
}

TEST_F(VaultVersionsTest, ThumbnailsAreCutToTheBufferAndReportTheirSize) {
  tAccess asset = threeVersions("thumbs.txt");
  CInterfacePtr<IAssetAccessVersions3> thumbs = part<IAssetAccessVersions3>(asset, IID_IAssetAccessVersions3);
  char picture[] = "0123456789";
  ASSERT_EQ(kcomSuccess, thumbs->setThumbnailData(2, picture, 10));
  char buffer[4] = {};
  u32 size = 0;
  ASSERT_EQ(kcomSuccess, thumbs->getThumbnailData(2, buffer, 4, &size));
  EXPECT_EQ(10u, size);
  EXPECT_EQ("0123", std::string(buffer, 4));
  ASSERT_EQ(kcomSuccess, thumbs->getThumbnailDataSize(1, &size));
  EXPECT_EQ(0u, size);
  u32 inUse = 0;
  versions(asset)->getVersion(&inUse);
  EXPECT_EQ(3u, inUse) << "the thumbnail calls leave the version in use";
}

TEST_F(VaultVersionsTest, ARollbackRestoresAnOldVersionAsTheNewest) {
  tAccess asset = threeVersions("undo.txt");
  CInterfacePtr<IAssetAccessVersions4> back = part<IAssetAccessVersions4>(asset, IID_IAssetAccessVersions4);
  EXPECT_EQ(kcomFailure, back->rollback(nullptr, 0));
  EXPECT_EQ(u32(kvLibErrRefused), takeError());
  ASSERT_EQ(kcomSuccess, back->rollback(nullptr, 1));
  u32 inUse = 0, max = 0;
  versions(asset)->getVersion(&inUse);
  EXPECT_EQ(3u, inUse);
  part<IVault_StoreAssetAccess>(asset, IID_IVault_StoreAssetAccess)->getMaxVersion(&max);
  EXPECT_EQ(4u, max);
  versions(asset)->useVersion(0);
  EXPECT_EQ("one", data(asset));
}

TEST_F(VaultVersionsTest, OnlyAVaultAssetOfTheSameServerIsMovedByTheServer) {
  folder.writeFile("loose.txt", "x");
  tAccess target = checkedIn(file("loose.txt"));
  EXPECT_EQ(kcomNotImplemented, part<IAssetAccess2>(target, IID_IAssetAccess2)->moveFrom(file("loose.txt")));

  tAccess source = threeVersions("moved.txt");
  const std::string sourceName = assetName(source);
  ASSERT_EQ(kcomSuccess, part<IAssetAccess2>(target, IID_IAssetAccess2)->moveFrom(source));
  EXPECT_EQ(1, remote.count(kVaultCopyAssetVersion));
  EXPECT_EQ("three", data(target));
}

TEST_F(VaultVersionsTest, ACheckOutCopiesTheVersionInUseIntoTheTarget) {
  tAccess asset = threeVersions("out.txt");
  versions(asset)->useVersion(2);
  folder.makeFolder("work");
  tAccess copy;
  ASSERT_EQ(kcomSuccess, file("work")->createRelatedAsset(ID_AssetRelationContains, 0, asset, &copy));
  ASSERT_EQ(kcomSuccess, versions(asset)->checkOut(copy));
  EXPECT_EQ("two", data(copy));
}

}  // namespace
}  // namespace vault_test
