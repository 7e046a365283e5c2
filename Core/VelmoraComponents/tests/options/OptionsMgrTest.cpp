// The options store object (OptionsMgr.h) below a private configuration
// folder: saving inside shared sets by path with the set permissions of
// the caller, the unsaved paths and their writing, the listeners told
// through its interfaces, whole shared lists loaded and saved through the
// set-list filters, and merges of shared sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/ExpirationSets.h"
#include "options/OptionsMgr.h"
#include "options/OptionsTestSupport.h"

namespace {

// Drives one options store over real files in a temporary folder. The fixture writes two shared
// lists, then makes the store; a test changes sets by path and compares the value the store holds
// with the value a second store reads from the files, which tells a change kept in memory from one
// already written. Paths run from "/SSET" through a list code such as "BacJ" to a set chosen by
// its 'SNam'. The expiry tests at the end reuse the fixture, but put their own clock in place
// before the store exists.
const char kJobPath[] = "/SSET/BacJ/[SNam]:[Nightly]";

// Keeps the changed paths in the order they arrive and ignores the second argument. There is no
// lock on the vector, so it suits a test whose saves and checks run in one thread.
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
  // The configuration folder is set first, because getOptionsServerRef and the store find their
  // files through it. Folders are made parent first, and the lists are on disk before the store is
  // constructed. If the temporary folder failed, the assertion leaves here with `store` still
  // null.
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    setOptionsConfigurationFolder(folder.root().c_str());
    folder.makeFolder("Options");
    folder.makeFolder("Options/Server");
    writeSharedList("BackupJobs.xml", {namedSet("Nightly", 1), namedSet("Weekly", 2)});
    writeSharedList("RecordViewSets.xml", {namedSet("Portraits", 1), namedSet("Landscapes", 2)});
    store = new COptionsMgr;
  }
  // `store` is null when a test has released it itself or SetUp stopped early. The final release
  // writes what is unsaved, so it has to come while the configuration folder still points at the
  // test's folder.
  void TearDown() override {
    if (store) store->ExternalRelease();
    setOptionsConfigurationFolder(nullptr);
  }
  // Writes the list past the store, replacing the file. A test that calls this again after SetUp
  // does so before the store first uses that list, so the store still reads the new content. A
  // failed assertion returns from this helper alone; the caller goes on.
  void writeSharedList(const char* name, const std::vector<CInterfacePtr<IPack>>& sets) {
    CInterfacePtr<IPack> list = listPack();
    for (IPack* set : sets) list->appendPack(set);
    CInterfacePtr<IFileRef> file;
    ASSERT_EQ(1, getOptionsServerRef(CXString(name), &file));
    ASSERT_EQ(1, saveToFile(list, file));
  }
  // The value of the set at `path` as the store holds it.
  int stored(const char* path) {
    // Loads with no user context, so no caller's set permissions narrow the result. A set that
    // cannot be loaded gives -1, a value the tests do not store, and may leave an error pending
    // for the caller to reset.
    CInterfacePtr<IPack> set;
    return store->loadOptionsPackLocal(nullptr, CXString(path), &set) ? setValueOf(set) : -1;
  }
  // The value of the set at `path` as a new store reads it from the files.
  static int onDisk(const char* path) {
    // A second store shares no memory with the one under test, so an unsaved change does not show
    // here: after a save of 7 over 1 this still gives 1 until the list is written.
    COptionsMgr* const reader = new COptionsMgr;
    CInterfacePtr<IPack> set;
    const int value = reader->loadOptionsPackLocal(nullptr, CXString(path), &set) ? setValueOf(set) : -1;
    reader->ExternalRelease();
    return value;
  }

  TestFolder folder;
  COptionsMgr* store = nullptr;
};

// The path saved is that of one set, but the unsaved path is its list, "/SSET/BacJ", since a list
// is what a file holds. Until the close, memory has 7 and the file 1. Writing the list must carry
// the untouched neighbour along, hence the check that Weekly is still 2.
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

