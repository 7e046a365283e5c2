// The duplicate lookup over a real local catalog whose records refer to
// files of a test store: candidates found by the query count only when the
// reference they store resolves to the asset, and the run's options decide
// whether a lookup happens at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ResolutionDoubles.h"
#include "cataloging/IntegerOptions.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AssetStoreDoubles.h"

namespace {

constexpr _GUID kRun = {0x5EED0168, 0x0003, 0x0004, {0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}};
constexpr _GUID kAction = {0xC50D5C33, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr _GUID kDuplicates = {0xC50D5C34, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr _GUID kCountAssets = {0xC50D5C35, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// Six records: 0 refers to photo.tif, 1 to other.tif, 2 to a file that is
// gone, 3 describes a copy of photo.tif (its original reference), 4 refers
// to photo.tif too, 5 has no reference; every one with the almost-unique
// ID 123.
struct DuplicatesScope : SaveScope {
  DuplicatesScope() : SaveScope(6), store(folder.root()) {
    originalReferenceField = addEngineField(engineTable(client), g_fidOriginalAssetReference, tFieldType{5u, CXString()});
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}};
    folder.writeFile("photo.tif", "tiff");
    folder.writeFile("other.tif", "other");
    folder.writeFile("gone.tif", "gone");
    collection = newCollection();
    if (collection && catalog->getVelmoraSession(&session) &&
        session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr)) {
      prepare();
    }
  }
  ~DuplicatesScope() {
    photo = nullptr;
    collection = nullptr;
    session = nullptr;
  }

  // Fills the records and opens the asset; `photo` stays null on a failure.
  void prepare() {
    const std::vector<std::pair<const _GUID*, const char*>> references = {
        {&g_fidAssetReference, "photo.tif"},       {&g_fidAssetReference, "other.tif"},
        {&g_fidAssetReference, "gone.tif"},        {&g_fidOriginalAssetReference, "photo.tif"},
        {&g_fidAssetReference, "photo.tif"},       {nullptr, nullptr}};
    for (size_t i = 0; i < references.size(); ++i) {
      CInterfacePtr<CItem> record = storedItem(collection, ids[i]);
      ASSERT_TRUE(record);
      ASSERT_EQ(1, record->setInt32Value(g_fidAlmostUniqueAssetID, 123)) << takeError();
      if (references[i].first) {
        CInterfacePtr<CAsset> asset = assetAt(references[i].second);
        CInterfacePtr<CAssetReference> reference;
        ASSERT_EQ(1, CAssetReference::newObject(session, asset, 1, setName, &reference)) << takeError();
        ASSERT_EQ(1, record->setAssetReferenceValue(*references[i].first, reference)) << takeError();
      }
      ASSERT_EQ(1, record->save()) << takeError();
    }
    std::filesystem::remove(folder.path("gone.tif"));
    photo = TestFileAccess::create(&store, folder.path("photo.tif"));
    photo->Release();
  }

  CInterfacePtr<CAsset> assetAt(const std::string& name) { return newStoreAsset(session, &store, folder.path(name)); }
  CInterfacePtr<CCataloger> cataloger(tCatalogingPurpose purpose = kCatalogingNewAssets, u32 flags = 0) {
    CInterfacePtr<CCataloger> made;
    EXPECT_EQ(1, CCataloger::newObject(kRun, purpose, catalog, CXString(), CXString(), CXString(), flags,
                                       CStdSet<int>(), nullptr, &made))
        << takeError();
    return made;
  }
  std::vector<int> records(std::vector<int> indexes) {
    std::vector<int> out;
    for (int index : indexes) out.push_back(ids[index]);
    return out;
  }
  int found() {
    int count = -1;
    EXPECT_EQ(1, collection->countItems(&count, nullptr));
    return count;
  }

  TestFolder folder;
  TestAssetStore store;
  ResolvingStoreModule files{&store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""},
                             true};
  unsigned originalReferenceField = 0;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CXString setName;
  CInterfacePtr<IAssetAccess> photo;
};

CAssetBaseInfo withID(int id) {
  CAssetBaseInfo info;
  info.hasAlmostUniqueID = 1;
  info.almostUniqueID = id;
  return info;
}

}  // namespace

