// Collection sets: their flags, pinned collections, collection files in the
// owner's "Collections" folder (real folders of a test folder, given by the
// options store double as a server's store gives them), saving, the
// catalogs a set draws on and the client computer it belongs to.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CCollectionSet.h"
#include "CStdVector.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "support/PackObjects.h"
#include "session/ServerTestSupport.h"
#include "preferences/SetStoreTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "secHardwareIDs.h"

namespace {

// The tests compare these numbers with takeError right after a call that should fail. Reading the
// error also clears it, so a later check for 0 in the same test covers just the calls made since
// then.
constexpr unsigned kFolderMissing = 2008;
constexpr unsigned kSetMissing = 33087;

// A negative `flags` leaves 'Flgs' out and a null `file` leaves 'File' out, so a case can tell a
// missing key from a stored 0 or an empty string: collectionPack("Set", 0, "") stores both keys,
// collectionPack("Set") stores neither.
CInterfacePtr<IPack> collectionPack(const char* name, int flags = -1, const char* file = nullptr) {
  CInterfacePtr<IPack> pack = newRec();
  pack->putString("SNam"_4cc, CXString(name));
  if (flags >= 0) pack->putLong("Flgs"_4cc, flags);
  if (file) pack->putString("File"_4cc, CXString(file));
  return pack;
}

// A gtest ASSERT cannot be used in a function that returns a value, so a failed creation is
// reported by EXPECT and the caller still gets the pointer. `serverSet` is 0 for a set of the user
// and 1 for a set of the server.
CInterfacePtr<CCollectionSet> collectionSet(IPack* pack, int serverSet = 0) {
  CInterfacePtr<CCollectionSet> set;
  EXPECT_EQ(1, CCollectionSet::createCollectionSet(nullptr, 0, pack, serverSet, &set));
  return set;
}

std::string pathOf(IFileRef* file) {
  CXString path;
  file->getNativePath(&path);
  return utf8Of(path);
}

TEST(CollectionSet, FlagsMarkAutomaticPinnedAndUserCollections) {
  struct tCase {
    int flags;  // -1: missing
    int user;
    int automatic;
    int pinned;
  };
  // Bit 1 marks an automatic collection and bit 4 a pinned one, so 5 is both. A user collection
  // has no flag at all: 2 sets neither of those bits and still gives user 0, while a missing
  // 'Flgs' reads like 0.
  for (const tCase& c : std::vector<tCase>{
           {-1, 1, 0, 0}, {0, 1, 0, 0}, {5, 0, 1, 1}, {2, 0, 0, 0}, {1, 0, 1, 0}, {4, 0, 0, 1}}) {
    SCOPED_TRACE(c.flags);
    CInterfacePtr<IPack> pack = collectionPack("Set", c.flags);
    CInterfacePtr<CCollectionSet> set = collectionSet(pack);
    // The getters answer 0 or 1, so -1 shows an output that was never written.
    int user = -1;
    int automatic = -1;
    int pinned = -1;
    ASSERT_EQ(1, set->getIsUserCollection(&user));
    ASSERT_EQ(1, set->getIsAutoCollection(&automatic));
    ASSERT_EQ(1, set->getIsPinCollection(&pinned));
    EXPECT_EQ(c.user, user);
    EXPECT_EQ(c.automatic, automatic);
    EXPECT_EQ(c.pinned, pinned);
    ASSERT_EQ(1, CCollectionSet::getIsAutoCollection(pack, &automatic)) << "the bare pack";
    EXPECT_EQ(c.automatic, automatic);
  }
}

TEST(CollectionSet, PinnedCollectionsShowTheirCustomNameAndUser) {
  struct tCase {
    const char* name;
    int flags;
    bool withCustom;
    std::string shown;
    std::string uid;
  };
  // Custom data counts for pinned sets alone. The third case has a 'Cust' pack but flags 1, so it
  // shows its set name and no user, although hasCustomData still answers 1.
  for (const tCase& c : std::vector<tCase>{{"pinned with custom data", 4, true, "Pinned name", "U:7"},
                                           {"pinned without", 4, false, "Set", ""},
                                           {"not pinned", 1, true, "Set", ""}}) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPack> pack = collectionPack("Set", c.flags);
    if (c.withCustom) {
      CInterfacePtr<IPack> custom = newRec();
      custom->putString("GuPN"_4cc, CXString("Pinned name"));
      custom->putString("GuUI"_4cc, CXString("U:7"));
      pack->putPack("Cust"_4cc, custom);
    }
    CInterfacePtr<CCollectionSet> set = collectionSet(pack);
    // The old text must be replaced even when the answer is empty: in the second case the UID
    // getter receives "Set" from the call before it and has to leave "".
    CXString text("stale");
    ASSERT_EQ(1, set->getPinCollectionDisplayName(&text));
    EXPECT_EQ(c.shown, utf8Of(text));
    ASSERT_EQ(1, set->getPinCollectionUserUID(&text));
    EXPECT_EQ(c.uid, utf8Of(text));
    int has = -1;
    ASSERT_EQ(1, set->hasCustomData(&has));
    EXPECT_EQ(c.withCustom ? 1 : 0, has);
  }
  // Pinned, but with neither custom data nor 'SNam', the set has no name left to fall back on, so
  // the getter fails instead of giving an empty name.
  CInterfacePtr<IPack> nameless = newRec();
  nameless->putLong("Flgs"_4cc, 4);
  CXString text;
  EXPECT_EQ(0, collectionSet(nameless)->getPinCollectionDisplayName(&text)) << "no set name";
}