// No close is called here; the release alone has to write the 9.
TEST_F(OptionsMgrTest, TheFinalReleaseWritesWhatIsUnsaved) {
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString("/SSET/BacJ/[SNam]:[Weekly]"), namedSet("Weekly", 9)));
  store->ExternalRelease();
  // Keeps TearDown from releasing the store a second time.
  store = nullptr;
  EXPECT_EQ(9, onDisk("/SSET/BacJ/[SNam]:[Weekly]"));
}

// The path goes one step below a set that is not there, to its 'Valu'. The save reports success,
// yet no set called Gone appears and no list is marked unsaved. A path ending at the set itself
// behaves differently: the next test shows that it adds the set.
TEST_F(OptionsMgrTest, AChangeInsideADeletedSetSucceedsAndChangesNothing) {
  const char* const gone = "/SSET/BacJ/[SNam]:[Gone]/Valu";
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(gone), namedSet("Gone", 3)));
  EXPECT_TRUE(store->unsavedPaths().empty());
  EXPECT_EQ(-1, stored("/SSET/BacJ/[SNam]:[Gone]"));
  // The lookup of the missing set may have left an error, which would otherwise stay pending for
  // the next test.
  uerResetError();
}

// Saving at a path that ends in an unknown name appends the set, where a path reaching inside such
// a set changes nothing. Nightly keeps its 1, so the list is extended and not replaced.
TEST_F(OptionsMgrTest, ASetSavedAtItsOwnPathIsAddedToItsList) {
  const char* const added = "/SSET/BacJ/[SNam]:[Hourly]";
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(added), namedSet("Hourly", 5)));
  EXPECT_EQ(5, stored(added));
  EXPECT_EQ(1, stored(kJobPath)) << "the sets beside it stay";
  ASSERT_EQ(1, store->close());
  EXPECT_EQ(5, onDisk(added));
}

TEST_F(OptionsMgrTest, AFailedWriteKeepsItsPathForALaterPass) {
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(kJobPath), namedSet("Nightly", 5)));
  // A cache that cannot be read stops the write.
  std::filesystem::remove(folder.path("Options/Server/BackupJobs.pack"));
  // A folder under the cache file's name makes the cache unreadable. The file had to be removed
  // first, as a folder cannot be made where a file of that name stands.
  folder.makeFolder("Options/Server/BackupJobs.pack");
  EXPECT_EQ(0, store->writeUnsavedPaths());
  uerResetError();
  // The path must survive the failure, or the 5 would stay in memory with nothing left to say that
  // it needs writing.
  EXPECT_EQ((std::set<CXString>{CXString("/SSET/BacJ")}), store->unsavedPaths());
  // With the empty folder out of the way the same call succeeds, clears the path and brings the 5
  // to disk, without a new save.
  std::filesystem::remove(folder.path("Options/Server/BackupJobs.pack"));
  EXPECT_EQ(1, store->writeUnsavedPaths());
  EXPECT_TRUE(store->unsavedPaths().empty());
  EXPECT_EQ(5, onDisk("/SSET/BacJ/[SNam]:[Nightly]"));
}

// The scope makes the process count as a server while it lasts, and the clerk's context may use
// Portraits but not Landscapes. Both loading and saving Landscapes fail with 27, and the error's
// parameter names the refused set.
TEST_F(OptionsMgrTest, SharedSetsNeedTheCallersSetPermissionsInAServer) {
  const ServerProcessScope server;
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
}

