// The local catalogs of the process: catalog files created, opened and
// cloned through the real local catalog manager, the open catalogs found
// again by location, files closed when no catalog object can be made, the
// manager made anew after a reset, and the catalog pairs of a
// synchronisation. Cases that count what reaches the manager put a
// recording double, forwarding to the real manager, in its place. Each case
// runs in a child process: the local catalogs are the process's.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CCatalogMapping.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CStdPtrSet.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "catalogs/LocalDatabasesDouble.h"
#include "support/PackObjects.h"
#include "preferences/SetStoreTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "support/VectorContents.h"
#include "comRegistry.h"

namespace {

constexpr unsigned kMissingManager = 54;

// A started library with the engine and the in-process catalog clients,
// whose catalogs live in `catalogs.folder`.
struct LocalScope {
  std::string path(const char* name) const { return catalogs.folder.root() + "/" + name; }

  StartedLibrary library;
  LocalCatalogs catalogs;
  CLocalCatalogs* const local = CLocalCatalogs::getInstance();
};

// The same with the recording double in place of the manager.
struct DoubledScope : LocalScope {
  ServedLocalDatabases served{catalogs.manager};
  LocalDatabasesDouble& manager = served.manager;
};

std::string locationOf(CCatalog* catalog) {
  CXString location;
  EXPECT_EQ(1, catalog->getLocation(&location)) << takeError();
  return utf8Of(location);
}

size_t openCatalogCount() {
  CStdPtrSet<CCatalog*> open;
  EXPECT_EQ(1, CCatalog::getAllOpenCatalogs(1, 1, &open));
  return open.size();
}

TEST(LocalCatalogs, CreateOpenAndCloneGiveCatalogsOverRealFiles) {
  inChildProcess([] {
    LocalScope scope;
    ASSERT_TRUE(scope.local);
    EXPECT_EQ(scope.local, CLocalCatalogs::getInstance());
    const std::string photos = scope.path("Photos.vkf");
    const std::string copy = scope.path("Copy.vkf");
    CInterfacePtr<CCatalog> created;
    ASSERT_EQ(1, scope.local->create(CXString(photos.c_str()), &created)) << takeError();
    EXPECT_EQ(photos, locationOf(created));
    CInterfacePtr<CCatalog> opened;
    ASSERT_EQ(1, scope.local->open(CXString(photos.c_str()), 0, &opened)) << takeError();
    EXPECT_EQ(created, opened) << "the open catalog, not the file again";
    CInterfacePtr<CCatalog> cloned;
    ASSERT_EQ(1, scope.local->clone(created, CXString(copy.c_str()), &cloned)) << takeError();
    EXPECT_EQ(copy, locationOf(cloned));
    EXPECT_TRUE(std::filesystem::exists(copy));
    int canOpen = 0;
    EXPECT_EQ(1, scope.local->canOpen(CXString(copy.c_str()), &canOpen)) << takeError();
    EXPECT_EQ(1, canOpen);

    cloned->reset();
    cloned = nullptr;
    ASSERT_EQ(1, scope.local->open(CXString(copy.c_str()), 1, &cloned)) << takeError();
    EXPECT_EQ(copy, locationOf(cloned)) << "a closed file opens again";
    EXPECT_NE(created, cloned);
  });
}

TEST(LocalCatalogs, AnOpenCatalogIsFoundByItsExactLocationWithoutAskingTheManager) {
  inChildProcess([] {
    DoubledScope scope;
    const std::string photos = scope.path("Photos.vkf");
    const std::string shouting = scope.path("PHOTOS.vkf");
    scope.catalogs.create("PHOTOS.vkf")->close();
    CInterfacePtr<CCatalog> created;
    ASSERT_EQ(1, scope.local->create(CXString(photos.c_str()), &created)) << takeError();
    CInterfacePtr<CCatalog> again;
    ASSERT_EQ(1, scope.local->open(CXString(photos.c_str()), 0, &again)) << takeError();
    EXPECT_EQ(created, again);
    CInterfacePtr<CCatalog> other;
    ASSERT_EQ(1, scope.local->open(CXString(shouting.c_str()), 0, &other)) << takeError();
    EXPECT_NE(created, other);
    EXPECT_EQ(shouting, locationOf(other));
    EXPECT_EQ((std::vector<std::string>{"createCatalog " + photos, "openCatalog " + shouting}), scope.manager.calls);
  });
}

TEST(LocalCatalogs, AFileIsClosedAgainWhenNoCatalogObjectCanBeMadeForIt) {
  inChildProcess([] {
    DoubledScope scope;
    const CInterfacePtr<CCatalog> source = localCatalog(scope.catalogs.create("Source.vkf"));
    CatalogClientDouble client(scope.catalogs.create("Unnamed.vkf"));
    client.failing = {"getID"};
    scope.manager.handOut = {{scope.path("Any.vkf"), &client}};
    const CXString path(scope.path("Any.vkf").c_str());
    CInterfacePtr<CCatalog> catalog;
    const std::vector<std::pair<const char*, std::function<int()>>> operations = {
        {"create", [&] { return scope.local->create(path, &catalog); }},
        {"open", [&] { return scope.local->open(path, 0, &catalog); }},
        {"clone", [&] { return scope.local->clone(source, path, &catalog); }},
    };
    for (const auto& [name, operation] : operations) {
      const size_t from = client.calls().size();
      EXPECT_EQ(0, operation()) << name;
      takeError();
      EXPECT_EQ(nullptr, static_cast<CCatalog*>(catalog)) << name;
      const std::vector<std::string> calls = client.callsFrom(from);
      EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "close")) << name;
    }
    EXPECT_EQ(0u, client.held());
  });
}

