// The remote file manager: its server sink over a private folder tree,
// the volume "vol" with sub-folders, a file, a link out of the volume and
// a dangling link, called as an administrator and as an ordinary user;
// and its client proxy over loopback TCP (DataStreamTestSupport.h's
// managers), whose listing is compared with what ls and stat report.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "DataStreamTestSupport.h"
#include "IPack.h"
#include "IRemoteFileManager.h"
#include "IUserInfo.h"
#include "TestErrors.h"
#include "assetstoremgr/RemoteFileManagerClient.h"
#include "assetstoremgr/RemoteFileManagerProtocol.h"
#include "assetstoremgr/RemoteFileManagerServer.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

typedef std::set<std::string> tNames;

// What a shell command prints, its last line feed dropped.
std::string commandOutput(const std::string& command) {
  std::string text;
  if (FILE* const pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, read);
    pclose(pipe);
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string textOf(IPack* record, u32 key) {
  CXString text;
  return record && succeeded(record->getString(key, &text)) ? text.getUTF8String() : "(none)";
}

tNames namesOf(IPack* list) {
  tNames names;
  unsigned count = 0;
  if (!list || comFailed(list->countItems(&count))) return {"(no list)"};
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    list->getIndPack(i, &record);
    names.insert(textOf(record, krfmNameKey));
  }
  return names;
}

CInterfacePtr<IUserInfo> newUser(const char* login, int administrator) {
  CInterfacePtr<IUserInfo> user;
  EXPECT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)));
  user->setLoginName(CXString(login));
  user->setLoggedIn(administrator);
  return user;
}

class RemoteFileManagerTest : public DataStreamWireTest {
 protected:
  void SetUp() override {
    DataStreamWireTest::SetUp();
    volume = folder.resolvedRoot() + "/vol";
    for (const char* name : {"vol", "vol/a", "vol/b", "outside"}) folder.makeFolder(name);
    folder.writeFile("vol/f.txt", "hello");
    std::filesystem::create_directory_symlink(folder.resolvedRoot() + "/outside", volume + "/out");
    std::filesystem::create_symlink(volume + "/nowhere", volume + "/dangling");
    setVolumes({volume});
    ASSERT_EQ(1, CRemoteFileManagerServer::newObject(&manager)) << takeError();
  }
  IMessageSink* servedObject() override { return manager; }

  // The server's volume list: records of these paths.
  static void setVolumes(const std::vector<std::string>& paths) {
    CInterfacePtr<IPack> list;
    ASSERT_EQ(0, createListPackInstance(&list));
    for (const std::string& path : paths) {
      CInterfacePtr<IPack> record;
      ASSERT_EQ(0, createRecPackInstance(&record));
      record->putString(krfmVolumePathKey, CXString(path.c_str()));
      list->appendPack(record);
    }
    ASSERT_EQ(1, CPrefs().setPrefPack(kprefFavoritesKey, list));
  }

  // The request of `code` with the texts and numbers given, handled for
  // `user`; the reply in *reply.
  tResultCode send(IUserInfo* user, unsigned code, const std::vector<std::pair<u32, std::string>>& texts,
                   const std::vector<std::pair<u32, unsigned>>& numbers = {}, IPack** reply = nullptr) {
    CInterfacePtr<IPack> request, answer;
    EXPECT_EQ(0, createRecPackInstance(&request));
    for (const auto& [key, text] : texts) request->putString(key, CXString(text.c_str()));
    for (const auto& [key, number] : numbers) request->putLong(key, int(number));
    const tResultCode result = manager->handleMessage(user, code, request, nullptr, &answer, nullptr);
    if (reply) *reply = answer.detach();
    return result;
  }
  CInterfacePtr<IPack> list(const std::string& path, unsigned kinds, unsigned fields = 0) {
    CInterfacePtr<IPack> reply;
    EXPECT_EQ(0, send(clerk, krfmListFolderCode, {{krfmPathKey, path}, {krfmFilterKey, "*.jpg"}},
                      {{krfmFieldsKey, fields}, {krfmKindsKey, kinds}}, &reply))
        << path << " " << takeError();
    return reply;
  }
  tResultCode create(IUserInfo* user, const std::string& path, const std::string& wanted, std::string* made,
                     unsigned type = krfmKindFolder) {
    CInterfacePtr<IPack> reply;
    const tResultCode result = send(user, krfmCreateFileCode, {{krfmPathKey, path}, {krfmNewPathKey, wanted}},
                                    {{krfmKindKey, type}, {krfmKindsKey, 0}}, &reply);
    if (made) *made = textOf(reply, krfmNewPathKey);
    return result;
  }
  std::string inVolume(const std::string& name) const { return volume + "/" + name; }
  tNames volumeEntries() const {
    tNames names;
    for (const auto& entry : std::filesystem::directory_iterator(volume)) names.insert(entry.path().filename());
    return names;
  }