// Saving a whole list goes set by set: a stored name is replaced, an unknown one is skipped, and a
// stored set absent from the incoming list stays. Here Weekly goes from 2 to 20, Daily is dropped
// and Nightly keeps its 1. To add a set, a test uses the set's own path or a merge.
TEST_F(OptionsMgrTest, WholeSharedListsAreSavedSetBySetAndLoadedAsTheCallerMaySeeThem) {
  // Without a context the stored sets are replaced and no set is added.
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString("/SSET/BacJ"),
                                           setListOf({namedSet("Weekly", 20), namedSet("Daily", 30)})))
      << takeError();
  EXPECT_EQ((std::set<CXString>{CXString("/SSET/BacJ")}), store->unsavedPaths());
  CInterfacePtr<IPack> jobs;
  ASSERT_EQ(1, store->loadOptionsPackLocal(nullptr, CXString("/SSET/BacJ"), &jobs)) << takeError();
  EXPECT_EQ("Nightly=1 Weekly=20", describeSets(jobs));

  // A clerk changes only what its set permissions allow.
  const ServerProcessScope server;
  CInterfacePtr<IUserContext> clerk = clerkContext();
  // Of the three sets only Portraits gets through: Landscapes is stored but not open to the clerk,
  // and Night is not stored.
  ASSERT_EQ(1, store->saveOptionsPackLocal(clerk, CXString("/SSET/RCVW"),
                                           setListOf({namedSet("Portraits", 7), namedSet("Landscapes", 8),
                                                   namedSet("Night", 9)})))
      << takeError();
  CInterfacePtr<IPack> views;
  ASSERT_EQ(1, store->loadOptionsPackLocal(nullptr, CXString("/SSET/RCVW"), &views)) << takeError();
  // Read without a context, the list shows both sets. Portraits stood first in the file and now
  // stands last, because the replaced set goes to the end of the list.
  EXPECT_EQ("Landscapes=2 Portraits=7", describeSets(views));
  CInterfacePtr<IPack> seen;
  ASSERT_EQ(1, store->loadOptionsPackLocal(clerk, CXString("/SSET/RCVW"), &seen)) << takeError();
  EXPECT_EQ("Portraits=7", describeSets(seen));
  CInterfacePtr<IPack> shared;
  // Loading the level above must filter as well; otherwise the clerk would find Landscapes by
  // asking for "/SSET" instead of the list.
  ASSERT_EQ(1, store->loadOptionsPackLocal(clerk, CXString("/SSET"), &shared)) << takeError();
  ASSERT_EQ(kcomSuccess, shared->getPack("RCVW"_4cc, &seen));
  EXPECT_EQ("Portraits=7", describeSets(seen));
  ASSERT_EQ(1, store->close());
  EXPECT_EQ(7, onDisk("/SSET/RCVW/[SNam]:[Portraits]"));
}

// A record is not a list, so saving one at "/SSET/BacJ" reports success and leaves the jobs as
// they were. The 'RCVW' list inside it would belong to "/SSET/BacJ/RCVW", so the shared record
// views at "/SSET/RCVW" keep Portraits at 1 and not 7.
TEST_F(OptionsMgrTest, ARecordSavedAtAListPathNeverTakesThePlaceOfTheList) {
  CInterfacePtr<IPack> lists = recordPack();
  lists->putPack("RCVW"_4cc, setListOf({namedSet("Portraits", 7)}));
  lists->putLong("Valu"_4cc, 3);
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString("/SSET/BacJ"), lists)) << takeError();
  CInterfacePtr<IPack> jobs;
  ASSERT_EQ(1, store->loadOptionsPackLocal(nullptr, CXString("/SSET/BacJ"), &jobs)) << takeError();
  EXPECT_EQ("Nightly=1 Weekly=2", describeSets(jobs));
  CInterfacePtr<IPack> views;
  ASSERT_EQ(1, store->loadOptionsPackLocal(nullptr, CXString("/SSET/RCVW"), &views)) << takeError();
  EXPECT_EQ("Portraits=1 Landscapes=2", describeSets(views)) << "the lists it holds stand below the saved path";
}

