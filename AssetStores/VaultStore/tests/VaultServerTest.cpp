// The vault server answering requests as a client sends them: the
// envelope, permissions, asset addresses, versions and their files, the
// stream requests, history, rollback, renaming and copying.

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "IRemoteModule.h"
#include "StreamList.h"
#include "VaultErrors.h"
#include "VaultServerFixture.h"

namespace vault_server_test {

using vault_test::AsUser;
using vault_test::Pack;
using vault_test::entriesOf;
using vault_test::takeError;
using vault_test::text;
using vault_test::VaultServerTest;
using vault_test::VaultUser;

TEST_F(VaultServerTest, TheEnvelopeCarriesOnePackEachWay) {
  CInterfacePtr<IDataStream> in, out;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&in));
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&out));
  EXPECT_EQ(0, server.handleMessage(in, out)) << "an empty request stream";
  takeError();

  Pack noID;
  noID.put(kvkUser, "anna");
  ASSERT_EQ(1, vuPackToStream(noID.pack, in));
  EXPECT_EQ(0, server.handleMessage(in, out)) << "a request without a number";
  EXPECT_EQ(1003u, takeError());

  // A later client's request number; the answer stream held more before.
  ASSERT_EQ(kcomSuccess, out->write(std::string(64, 'x').data(), 64));
  Pack later;
  later.putLong(kvkRequestID, 30);
  ASSERT_EQ(1, vuPackToStream(later.pack, in));
  ASSERT_EQ(1, server.handleMessage(in, out));
  u64 size = 0;
  out->getSize(&size);
  EXPECT_EQ(8u, size) << "exactly an empty record";

  const auto version = send(kVaultGetServerVersion);
  ASSERT_TRUE(version.ok);
  EXPECT_EQ(4, version.answer.longValue(kvkServerVersion));
}

TEST_F(VaultServerTest, PermissionsFollowTheServerPermissionOfTheUser) {
  EXPECT_EQ(3, send(kVaultVerifyUser).answer.longValue(kvkPermissions)) << "no user context";
  Pack settings;
  settings.put(kvkUser, "guest").putBool(kvkActive, true).put(kvkFolder, vault);
  const auto refused = send(settings, kVaultSetServerSettings);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(unsigned(kvErrNoAdminPermission), refused.error);

  VaultUser plain("bob");
  {
    AsUser as(&plain);
    EXPECT_EQ(3, send(kVaultVerifyUser).answer.longValue(kvkPermissions));
  }
  VaultUser admin("root");
  admin.serverPermissions = {"$VaultAdmin"};
  AsUser as(&admin);
  EXPECT_EQ(7, send(kVaultVerifyUser).answer.longValue(kvkPermissions));
  EXPECT_TRUE(send(settings, kVaultSetServerSettings).ok);
}

TEST_F(VaultServerTest, AnInactiveOrMissingVaultServesNoAsset) {
  options.set(OID_VaultActivateServer, 0);
  Pack request = about("x.tif");
  EXPECT_EQ(unsigned(kvErrNotActive), send(request, kVaultCreateNewAsset).error);
  options.set(OID_VaultActivateServer, 1);
  options.set(OID_VaultFolder, folder.path("gone"));
  EXPECT_EQ(unsigned(kvErrNotAFolder), send(request, kVaultCreateNewAsset).error);
}

TEST_F(VaultServerTest, NewAssetsGetUniqueFolders) {
  EXPECT_EQ("x.tif", createAsset("x.tif"));
  EXPECT_EQ("x1.tif", createAsset("x.tif"));
  EXPECT_TRUE(std::filesystem::is_directory(path("x1.tif")));
}

TEST_F(VaultServerTest, ConcurrentCreationsOfOneNameGetDistinctFolders) {
  constexpr int kThreads = 8;
  std::vector<std::string> names(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      Pack request = about("same.tif");
      auto reply = send(request, kVaultCreateNewAsset);
      names[size_t(i)] = reply.ok ? reply.answer.string(kvkName) : "<error " + std::to_string(reply.error) + ">";
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names.end(), std::unique(names.begin(), names.end())) << "every request made its own folder";
  EXPECT_EQ(size_t(kThreads), entriesOf(vault).size());
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "same.tif"));
}