  std::string volume;
  CInterfacePtr<IMessageSink> manager;
  CInterfacePtr<IUserInfo> administratorUser = newUser("velmora", 1);
  CInterfacePtr<IUserInfo> clerk = newUser("clerk", 0);
};

// ---- Over the wire

TEST_F(RemoteFileManagerTest, TheClientListsWhatLsAndStatSeeAndGetsTheServersRefusals) {
  connect(true);
  CInterfacePtr<IRemoteFileManager> files;
  ASSERT_EQ(1, CRemoteFileManagerClient::newObject(serverObject, &files)) << takeError();
  unsigned platform = 0;
  ASSERT_EQ(0, files->getPlatform(&platform)) << takeError();
  EXPECT_EQ(1u, platform);
  CXString current;
  ASSERT_EQ(0, files->getCurrentFolder(&current));
  EXPECT_EQ(std::filesystem::current_path().string(), current.getUTF8String());

  CInterfacePtr<IPack> entries;
  CXString filter;
  ASSERT_EQ(0, files->listFolder(CXString(volume.c_str()), 2 | 8 | 32, 3, filter, &entries)) << takeError();
  // ls lists the dangling link too, whose status no one can read.
  tNames listed;
  std::string ls = commandOutput("ls -A '" + volume + "'") + "\n";
  for (size_t end; (end = ls.find('\n')) != std::string::npos; ls.erase(0, end + 1)) {
    if (ls.substr(0, end) != "dangling") listed.insert(ls.substr(0, end));
  }
  EXPECT_EQ(listed, namesOf(entries));
  unsigned count = 0;
  entries->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    ASSERT_EQ(0, entries->getIndPack(i, &record));
    const std::string name = textOf(record, krfmNameKey);
    const std::string stat = commandOutput("stat -L -c '%f %Y %s' '" + inVolume(name) + "'");
    int mode = 0;
    double modified = 0, size = 0;
    ASSERT_EQ(0, record->getLong(krfmAttributesKey, &mode)) << name;
    ASSERT_EQ(0, record->getDouble(krfmModificationDateKey, &modified)) << name;
    ASSERT_EQ(0, record->getDouble(krfmSizeKey, &size)) << name;
    char mine[64];
    snprintf(mine, sizeof mine, "%x %.0f %.0f", unsigned(mode), modified, size);
    EXPECT_EQ(stat, mine) << name;
  }

  CInterfacePtr<IPack> info;
  ASSERT_EQ(0, files->getFileInfo(CXString(inVolume("f.txt").c_str()), &info));
  int kind = 0;
  EXPECT_EQ(0, info->getLong(krfmKindKey, &kind));
  EXPECT_EQ(int(krfmKindFile), kind);

  // The connection's user is no administrator: the server's error comes
  // back, and nothing is made.
  CXString wanted(inVolume("new").c_str());
  EXPECT_EQ(kcomFailure, files->createFile(CXString(inVolume("x").c_str()), krfmKindFolder, 0, &wanted));
  EXPECT_EQ(22u, takeError());
  EXPECT_FALSE(std::filesystem::exists(inVolume("new")));
  EXPECT_EQ(kcomFailure, files->listFolder(CXString(volume.c_str()), 0, 3, filter, nullptr));
  EXPECT_EQ(8u, takeError());

  CInterfacePtr<IRemoteFileManager> unbound;
  EXPECT_EQ(0, CRemoteFileManagerClient::newObject(nullptr, &unbound));
  EXPECT_EQ(75u, takeError());
}