TEST(LocalCatalogs, AResetMakesTheNextOperationMakeANewManager) {
  inChildProcess([] {
    LocalScope scope;
    CInterfacePtr<ILocalDatabases> first;
    ASSERT_EQ(1, scope.local->checkConsistency(&first)) << takeError();
    CInterfacePtr<ILocalDatabases> same;
    ASSERT_EQ(1, scope.local->checkConsistency(&same));
    EXPECT_EQ(first, same);
    EXPECT_EQ(1, scope.local->checkConsistency(nullptr));
    scope.local->reset();
    CInterfacePtr<ILocalDatabases> second;
    ASSERT_EQ(1, scope.local->checkConsistency(&second)) << takeError();
    EXPECT_NE(first, second);
  });
}

TEST(LocalCatalogs, WithoutAManagerEveryOperationFailsWithError54) {
  inChildProcess([] {
    LocalScope scope;
    ASSERT_EQ(1, comregUnregister(&CLSID_CDBManagerLocal));
    scope.local->reset();
    const CXString path(scope.path("Photos.vkf").c_str());
    CXString browsed;
    int flag = 0;
    CInterfacePtr<CCatalog> catalog;
    CInterfacePtr<CMultiItemCollection> collection;
    CInterfacePtr<CMultiRecordItemCollection> records;
    const std::vector<std::pair<const char*, std::function<int()>>> operations = {
        {"browseForCreate", [&] { return scope.local->browseForCreate(&browsed, &flag); }},
        {"browseForOpen", [&] { return scope.local->browseForOpen(&browsed, &flag); }},
        {"canOpen", [&] { return scope.local->canOpen(path, &flag); }},
        {"create", [&] { return scope.local->create(path, &catalog); }},
        {"open", [&] { return scope.local->open(path, 0, &catalog); }},
        {"createMultiItemCollection",
         [&] { return scope.local->createMultiItemCollection(CXString("AssetRecords"), &collection); }},
        {"openMultiRecordItemCollection",
         [&] { return scope.local->openMultiRecordItemCollection(CXString("Set"), &records, nullptr); }},
    };
    for (const auto& [name, operation] : operations) {
      EXPECT_EQ(0, operation()) << name;
      EXPECT_EQ(kMissingManager, takeError()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(scope.path("Photos.vkf")));
  });
}

TEST(LocalCatalogs, MultiCatalogCollectionsAreTheTypedFormOfTheirTableWithoutMembers) {
  inChildProcess([] {
    DoubledScope scope;
    struct tCase {
      const char* table;
      bool records;
      bool categories;
    };
    for (const tCase& c : {tCase{"AssetRecords", true, false}, tCase{"Categories", false, true},
                           tCase{"Keywords", false, false}, tCase{"assetrecords", false, false}}) {
      CInterfacePtr<CMultiItemCollection> multi;
      ASSERT_EQ(1, scope.local->createMultiItemCollection(CXString(c.table), &multi)) << takeError();
      CMultiItemCollection* const made = multi;
      EXPECT_EQ(c.records, dynamic_cast<CMultiRecordItemCollection*>(made) != nullptr) << c.table;
      EXPECT_EQ(c.categories, dynamic_cast<CMultiCategoryItemCollection*>(made) != nullptr) << c.table;
      CXString table;
      EXPECT_EQ(1, multi->getTableName(&table));
      EXPECT_EQ(c.table, utf8Of(table));
      CStdSet<int> members;
      EXPECT_EQ(1, multi->getCatalogIDs(&members));
      EXPECT_TRUE(members.isEmpty()) << c.table;
      multi->reset();
    }
    EXPECT_EQ((std::vector<std::string>{"createSuperCollection AssetRecords", "createSuperCollection Categories",
                                        "createSuperCollection Keywords", "createSuperCollection assetrecords"}),
              scope.manager.calls);
  });
}

// The collection set "Trip" of the process's user names catalogs by
// location: "Good.vkf" and "Damaged.vkf" of `files` are catalog files, and
// the manager hands out "Damaged.vkf" as damaged; "Missing.vkf" is none.
struct CollectionSetScope {
  explicit CollectionSetScope(const std::vector<std::string>& names)
      : store(true, false, {{"Cols"_4cc, listOf({tripSet(names)})}}, {}) {
    for (const char* name : {"Good.vkf", "Damaged.vkf"}) {
      CInterfacePtr<IDatabaseClient> client;
      EXPECT_EQ(kcomSuccess, catalogs.manager->createCatalog(CXString(path(name).c_str()), &client)) << takeError();
      client->close();
    }
    CInterfacePtr<IDatabaseClient> damagedClient;
    EXPECT_EQ(kcomSuccess, catalogs.manager->openCatalog(CXString(path("Damaged.vkf").c_str()), 0, &damagedClient));
    damaged.real = damagedClient;
    damaged.answers = {{"isDamaged", 1}};
    served.manager.handOut = {{path("Damaged.vkf"), &damaged}};
  }

  std::string path(const std::string& name) const { return files.root() + "/" + name; }

  CInterfacePtr<IPack> tripSet(const std::vector<std::string>& names) {
    CInterfacePtr<IPack> list = newList();
    for (const std::string& name : names) {
      CInterfacePtr<IPack> element = newRec();
      element->putString("Ctlg"_4cc, CXString(path(name).c_str()));
      list->appendPack(element);
    }
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString("Trip"));
    set->putPack("List"_4cc, list);
    return set;
  }

  // The members of `multi`, by the file names of their catalogs.
  std::vector<std::string> memberFiles(CMultiItemCollection* multi) {
    CStdVector<int> ids;
    EXPECT_EQ(1, multi->getCatalogIDsInOrder(&ids));
    std::vector<std::string> names;
    for (const int id : contentsOf(ids)) {
      CInterfacePtr<CItemCollection> member;
      CInterfacePtr<CCatalog> catalog;
      EXPECT_EQ(1, multi->getItemCollection(id, &member));
      EXPECT_EQ(1, member->getCatalog(&catalog));
      names.push_back(std::filesystem::path(locationOf(catalog)).filename().string());
    }
    return names;
  }

  TestFolder files;
  SetStore store;
  LocalCatalogs catalogs;
  CatalogClientDouble damaged{nullptr};
  ServedLocalDatabases served{catalogs.manager};
  CLocalCatalogs* const local = CLocalCatalogs::getInstance();
};