TEST_F(VaultServerTest, FolderNamesThatClimbOutOfTheVaultAreRefused) {
  folder.makeFolder("outside");
  folder.writeFile("outside/00000001.info", "");
  const struct {
    u32 key;
    const char* value;
  } cases[] = {{kvkName, "../outside"},       {kvkSubFolder, ".."},           {kvkExclusiveFolder, "../.."},
               {kvkSubAssetFolder, "a\\..\\.."}, {kvkSubAssetName, "x/../../.."}, {kvkSourceName, "../outside"}};
  for (const auto& c : cases) {
    for (int32 id : {kVaultCreateNewAsset, kVaultGetMaxVersion, kVaultDeleteAsset, kVaultCopyAssetVersion}) {
      Pack request = about("inside.tif");
      request.put(c.key, c.value).put(kvkSourceName, "inside.tif");
      if (c.key == kvkSourceName) request.put(c.key, c.value);
      EXPECT_EQ(unsigned(kvLibErrRefused), send(request, id).error) << c.value << " in request " << id;
    }
  }
  EXPECT_TRUE(entriesOf(vault).empty());
  EXPECT_EQ((std::vector<std::string>{"00000001.info"}), entriesOf(folder.path("outside")));
  Pack dotted = about("..x.tif");
  EXPECT_TRUE(send(dotted, kVaultCreateNewAsset).ok) << "dots inside a name are a name";
}

// The file system takes a NUL as a name's end: "Sub" NUL "x" would stand
// for "Sub", and each numbered namesake for the same folder.
TEST_F(VaultServerTest, FolderNamesHoldingANulAreRefused) {
  const unsigned short units[] = {'S', 'u', 'b', 0, 'x'};
  CXString name;
  name.setUChars(units, 5, 0);
  for (u32 key : {kvkName, kvkSubFolder, kvkExclusiveFolder}) {
    Pack request = about("inside.tif");
    upkRecPutCXString(request.pack, key, name);
    EXPECT_EQ(unsigned(kvLibErrRefused), send(request, kVaultCreateNewAsset).error) << "key " << key;
  }
  EXPECT_TRUE(entriesOf(vault).empty());
}

TEST_F(VaultServerTest, ManualSubFolderModePlacesAssetsAndNeedsACurrentClient) {
  options.set(OID_VaultSubFolderMode, 1);
  options.set(OID_VaultManualSubFolder, "Archive");
  Pack request = about("x.tif");
  auto created = send(request, kVaultCreateNewAsset);
  ASSERT_TRUE(created.ok);
  EXPECT_EQ("Archive", created.answer.string(kvkSubFolder));
  EXPECT_EQ("x.tif", created.answer.string(kvkName));
  EXPECT_EQ("x1.tif", send(request, kVaultCreateNewAsset).answer.string(kvkName));
  EXPECT_TRUE(std::filesystem::is_directory(path("Archive/x1.tif")));

  EXPECT_EQ(1, checkIn("x.tif", "first")) << "found through the manual sub-folder";
  Pack old;
  old.put(kvkName, "x.tif");
  EXPECT_EQ(unsigned(kvErrOldClient), send(old, kVaultGetMaxVersion).error);
  old.put(kvkSubFolder, "Archive");
  EXPECT_EQ(1, send(old, kVaultGetMaxVersion).answer.longValue(kvkVersion)) << "a named sub-folder is enough";
}

TEST_F(VaultServerTest, CheckInsNumberVersionsAndKeepTheirHistory) {
  ASSERT_EQ("a.tif", createAsset("a.tif"));
  Pack request = about("a.tif");
  EXPECT_EQ(0, send(request, kVaultGetMaxVersion).answer.longValue(kvkVersion));
  EXPECT_EQ(1, checkIn("a.tif", "one", 10));
  EXPECT_EQ(2, checkIn("a.tif", "two", 20));
  EXPECT_EQ(3, checkIn("a.tif", "three", 30));
  EXPECT_EQ(3, send(request, kVaultGetMaxVersion).answer.longValue(kvkVersion));
  EXPECT_EQ(3, send(request, kVaultCountVersions).answer.longValue(kvkVersion));

  Pack incomplete = about("a.tif");
  incomplete.put(kvkCheckInUser, "anna").putLong(kvkCheckInDate, 1);
  EXPECT_FALSE(send(incomplete, kVaultCreateNewAssetVersion).ok) << "without a comment";
  EXPECT_FALSE(std::filesystem::exists(path("a.tif/00000004.info"))) << "no half-made version stays";

  auto history = send(request, kVaultGetAssetHistory);
  ASSERT_TRUE(history.ok);
  std::vector<std::string> rows;
  vault_test::forEachListRecord(history.answer.pack, kvkHistory, [&](const Pack& record) {
    rows.push_back(std::to_string(record.longValue(kvkVersion)) + " " + record.string(kvkComment) + " " +
                   record.string(kvkCheckInUser) + " " + std::to_string(record.longValue(kvkCheckInDate)));
  });
  EXPECT_EQ((std::vector<std::string>{"1 one anna 10", "2 two anna 20", "3 three anna 30"}), rows)
      << "ascending whatever the listing order";
}

