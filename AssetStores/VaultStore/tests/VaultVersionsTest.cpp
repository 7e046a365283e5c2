// The version side of vault accesses: check-in from a file, failed and
// cancelled check-ins, copies of vault assets with their versions,
// thumbnails, rollback and moves.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CutShortAsset.h"
#include "ISetProgress.h"
#include "VaultAccessErrors.h"
#include "VaultErrors.h"
#include "VaultStoreFixture.h"
#include "oslSystemLog.h"

namespace vault_test {
namespace {

// The block a content copy moves at a time.
constexpr u64 kCopyBlock = 65536;

// While it lives, the progress of every copy is one whose user cancels at
// the first question (the transport tests' own, from their module).
class CancellingProgress {
 public:
  CancellingProgress() {
    const osFileSpec classes(TRANSPORT_TEST_CLASSES);
    EXPECT_EQ(1, comregUnregister(&CLSID_CProgressDialog));
    EXPECT_EQ(1, comregRegister(&classes, &CLSID_CProgressDialog, nullptr, nullptr, 0, nullptr));
  }
  ~CancellingProgress() {
    const osFileSpec components(ERROR_CLASSES_MODULE);
    EXPECT_EQ(1, comregUnregister(&CLSID_CProgressDialog));
    EXPECT_EQ(1, comregRegister(&components, &CLSID_CProgressDialog, nullptr, nullptr, 0, nullptr));
  }
  CancellingProgress(const CancellingProgress&) = delete;
  CancellingProgress& operator=(const CancellingProgress&) = delete;
};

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
  // The folder that holds the asset's versions.
  std::string assetFolder(IAssetAccess* asset) {
    return folder.path("vault/" + subDirOf(asset) + "/" + assetName(asset));
  }
  // An asset that the vault made and that has no version yet.
  tAccess newAsset(const std::string& name) {
    CVaultClient vaultRoot = client();
    CXString subDir, made = text(name);
    EXPECT_EQ(1, vaultRoot.createNewAsset(&subDir, &made));
    return vault(made.getUTF8String(), subDir.getUTF8String());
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

// A check-in whose copy fails or is cancelled leaves the asset as it was:
// its versions and their files, the version in use, and the newest content
// a check-out hands out. Only a new asset's first version stays; every
// failure is reported.
TEST_F(VaultVersionsTest, AFailedCheckInLeavesTheAssetAsItWas) {
  folder.writeFile("big.txt", std::string(kCopyBlock + 1000, 'b'));
  CCutShortAsset cutShort(file("big.txt"), kCopyBlock);
  const tAccess plain = file("big.txt");
  const tAccess versioned = threeVersions("history.txt");
  versions(versioned)->useVersion(0);  // all its versions are copied
  // The versioned source's second version can no longer be read.
  ASSERT_TRUE(std::filesystem::remove(assetFolder(versioned) + "/00000002.data"));
  // Targets are named through a second server name, so that a versioned
  // source is copied version by version and not by the server.
  remote.reachable.insert("other.example");

  struct tCase {
    const char* what;
    bool newAsset;
    IAssetAccess* source;
    bool cancel;
    tResultCode result;
    std::vector<std::string> comments;
  };
  const tCase cases[] = {
      {"the source fails after its first block", false, &cutShort, false, kcomFailure, {"one", "two", "three"}},
      {"the user cancels after the first block", false, plain, true, kvResultCancelled, {"one", "two", "three"}},
      {"a versioned source fails at its second version", false, versioned, false, kcomFailure,
       {"one", "two", "three"}},
      {"the first check-in of a new asset fails", true, &cutShort, false, kcomFailure, {"broken"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tAccess target = c.newAsset ? newAsset("fresh.txt") : threeVersions("target.txt");
    target = vault(assetName(target), subDirOf(target), "", "other.example");
    const std::vector<std::string> before = entriesOf(assetFolder(target));
    {
      std::unique_ptr<CancellingProgress> cancelling(c.cancel ? new CancellingProgress : nullptr);
      EXPECT_EQ(c.result, versions(target)->checkIn(c.source, 40, units("anna"), units("broken")));
    }
    const unsigned error = takeError();
    if (c.cancel) {
      EXPECT_EQ(1u, error) << "the user's cancel";
    }
    EXPECT_EQ(c.comments, comments(target));
    u32 inUse = 9;
    versions(target)->getVersion(&inUse);
    EXPECT_EQ(0u, inUse) << "the version in use goes back";
    if (c.newAsset) continue;
    EXPECT_EQ(before, entriesOf(assetFolder(target))) << "nothing is left of the new versions";
    folder.makeFolder("work");
    tAccess copy;
    ASSERT_EQ(kcomSuccess, file("work")->createRelatedAsset(ID_AssetRelationContains, 0, target, &copy));
    ASSERT_EQ(kcomSuccess, versions(target)->checkOut(copy));
    EXPECT_EQ("three", data(copy));
    EXPECT_EQ(kcomSuccess, copy->deleteAsset());
  }
}

// A new version that cannot be removed again stays, and the system log
// tells which; the caller still gets the check-in's failure, not the
// removal's.
TEST_F(VaultVersionsTest, ANewVersionThatCannotBeTakenBackIsLogged) {
  folder.writeFile("big.txt", std::string(kCopyBlock + 1000, 'b'));
  CCutShortAsset cutShort(file("big.txt"), kCopyBlock);
  const tAccess target = threeVersions("kept.txt");
  remote.refused.insert(kVaultDeleteAsset);
  const std::string logFile = folder.path("events.log");
  const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(1, oslLogToFileDes(unsigned(fd)));
  EXPECT_EQ(kcomFailure, versions(target)->checkIn(&cutShort, 40, units("anna"), units("broken")));
  oslLogToFileDes(0xFFFF);  // not a descriptor: back to the system log
  EXPECT_NE(LoopbackRemoteModule::kRefusal, takeError());
  EXPECT_EQ(1, remote.count(kVaultDeleteAsset));
  EXPECT_EQ("Error: Vault asset " + assetName(target) + ": version 4 of a failed check-in or copy could not be removed\n",
            TestFolder::read(logFile));
  u32 inUse = 0;
  versions(target)->getVersion(&inUse);
  EXPECT_EQ(3u, inUse) << "the version in use goes back all the same";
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