// The catalog's standard layout indexes the almost-unique ID; every record
// has it, but only those whose reference resolves to the asset count, the
// copy through its original reference. A reference that no longer resolves
// is no error, and the collection is left without a query.
TEST(DuplicateLookup, OnlyRecordsWhoseReferenceResolvesToTheAssetCount) {
  inChildProcess([] {
    DuplicatesScope scope;
    ASSERT_TRUE(scope.photo);
    CDuplicateCheck check;
    ASSERT_EQ(1, check.initialize(scope.collection, scope.setName)) << takeError();
    ASSERT_EQ(1, check.almostUniqueIDIndexed) << "the standard layout's index";
    CAssetBaseInfo info = withID(123);
    CStdSet<int> found;
    int viaOriginal = -1;
    CInterfacePtr<CItem> first;
    ASSERT_EQ(1, check.findAsset(scope.collection, scope.photo, info, &found, &viaOriginal, &first)) << takeError();
    EXPECT_EQ(scope.records({0, 3, 4}), vectorOf(found));
    EXPECT_EQ(1, viaOriginal);
    ASSERT_TRUE(first);
    int catalogID = 0, firstID = 0;
    ASSERT_EQ(1, first->getID(&catalogID, &firstID));
    EXPECT_EQ(scope.ids[0], firstID);
    EXPECT_EQ(0u, takeError()) << "the gone file is no error";
    EXPECT_EQ(0, scope.found()) << "no query is left behind";

    info = withID(124);
    ASSERT_EQ(1, check.findAsset(scope.collection, scope.photo, info, &found, &viaOriginal, nullptr));
    EXPECT_EQ(0u, found.size());
    EXPECT_EQ(0, viaOriginal);
  });
}