// ---- The server sink

TEST_F(RemoteFileManagerTest, ListingsGiveTheKindsAskedForAndIgnoreATrailingSlash) {
  const struct {
    unsigned kinds;
    tNames names;
  } cases[] = {{krfmKindFolder, {"a", "b", "out"}},
               {krfmKindFile, {"f.txt"}},
               {krfmKindFile | krfmKindFolder, {"a", "b", "out", "f.txt"}},
               {0, {}}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.names, namesOf(list(volume, c.kinds))) << c.kinds;
    EXPECT_EQ(c.names, namesOf(list(volume + "/", c.kinds))) << c.kinds;
  }
}

TEST_F(RemoteFileManagerTest, DetailBitsAddTheirItemsInTheirOrder) {
  const struct {
    unsigned fields;
    std::vector<u32> keys;
  } cases[] = {{0, {krfmNameKey}},
               {krfmDetailKind, {krfmNameKey, krfmKindKey}},
               {63,
                {krfmNameKey, krfmAttributesKey, krfmKindKey, krfmCreationDateKey, krfmModificationDateKey,
                 krfmAccessDateKey, krfmSizeKey}}};
  for (const auto& c : cases) {
    CInterfacePtr<IPack> entries = list(volume, krfmKindFile, c.fields);
    CInterfacePtr<IPack> record;
    ASSERT_EQ(0, entries->getIndPack(0, &record));
    unsigned count = 0;
    record->countItems(&count);
    std::vector<u32> keys(count);
    for (unsigned i = 0; i < count; ++i) record->getIndKey(i, &keys[i]);
    EXPECT_EQ(c.keys, keys) << c.fields;
  }
}

TEST_F(RemoteFileManagerTest, TheVolumesAreTheStoredListAndWithoutOneTheRoot) {
  CInterfacePtr<IPack> volumes;
  ASSERT_EQ(0, send(clerk, krfmListVolumesCode, {}, {}, &volumes));
  CInterfacePtr<IPack> first;
  ASSERT_EQ(0, volumes->getIndPack(0, &first));
  EXPECT_EQ(volume, textOf(first, krfmVolumePathKey));

  ASSERT_EQ(1, CPrefs().prefDeleteValue(kprefFavoritesKey));
  volumes = nullptr;
  ASSERT_EQ(0, send(clerk, krfmListVolumesCode, {}, {}, &volumes));
  unsigned count = 0;
  volumes->countItems(&count);
  ASSERT_EQ(1u, count);
  first = nullptr;
  ASSERT_EQ(0, volumes->getIndPack(0, &first));
  EXPECT_EQ("/", textOf(first, krfmVolumePathKey));
}

TEST_F(RemoteFileManagerTest, AnAdministratorCreatesUnderAUniqueNameAndShapesOnlyFolders) {
  folder.makeFolder("vol/P");
  folder.makeFolder("vol/P (2)");
  std::string made;
  ASSERT_EQ(0, create(administratorUser, inVolume("ignored"), inVolume("P"), &made)) << takeError();
  EXPECT_EQ(inVolume("P (3)"), made);
  EXPECT_TRUE(std::filesystem::is_directory(inVolume("P (3)")));
  EXPECT_FALSE(std::filesystem::exists(inVolume("ignored")));
  ASSERT_EQ(0, create(administratorUser, inVolume("exact"), "", &made)) << takeError();
  EXPECT_EQ(inVolume("exact"), made);
  EXPECT_TRUE(std::filesystem::is_directory(inVolume("exact")));
  EXPECT_EQ(kcomFailure, create(administratorUser, inVolume("file"), "", &made, krfmKindFile));
  EXPECT_EQ(6u, takeError());

  // A plain file, a missing path and the volume itself are not changed.
  for (const std::string& path : {inVolume("f.txt"), inVolume("missing"), volume}) {
    EXPECT_EQ(kcomFailure, send(administratorUser, krfmDeleteFileCode, {{krfmPathKey, path}})) << path;
    EXPECT_EQ(6u, takeError()) << path;
    EXPECT_EQ(kcomFailure,
              send(administratorUser, krfmRenameFileCode, {{krfmPathKey, path}, {krfmNewPathKey, inVolume("r")}}))
        << path;
    EXPECT_EQ(6u, takeError()) << path;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(inVolume("f.txt")));

  folder.writeFile("vol/a/inner.txt", "x");
  EXPECT_EQ(0, send(administratorUser, krfmDeleteFileCode, {{krfmPathKey, inVolume("a")}})) << takeError();
  EXPECT_FALSE(std::filesystem::exists(inVolume("a")));
  EXPECT_EQ(0, send(administratorUser, krfmRenameFileCode, {{krfmPathKey, inVolume("b")}, {krfmNewPathKey, inVolume("c")}}))
      << takeError();
  EXPECT_TRUE(std::filesystem::is_directory(inVolume("c")));
}

