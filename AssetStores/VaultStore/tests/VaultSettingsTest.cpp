// The vault server's settings: defaults, the settings requests, the move
// of a flat vault into its sub-folder, and where new assets go in each
// sub-folder mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "VaultErrors.h"
#include "VaultServerFixture.h"

namespace vault_settings_test {

using vault_test::AsUser;
using vault_test::MemoryOptions;
using vault_test::Pack;
using vault_test::entriesOf;
using vault_test::takeError;
using vault_test::text;
using vault_test::VaultServerTest;
using vault_test::VaultUser;

class VaultSettings : public VaultServerTest {
 protected:
  VaultSettings() { admin.serverPermissions = {"$VaultAdmin"}; }
  // A SetServerSettings request of an administrator, active on the vault.
  Pack change() {
    Pack request;
    request.putBool(kvkActive, true).put(kvkFolder, vault);
    return request;
  }
  VaultUser admin{"root"};
};

TEST(VaultSettingsDefaults, NoStoredOptionsReadAsTheDefaults) {
  MemoryOptions options;
  CVaultServer server;
  server.initialize(&options);
  tServerSettings settings;
  EXPECT_EQ(1, server.getSettings(&settings));
  EXPECT_EQ(0, settings.vaultFolderValid);
  EXPECT_EQ(0, settings.activateServer);
  EXPECT_EQ(0, settings.subFolderMode);
  EXPECT_EQ("Vault", settings.manualSubFolder.getUTF8String()) << "the module's default sub-folder name";
  EXPECT_EQ(7, settings.autoFolderDays);
  EXPECT_EQ(200, settings.autoFolderAssets);
  EXPECT_EQ(0, settings.limitVersions);
  EXPECT_EQ(7, settings.numVersions);
  EXPECT_EQ(1, settings.keepOldestVersion);
}

TEST_F(VaultSettings, AFreshServerIsSetUpThroughItsRequests) {
  options.integers.clear();
  options.strings.clear();
  Pack asset = about("x.tif");
  EXPECT_EQ(unsigned(kvErrNotAFolder), send(asset, kVaultCreateNewAsset).error);
  AsUser as(&admin);
  Pack setUp = change();
  ASSERT_TRUE(send(setUp, kVaultSetServerSettings).ok);
  EXPECT_EQ(vault, options.strings[CXString(OID_VaultFolder).getUTF8String()]);
  EXPECT_EQ(1, options.integer(OID_VaultActivateServer));
  EXPECT_TRUE(send(asset, kVaultCreateNewAsset).ok);
}

TEST_F(VaultSettings, GetServerSettingsAnswersEveryItem) {
  options.set(OID_VaultSubFolderMode, 3);
  options.set(OID_VaultAutoFolderAssets, 50);
  auto reply = send(kVaultGetServerSettings);
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(vault, reply.answer.string(kvkFolder));
  EXPECT_TRUE(reply.answer.boolValue(kvkFolderValid));
  EXPECT_TRUE(reply.answer.boolValue(kvkActive));
  EXPECT_EQ(3, reply.answer.longValue(kvkSubFolderMode));
  EXPECT_EQ("Vault", reply.answer.string(kvkSubFolder));
  EXPECT_EQ(7, reply.answer.longValue(kvkAutoFolderDays));
  EXPECT_EQ(50, reply.answer.longValue(kvkAutoFolderAssets));
  EXPECT_FALSE(reply.answer.boolValue(kvkLimitVersions));
  EXPECT_EQ(7, reply.answer.longValue(kvkNumVersions));
  EXPECT_TRUE(reply.answer.boolValue(kvkKeepOldest));
}

TEST_F(VaultSettings, AFolderThatIsNoFolderDeactivatesTheServer) {
  AsUser as(&admin);
  Pack request = change();
  request.put(kvkFolder, folder.path("missing"));
  auto reply = send(request, kVaultSetServerSettings);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(unsigned(kvErrNotAFolder), reply.error);
  EXPECT_EQ(0, options.integer(OID_VaultActivateServer));
  EXPECT_EQ(vault, options.strings[CXString(OID_VaultFolder).getUTF8String()]) << "the old folder stays stored";

  Pack noActive;
  noActive.put(kvkFolder, vault);
  EXPECT_FALSE(send(noActive, kVaultSetServerSettings).ok);
}

TEST_F(VaultSettings, SettingsAreStored) {
  AsUser as(&admin);
  Pack request = change();
  request.putLong(kvkAutoFolderDays, 3).putBool(kvkLimitVersions, true).putLong(kvkNumVersions, 4).putBool(
      kvkKeepOldest, false);
  request.putBytes(kvkAutoFolderAssets, "unreadable as a number");
  ASSERT_TRUE(send(request, kVaultSetServerSettings).ok);
  EXPECT_EQ(1, options.integer(OID_VaultActivateServer));
  EXPECT_EQ(3, options.integer(OID_VaultAutoFolderDays));
  EXPECT_EQ(1, options.integer(OID_VaultLimitVersions));
  EXPECT_EQ(4, options.integer(OID_VaultNumVersions));
  EXPECT_EQ(0, options.integer(OID_VaultKeepOldestVersion));
}

TEST_F(VaultSettings, AFlatVaultMovesIntoTheDefaultSubFolder) {
  createAsset("a.tif");
  checkIn("a.tif", "one");
  createAsset("Vault");  // an asset with the sub-folder's name
  checkIn("Vault", "one");
  folder.makeFolder("vault/Ex");
  Pack exclusive;
  exclusive.putLong(kvkServerVersion, 4).put(kvkName, "b.tif").put(kvkExclusiveFolder, "Ex");
  {
    AsUser as(&admin);
    // The exclusive folder needs a readable list first.
    Pack list;
    list.put(kvkExclusiveFolder, "Ex");
    unsigned char** empty = nullptr;
    upkNewList(&empty);
    upkRecPutPack(list.pack, kvkFolderInfo, empty);
    upkDispose(empty);
    ASSERT_TRUE(send(list, kVaultSetFolderInfo).ok);
  }
  ASSERT_TRUE(send(exclusive, kVaultCreateNewAsset).ok);
  exclusive.put(kvkCheckInUser, "anna").putLong(kvkCheckInDate, 1).put(kvkComment, "one");
  ASSERT_TRUE(send(exclusive, kVaultCreateNewAssetVersion).ok);
  checkIn("a.tif", "two");

  AsUser as(&admin);
  Pack request = change();
  request.putLong(kvkSubFolderMode, 1);
  auto reply = send(request, kVaultSetServerSettings);
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ((std::vector<std::string>{"Ex", "Vault"}), entriesOf(vault));
  EXPECT_EQ((std::vector<std::string>{"Vault", "a.tif"}), entriesOf(path("Vault")));
  EXPECT_EQ(std::vector<std::string>{"00000001.info"}, entriesOf(path("Vault/Vault")));
  EXPECT_EQ((std::vector<std::string>{"Vault", "VaultFolderInfo.xml"}), entriesOf(path("Ex")));
  EXPECT_EQ(std::vector<std::string>{"b.tif"}, entriesOf(path("Ex/Vault")));
  EXPECT_EQ(1, options.integer(OID_VaultSubFolderMode));
  Pack found = about("a.tif");
  EXPECT_EQ(2, send(found, kVaultGetMaxVersion).answer.longValue(kvkVersion)) << "found in its new place";

  Pack back = change();
  back.putLong(kvkSubFolderMode, 0);
  EXPECT_EQ(unsigned(kvLibErrRefused), send(back, kVaultSetServerSettings).error);
  Pack badName = change();
  badName.putLong(kvkSubFolderMode, 1).put(kvkSubFolder, "a:b");
  EXPECT_EQ(unsigned(kvErrCannotCreateFolder), send(badName, kVaultSetServerSettings).error);
}

TEST_F(VaultSettings, AVaultAlreadyKeptInSubFoldersIsNotMovedAgain) {
  folder.makeFolder("vault/Old");
  folder.makeFolder("vault/Old/x.tif");
  folder.writeFile("vault/Old/x.tif/00000001.info", "");
  AsUser as(&admin);
  Pack request = change();
  request.putLong(kvkSubFolderMode, 1).put(kvkSubFolder, "Old");
  ASSERT_TRUE(send(request, kVaultSetServerSettings).ok);
  EXPECT_EQ(std::vector<std::string>{"Old"}, entriesOf(vault)) << "no default sub-folder made";
  EXPECT_EQ(1, options.integer(OID_VaultSubFolderMode));
  Pack found = about("x.tif");
  EXPECT_EQ(1, send(found, kVaultGetMaxVersion).answer.longValue(kvkVersion));
}

TEST_F(VaultSettings, NewAssetsFillGeneratedSubFoldersByCount) {
  options.set(OID_VaultSubFolderMode, 3);
  options.set(OID_VaultAutoFolderAssets, 2);
  folder.makeFolder("vault/2020-01-01_00-00-00");
  folder.makeFolder("vault/2020-01-01_00-00-00/one");
  folder.makeFolder("vault/2024-01-05_9-30-00");  // 18 bytes: not generated
  Pack request = about("x.tif");
  auto first = send(request, kVaultCreateNewAsset);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ("2020-01-01_00-00-00", first.answer.string(kvkSubFolder)) << "the newest still has room";
  auto second = send(request, kVaultCreateNewAsset);
  const std::string started = second.answer.string(kvkSubFolder);
  EXPECT_NE("2020-01-01_00-00-00", started) << "a full folder starts a new one";
  EXPECT_EQ(19u, started.size());
  EXPECT_TRUE(std::filesystem::is_directory(path(started + "/x.tif")));
}

TEST_F(VaultSettings, NewAssetsGoIntoTheNewestGeneratedSubFolderForSomeDays) {
  options.set(OID_VaultSubFolderMode, 2);
  options.set(OID_VaultAutoFolderDays, 7);
  folder.makeFolder("vault/2020-01-01_00-00-00");
  Pack request = about("y.tif");
  auto fresh = send(request, kVaultCreateNewAsset);
  const std::string started = fresh.answer.string(kvkSubFolder);
  EXPECT_NE("2020-01-01_00-00-00", started) << "older than seven days";
  EXPECT_EQ(started, send(request, kVaultCreateNewAsset).answer.string(kvkSubFolder)) << "a recent one is kept";
  CXString latest;
  unsigned int time = 0;
  EXPECT_EQ(1, server.getLatestGeneratedSubDirName(osFileSpec(vault.c_str()), CXString(), &latest, &time));
  EXPECT_EQ(started, latest.getUTF8String());
  EXPECT_NE(0u, time);
}

// A count below 1 would have the limit remove every check-in's new version:
// such a request is refused whole, before any of its settings is stored.
TEST_F(VaultSettings, KeepingFewerThanOneVersionIsRefused) {
  struct tCase {
    int32 kept;
    bool stored;
  };
  const tCase cases[] = {{0, false}, {-1, false}, {INT32_MIN, false}, {1, true}, {INT32_MAX, true}};
  AsUser as(&admin);
  for (const tCase& c : cases) {
    options.set(OID_VaultNumVersions, 7);
    options.set(OID_VaultAutoFolderDays, 7);
    options.set(OID_VaultLimitVersions, 0);
    Pack request = change();
    request.putLong(kvkNumVersions, c.kept).putLong(kvkAutoFolderDays, 3).putBool(kvkLimitVersions, true);
    const auto reply = send(request, kVaultSetServerSettings);
    EXPECT_EQ(c.stored, reply.ok) << c.kept;
    EXPECT_EQ(c.stored ? 0u : unsigned(kvLibErrRefused), reply.error) << c.kept;
    EXPECT_EQ(c.stored ? c.kept : 7, options.integer(OID_VaultNumVersions)) << c.kept;
    EXPECT_EQ(c.stored ? 3 : 7, options.integer(OID_VaultAutoFolderDays)) << c.kept;
    EXPECT_EQ(c.stored ? 1 : 0, options.integer(OID_VaultLimitVersions)) << c.kept;
  }
}

}  // namespace vault_settings_test