TEST_F(VaultServerTest, InformationIsSetAndAnsweredPerVersion) {
  createAsset("b.tif");
  checkIn("b.tif", "one");
  Pack noInfo = about("b.tif");
  noInfo.putLong(kvkVersion, 5);
  auto empty = send(noInfo, kVaultGetAssetInfo);
  ASSERT_TRUE(empty.ok) << "a version without information file";
  EXPECT_EQ(0u, empty.answer.count());

  Pack set = about("b.tif");
  set.put(kvkExtension, "tif").put(kvkFileType, "TIFF").putLong(kvkCreationDate, 7).put(kvkDisplayName, "B.tif");
  set.putBytes(kvkThumbnail, "thumb").putBool(kvkHasDataStream, true).put(kvkComment, "changed");
  ASSERT_TRUE(send(set, kVaultSetAssetInfo).ok);
  auto info = send(set, kVaultGetAssetInfo);
  ASSERT_TRUE(info.ok);
  EXPECT_EQ("tif", info.answer.string(kvkExtension));
  EXPECT_EQ("TIFF", info.answer.string(kvkFileType));
  EXPECT_EQ(7, info.answer.longValue(kvkCreationDate));
  EXPECT_EQ("B.tif", info.answer.string(kvkDisplayName));
  EXPECT_TRUE(info.answer.boolValue(kvkHasDataStream));
  EXPECT_FALSE(info.answer.has(kvkComment)) << "check-in keys are not asset information";
  u32 type = 0;
  ASSERT_EQ(1, upkRecGetItemInfo(info.answer.pack, kvkThumbnail, &type, nullptr));
  EXPECT_EQ("Byte"_4cc, type);

  folder.writeFile("vault/b.tif/00000001.info", "not a pack at all");
  auto unreadable = send(set, kVaultGetAssetInfo);
  EXPECT_TRUE(unreadable.ok);
  EXPECT_EQ(0u, unreadable.answer.count());
}

TEST_F(VaultServerTest, VersionFilesAreWrittenSizedAndRead) {
  createAsset("c.tif");
  Pack sized = about("c.tif");
  sized.putBool(kvkResourceFork, false).putInt64(kvkSize, 5);
  ASSERT_TRUE(send(sized, kVaultSetAssetStreamSize).ok);
  EXPECT_EQ(5u, std::filesystem::file_size(path("c.tif/00000001.data")));
  Pack max = about("c.tif");
  EXPECT_EQ(0, send(max, kVaultGetMaxVersion).answer.longValue(kvkVersion)) << "no information file yet";

  checkIn("c.tif", "one");
  writeData("c.tif", 1, "data bytes");
  writeData("c.tif", 1, "fork", true);
  EXPECT_EQ("data bytes", readData("c.tif", 1));
  EXPECT_EQ("fork", readData("c.tif", 1, true));
  EXPECT_EQ("data bytes", readData("c.tif", 0)) << "version 0 is the newest";
  EXPECT_EQ("<no file>", readData("c.tif", 2));

  Pack beyond = about("c.tif");
  beyond.putBool(kvkResourceFork, false).putInt64(kvkPosition, 4).putInt64(kvkSize, 1ll << 40);
  auto refused = send(beyond, kVaultReadAssetStream);
  EXPECT_FALSE(refused.ok) << "a count beyond the file allocates nothing";
  EXPECT_NE(0u, refused.error);
  Pack missingKeys = about("c.tif");
  missingKeys.putBool(kvkResourceFork, false);
  EXPECT_EQ(1003u, send(missingKeys, kVaultReadAssetStream).error);
}

