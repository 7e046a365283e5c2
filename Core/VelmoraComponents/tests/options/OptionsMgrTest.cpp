// The options store object (OptionsMgr.h) below a private configuration
// folder: saving inside shared sets by path with the set permissions of
// the caller, the unsaved paths and their writing, the listeners told
// through its interfaces, and the operations of parts still to come, which
// fail as not implemented.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IUserContext.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/RoleTestSupport.h"
#include "options/UserContextWrapper.h"
#include "updProductInfo.h"

namespace {

const char kClerkUID[] = "U:{5e1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:clerk";
const char kJobPath[] = "/SSET/BacJ/[SNam]:[Nightly]";

CInterfacePtr<IPack> namedSet(const char* name, int value) {
  CInterfacePtr<IPack> set = recordPack();
  set->putString("SNam"_4cc, CXString(name));
  set->putLong("Valu"_4cc, value);
  return set;
}

int valueOf(IPack* set) {
  int value = -1;
  return set && !comFailed(set->getLong("Valu"_4cc, &value)) ? value : -1;
}

// A user who is no administrator and may change the shared record view
// set "Portraits" but not see "Landscapes".
CInterfacePtr<IUserContext> clerkContext() {
  CInterfacePtr<IPack> pack = recordPack();
  pack->putLong("UFlg"_4cc, 0);
  pack->putString("LNam"_4cc, CXString("clerk"));
  pack->putString("UsID"_4cc, CXString(kClerkUID));
  pack->putPack("SPrm"_4cc, propertiesPack({{11, "$ModifySharedRecordViewSet"}}, std::vector<int>{11}));
  pack->putPack("RCVW"_4cc, propertiesPack({{20, "Portraits"}, {21, "Landscapes"}}, std::vector<int>{},
                                           tCatalogIDs{{"Archive", {20}}}));
  CInterfacePtr<IUserContext> context;
  auto* const wrapper = new CUserContextWrapper;
  EXPECT_EQ(1, wrapper->initialize(pack)) << takeError();
  wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context));
  wrapper->ExternalRelease();
  return context;
}

class Listener : public CStackCounted<INotifyPrefsChanged> {
 public:
  Listener() : CStackCounted(IID_INotifyPrefsChanged) {}
  tResultCode preferencesChanged(const CXString& changedPath, const CXString&) override {
    heard.push_back(changedPath.getUTF8String());
    return kcomSuccess;
  }
  std::vector<std::string> heard;
};

class OptionsMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    setOptionsConfigurationFolder(folder.root().c_str());
    folder.makeFolder("Options");
    folder.makeFolder("Options/Server");
    writeSharedList("BackupJobs.xml", {namedSet("Nightly", 1), namedSet("Weekly", 2)});
    writeSharedList("RecordViewSets.xml", {namedSet("Portraits", 1), namedSet("Landscapes", 2)});
    store = new COptionsMgr;
  }
  void TearDown() override {
    if (store) store->ExternalRelease();
    setOptionsConfigurationFolder(nullptr);
  }
  void writeSharedList(const char* name, const std::vector<CInterfacePtr<IPack>>& sets) {
    CInterfacePtr<IPack> list = listPack();
    for (IPack* set : sets) list->appendPack(set);
    CInterfacePtr<IFileRef> file;
    ASSERT_EQ(1, getOptionsServerRef(CXString(name), &file));
    ASSERT_EQ(1, saveToFile(list, file));
  }
  // The value of the set at `path` as the store holds it.
  int stored(const char* path) {
    CInterfacePtr<IPack> set;
    return store->loadOptionsPackLocal(nullptr, CXString(path), &set) ? valueOf(set) : -1;
  }
  // The value of the set at `path` as a new store reads it from the files.
  static int onDisk(const char* path) {
    COptionsMgr* const reader = new COptionsMgr;
    CInterfacePtr<IPack> set;
    const int value = reader->loadOptionsPackLocal(nullptr, CXString(path), &set) ? valueOf(set) : -1;
    reader->ExternalRelease();
    return value;
  }

  TestFolder folder;
  COptionsMgr* store = nullptr;
};

TEST_F(OptionsMgrTest, ASaveInsideASetRecordsItsListAndReachesTheFilesOnClose) {
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(kJobPath), namedSet("Nightly", 7)));
  EXPECT_EQ(7, stored(kJobPath));
  EXPECT_EQ(1u, store->changeCounter());
  EXPECT_EQ((std::set<CXString>{CXString("/SSET/BacJ")}), store->unsavedPaths());
  EXPECT_EQ(1, onDisk("/SSET/BacJ/[SNam]:[Nightly]"));
  ASSERT_EQ(1, store->close());
  EXPECT_TRUE(store->unsavedPaths().empty());
  EXPECT_EQ(7, onDisk("/SSET/BacJ/[SNam]:[Nightly]"));
  EXPECT_EQ(2, onDisk("/SSET/BacJ/[SNam]:[Weekly]"));
}

TEST_F(OptionsMgrTest, TheFinalReleaseWritesWhatIsUnsaved) {
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString("/SSET/BacJ/[SNam]:[Weekly]"), namedSet("Weekly", 9)));
  store->ExternalRelease();
  store = nullptr;
  EXPECT_EQ(9, onDisk("/SSET/BacJ/[SNam]:[Weekly]"));
}