TEST(LocalCatalogs, ASavedCollectionLeavesOutCatalogsThatDoNotOpenOrAreDamaged) {
  struct tCase {
    std::vector<std::string> names;
    bool flagAsked;
    int allOpened;
    std::vector<std::string> members;
  };
  const std::vector<tCase> cases = {
      {{"Good.vkf", "Missing.vkf", "Damaged.vkf"}, true, 0, {"Good.vkf"}},
      {{"Good.vkf", "Missing.vkf", "Damaged.vkf"}, false, -1, {"Good.vkf"}},
      {{"Good.vkf"}, true, 1, {"Good.vkf"}},
      {{"Missing.vkf"}, true, 0, {}},
  };
  for (const tCase& c : cases) {
    inChildProcess([&] {
      CollectionSetScope scope(c.names);
      CInterfacePtr<CMultiRecordItemCollection> multi;
      int allOpened = -1;
      ASSERT_EQ(
          1, scope.local->openMultiRecordItemCollection(CXString("Trip"), &multi, c.flagAsked ? &allOpened : nullptr))
          << takeError();
      EXPECT_EQ(0u, takeError()) << "nothing left out is reported";
      EXPECT_EQ(c.allOpened, allOpened);
      EXPECT_EQ(c.members, scope.memberFiles(multi));
      ASSERT_EQ(1u, scope.served.manager.collections.size());
      EXPECT_EQ(1, scope.served.manager.collections[0]->calls("load")) << "the set's items";
      multi->reset();
    });
  }
}