TEST_F(VaultServerTest, DeletingTheLastVersionRemovesTheAssetAndItsEmptySubFolder) {
  options.set(OID_VaultSubFolderMode, 1);
  options.set(OID_VaultManualSubFolder, "Archive");
  createAsset("d.tif");
  checkIn("d.tif", "one");
  checkIn("d.tif", "two");
  writeData("d.tif", 2, "two");
  Pack second = about("d.tif");
  second.putLong(kvkVersion, 2);
  ASSERT_TRUE(send(second, kVaultDeleteAsset).ok);
  EXPECT_EQ(std::vector<std::string>{"00000001.info"}, entriesOf(path("Archive/d.tif")));
  Pack first = about("d.tif");
  first.putLong(kvkVersion, 1);
  ASSERT_TRUE(send(first, kVaultDeleteAsset).ok);
  EXPECT_TRUE(entriesOf(vault).empty()) << "the emptied sub-folder goes too";
  EXPECT_FALSE(send(first, kVaultDeleteAsset).ok) << "a missing asset";
}

TEST_F(VaultServerTest, AClientStreamIsClosedWhenItsVersionIsDeleted) {
  createAsset("e.tif");
  checkIn("e.tif", "one");
  checkIn("e.tif", "two");
  Pack open = about("e.tif");
  open.putLong(kvkRequestID, kVaultOpenAssetStream).putLong(kvkVersion, 1).putBool(kvkResourceFork, false);
  CInterfacePtr<IDataStream> in;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&in));
  ASSERT_EQ(1, vuPackToStream(open.pack, in));
  IDataStream* opened = nullptr;
  ASSERT_EQ(1, server.handleOpenDataStream(_GUID(), nullptr, in, 1, &opened));
  CInterfacePtr<IDataStream> stream;
  stream = opened;
  opened->Release();
  ASSERT_EQ(kcomSuccess, stream->write("abc", 3));
  EXPECT_EQ("abc", readData("e.tif", 1));

  Pack remove = about("e.tif");
  remove.putLong(kvkVersion, 1);
  ASSERT_TRUE(send(remove, kVaultDeleteAsset).ok);
  EXPECT_EQ(kcomFailure, stream->write("d", 1));
  EXPECT_EQ(unsigned(kvErrCannotList), takeError());
  stream = nullptr;

  Pack other = about("e.tif");
  other.putLong(kvkRequestID, kVaultGetMaxVersion);
  ASSERT_EQ(1, vuPackToStream(other.pack, in));
  EXPECT_EQ(0, server.handleOpenDataStream(_GUID(), nullptr, in, 0, &opened));
  EXPECT_EQ(unsigned(kvLibErrRefused), takeError());
}

TEST_F(VaultServerTest, RollbackCopiesAnOldVersionAsTheNewest) {
  createAsset("f.tif");
  checkIn("f.tif", "one", 10);
  writeData("f.tif", 1, "old content");
  checkIn("f.tif", "two", 20);
  writeData("f.tif", 2, "new content");
  for (int32 version : {0, 2}) {
    Pack refused = about("f.tif");
    refused.putLong(kvkVersion, version);
    EXPECT_EQ(unsigned(kvLibErrRefused), send(refused, kVaultRollback).error) << version;
  }
  Pack noVersion = about("f.tif");
  EXPECT_EQ(unsigned(kvLibErrRefused), send(noVersion, kVaultRollback).error);
  EXPECT_FALSE(std::filesystem::exists(path("f.tif/00000003.info")));

  Pack rollback = about("f.tif");
  rollback.putLong(kvkVersion, 1).putLong(kvkCheckInDate, 99);
  ASSERT_TRUE(send(rollback, kVaultRollback).ok);
  EXPECT_EQ("old content", readData("f.tif", 3));
  Pack info = about("f.tif");
  auto history = send(info, kVaultGetAssetHistory);
  unsigned char** last = nullptr;
  unsigned char** list = nullptr;
  ASSERT_EQ(1, upkRecGetPack(history.answer.pack, kvkHistory, &list));
  ASSERT_EQ(1, upkListGetIndPack(list, 2, &last));
  Pack record;
  record.reset(last);
  upkDispose(list);
  EXPECT_EQ(3, record.longValue(kvkVersion));
  EXPECT_EQ("one", record.string(kvkComment));
  EXPECT_EQ(99, record.longValue(kvkCheckInDate));
}

TEST_F(VaultServerTest, TheVersionLimitKeepsTheOldestAndTheNewest) {
  options.set(OID_VaultLimitVersions, 1);
  options.set(OID_VaultNumVersions, 3);
  options.set(OID_VaultKeepOldestVersion, 1);
  createAsset("g.tif");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(i, checkIn("g.tif", "v"));
  EXPECT_EQ((std::vector<std::string>{"00000001.info", "00000003.info", "00000004.info", "00000005.info"}),
            entriesOf(path("g.tif")));
  options.set(OID_VaultKeepOldestVersion, 0);
  checkIn("g.tif", "v");
  EXPECT_EQ((std::vector<std::string>{"00000004.info", "00000005.info", "00000006.info"}), entriesOf(path("g.tif")));
}