TEST(CollectionSet, FileNamesOriginalsAndThePackItself) {
  CInterfacePtr<IPack> pack = collectionPack("Set", 0, "Spring.col");
  pack->putString("Orig"_4cc, CXString("Winter"));
  CInterfacePtr<CCollectionSet> set = collectionSet(pack);
  CXString text;
  ASSERT_EQ(1, set->getCollectionFileName(&text));
  EXPECT_EQ("Spring.col", utf8Of(text));
  ASSERT_EQ(1, set->getOriginalSetName(&text));
  EXPECT_EQ("Winter", utf8Of(text));
  CInterfacePtr<IPack> same;
  ASSERT_EQ(1, set->getIPack(&same));
  // The set holds the caller's own pack and not a copy, so a later change to the pack is seen
  // through the set. The hardware ID test at the end relies on this.
  EXPECT_EQ(static_cast<IPack*>(pack), static_cast<IPack*>(same));

  CInterfacePtr<CCollectionSet> bare = collectionSet(collectionPack("Bare"));
  // Both getters clear the old text when their key is missing, but their results differ: no file
  // name is a failure, no original name is a success with an empty string.
  text = CXString("stale");
  EXPECT_EQ(0, bare->getCollectionFileName(&text));
  EXPECT_EQ("", utf8Of(text));
  text = CXString("stale");
  ASSERT_EQ(1, bare->getOriginalSetName(&text));
  EXPECT_EQ("", utf8Of(text));
  CInterfacePtr<IPack> custom;
  // Missing custom data gives 0 without recording an error, so callers can use the call as a plain
  // query.
  EXPECT_EQ(0, bare->getCustomData(&custom));
  EXPECT_EQ(0u, takeError());
}

// A started library whose process-wide store answers IOptionsMgrServer
// over a test folder (unless `withFolders` is false).
struct FolderStore {
  explicit FolderStore(bool withFolders = true) {
    // Without this folder the store cannot name a place for collection files, and the folder calls
    // fail even when asked to create.
    if (withFolders) store.library.localOptions.optionsFolder = folder.root();
    // The members are built before this body runs, so the UID is asked for after `store` has been
    // set up.
    scGetUserUID(nullptr, &uid);
  }

  std::string userFolder() const { return folder.root() + "/" + utf8Of(uid); }
  std::string serverFolder() const { return folder.root() + "/Server"; }

  // Members are destroyed in reverse order, so declaring the folder first keeps it on disk until
  // the store that points into it is gone.
  TestFolder folder;
  SetStore store{true, true, {}, {}};
  CXString uid;
};

