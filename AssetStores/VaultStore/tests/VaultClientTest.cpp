// The vault client against the server half through the in-process remote
// module: the address it sends to, the folder names it sends, the caches
// that spare round trips, and the history reads.

#include <gtest/gtest.h>

#include "IAssetAccess.h"
#include "VaultClientFixture.h"
#include "VaultErrors.h"
#include "ommMemory.h"

namespace vault_test {
namespace {

TEST_F(VaultClientTest, AnAlternateThatDiffersOnlyInCaseIsNotTried) {
  CVaultClient c = client();
  c.setServerName(text("Down.example"));
  c.setAlternateServerName(text("down.EXAMPLE"));
  u32 permissions = 0;
  EXPECT_EQ(0, c.verifyUser(&permissions));
  ASSERT_EQ(1u, remote.sent.size());
  EXPECT_EQ("Down.example", remote.sent[0].address);
  EXPECT_EQ(91u, takeError()) << "the transport's error stays";
}

TEST_F(VaultClientTest, AnAnsweringAlternateIsKeptUntilTheServerNameChanges) {
  CVaultClient c = client();
  c.setServerName(text("down.example"));
  c.setAlternateServerName(text("vault.example"));
  u32 permissions = 0;
  ASSERT_EQ(1, c.verifyUser(&permissions));
  EXPECT_EQ(3u, permissions);
  EXPECT_EQ(0u, takeError()) << "the silenced first attempt leaves no error";
  ASSERT_EQ(2u, remote.sent.size());
  EXPECT_EQ("down.example", remote.sent[0].address);
  EXPECT_EQ("vault.example", remote.sent[1].address);

  remote.clear();
  ASSERT_EQ(1, c.verifyUser(&permissions));
  ASSERT_EQ(1u, remote.sent.size());
  EXPECT_EQ("vault.example", remote.sent[0].address);

  // Replacing the name that answered forgets it: the new name goes first.
  remote.clear();
  remote.reachable.insert("new.example");
  c.setAlternateServerName(text("other.example"));
  c.setServerName(text("new.example"));
  ASSERT_EQ(1, c.verifyUser(&permissions));
  ASSERT_EQ(1u, remote.sent.size());
  EXPECT_EQ("new.example", remote.sent[0].address);
}

TEST_F(VaultClientTest, FolderNamesAreSplitIntoTheExclusiveSubFolderAndTheRest) {
  struct Case {
    const char* exclusive;
    const char* subDir;
    const char* wantExclusive;
    const char* wantSubDir;
  };
  const Case cases[] = {
      {"", "A\\B/C", "A", "B/C"}, {"", "Team/Spring/Shoots", "Team", "Spring/Shoots"}, {"", "A", "", "A"},
      {"A", "A", "A", ""},        {"A", "A/B", "A", "B"},                           {"A", "AB/C", "A", "AB/C"},
  };
  for (const Case& one : cases) {
    CVaultClient c = client();
    c.setExclusiveSubDirName(text(one.exclusive));
    c.setSubDirName(text(one.subDir));
    EXPECT_EQ(one.wantExclusive, c.getExclusiveSubDirName().getUTF8String()) << one.exclusive << " " << one.subDir;
    EXPECT_EQ(one.wantSubDir, c.getSubDirName().getUTF8String()) << one.exclusive << " " << one.subDir;
  }
}

TEST_F(VaultClientTest, AServerWithoutAVersionAnswerIsVersionOneAndGetsNoParser) {
  remote.legacyServer = true;
  CVaultClient c = client(storedAsset("old.txt", "0123456789"));
  EXPECT_EQ(1u, c.getServerVersion());
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kcomNotImplemented, c.openAssetParser(0, &parser));
  EXPECT_EQ(0, remote.count(kVaultOpenAssetParser));

  // Its streams are the client's window stream over read requests.
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, c.openAssetStream(false, 0, &stream));
  EXPECT_EQ(0, remote.count(kVaultOpenAssetStream));
  EXPECT_EQ("0123456789", readAll(stream));
  EXPECT_EQ(1, remote.count(kVaultReadAssetStream));
  EXPECT_EQ(1, remote.count(kVaultGetServerVersion)) << "the version is asked once";
}