TEST_F(OptionsMgrTest, AChangeInsideADeletedSetSucceedsAndChangesNothing) {
  const char* const gone = "/SSET/BacJ/[SNam]:[Gone]/Valu";
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(gone), namedSet("Gone", 3)));
  EXPECT_TRUE(store->unsavedPaths().empty());
  EXPECT_EQ(-1, stored("/SSET/BacJ/[SNam]:[Gone]"));
  uerResetError();
}

TEST_F(OptionsMgrTest, AFailedWriteKeepsItsPathForALaterPass) {
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(kJobPath), namedSet("Nightly", 5)));
  // A cache that cannot be read stops the write.
  std::filesystem::remove(folder.path("Options/Server/BackupJobs.pack"));
  folder.makeFolder("Options/Server/BackupJobs.pack");
  EXPECT_EQ(0, store->writeUnsavedPaths());
  uerResetError();
  EXPECT_EQ((std::set<CXString>{CXString("/SSET/BacJ")}), store->unsavedPaths());
  std::filesystem::remove(folder.path("Options/Server/BackupJobs.pack"));
  EXPECT_EQ(1, store->writeUnsavedPaths());
  EXPECT_TRUE(store->unsavedPaths().empty());
  EXPECT_EQ(5, onDisk("/SSET/BacJ/[SNam]:[Nightly]"));
}

TEST_F(OptionsMgrTest, SharedSetsNeedTheCallersSetPermissionsInAServer) {
  tProductInfo* previous = nullptr;
  int wasSet = 0;
  updGetInfo(&previous, &wasSet);
  const tProductInfo kept = *previous;
  tProductInfo server = kept;
  server.isServer = 1;
  updSetInfo(&server);
  CInterfacePtr<IUserContext> clerk = clerkContext();
  CInterfacePtr<IPack> set;
  EXPECT_EQ(0, store->loadOptionsPackLocal(clerk, CXString("/SSET/RCVW/[SNam]:[Landscapes]"), &set));
  EXPECT_EQ("Landscapes", pendingErrorParam());
  EXPECT_EQ(27u, takeError());
  EXPECT_EQ(0, store->saveOptionsPackLocal(clerk, CXString("/SSET/RCVW/[SNam]:[Landscapes]"),
                                           namedSet("Landscapes", 8)));
  EXPECT_EQ(27u, takeError());
  EXPECT_EQ(1, store->saveOptionsPackLocal(clerk, CXString("/SSET/RCVW/[SNam]:[Portraits]"),
                                           namedSet("Portraits", 8)));
  EXPECT_EQ((std::set<CXString>{CXString("/SSET/RCVW")}), store->unsavedPaths());
  updSetInfo(&kept);
}

TEST_F(OptionsMgrTest, ListenersHearASaveThroughTheStoresInterfaces) {
  CInterfacePtr<IOptionsMgr> options;
  CInterfacePtr<INotifyOptionsMgr> notify;
  ASSERT_EQ(kcomSuccess, store->ExternalQueryInterface(IID_IOptionsMgr, reinterpret_cast<void**>(&options)));
  ASSERT_EQ(kcomSuccess, store->ExternalQueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(&notify)));
  Listener listener;
  ASSERT_EQ(kcomSuccess, notify->addPreferencesChangeListener(CXString("/SSET/BacJ"), &listener));
  ASSERT_EQ(kcomSuccess, options->saveOptionsPack(CXString(kJobPath), namedSet("Nightly", 4)));
  EXPECT_EQ((std::vector<std::string>{kJobPath}), listener.heard);
  EXPECT_EQ(kcomSuccess, notify->removeAllPreferencesChangeListenerEntries(&listener));
}

TEST_F(OptionsMgrTest, ThreadsLoadAndSaveThroughBothLocks) {
  CInterfacePtr<IOptionsMgr> options;
  ASSERT_EQ(kcomSuccess, store->ExternalQueryInterface(IID_IOptionsMgr, reinterpret_cast<void**>(&options)));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const CXString path(t % 2 ? kJobPath : "/SSET/BacJ/[SNam]:[Weekly]");
      for (int i = 0; i < 20; ++i) {
        CInterfacePtr<IPack> set;
        EXPECT_EQ(kcomSuccess, options->saveOptionsPack(path, namedSet(t % 2 ? "Nightly" : "Weekly", i)));
        EXPECT_EQ(kcomSuccess, options->loadOptionsPack(path, &set));
        if (i % 5 == 0) store->close();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(80u, store->changeCounter());
  ASSERT_EQ(1, store->close());
  EXPECT_EQ(19, onDisk(kJobPath));
}

TEST_F(OptionsMgrTest, ThePartsStillToComeFailAsNotImplemented) {
  CInterfacePtr<IOptionsMgr> options;
  ASSERT_EQ(kcomSuccess, store->ExternalQueryInterface(IID_IOptionsMgr, reinterpret_cast<void**>(&options)));
  CInterfacePtr<IPack> pack;
  EXPECT_NE(kcomSuccess, options->loadOptionsPack(CXString("/"), &pack));
  EXPECT_EQ(unsigned(kcomNotImplemented), takeError());
  EXPECT_NE(kcomSuccess, options->loadUserOptions(&pack));
  EXPECT_EQ(unsigned(kcomNotImplemented), takeError());
  EXPECT_NE(kcomSuccess, options->saveOptionsPack(CXString("/SSET/BacJ"), listPack()));
  EXPECT_EQ(unsigned(kcomNotImplemented), takeError());
}

}  // namespace