// Whatever number is stored, the limit never takes the version a check-in
// has just made: its information stays, the data written next goes into
// it, and the newest version is the one answered.
TEST_F(VaultServerTest, NoStoredLimitRemovesTheVersionJustCheckedIn) {
  struct tCase {
    int32 kept;
    bool keepOldest;
    std::vector<std::string> left;  // after the third check-in
  };
  const tCase cases[] = {
      {0, false, {"00000003.data", "00000003.info"}},
      {-1, false, {"00000003.data", "00000003.info"}},
      {1, false, {"00000003.data", "00000003.info"}},
      {0, true, {"00000001.data", "00000001.info", "00000003.data", "00000003.info"}},
  };
  for (const tCase& c : cases) {
    const std::string what = "kept " + std::to_string(c.kept) + (c.keepOldest ? " and the oldest" : "");
    options.set(OID_VaultLimitVersions, 1);
    options.set(OID_VaultNumVersions, c.kept);
    options.set(OID_VaultKeepOldestVersion, c.keepOldest ? 1 : 0);
    const std::string name = createAsset("limit.tif");
    for (int32 version = 1; version <= 3; ++version) {
      ASSERT_EQ(version, checkIn(name, "v")) << what;
      writeData(name, version, "content " + std::to_string(version));
      EXPECT_EQ("content " + std::to_string(version), readData(name, 0)) << what;
      EXPECT_EQ(version, send(about(name).putLong(kvkVersion, 0), kVaultGetMaxVersion).answer.longValue(kvkVersion))
          << what;
    }
    EXPECT_EQ(c.left, entriesOf(path(name))) << what;
  }
}

TEST_F(VaultServerTest, VerifyAssetTellsWhereTheAssetLies) {
  createAsset("h.tif");
  Pack direct = about("h.tif");
  auto answer = send(direct, kVaultVerifyAsset);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(0u, answer.answer.count());

  folder.makeFolder("vault/Sub");
  Pack inSub = about("i.tif");
  inSub.put(kvkSubFolder, "Sub");
  ASSERT_TRUE(send(inSub, kVaultCreateNewAsset).ok);
  auto sub = send(inSub, kVaultVerifyAsset);
  EXPECT_EQ("Sub", sub.answer.string(kvkSubFolder));

  checkIn("h.tif", "container");
  Pack member = about("h.tif");
  member.put(kvkSubAssetName, "page.pdf").put(kvkSubAssetFolder, "pages");
  folder.makeFolder("vault/h.tif/00000001");
  folder.makeFolder("vault/h.tif/00000001/pages");
  auto created = send(member, kVaultCreateNewAsset);
  ASSERT_TRUE(created.ok);
  EXPECT_EQ("page.pdf", created.answer.string(kvkSubAssetName));
  auto inner = send(member, kVaultVerifyAsset);
  ASSERT_TRUE(inner.ok);
  EXPECT_EQ("00000001/pages", inner.answer.string(kvkSubAssetFolder));
  Pack nothing = about("nothing");
  EXPECT_FALSE(send(nothing, kVaultVerifyAsset).ok);
}

TEST_F(VaultServerTest, RenamingChangesTheStoredNamesOnly) {
  createAsset("j.tif");
  checkIn("j.tif", "one");
  checkIn("j.tif", "two");
  Pack extension = about("j.tif");
  extension.put(kvkExtension, "tif");
  ASSERT_TRUE(send(extension, kVaultSetAssetInfo).ok);
  Pack rename = about("j.tif");
  rename.put(kvkNewName, "Cover.jpeg");
  auto renamed = send(rename, kVaultRenameAsset);
  ASSERT_TRUE(renamed.ok);
  EXPECT_EQ("j.tif", renamed.answer.string(kvkName));
  EXPECT_TRUE(std::filesystem::is_directory(path("j.tif")));
  Pack info = about("j.tif");
  auto newest = send(info, kVaultGetAssetInfo);
  EXPECT_EQ("Cover.jpeg", newest.answer.string(kvkDisplayName));
  EXPECT_EQ("jpeg", newest.answer.string(kvkExtension));
  info.putLong(kvkVersion, 1);
  auto oldest = send(info, kVaultGetAssetInfo);
  EXPECT_EQ("Cover.jpeg", oldest.answer.string(kvkDisplayName));
  EXPECT_FALSE(oldest.answer.has(kvkExtension));
}