TEST(CollectionSet, TheCollectionsFolderIsMadeOnlyWhenAskedFor) {
  inChildProcess([] {
    FolderStore options;
    CInterfacePtr<IFileRef> folder;
    // The third argument asks for creation. With 0 a missing folder is an error and nothing is
    // made on disk, which the exists check below confirms.
    EXPECT_EQ(0, CCollectionSet::getCollectionsFolderRef(nullptr, 0, 0, &folder));
    EXPECT_EQ(kFolderMissing, takeError());
    EXPECT_FALSE(std::filesystem::exists(options.userFolder() + "/Collections"));
    // The user's folder comes first, then the server's. Each is created with 1 and then fetched
    // again with 0, which succeeds because the folder now exists.
    for (const int server : {0, 1}) {
      ASSERT_EQ(1, CCollectionSet::getCollectionsFolderRef(nullptr, server, 1, &folder)) << server;
      const std::string expected = (server ? options.serverFolder() : options.userFolder()) + "/Collections";
      EXPECT_TRUE(std::filesystem::is_directory(expected)) << expected;
      // Canonical paths resolve links, so two spellings of the same folder compare equal when the
      // test folder is reached through a link.
      EXPECT_EQ(std::filesystem::canonical(expected), std::filesystem::canonical(pathOf(folder)));
      CInterfacePtr<IFileRef> again;
      ASSERT_EQ(1, CCollectionSet::getCollectionsFolderRef(nullptr, server, 0, &again)) << "now it is there";
    }
    EXPECT_EQ(0u, takeError());
  });
  inChildProcess([] {
    // This store has no options folder. Even a call that asks for creation then returns 0, and it
    // records no error, unlike the missing folder above.
    FolderStore options(false);
    CInterfacePtr<IFileRef> folder;
    EXPECT_EQ(0, CCollectionSet::getCollectionsFolderRef(nullptr, 1, 1, &folder)) << "a store of another process";
    EXPECT_EQ(0u, takeError());
  });
}

TEST(CollectionSet, ACollectionFileNeedsAPlainFileName) {
  inChildProcess([] {
    FolderStore options;
    // The cast gives the list a single element type, since a bare nullptr would not deduce as
    // const char*. The names cover no 'File', an empty one, and ones that hold a separator or
    // stand for a folder.
    for (const char* file : {static_cast<const char*>(nullptr), "", "a/b", ".", "..", "../Spring.col"}) {
      SCOPED_TRACE(file ? file : "(none)");
      CInterfacePtr<IFileRef> ref;
      EXPECT_EQ(0, collectionSet(collectionPack("Set", 0, file))->getCollectionFile(&ref, nullptr));
      // The file name is checked before the folder: the user's "Collections" folder does not exist
      // yet either, but the error is kSetMissing and not kFolderMissing.
      EXPECT_EQ(kSetMissing, takeError());
    }
    CInterfacePtr<CCollectionSet> set = collectionSet(collectionPack("Set", 0, "Spring.col"));
    CInterfacePtr<IFileRef> ref;
    CXString name;
    EXPECT_EQ(0, set->getCollectionFile(&ref, &name)) << "no collections folder yet";
    EXPECT_EQ(kFolderMissing, takeError());
    CInterfacePtr<IFileRef> folder;
    // Making the folder is all that changes for this set, and the same call that failed above now
    // succeeds. It builds the path without creating the file.
    ASSERT_EQ(1, CCollectionSet::getCollectionsFolderRef(nullptr, 0, 1, &folder));
    ASSERT_EQ(1, set->getCollectionFile(&ref, &name));
    EXPECT_EQ("Spring.col", utf8Of(name));
    EXPECT_EQ(pathOf(folder) + "/Spring.col", pathOf(ref)) << "the file need not exist";
    // Just the user's folder has been made so far, so the same file name in a server set still
    // fails with kFolderMissing.
    EXPECT_EQ(0, collectionSet(collectionPack("Set", 0, "Spring.col"), 1)->getCollectionFile(&ref, nullptr))
        << "a server set's file lies in the server's folder";
    EXPECT_EQ(kFolderMissing, takeError());
  });
}