// The client's version comes from the user of the current session, not from the context argument,
// which is null in the load. At 0x7FFFF the template arrives without its 'TbSp' tables and without
// 'Valu'. Saving that reduced form back is refused with 119, so the stored tables are not lost to
// it.
TEST_F(OptionsMgrTest, AnOldClientReadsThePartOfATemplateInItsOlderForm) {
  CInterfacePtr<IPack> permissionTemplate = namedSet("Editors", 1);
  permissionTemplate->putLong("IDEF"_4cc, 1);
  CInterfacePtr<IPack> tables = listPack();
  CInterfacePtr<IPack> records = recordPack();
  records->putString("TNam"_4cc, CXString("AssetRecords"));
  tables->appendPack(records);
  permissionTemplate->putPack("TbSp"_4cc, tables);
  writeSharedList("PermissionTemplates.xml", {permissionTemplate});
  CInterfacePtr<IUserContext> clerk = clerkContext();
  FakeUserInfo user;
  user.version = 0x7FFFF;
  user.context = clerk;
  const SessionScope session(&user);
  CInterfacePtr<IPack> older;
  ASSERT_EQ(1, store->loadOptionsPackLocal(nullptr, CXString("/SSET/PeTL/[SNam]:[Editors]"), &older))
      << takeError();
  EXPECT_EQ(0u, takeError());
  // Starts at 1, so a hasKey call that left it untouched would fail the check below.
  int hasTables = 1;
  older->hasKey("TbSp"_4cc, &hasTables);
  EXPECT_EQ(0, hasTables);
  EXPECT_EQ(-1, setValueOf(older));
  EXPECT_EQ(0, store->saveOptionsPackLocal(clerk, CXString("/SSET/PeTL/[SNam]:[Editors]"), older));
  EXPECT_EQ(119u, takeError());
}

// With kKeepBothSets an incoming set whose name is taken is stored under a numbered one: Nightly
// with 5 becomes "Nightly 1" beside the stored Nightly with 1, while Monthly is new and keeps its
// name. The empty 'AHST' list and the 'MoPr' list cause no file to be written.
TEST_F(OptionsMgrTest, MergingSharedSetsWritesOnlyTheListsThatChanged) {
  CInterfacePtr<IPack> incoming = recordPack();
  incoming->putPack("BacJ"_4cc, setListOf({namedSet("Nightly", 5), namedSet("Monthly", 6)}));
  incoming->putPack("AHST"_4cc, listPack());
  incoming->putPack("MoPr"_4cc, setListOf({namedSet("Ignored", 1)}));
  CInterfacePtr<IOptionsMgrServer> server;
  ASSERT_EQ(kcomSuccess, store->ExternalQueryInterface(IID_IOptionsMgrServer, reinterpret_cast<void**>(&server)));
  ASSERT_EQ(kcomSuccess, server->mergeSharedSetsFromPack(incoming, kKeepBothSets)) << takeError();
  // Read from disk with no close in between, so the merge itself has to write the changed list.
  EXPECT_EQ(5, onDisk("/SSET/BacJ/[SNam]:[Nightly 1]"));
  EXPECT_EQ(6, onDisk("/SSET/BacJ/[SNam]:[Monthly]"));
  EXPECT_EQ(1, stored("/SSET/BacJ/[SNam]:[Nightly]"));
  EXPECT_FALSE(std::filesystem::exists(folder.path("Options/Server/AssetHandlingSets.xml")));
  EXPECT_FALSE(std::filesystem::exists(folder.path("Options/Server/ModulePreferences.xml")));

  // A folder of set-list files merges the same way; one that does not
  // exist fails.
  folder.makeFolder("Incoming");
  CInterfacePtr<IFileRef> file;
  // The file name decides which list is merged: RecordViewSets.xml stands for 'RCVW'. With
  // kReplaceStoredSet the incoming 9 takes the place of the stored 1 under the same name.
  ASSERT_EQ(1, folderRef(folder.path("Incoming/RecordViewSets.xml"), &file));
  ASSERT_EQ(1, saveToFile(setListOf({namedSet("Portraits", 9)}), file));
  ASSERT_EQ(kcomSuccess, server->mergeSharedSetsFromPath(CXString(folder.path("Incoming").c_str()), kReplaceStoredSet))
      << takeError();
  EXPECT_EQ(9, onDisk("/SSET/RCVW/[SNam]:[Portraits]"));
  EXPECT_NE(kcomSuccess, server->mergeSharedSetsFromPath(CXString(folder.path("Missing").c_str()), kKeepStoredSet));
  EXPECT_EQ(6u, takeError());
}