TEST_F(VaultServerTest, VersionsAreCopiedOrMovedBetweenAssets) {
  createAsset("src.tif");
  checkIn("src.tif", "s1");
  writeData("src.tif", 1, "s1 data");
  checkIn("src.tif", "s2");
  writeData("src.tif", 2, "s2 data");
  createAsset("dst.tif");
  checkIn("dst.tif", "d1");
  writeData("dst.tif", 1, "d1 data");
  checkIn("dst.tif", "empty");  // no content: taken over by the copy

  Pack copyOne = about("dst.tif");
  copyOne.put(kvkSourceName, "src.tif").putLong(kvkSourceVersion, 2);
  ASSERT_TRUE(send(copyOne, kVaultCopyAssetVersion).ok);
  EXPECT_EQ("s2 data", readData("dst.tif", 2));
  EXPECT_EQ("s2 data", readData("src.tif", 2)) << "copied, not moved";

  Pack moveAll = about("dst.tif");
  moveAll.put(kvkSourceName, "src.tif").putBool(kvkMoveVersions, true);
  ASSERT_TRUE(send(moveAll, kVaultCopyAssetVersion).ok);
  EXPECT_EQ("s1 data", readData("dst.tif", 3));
  EXPECT_EQ("s2 data", readData("dst.tif", 4));
  EXPECT_FALSE(std::filesystem::exists(path("src.tif"))) << "a source moved whole is removed";
  Pack missing = about("dst.tif");
  missing.put(kvkSourceName, "src.tif");
  EXPECT_FALSE(send(missing, kVaultCopyAssetVersion).ok);
}

// The remote module of a client, with the other names of servers it knows.
class RemoteNames final : public IRemoteModule, public IRemoteModule2 {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IRemoteModule2 && offersNames ? static_cast<IRemoteModule2*>(this) : nullptr;
    if (!*out) return kcomNoInterface;
    ++references;
    return kcomSuccess;
  }
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }
  tResultCode selectRemoteModule(_GUID, unsigned short**, unsigned short**, unsigned short**) override {
    return kcomFailure;
  }
  tResultCode sendMessage(unsigned short*, _GUID, IDataStream*, IDataStream**) override { return kcomFailure; }
  tResultCode isRemoteModuleAccessible(unsigned short*, _GUID, int*) override { return kcomFailure; }
  tResultCode getNextRemoteModule(_GUID, unsigned short*, unsigned short**) override { return kcomFailure; }
  tResultCode getAlternateRemoteModuleAddress(unsigned short*, unsigned short** alternate) override {
    if (!answer) return kcomFailure;
    return CXString(answer).getNewUString(alternate) ? kcomSuccess : kcomFailure;
  }
  const char* answer = nullptr;
  bool offersNames = true;
  u32 references = 1;
};

TEST(VaultServerAddresses, RemoteIPAddresses) {
  const struct {
    const char* text;
    bool remote;
    int dotted;
  } cases[] = {{"127.0.0.1", false, 1}, {"0.0.0.0", false, 1}, {"host.example", false, 0},
               {"127.0.0.2", true, 1},  {"10.1.2.3", true, 1}, {"10.1.2", false, 0}};
  for (const auto& c : cases) {
    int dotted = -1;
    EXPECT_EQ(c.remote, CVaultServer::isRemoteIPAddress(text(c.text), &dotted)) << c.text;
    EXPECT_EQ(c.dotted, dotted) << c.text;
  }
  RemoteNames names;
  const struct {
    const char* host;
    const char* alternate;
    int result;
    const char* address;
  } lookups[] = {{"10.0.0.5", nullptr, 1, "10.0.0.5"},
                 {"server", "10.0.0.7", 1, "10.0.0.7"},
                 {"server", "127.0.0.1", 1, "server"},
                 {"server", "server.local", 1, "server.local"},
                 {"server", nullptr, 0, "server"}};
  names.offersNames = true;
  for (const auto& c : lookups) {
    names.answer = c.alternate;
    CXString address;
    EXPECT_EQ(c.result, CVaultServer::getRemoteAddress(&names, text(c.host), &address)) << c.host;
    EXPECT_EQ(c.address, address.getUTF8String()) << c.host;
  }
  names.offersNames = false;
  CXString address;
  EXPECT_EQ(0, CVaultServer::getRemoteAddress(&names, text("server"), &address)) << "no other names known";
  EXPECT_EQ(1u, names.references) << "every reference taken is given back";
}

}  // namespace vault_server_test