TEST(CollectionSet, DeletingTheCollectionFileSparesACopiedSetsFile) {
  TestFolder folder;
  folder.makeFolder("Collections");
  const std::string file = folder.writeFile("Collections/Spring.col", "items");
  // The options folder is passed in here, so this test needs no started library and no child
  // process. It is the parent of "Collections", and the call under test finds that subfolder
  // itself.
  CInterfacePtr<IFileRef> options;
  ASSERT_EQ(kcomSuccess, createFileRefInstance(&options));
  const CXString root(folder.root().c_str());
  ASSERT_EQ(kcomSuccess, options->setNativePath(&root));

  // 'Orig' marks the set as a copy that names the same file as the set it came from. Deleting for
  // the copy reports success but must leave the file, or the original would lose its items.
  CInterfacePtr<IPack> copied = collectionPack("Copy", 0, "Spring.col");
  copied->putString("Orig"_4cc, CXString("Spring"));
  EXPECT_EQ(1, CCollectionSet::deleteCollectionFileOnDisk(copied, options));
  EXPECT_TRUE(std::filesystem::exists(file));
  // A missing name and ".." are refused with 0, while a plain name whose file is already gone
  // counts as success, so deleting twice does no harm.
  EXPECT_EQ(0, CCollectionSet::deleteCollectionFileOnDisk(collectionPack("Bare"), options));
  EXPECT_EQ(0, CCollectionSet::deleteCollectionFileOnDisk(collectionPack("Up", 0, ".."), options));
  EXPECT_EQ(1, CCollectionSet::deleteCollectionFileOnDisk(collectionPack("Gone", 0, "Gone.col"), options));
  // The file has to survive all the calls so far. Only then does its disappearance after the next
  // call show that the set without 'Orig' removed it.
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(1, CCollectionSet::deleteCollectionFileOnDisk(collectionPack("Spring", 0, "Spring.col"), options));
  EXPECT_FALSE(std::filesystem::exists(file));
  // The call has to build the file's path on a reference of its own, since the caller goes on
  // using this one as the options folder.
  EXPECT_EQ(folder.root(), pathOf(options)) << "the caller's folder reference is left as it was";
  // Drops whatever the refused calls recorded without comparing it, so this test does not fix
  // which error they give.
  takeError();
}

TEST(CollectionSet, SavingStoresTheWholePackAtTheSetsPath) {
  inChildProcess([] {
    SetStore store(true, true, {}, {});
    // The slash in this name must not split the store path. It is escaped, so "A/B" is saved under
    // [SNam]:[A\/B] as one element.
    CInterfacePtr<IPack> server = collectionPack("A/B", 1);
    ASSERT_EQ(1, collectionSet(server, 1)->save());
    // The very same pack object reaches the store, so keys the set knows nothing about are saved
    // too.
    EXPECT_EQ(static_cast<IPack*>(server), static_cast<IPack*>(store.library.localOptions.savedPack));
    CInterfacePtr<IPack> user = collectionPack("Mine", 0);
    ASSERT_EQ(1, collectionSet(user, 0)->save());
    EXPECT_EQ(static_cast<IPack*>(user), static_cast<IPack*>(store.library.localOptions.savedPack));
    // The name is part of the path, so a nameless set has no place to be saved. The call list
    // below holds two entries, which shows that this third save never reached the store.
    CInterfacePtr<IPack> nameless = newRec();
    EXPECT_EQ(0, collectionSet(nameless)->save()) << "a set without a name is not stored";
    EXPECT_EQ((std::vector<std::string>{"save /SSET/Cols/[SNam]:[A\\/B]",
                                        "save " + utf8Of(store.userPath) + "/Cols/[SNam]:[Mine]"}),
              store.storeCalls());
  });
}

// Each location becomes a record with 'Ctlg' inside 'List', in the order given, which is also the
// order in which the catalog IDs are expected back.
CInterfacePtr<IPack> withCatalogs(const std::vector<const char*>& locations) {
  CInterfacePtr<IPack> pack = collectionPack("Set");
  CInterfacePtr<IPack> list = newList();
  for (const char* location : locations) {
    CInterfacePtr<IPack> element = newRec();
    element->putString("Ctlg"_4cc, CXString(location));
    list->appendPack(element);
  }
  pack->putPack("List"_4cc, list);
  return pack;
}