// The names, values and default flags of the shared list `code`.
std::string sharedList(COptionsMgr* store, const char* code) {
  // Lists the sets in stored order, as the order is part of what the tests check. A star marks a
  // default set and a plus one with an expiry date, so "Standard*+" is both. A list that cannot be
  // loaded gives "none".
  CInterfacePtr<IPack> list;
  if (!store->loadOptionsPackLocal(nullptr, CXString((std::string("/SSET/") + code).c_str()), &list)) {
    uerResetError();
    return "none";
  }
  std::string text;
  unsigned count = 0;
  list->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    CXString name;
    // Zero stands for a set without 'IDEF', since a failed getLong is not checked. The reset at
    // the end clears what such lookups leave behind.
    int isDefault = 0;
    int expires = 0;
    list->getIndPack(i, &set);
    set->getString("SNam"_4cc, &name);
    set->getLong("IDEF"_4cc, &isDefault);
    set->hasKey("ExpD"_4cc, &expires);
    text += (text.empty() ? "" : " ") + name.getUTF8String() + (isDefault ? "*" : "") + (expires ? "+" : "");
  }
  uerResetError();
  return text;
}

// The date serves to show whether 'ExpD' is kept by a copy or a rename; sharedList reports its
// presence and not its value.
CInterfacePtr<IPack> jobSet(const char* name, int isDefault, bool expires) {
  CInterfacePtr<IPack> set = namedSet(name, 0);
  set->putLong("IDEF"_4cc, isDefault);
  if (expires) set->putLong("ExpD"_4cc, 2000000000);
  return set;
}

// The steps run in order on one store, so each expected list is the outcome of the steps before
// it, and inserting or moving a step changes the later rows. Names are compared with their case:
// "standard" can stand beside "Standard". A copy and a new set lose the default flag and expiry
// date, whereas a rename keeps both and moves the set to the end.
TEST_F(OptionsMgrTest, SetsAreCopiedRenamedAndDeletedByTheirExactNames) {
  writeSharedList("BackupJobs.xml", {jobSet("Standard", 1, true), jobSet("Weekly", 0, false), jobSet("Monthly", 0, false)});
  struct tStep {
    const char* what;
    std::function<int()> run;
    unsigned error;
    const char* after;
  };
  const u32 jobs = "BacJ"_4cc;
  int shared = -1;
  const tStep steps[] = {
      {"a copy under another case", [&] { return store->copyUserSetLocal(nullptr, jobs, CXString("Standard"), CXString("standard"), true, false); }, 0,
       "Standard*+ Weekly Monthly standard"},
      {"a used name", [&] { return store->copyUserSetLocal(nullptr, jobs, CXString("Weekly"), CXString("Monthly"), true, false); }, 504,
       "Standard*+ Weekly Monthly standard"},
      {"a blank name", [&] { return store->copyUserSetLocal(nullptr, jobs, CXString("Weekly"), CXString("  "), true, false); }, 6,
       "Standard*+ Weekly Monthly standard"},
      {"a rename moves the set last", [&] { return store->renameUserSetLocal(nullptr, jobs, CXString("Standard"), CXString("Basic"), false, &shared); }, 0,
       "Weekly Monthly standard Basic*+"},
      {"a rename of a set found nowhere", [&] { return store->renameUserSetLocal(nullptr, jobs, CXString("Gone"), CXString("Back"), false, &shared); }, 6,
       "Weekly Monthly standard Basic*+"},
      {"a delete", [&] { return store->deleteUserSetLocal(nullptr, jobs, CXString("Monthly"), false, &shared); }, 0,
       "Weekly standard Basic*+"},
      {"a delete of a set found nowhere", [&] { return store->deleteUserSetLocal(nullptr, jobs, CXString("Monthly"), false, &shared); }, 6,
       "Weekly standard Basic*+"},
      {"a new set", [&] { return store->newUserSetFromPackLocal(nullptr, jobs, CXString("Fresh"), true, false, jobSet("x", 1, true)); }, 0,
       "Weekly standard Basic*+ Fresh"},
  };
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.what);
    // An expected error of 0 also means that the call returns 1, and a nonzero one that it does
    // not.
    EXPECT_EQ(step.error == 0, step.run() == 1);
    // The error is taken before the list is read, because sharedList resets the pending error.
    EXPECT_EQ(step.error, takeError());
    EXPECT_EQ(step.after, sharedList(store, "BacJ"));
  }
  // Each change is written at once.
  COptionsMgr* const reader = new COptionsMgr;
  EXPECT_EQ("Weekly standard Basic*+ Fresh", sharedList(reader, "BacJ"));
  reader->ExternalRelease();
}