TEST_F(VaultClientTest, ACheckInMakesTheNextVersionAndTheHistoryFollows) {
  CVaultClient folderClient = client();
  CXString subDir, name = text("photo.jpg");
  ASSERT_EQ(1, folderClient.createNewAsset(&subDir, &name));
  EXPECT_EQ("", subDir.getUTF8String());
  CVaultClient c = client(name.getUTF8String());
  for (u32 version = 1; version <= 3; ++version) {
    ASSERT_EQ(1, c.createNewAssetVersion(100 + version, text("anna"), text("v" + std::to_string(version))));
    EXPECT_EQ(version, c.getVersion());
  }
  u32 max = 0, count = 0, second = 0;
  ASSERT_EQ(1, c.getMaxVersion(&max));
  ASSERT_EQ(1, c.countVersions(&count));
  EXPECT_EQ(3u, max);
  EXPECT_EQ(3u, count);
  ASSERT_EQ(1, c.getIndVersion(1, &second));
  EXPECT_EQ(2u, second);
  EXPECT_EQ(0, c.getIndVersion(3, &second));
  EXPECT_EQ(u32(kvLibErrRefused), takeError());

  c.setVersion(2);
  u32 date = 0;
  CXString user, comment;
  unsigned char** thumbnail = nullptr;
  ASSERT_EQ(1, c.getVersionInfo(&date, &user, &comment, &thumbnail));
  EXPECT_EQ(102u, date);
  EXPECT_EQ("anna", user.getUTF8String());
  EXPECT_EQ("v2", comment.getUTF8String());
  ASSERT_NE(nullptr, thumbnail);
  EXPECT_EQ(0u, ommGetHdlSize(thumbnail));
  ommDisposeHdl(thumbnail);

  // The thumbnail lands in the version's information, with a new history.
  ASSERT_EQ(1, c.setThumbnailData("\x01\x02\x03", 3));
  thumbnail = nullptr;
  ASSERT_EQ(1, c.getVersionInfo(nullptr, nullptr, nullptr, &thumbnail));
  ASSERT_NE(nullptr, thumbnail);
  EXPECT_EQ(3u, ommGetHdlSize(thumbnail));
  ommDisposeHdl(thumbnail);
}

TEST_F(VaultClientTest, AVersionMissingFromTheHistoryIsRefused) {
  CVaultClient c = client(storedAsset("five.txt", "x"));
  for (int i = 2; i <= 5; ++i) ASSERT_EQ(1, c.createNewAssetVersion(100, text("anna"), text("more")));
  c.setVersion(7);
  CXString user;
  EXPECT_EQ(0, c.getVersionInfo(nullptr, &user, nullptr, nullptr));
  EXPECT_EQ(u32(kvLibErrRefused), takeError());

  remote.clear();
  c.setVersion(0);
  EXPECT_EQ(0, c.rollback());
  EXPECT_EQ(u32(kvLibErrRefused), takeError());
  EXPECT_TRUE(remote.sent.empty()) << "no rollback of version 0 is sent";

  c.setVersion(2);
  ASSERT_EQ(1, c.rollback());
  u32 max = 0;
  ASSERT_EQ(1, c.getMaxVersion(&max));
  EXPECT_EQ(6u, max);
}