TEST_F(RemoteFileManagerTest, AnOrdinaryUserChangesNothingAndGets22) {
  const tNames before = volumeEntries();
  std::string made;
  EXPECT_EQ(kcomFailure, create(clerk, inVolume("new"), "", &made));
  EXPECT_EQ(22u, takeError());
  EXPECT_EQ(kcomFailure, send(clerk, krfmDeleteFileCode, {{krfmPathKey, inVolume("a")}}));
  EXPECT_EQ(22u, takeError());
  EXPECT_EQ(kcomFailure, send(clerk, krfmRenameFileCode, {{krfmPathKey, inVolume("a")}, {krfmNewPathKey, inVolume("z")}}));
  EXPECT_EQ(22u, takeError());
  EXPECT_EQ(kcomFailure, create(nullptr, inVolume("new"), "", &made));
  EXPECT_EQ(22u, takeError());
  EXPECT_EQ(before, volumeEntries());
}

TEST_F(RemoteFileManagerTest, PathsThatLeaveTheVolumesAreRefusedWith6) {
  const std::string outside = folder.resolvedRoot() + "/outside";
  const std::vector<std::pair<unsigned, std::vector<std::pair<u32, std::string>>>> requests = {
      {krfmGetFileInfoCode, {{krfmPathKey, volume + "/../outside"}}},
      {krfmGetFileInfoCode, {{krfmPathKey, inVolume("out")}}},
      {krfmGetFileInfoCode, {{krfmPathKey, "/etc/passwd"}}},
      {krfmDeleteFileCode, {{krfmPathKey, inVolume("out")}}},
      {krfmDeleteFileCode, {{krfmPathKey, volume + "/a/../../outside"}}},
      {krfmRenameFileCode, {{krfmPathKey, inVolume("a")}, {krfmNewPathKey, volume + "/../outside/a"}}},
      {krfmRenameFileCode, {{krfmPathKey, inVolume("a")}, {krfmNewPathKey, inVolume("out/a")}}},
      {krfmCreateFileCode, {{krfmPathKey, inVolume("out/made")}, {krfmNewPathKey, ""}}},
      {krfmCreateFileCode, {{krfmPathKey, inVolume("x")}, {krfmNewPathKey, volume + "/.."}}},
  };
  for (const auto& [code, texts] : requests) {
    EXPECT_EQ(kcomFailure, send(administratorUser, code, texts, {{krfmKindKey, krfmKindFolder}, {krfmKindsKey, 0}}))
        << texts[0].second;
    EXPECT_EQ(6u, takeError()) << texts[0].second;
  }
  CInterfacePtr<IPack> reply;
  EXPECT_EQ(kcomFailure, send(clerk, krfmListFolderCode, {{krfmPathKey, inVolume("out")}, {krfmFilterKey, ""}},
                              {{krfmFieldsKey, 0}, {krfmKindsKey, 3}}, &reply));
  EXPECT_EQ(6u, takeError());
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_TRUE(std::filesystem::is_directory(inVolume("a")));
}

TEST_F(RemoteFileManagerTest, CodesTheSinkDoesNotServeRecord42) {
  for (unsigned code : {"what"_4cc, kmsgPeerGone}) {
    EXPECT_EQ(kcomFailure, send(clerk, code, {}));
    EXPECT_EQ(42u, takeError()) << code;
  }
}

}  // namespace