// 'Flgs' 1 marks a collection as automatic, and 'File' names its file in the Collections folder.
// In a server the clerk may delete Auto but is refused Picks with 27. Deleting the set must remove
// its file too.
TEST_F(OptionsMgrTest, CollectionsTakeTheirFilesAlongAndAutomaticOnesNeedNoRight) {
  auto collection = [](const char* name, int flags) {
    CInterfacePtr<IPack> set = namedSet(name, 0);
    set->putLong("Flgs"_4cc, flags);
    set->putString("File"_4cc, CXString((std::string(name) + ".col").c_str()));
    return set;
  };
  writeSharedList("Collections.xml", {collection("Auto", 1), collection("Picks", 0)});
  folder.makeFolder("Options/Server/Collections");
  folder.writeFile("Options/Server/Collections/Auto.col", "a");
  folder.writeFile("Options/Server/Collections/Picks.col", "p");
  {
    // The server scope ends with this block, so the replacement of Picks below runs as an ordinary
    // process.
    const ServerProcessScope server;
    CInterfacePtr<IUserContext> clerk = clerkContext();
    int shared = 0;
    EXPECT_EQ(0, store->deleteUserSetLocal(clerk, "Cols"_4cc, CXString("Picks"), true, &shared));
    EXPECT_EQ(27u, takeError());
    ASSERT_EQ(1, store->deleteUserSetLocal(clerk, "Cols"_4cc, CXString("Auto"), true, &shared)) << takeError();
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path("Options/Server/Collections/Auto.col")));
  // A new collection under a used name replaces the stored one, whose file
  // goes first.
  ASSERT_EQ(1, store->newUserSetFromPackLocal(nullptr, "Cols"_4cc, CXString("Picks"), true, false, collection("New", 0)))
      << takeError();
  EXPECT_FALSE(std::filesystem::exists(folder.path("Options/Server/Collections/Picks.col")));
  // The name passed in the call wins over the "New" inside the pack, and the list holds Picks
  // once.
  EXPECT_EQ("Picks", sharedList(store, "Cols"));
}

// Both interfaces are asked of the same store, so a listener added through one hears a save made
// through the other. It listens to the list but is told the full path of the set. The check
// follows the save directly, with no wait: the listener is called before saveOptionsPack returns.
TEST_F(OptionsMgrTest, ListenersHearASaveThroughTheStoresInterfaces) {
  CInterfacePtr<IOptionsMgr> options;
  CInterfacePtr<INotifyOptionsMgr> notify;
  ASSERT_EQ(kcomSuccess, store->ExternalQueryInterface(IID_IOptionsMgr, reinterpret_cast<void**>(&options)));
  ASSERT_EQ(kcomSuccess, store->ExternalQueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(&notify)));
  Listener listener;
  ASSERT_EQ(kcomSuccess, notify->addPreferencesChangeListener(CXString("/SSET/BacJ"), &listener));
  ASSERT_EQ(kcomSuccess, options->saveOptionsPack(CXString(kJobPath), namedSet("Nightly", 4)));
  EXPECT_EQ((std::vector<std::string>{kJobPath}), listener.heard);
  // The listener lives on the stack, so it is taken off the store before the test returns.
  EXPECT_EQ(kcomSuccess, notify->removeAllPreferencesChangeListenerEntries(&listener));
}