TEST(LocalCatalogs, ASavedCollectionFailsWhenACatalogCannotBeAddedOrTheSetIsUnknown) {
  inChildProcess([] {
    CollectionSetScope scope({"Good.vkf"});
    CInterfacePtr<CMultiRecordItemCollection> multi;
    int allOpened = -1;
    EXPECT_EQ(0, scope.local->openMultiRecordItemCollection(CXString("Elsewhere"), &multi, &allOpened));
    takeError();
    scope.served.manager.failingCollections = {"addCatalog"};
    EXPECT_EQ(0, scope.local->openMultiRecordItemCollection(CXString("Trip"), &multi, &allOpened));
    takeError();
    EXPECT_EQ(nullptr, static_cast<CMultiRecordItemCollection*>(multi));
    EXPECT_EQ(-1, allOpened);
  });
}

TEST(LocalCatalogs, AMappingKeepsBothCatalogsUntilItsLastRelease) {
  inChildProcess([] {
    LocalScope scope;
    CInterfacePtr<CCatalog> first;
    CInterfacePtr<CCatalog> second;
    ASSERT_EQ(1, scope.local->create(CXString(scope.path("First.vkf").c_str()), &first)) << takeError();
    ASSERT_EQ(1, scope.local->create(CXString(scope.path("Second.vkf").c_str()), &second)) << takeError();
    CCatalogMapping* mapping = nullptr;
    ASSERT_EQ(1, CCatalogMapping::newCCatalogMapping(first, second, 7, &mapping));
    EXPECT_EQ(7, mapping->value());
    first = nullptr;
    second = nullptr;
    mapping->AddRef();
    mapping->Release();
    EXPECT_EQ(2u, openCatalogCount()) << "the mapping holds both";
    mapping->Release();
    EXPECT_EQ(0u, openCatalogCount());
  });
}

}  // namespace