TEST_F(VaultClientTest, AssetInformationIsAskedOnceUntilItGoesStale) {
  CVaultClient c = client(storedAsset("info.txt", "x"));
  ASSERT_EQ(1, c.setAssetInfo(11, 22, text("txt"), text("TEXT"), text("ttxt"), text("Info.txt"), true));
  u32 created = 0, modified = 0;
  CXString extension, original;
  bool hasData = false;
  ASSERT_EQ(1, c.getAssetInfo(&created, &modified, &extension, nullptr, nullptr, &original, &hasData));
  ASSERT_EQ(1, c.getAssetInfo(&created, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(1, remote.count(kVaultGetAssetInfo));
  EXPECT_EQ(11u, created);
  EXPECT_EQ(22u, modified);
  EXPECT_EQ("txt", extension.getUTF8String());
  EXPECT_EQ("Info.txt", original.getUTF8String());
  EXPECT_TRUE(hasData);

  c.setVersion(1);
  ASSERT_EQ(1, c.getAssetInfo(&created, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(2, remote.count(kVaultGetAssetInfo));
}

TEST_F(VaultClientTest, AFailedDeleteStillDropsTheCaches) {
  CVaultClient c = client(storedAsset("gone.txt", "x"));
  ASSERT_EQ(1, c.getAssetHistory());
  ASSERT_EQ(1, c.getAssetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  remote.reachable.clear();
  EXPECT_EQ(0, c.deleteAsset());
  takeError();
  remote.reachable.insert("vault.example");
  remote.clear();
  ASSERT_EQ(1, c.getAssetHistory());
  ASSERT_EQ(1, c.getAssetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(1, remote.count(kVaultGetAssetHistory));
  EXPECT_EQ(1, remote.count(kVaultGetAssetInfo));
}

TEST_F(VaultClientTest, ServerStreamsReadAndWriteTheVersionFiles) {
  CVaultClient c = client(storedAsset("data.bin", "server stream"));
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, c.openAssetStream(false, 0, &stream));
  EXPECT_EQ(1, remote.count(kVaultOpenAssetStream));
  EXPECT_EQ("server stream", readAll(stream));

  CVaultClient other = client("data.bin");
  ASSERT_EQ(1, other.verifyAsset());
  u64 size = 0;
  ASSERT_EQ(1, other.getAssetStreamSize(false, &size));
  EXPECT_EQ(13u, size);
  EXPECT_EQ(0, client("nothing.bin").verifyAsset());
}

TEST_F(VaultClientTest, ARenameKeepsTheFolderNameAndShowsTheNewName) {
  CVaultClient c = client(storedAsset("old name.txt", "x"));
  const std::string folderName = c.getAssetName().getUTF8String();
  ASSERT_EQ(1, c.renameAsset(text("new name.txt")));
  EXPECT_EQ(folderName, c.getAssetName().getUTF8String());
  CXString original;
  ASSERT_EQ(1, client(folderName).getAssetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, &original, nullptr));
  EXPECT_EQ("new name.txt", original.getUTF8String());
}

TEST_F(VaultClientTest, ExclusiveCatalogsBindAFolderToOneCatalog) {
  remote.alternates["cat.example"] = "192.168.1.9";
  CVaultClient folderClient = client();
  CXString created;
  ASSERT_EQ(1, folderClient.createNewExclusiveSubFolder(text("Team"), text("Photos"), &created));
  EXPECT_EQ("Team", created.getUTF8String());
  EXPECT_EQ(1, client().existsExclusiveSubFolder(created));
  EXPECT_EQ(0, client().existsExclusiveSubFolder(text("Nobody")));
  CVaultClient team = client();
  team.setExclusiveSubDirName(created);
  ASSERT_EQ(1, team.setExclusiveCatalogInfo(text("Photos"), text("cat.example"), 1));
  CXString catalog, address;
  ASSERT_EQ(1, team.getExclusiveCatalogInfo(&catalog, &address));
  EXPECT_EQ("Photos", catalog.getUTF8String());
  EXPECT_EQ("192.168.1.9", address.getUTF8String()) << "the address in the form the server can reach";
  EXPECT_EQ(1, team.isValidForExclusiveCatalog(text("Photos")));
  EXPECT_EQ(0, team.isValidForExclusiveCatalog(text("Other")));
  takeError();
  ASSERT_EQ(1, team.removeCatalogInfo(text("Photos"), text("192.168.1.9")));

  // Without the remote module's second addresses no numeric form is known.
  remote.offersAlternates = false;
  EXPECT_EQ(0, team.setExclusiveCatalogInfo(text("Photos"), text("cat.example"), 1));
  takeError();
}

}  // namespace
}  // namespace vault_test