TEST(CollectionSet, CatalogLocationsBecomeTheServersCatalogIDs) {
  // The server knows "/c/One" as 11 and "/c/Three" as 33 but not "/c/Two". The unknown one is
  // skipped: the call still returns 1 with the IDs 11 and 33, and `allFound` becomes 0.
  withConnection([](ServedLogins& logins) { logins.root.catalogLocations = {{"/c/One", 11}, {"/c/Three", 33}}; },
                 [](ServedLogins&, CServer* server) {
                   CStdVector<int> ids;
                   int allFound = -1;
                   ASSERT_EQ(1, collectionSet(withCatalogs({"/c/One", "/c/Two", "/c/Three"}))
                                    ->getListOfDatabaseIDs(server, &ids, &allFound));
                   ASSERT_EQ(2u, ids.size());
                   int first = 0;
                   int second = 0;
                   ids.get(0, &first);
                   ids.get(1, &second);
                   EXPECT_EQ("11 33", std::to_string(first) + " " + std::to_string(second));
                   EXPECT_EQ(0, allFound);
                   // The `allFound` output is optional, so a caller that does not care may pass
                   // null.
                   ASSERT_EQ(1, collectionSet(withCatalogs({"/c/Three"}))->getListOfDatabaseIDs(server, &ids, nullptr));
                   ASSERT_EQ(1, collectionSet(withCatalogs({"/c/One"}))->getListOfDatabaseIDs(server, &ids, &allFound));
                   EXPECT_EQ(1, allFound);
                   // A set without 'List' is a failure and not an empty result, but it records no
                   // error.
                   EXPECT_EQ(0, collectionSet(collectionPack("Bare"))->getListOfDatabaseIDs(server, &ids, &allFound))
                       << "no 'List'";
                   EXPECT_EQ(0u, takeError());
                 });
  CInterfacePtr<IPack> broken = withCatalogs({"/c/One", "/c/Two"});
  CInterfacePtr<IPack> list;
  broken->getPack("List"_4cc, &list);
  // Positions count from 0, so the list becomes "/c/One", a record without 'Ctlg', "/c/Two".
  // Reading stops at the bad record: one location has been collected and "/c/Two" is not reached.
  list->insertPack(1, newRec());
  broken->putPack("List"_4cc, list);
  CStdVector<CXString> locations;
  EXPECT_EQ(0, collectionSet(broken)->getListOfCatalogLocations(&locations)) << "an element without 'Ctlg'";
  EXPECT_EQ(1u, locations.size()) << "what came before stays";
}

TEST(CollectionSet, ASetKnowsTheClientComputerItBelongsTo) {
  CSimpleListOf<unsigned> ids;
  ASSERT_EQ(1, secGetHardwareIDs(&ids));
  unsigned first = 0;
  ASSERT_EQ(1, ids.get(0, &first));
  CInterfacePtr<IPack> pack = collectionPack("Set");
  CInterfacePtr<CCollectionSet> set = collectionSet(pack);
  int has = -1;
  ASSERT_EQ(1, set->hasThisClientsHardwareID(&has));
  EXPECT_EQ(0, has) << "no 'HWID'";
  // The ID goes into the pack after the set was created, and the set sees it because both share
  // that pack.
  ASSERT_EQ(1, CCollectionSet::setThisClientsHardwareID(pack));
  int stored = 0;
  pack->getLong("HWID"_4cc, &stored);
  // The pack stores a signed int, so the value is converted back before it is compared with the
  // unsigned hardware ID.
  EXPECT_EQ(first, unsigned(stored));
  ASSERT_EQ(1, set->hasThisClientsHardwareID(&has));
  EXPECT_EQ(1, has);
  // Changing the stored number by one is enough to make the set belong to another computer, and
  // the next query reads the new value from the pack.
  pack->putLong("HWID"_4cc, int(first + 1));
  ASSERT_EQ(1, set->hasThisClientsHardwareID(&has));
  EXPECT_EQ(0, has) << "another computer's";
}

}  // namespace
