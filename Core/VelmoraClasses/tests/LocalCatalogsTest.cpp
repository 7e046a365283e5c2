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

#include "AssetStoreMgrSource.h"
#include "CCatalogMapping.h"
#include "CLocalCatalogs.h"
#include "CItemCollection.h"
#include "COrvanCOM.h"
#include "CStdPtrSet.h"
#include "ChildProcess.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "ISuperCollectionClient.h"
#include "LocalCatalogTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comRegistry.h"

namespace {

constexpr unsigned kMissingManager = 54;

// Forwards every call to the real manager and records it as "<operation>
// <path>"; with `handOut` set, what opens or makes a catalog hands that
// client out instead, and createSuperCollection hands out `collection`
// when it is set.
class LocalDatabasesDouble : public ILocalDatabases {
 public:
  explicit LocalDatabasesDouble(ILocalDatabases* manager) : real(manager) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_ILocalDatabases) return kcomNoInterface;
    *out = static_cast<ILocalDatabases*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode browseForCreateCatalog(CXString* path, int* flag) override {
    calls.push_back("browseForCreateCatalog");
    return real->browseForCreateCatalog(path, flag);
  }
  tResultCode createCatalog(const CXString& path, IDatabaseClient** catalog) override {
    return opened("createCatalog " + utf8Of(path), catalog, [&] { return real->createCatalog(path, catalog); });
  }
  tResultCode browseForOpenCatalog(CXString* path, int* flag) override {
    calls.push_back("browseForOpenCatalog");
    return real->browseForOpenCatalog(path, flag);
  }
  tResultCode canOpenCatalog(const CXString& path, int* canOpen) override {
    calls.push_back("canOpenCatalog " + utf8Of(path));
    return real->canOpenCatalog(path, canOpen);
  }
  tResultCode openCatalog(const CXString& path, int skipMigration, IDatabaseClient** catalog) override {
    return opened("openCatalog " + utf8Of(path), catalog,
                  [&] { return real->openCatalog(path, skipMigration, catalog); });
  }
  tResultCode cloneCatalog(IDatabaseClient* source, const CXString& path, IDatabaseClient** catalog) override {
    return opened("cloneCatalog " + utf8Of(path), catalog, [&] { return real->cloneCatalog(source, path, catalog); });
  }
  tResultCode createSuperCollection(const CXString& name, ISuperCollectionClient** made) override {
    calls.push_back("createSuperCollection " + utf8Of(name));
    if (!collection) return real->createSuperCollection(name, made);
    collection->AddRef();
    *made = collection;
    return kcomSuccess;
  }

  // References beyond the owner's.
  u32 held() const { return m_count - 1; }

  CInterfacePtr<ILocalDatabases> real;
  IDatabaseClient* handOut = nullptr;
  ISuperCollectionClient* collection = nullptr;
  std::vector<std::string> calls;

 private:
  tResultCode opened(const std::string& call, IDatabaseClient** catalog, const std::function<tResultCode()>& ask) {
    calls.push_back(call);
    if (!handOut) return ask();
    handOut->AddRef();
    *catalog = handOut;
    return kcomSuccess;
  }

  u32 m_count = 1;
};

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
  DoubledScope() : manager(catalogs.manager) {
    EXPECT_EQ(1, comregUnregister(&CLSID_CDBManagerLocal));
    registerDouble("LocalDatabasesServer", CLSID_LocalDatabasesSource);
    registerDouble("LocalDatabasesServer", CLSID_CDBManagerLocal);
    EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_LocalDatabasesSource, IID_IAssetStoreMgrSource,
                                                               reinterpret_cast<void**>(&source)));
    if (source) source->serve(&manager);
  }
  ~DoubledScope() {
    local->reset();
    if (source) source->serve(nullptr);
    EXPECT_EQ(0u, manager.held()) << "the local catalogs let go of the manager";
  }

  LocalDatabasesDouble manager;
  CInterfacePtr<IAssetStoreMgrSource> source;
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
    scope.manager.handOut = &client;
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