// The look of several assets at once is one query: it answers "none" only
// when no record matches any asset's criteria, and the collection is left
// without a query either way. Assets without a criterion ask nothing; one
// whose content ID a content index would search is beyond the look.
TEST(DuplicateLookup, OneQueryTellsWhetherAnyOfSeveralAssetsHasARecord) {
  inChildProcess([] {
    DuplicatesScope scope;
    ASSERT_TRUE(scope.photo);
    CDuplicateCheck check;
    ASSERT_EQ(1, check.initialize(scope.collection, scope.setName)) << takeError();
    CAssetBaseInfo withContent = withID(124);
    withContent.contentID = "0123456789abcdef0123456789abcdef";
    const struct {
      const char* what;
      std::vector<CAssetBaseInfo> infos;
      bool contentIndexed;
      int none;
      // Searches sent to the catalog: the query, and the emptying after
      // one that found records.
      int queries;
    } cases[] = {
        {"no asset has a record", {withID(124), withID(125), withID(126)}, false, 1, 1},
        {"the last of three has records", {withID(124), withID(125), withID(123)}, false, 0, 2},
        {"the first of two has records", {withID(123), withID(125)}, false, 0, 2},
        {"no asset has a criterion", {CAssetBaseInfo(), CAssetBaseInfo()}, false, 1, 0},
        {"a content ID without a content index", {withID(124), withContent}, false, 1, 1},
        {"a content ID that a content index searches", {withID(124), withContent}, true, 0, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      check.contentIDIndexed = c.contentIndexed ? 1 : 0;
      const std::vector<IAssetAccess*> accesses(c.infos.size(), static_cast<IAssetAccess*>(scope.photo));
      const int queries = scope.collectionClient->calls("queryNew");
      int none = -1;
      ASSERT_EQ(1, check.findsNoneOf(scope.collection, accesses, c.infos, &none)) << takeError();
      EXPECT_EQ(c.none, none);
      EXPECT_EQ(c.queries, scope.collectionClient->calls("queryNew") - queries);
      EXPECT_EQ(0, scope.found()) << "no query is left behind";
    }
  });
}

// Without an indexed identification field no query runs and nothing is
// found.
TEST(DuplicateLookup, ALayoutWithoutIndexedIdentifiersRunsNoQuery) {
  inChildProcess([] {
    DuplicatesScope scope;
    ASSERT_TRUE(scope.photo);
    CDuplicateCheck check;
    check.assetHandlingSetName = scope.setName;
    CAssetBaseInfo info = withID(123);
    info.hasUnixFileID = 1;
    info.assetName = "photo.tif";
    CStdSet<int> found;
    found.add(77);
    const int finds = scope.collectionClient->calls("queryNew");
    EXPECT_EQ(1, check.findAsset(scope.collection, scope.photo, info, &found, nullptr, nullptr));
    EXPECT_EQ(0u, found.size());
    EXPECT_EQ(finds, scope.collectionClient->calls("queryNew"));
  });
}

// The static lookup reads the identification data through the stores and
// finds the records of the asset; the entry's collection keeps no query.
TEST(DuplicateLookup, TheStaticLookupFindsTheRecordsOfAnAsset) {
  inChildProcess([] {
    DuplicatesScope scope;
    ASSERT_TRUE(scope.photo);
    scope.managers.manager.readInformation = [](IAssetAccess*, IAssetInformation* info) {
      return info->setFieldIntegerValue(g_fidAlmostUniqueAssetID, 123);
    };
    CStdSet<int> found;
    ASSERT_EQ(1, CCataloger::findAssetInCatalog(scope.catalog, CXString(), CXString(), scope.photo, &found))
        << takeError();
    EXPECT_EQ(scope.records({0, 3, 4}), vectorOf(found));

    CInterfacePtr<CCataloger> cataloger = scope.cataloger();
    ASSERT_TRUE(cataloger);
    CCatalogEntry entry;
    ASSERT_EQ(1, cataloger->getCatalogEntryFromCollection(scope.collection, &entry));
    CXString modification;
    int viaOriginal = -1;
    scope.managers.manager.readInformation = [](IAssetAccess*, IAssetInformation* info) {
      unsigned short* text = nullptr;
      uStringNewFromCharString("v2", &text);
      const tResultCode result = info->setFieldIntegerValue(g_fidAlmostUniqueAssetID, 123) == kcomSuccess
                                     ? info->setFieldStringValue(g_fidAssetModificationID, text)
                                     : kcomFailure;
      uStringDispose(text);
      return result;
    };
    ASSERT_EQ(1, cataloger->findAssetInCatalog(&entry, entry.collection, scope.photo, &modification, &found,
                                               &viaOriginal))
        << takeError();
    EXPECT_EQ(scope.records({0, 3, 4}), vectorOf(found));
    EXPECT_EQ("v2", modification.getUTF8String());
    EXPECT_EQ(1, viaOriginal);
    int count = -1;
    ASSERT_EQ(1, entry.collection->countItems(&count, nullptr));
    EXPECT_EQ(0, count);

    scope.managers.manager.readInformation = nullptr;
    EXPECT_EQ(0, CCataloger::findAssetInCatalog(scope.catalog, CXString(), CXString(), scope.photo, &found))
        << "stores that cannot read the asset";
    takeError();
  });
}

// The set's options decide whether a run looks for duplicates; an update
// run with its flag always does, with action update.
TEST(DuplicateLookup, TheOptionsDecideWhetherALookupHappens) {
  inChildProcess([] {
    DuplicatesScope scope;
    CInterfacePtr<CCataloger> cataloger = scope.cataloger();
    ASSERT_TRUE(cataloger);
    CCatalogEntry entry;
    ASSERT_EQ(1, cataloger->getCatalogEntryFromCollection(scope.collection, &entry));
    IntegerOptions options;
    CInterfacePtr<CAppEnv> environment = options.environment();
    entry.appEnv = environment;
    struct tCase {
      int action;
      int allowed;
      int check;
    };
    for (const tCase& c : std::vector<tCase>{{0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {2, 0, 1}}) {
      SCOPED_TRACE(std::to_string(c.action) + " " + std::to_string(c.allowed));
      options.set(kAction, c.action);
      options.set(kDuplicates, c.allowed);
      int check = -1, action = -1;
      ASSERT_EQ(1, cataloger->needsDuplicateCheck(&entry, &check, &action));
      EXPECT_EQ(c.check, check);
      EXPECT_EQ(c.action, action);
    }
    options.unset(kDuplicates);
    EXPECT_EQ(0, cataloger->needsDuplicateCheck(&entry, nullptr, nullptr)) << "an option that cannot be read";

    CInterfacePtr<CCataloger> update = scope.cataloger(kCatalogingUpdate, kCatalogingIncludeContained);
    ASSERT_TRUE(update);
    int check = -1, action = -1;
    ASSERT_EQ(1, update->needsDuplicateCheck(&entry, &check, &action));
    EXPECT_EQ(1, check);
    EXPECT_EQ(1, action);

    EXPECT_EQ(0, shouldCountAssets(0, &options)) << "no count option";
    options.set(kCountAssets, 1);
    EXPECT_EQ(1, shouldCountAssets(0, &options));
    EXPECT_EQ(0, shouldCountAssets(kCatalogingNoCounting, &options));
    entry.appEnv = nullptr;
    environment = nullptr;
  });
}