// Two threads share each path, and some iterations also close the store, so saves, loads and file
// writes overlap. A loaded value is not compared, since the other thread on that path may have
// saved in between.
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
  // Four threads with 20 saves each make 80; a smaller count would mean that an increment was
  // lost.
  EXPECT_EQ(80u, store->changeCounter());
  ASSERT_EQ(1, store->close());
  // Both threads on this path end with 19, so whichever saves last leaves 19.
  EXPECT_EQ(19, onDisk(kJobPath));
}

// ---- Expiring shared sets and the idle pass, on a clock the test moves.

u32 g_expiryNow = 1000000;
// The store takes the time through a plain function pointer, hence the global that the tests move
// by hand.
u32 expiryNow() { return g_expiryNow; }

// The clock is installed before the base SetUp makes the store, and removed after the base
// TearDown has released it, so the store lives on test time throughout. The time is set back for
// each test because the global outlives them.
class ExpiringSetsTest : public OptionsMgrTest {
 protected:
  void SetUp() override {
    g_expiryNow = 1000000;
    expirationClockSet(&expiryNow);
    OptionsMgrTest::SetUp();
  }
  void TearDown() override {
    OptionsMgrTest::TearDown();
    expirationClockSet(nullptr);
  }
  // The date is counted on the same scale as expiryNow, so a test can write it as the current time
  // plus some seconds.
  static CInterfacePtr<IPack> expiringSet(const char* name, int value, u32 date) {
    CInterfacePtr<IPack> set = namedSet(name, value);
    set->putLong("ExpD"_4cc, int(date));
    return set;
  }
  // Merges `sets` into the shared record view sets, replacing those of
  // their names.
  void storeViews(const std::vector<CInterfacePtr<IPack>>& sets) {
    // A merge is used because it adds sets that are not stored yet, which saving the whole list at
    // its path would not do.
    CInterfacePtr<IPack> bundle = recordPack();
    bundle->putPack("RCVW"_4cc, setListOf(sets));
    ASSERT_EQ(1, store->mergeSharedSetsFromPack(bundle, kReplaceStoredSet)) << takeError();
  }
  // One idle pass `seconds` after the last; whether it wrote.
  int idleAfter(u32 seconds) {
    g_expiryNow += seconds;
    // Starts at -1, so a pass that reports nothing is told apart from one that reports 0.
    int didWork = -1;
    EXPECT_EQ(1, store->doIdle(&didWork));
    return didWork;
  }
  static constexpr const char* kTemporary = "/SSET/RCVW/[SNam]:[Temporary]";
};

// The clock starts at 1000000 and the set expires at 1000010. The pass at 1000005 keeps it. It is
// then saved with the date 1000035, so the pass at 1000020 is beyond the old date but must not
// delete it; the one at 1000040 does. Portraits, which has no date, stays, and no registration is
// left over.
TEST_F(ExpiringSetsTest, ASetIsDeletedByThePassAfterItsDateAndAStoreWithALaterDateMovesIt) {
  storeViews({namedSet("Portraits", 1), expiringSet("Temporary", 3, g_expiryNow + 10)});
  idleAfter(5);
  EXPECT_EQ(3, stored(kTemporary));
  // Stored again with a later date: the earlier one deletes nothing.
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(kTemporary),
                                           expiringSet("Temporary", 4, g_expiryNow + 30)));
  idleAfter(15);
  EXPECT_EQ(4, stored(kTemporary));
  idleAfter(20);
  EXPECT_EQ(-1, stored(kTemporary));
  EXPECT_EQ(1, stored("/SSET/RCVW/[SNam]:[Portraits]"));
  EXPECT_EQ(0u, store->expirationSets().size());
}

// In both rows a date of 1000010 is registered, the set loses its date, and the pass runs at
// 1000011. The pass must go by the set as stored now and not by the old registration. The first
// row deletes the set and merges an undated one of the same name; the second saves an undated one
// over it.
TEST_F(ExpiringSetsTest, ARegistrationWhoseSetLostItsDateDeletesNothing) {
  const struct {
    const char* change;
    std::function<int(COptionsMgr*)> apply;
    const char* kept;
  } cases[] = {
      {"deleted and made anew",
       [](COptionsMgr* s) {
         CInterfacePtr<IPack> bundle = recordPack();
         bundle->putPack("RCVW"_4cc, setListOf({namedSet("Temporary", 3)}));
         return s->deleteUserSet(int("RCVW"_4cc), CXString("Temporary")) &&
                s->mergeSharedSetsFromPack(bundle, kKeepStoredSet);
       },
       kTemporary},
      {"date removed",
       [](COptionsMgr* s) { return s->saveOptionsPackLocal(nullptr, CXString(kTemporary), namedSet("Temporary", 3)); },
       kTemporary},
  };
  for (const auto& row : cases) {
    // Each row starts from the same time again, after the row before it has moved the clock on.
    g_expiryNow = 1000000;
    storeViews({expiringSet("Temporary", 3, g_expiryNow + 10)});
    ASSERT_EQ(1, row.apply(store)) << row.change << " " << takeError();
    idleAfter(11);
    EXPECT_EQ(3, stored(row.kept)) << row.change;
  }
}

// Two lists are unsaved. The first pass writes one, the next, 5 seconds later, neither, and the
// third, 11 seconds after the writing one, the other. The idle pass in the middle therefore does
// not restart the waiting time; if it did, the third would come after 6 seconds and write nothing.
TEST_F(ExpiringSetsTest, APassWritesOneUnsavedListAndTheNextWithinTenSecondsNothing) {
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(kJobPath), namedSet("Nightly", 7)));
  ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString("/SSET/RCVW/[SNam]:[Portraits]"),
                                           namedSet("Portraits", 8)));
  EXPECT_EQ(1, idleAfter(11));
  EXPECT_EQ(1u, store->unsavedPaths().size());
  EXPECT_EQ(0, idleAfter(5));
  EXPECT_EQ(1u, store->unsavedPaths().size());
  EXPECT_EQ(1, idleAfter(6));
  EXPECT_TRUE(store->unsavedPaths().empty());
  EXPECT_EQ(7, onDisk(kJobPath));
  EXPECT_EQ(8, onDisk("/SSET/RCVW/[SNam]:[Portraits]"));
}

// Expired sets are dropped when the list is read, without an idle pass: Old is dated 999999
// against a clock of 1000000. Later, dated 1000100, is kept and registered, which accounts for the
// one entry.
TEST_F(ExpiringSetsTest, AListReadFromDiskLosesItsExpiredSetsAndItsFileIsRewritten) {
  writeSharedList("RecordViewSets.xml", {namedSet("Portraits", 1), expiringSet("Old", 2, g_expiryNow - 1),
                                         expiringSet("Later", 3, g_expiryNow + 100)});
  EXPECT_EQ(-1, stored("/SSET/RCVW/[SNam]:[Old]"));
  EXPECT_EQ(3, stored("/SSET/RCVW/[SNam]:[Later]"));
  EXPECT_EQ(1u, store->expirationSets().size());
  EXPECT_EQ(-1, onDisk("/SSET/RCVW/[SNam]:[Old]"));
  uerResetError();
}

}  // namespace
