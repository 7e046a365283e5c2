// New records built by the cataloger over a real local catalog whose
// asset-store manager is the test's double (the filters through its filter
// side, the stores and the metadata bridges as callbacks), with files of a
// test store, copied into a collection folder or not; and the storing of
// queued records on the run's own thread with their container links and
// referenced assets.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IVaultStoreAssetAccess.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ResolutionDoubles.h"
#include "cataloging/AssetTagTestSupport.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AssetStoreDoubles.h"

namespace {

constexpr _GUID kRun = {0x5EED0168, 0x0007, 0x0008, {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}};
// The content MD5 of the test files "tiff" and "page".
constexpr const char* kPhotoMD5 = "ba75e603168423a985abe2d8c2e3c4d5";

// A file of the versioned vault store, which keeps each asset in a folder
// of its own; it is only asked whether it is one, never called as one.
class VaultFileAccess : public TestFileAccess {
 public:
  static VaultFileAccess* create(TestAssetStore* store, const std::string& path) {
    return new VaultFileAccess(store, path);
  }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_IVault_StoreAssetAccess)) return TestFileAccess::QueryInterface(iid, out);
    *out = static_cast<IAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return TestFileAccess::AddRef(); }
  u32 Release() override { return TestFileAccess::Release(); }

 private:
  VaultFileAccess(TestAssetStore* store, const std::string& path) : TestFileAccess(store, path, kFile) {}
};

// A catalog of one record, the files photo.tif and book/page.tif of a test
// store whose file references resolve, the folder Library, and a cataloger
// for new assets into it with its entry; every call of the filters, stores
// and bridges is noted in `calls`.
struct RecordsScope : SaveScope {
  explicit RecordsScope(u32 flags = 0) : SaveScope(1), store(folder.root()) {
    CInterfacePtr<ITable> records = engineTable(client);
    for (const _GUID* text : {&g_fidAssetContentID, &g_fidOriginalAssetName, &g_fidOriginalAssetContentID})
      addEngineField(records, *text);
    addEngineField(records, g_fidOriginalUniqueAssetID, tFieldType{kFieldTypeInt32, CXString()});
    addEngineField(records, g_fidOriginalAssetReference, tFieldType{5u, CXString()});
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}};
    manager.filters.readWithAlternate = [this](IAssetAccess* asset, IAssetAccess* alternate, IAssetInformation*) {
      calls.push_back("filters " + nameOf(asset) + " " + nameOf(alternate));
      return filterAnswer;
    };
    manager.readInformation = [this](IAssetAccess* access, IAssetInformation* info) {
      calls.push_back("stores " + nameOf(access));
      if (!storesWrite) return kcomSuccess;
      TagScope::attach(info, kModuleA, &storeFields);
      return storesWrite(info);
    };
    manager.readFromMetadata = [this](IAssetAccess* access, const std::string& reference, int, IAssetInformation*) {
      calls.push_back("metadata " + nameOf(access) + (reference.empty() ? " without reference" : ""));
      return kcomSuccess;
    };
    folder.writeFile("photo.tif", "tiff");
    folder.makeFolder("book");
    folder.writeFile("book/page.tif", "page");
    folder.makeFolder("Library");
    collection = newCollection();
    if (!collection || !catalog->getVelmoraSession(&session) ||
        !session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr)) {
      return;
    }
    EXPECT_EQ(1, CCataloger::newObject(kRun, kCatalogingNewAssets, catalog, CXString(), CXString(), CXString(), flags,
                                       CStdSet<int>(), nullptr, &cataloger))
        << takeError();
    if (cataloger) {
      EXPECT_EQ(1, cataloger->getCatalogEntryFromCollection(collection, &entry)) << takeError();
      EXPECT_EQ(1, events.registerTo(static_cast<CUpdateSourceBase*>(cataloger)));
    }
  }
  ~RecordsScope() {
    if (cataloger) events.unregisterFrom(static_cast<CUpdateSourceBase*>(cataloger));
    entry = CCatalogEntry();
    cataloger = nullptr;
    collection = nullptr;
    session = nullptr;
  }

  std::string nameOf(IAssetAccess* access) {
    if (!access) return "none";
    auto* const test = dynamic_cast<TestFileAccess*>(access);
    return test ? test->relativePath() : "other";
  }
  CInterfacePtr<IAssetAccess> file(const std::string& name) {
    CInterfacePtr<IAssetAccess> access;
    *&access = TestFileAccess::create(&store, folder.path(name));
    return access;
  }
  // Copies go into Library from now on.
  void copyIntoLibrary(int deleteSources = 0, int copySubAssets = 0) {
    entry.collectionFolder = newStoreAsset(session, &store, folder.path("Library"));
    entry.deleteSources = deleteSources;
    entry.copySubAssets = copySubAssets;
  }
  // The record of `name` as addAssetToCatalog builds it; null when it fails.
  CInterfacePtr<CItem> build(const std::string& name, int container = -1, int containerCopied = 0) {
    return build(file(name), container, containerCopied);
  }
  CInterfacePtr<CItem> build(IAssetAccess* access, int container = -1, int containerCopied = 0) {
    CInterfacePtr<CItem> item;
    copies.clear();
    cataloger->addAssetToCatalog(&entry, entry.collection, access, nullptr, -1000, container, ID_AssetRelationContains,
                                 containerCopied, &item, &copies);
    return item;
  }
  // Makes the catalog's record describe photo.tif as the duplicate lookup
  // finds it (its reference and its almost-unique ID, which the stores
  // report from now on); false when a step fails.
  bool catalogPhotoAsTheRecord() {
    storesWrite = [](IAssetInformation* info) { return info->setFieldIntegerValue(g_fidAlmostUniqueAssetID, 7); };
    CInterfacePtr<CItem> existing = storedItem(collection, ids[0]);
    CInterfacePtr<CItem> built = build("photo.tif");
    CInterfacePtr<CAssetReference> reference;
    return existing && built && built->getAssetReferenceValue(g_fidAssetReference, setName, &reference) &&
           existing->setAssetReferenceValue(g_fidAssetReference, reference) &&
           existing->setInt32Value(g_fidAlmostUniqueAssetID, 7) && existing->save();
  }
  std::string referencedFile(CItem* item) {
    CInterfacePtr<CAssetReference> reference;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    if (!item->getAssetReferenceValue(g_fidAssetReference, setName, &reference) ||
        !reference->getAsset(0, 0, 0, &asset) || !asset->checkConsistency(nullptr, &access)) {
      return "<none>";
    }
    return nameOf(access);
  }

  TestFolder folder;
  TestAssetStore store;
  ResolvingStoreModule files{&store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""},
                             true};
  // The fields the stores write, each linked to the catalog's field of the
  // same GUID.
  TestFieldSupport storeFields{{{g_fidWidth, kFieldTypeReal, 0, {}},
                                {g_fidHeight, kFieldTypeReal, 0, {}},
                                {g_fidHorizontalResolution, kFieldTypeReal, 0, {}},
                                {g_fidVerticalResolution, kFieldTypeReal, 0, {}},
                                {g_fidAssetName, kFieldTypeString, 0, {}},
                                {g_fidAlmostUniqueAssetID, kFieldTypeInt32, 0, {}}}};
  std::vector<std::string> calls;
  tResultCode filterAnswer = kcomSuccess;
  std::function<tResultCode(IAssetInformation*)> storesWrite;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CXString setName;
  CInterfacePtr<CCataloger> cataloger;
  CCatalogEntry entry;
  CStdPtrVector<IAssetAccess*> copies;
  EventRecorder events{kRun};
};

bool exists(const RecordsScope& scope, const std::string& name) {
  return std::filesystem::exists(scope.folder.path(name));
}

}  // namespace

// The cataloger's own fields come first, then the filters with the
// original and the asset read, the stores and the metadata bridges with
// the catalog's reference; the record is not saved.
TEST(CatalogerNewRecords, TheFiltersStoresAndBridgesFillTheRecordInOrder) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    CInterfacePtr<CItem> item = scope.build("photo.tif");
    ASSERT_TRUE(item) << takeError();
    EXPECT_EQ((std::vector<std::string>{"filters photo.tif photo.tif", "stores photo.tif", "metadata photo.tif"}),
              scope.calls);
    EXPECT_EQ("photo.tif", textIn(item, g_fidRecordName));
    EXPECT_EQ("photo.tif", textIn(item, g_fidDocumentName));
    EXPECT_EQ(kPhotoMD5, textIn(item, g_fidAssetContentID));
    EXPECT_EQ("photo.tif", scope.referencedFile(item));
    int has = 1, rotation = -1;
    ASSERT_EQ(1, item->hasValue(g_fidRecordCreationDate, &has));
    EXPECT_EQ(1, has);
    ASSERT_EQ(1, item->hasValue(g_fidThumbnailMeanValue, &has));
    EXPECT_EQ(0, has) << "no thumbnail, no statistics";
    ASSERT_EQ(1, item->getInt32Value(g_fidThumbnailRotation, &rotation));
    EXPECT_EQ(0, rotation);
    int catalogID = 0, id = 0;
    ASSERT_EQ(1, item->getID(&catalogID, &id));
    EXPECT_LT(id, 1) << "not saved";
    EXPECT_EQ(0u, scope.copies.size());
  });
}

// Run flag 0x01 leaves the filters out; a filter read that fails fails the
// record.
TEST(CatalogerNewRecords, TheSkipFlagLeavesTheFiltersOutAndAFailingFilterFailsTheRecord) {
  inChildProcess([] {
    RecordsScope skipping(kCatalogingSkipFilters);
    ASSERT_TRUE(skipping.cataloger);
    ASSERT_TRUE(skipping.build("photo.tif")) << takeError();
    EXPECT_EQ((std::vector<std::string>{"stores photo.tif", "metadata photo.tif"}), skipping.calls);
  });
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    scope.filterAnswer = kcomFailure;
    EXPECT_FALSE(scope.build("photo.tif"));
    EXPECT_EQ((std::vector<std::string>{"filters photo.tif photo.tif"}), scope.calls);
    takeError();
  });
}

// Pixels come from size and resolution, rounded half up.
TEST(CatalogerNewRecords, PixelSizesComeFromSizeAndResolution) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    scope.storesWrite = [](IAssetInformation* info) {
      const bool written = info->setFieldRealValue(g_fidWidth, 2.5) == kcomSuccess &&
                           info->setFieldRealValue(g_fidHorizontalResolution, 300) == kcomSuccess &&
                           info->setFieldRealValue(g_fidHeight, 0.1) == kcomSuccess &&
                           info->setFieldRealValue(g_fidVerticalResolution, 72) == kcomSuccess;
      return written ? kcomSuccess : kcomFailure;
    };
    CInterfacePtr<CItem> item = scope.build("photo.tif");
    ASSERT_TRUE(item) << takeError();
    int x = 0, y = 0;
    ASSERT_EQ(1, item->getInt32Value(g_fidPixelX, &x)) << takeError();
    ASSERT_EQ(1, item->getInt32Value(g_fidPixelY, &y)) << takeError();
    EXPECT_EQ(750, x);
    EXPECT_EQ(7, y) << "7.2 + 0.5, truncated";
  });
}

// A copy in the collection folder is what the record describes; its
// original's name and content identify it, unless sources are deleted.
TEST(CatalogerNewRecords, AnAssetCopiedIntoTheCollectionFolderKeepsItsOriginalsIdentity) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    scope.storesWrite = [](IAssetInformation* info) { return writeText(info, g_fidAssetName, "photo.tif"); };
    scope.copyIntoLibrary();
    CInterfacePtr<CItem> item = scope.build("photo.tif");
    ASSERT_TRUE(item) << takeError();
    EXPECT_TRUE(exists(scope, "Library/photo.tif"));
    EXPECT_EQ("Library/photo.tif", scope.referencedFile(item));
    EXPECT_EQ("photo.tif", textIn(item, g_fidOriginalAssetName));
    EXPECT_EQ(kPhotoMD5, textIn(item, g_fidOriginalAssetContentID));
    EXPECT_EQ(kPhotoMD5, textIn(item, g_fidAssetContentID));
    ASSERT_EQ(1u, scope.copies.size());
    EXPECT_EQ((std::vector<std::string>{"stores photo.tif", "filters photo.tif Library/photo.tif",
                                        "stores Library/photo.tif", "metadata Library/photo.tif"}),
              scope.calls)
        << "the original's identification, then the copy read with the original as the filters' asset";
  });
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    scope.copyIntoLibrary(1);
    CInterfacePtr<CItem> item = scope.build("photo.tif");
    ASSERT_TRUE(item) << takeError();
    EXPECT_EQ("Library/photo.tif", scope.referencedFile(item));
    EXPECT_EQ("<none>", textIn(item, g_fidOriginalAssetName)) << "sources deleted";
    EXPECT_EQ("<none>", textIn(item, g_fidOriginalAssetContentID));

    scope.filterAnswer = kcomFailure;
    EXPECT_FALSE(scope.build("book/page.tif"));
    takeError();
    EXPECT_FALSE(exists(scope, "Library/page.tif")) << "a record that fails takes its copy along";
  });
}

// An asset already in the folder is not copied again; a failing copy of a
// top-level asset fails and leaves nothing, one of a contained asset
// catalogs the asset where it lies, without an error.
TEST(CatalogerNewRecords, CopiesIntoTheCollectionFolderThatAreNotMadeOrFail) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    scope.folder.writeFile("Library/kept.tif", "kept");
    scope.copyIntoLibrary(0, 1);
    CInterfacePtr<CItem> item = scope.build("Library/kept.tif");
    ASSERT_TRUE(item) << takeError();
    EXPECT_EQ(0u, scope.copies.size());
    EXPECT_EQ("Library/kept.tif", scope.referencedFile(item));

    scope.folder.makeFolder("Library/kept");
    scope.folder.writeFile("Library/kept/v.tif", "vault");
    CInterfacePtr<IAssetAccess> vault;
    *&vault = VaultFileAccess::create(&scope.store, scope.folder.path("Library/kept/v.tif"));
    item = scope.build(vault);
    ASSERT_TRUE(item) << takeError();
    EXPECT_EQ(0u, scope.copies.size()) << "a vault asset lies in the folder when its container does";
    item = scope.build("Library/kept/v.tif");
    ASSERT_TRUE(item) << takeError();
    EXPECT_EQ(1u, scope.copies.size()) << "any other asset only when it lies in the folder itself";

    scope.store.switches.copies = false;
    EXPECT_FALSE(scope.build("photo.tif"));
    EXPECT_NE(0u, takeError());
    EXPECT_FALSE(exists(scope, "Library/photo.tif")) << "no partial copy";

    item = scope.build("book/page.tif", -1001);
    ASSERT_TRUE(item);
    EXPECT_EQ(0u, takeError());
    EXPECT_FALSE(exists(scope, "Library/page.tif"));
    EXPECT_EQ("book/page.tif", scope.referencedFile(item));
  });
}

// Records that fail do not end the storing: those queued behind them are
// still stored, in queue order, once the threads are idle.
TEST(CatalogerStoring, RecordsBehindFailedOnesAreStillStored) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    CItemQueue& queue = scope.cataloger->itemQueue();
    auto enqueue = [&](CItem* item, int virtualID, IAssetAccess* access) {
      CInterfacePtr<CItemContainer> container;
      ASSERT_EQ(1, CItemContainer::newObject(item, virtualID, ID_AssetRelationContains, kAssetProcessingAdded, access,
                                             CStdPtrVector<IAssetAccess*>(), &container));
      ASSERT_EQ(1, queue.addItem(container));
    };
    for (int i = 0; i < 3; ++i) enqueue(nullptr, -1, nullptr);
    const std::vector<const char*> files = {"photo.tif", "book/page.tif"};
    std::vector<CInterfacePtr<CItem>> good;
    for (const char* name : files) {
      good.push_back(scope.build(name));
      ASSERT_TRUE(good.back()) << takeError();
      int virtualID = 0;
      ASSERT_EQ(1, scope.cataloger->axrManager().createVirtualItemID(&virtualID));
      enqueue(good.back(), virtualID, scope.file(name));
    }
    scope.events.take();
    ASSERT_EQ(1, scope.cataloger->startItemProcessing(0)) << takeError();
    takeError();
    std::vector<std::string> events = scope.events.take();
    ASSERT_EQ(5u, events.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0u, events[i].rfind("failed", 0)) << events[i];
    int first = 0, second = 0, catalogID = 0;
    ASSERT_EQ(1, good[0]->getID(&catalogID, &first));
    ASSERT_EQ(1, good[1]->getID(&catalogID, &second));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ("added 0 photo.tif " + std::to_string(first), events[3]);
    EXPECT_EQ("added 0 page.tif " + std::to_string(second), events[4]);
  });
}

// A contained record links to its stored container by its real ID and
// name; to one never stored it keeps no link; one whose container's
// virtual ID was deleted is saved without the link and counts as ignored.
TEST(CatalogerStoring, ContainerLinksResolveWhenTheRecordsAreStored) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    CAXRManager& ids = scope.cataloger->axrManager();
    int book = 0, never = 0, deleted = 0;
    ASSERT_EQ(1, ids.createVirtualItemID(&book));
    ASSERT_EQ(1, ids.createVirtualItemID(&never));
    ASSERT_EQ(1, ids.createVirtualItemID(&deleted));
    ASSERT_EQ(1, ids.deleteVirtualItemID(deleted));
    struct tRecord {
      const char* file;
      int container;
      // The copy in the collection folder the record describes, if any.
      const char* copy;
      CInterfacePtr<CItem> item;
      int virtualID = 0;
    };
    for (const char* name : {"a.tif", "b.tif", "c.tif", "Library/c.tif"}) scope.folder.writeFile(name, name);
    std::vector<tRecord> records = {{"photo.tif", -1, nullptr, {}}, {"book/page.tif", book, nullptr, {}},
                                    {"a.tif", never, nullptr, {}}, {"b.tif", deleted, nullptr, {}},
                                    {"c.tif", book, "Library/c.tif", {}}};
    for (tRecord& record : records) {
      record.item = scope.build(record.file, record.container);
      ASSERT_TRUE(record.item) << record.file << ": " << takeError();
      record.virtualID = record.container == -1 ? book : 0;
      if (!record.virtualID) {
        ASSERT_EQ(1, ids.createVirtualItemID(&record.virtualID));
      }
      CInterfacePtr<CItemContainer> container;
      CStdPtrVector<IAssetAccess*> copies;
      if (record.copy) {
        ASSERT_EQ(1, copies.add(scope.file(record.copy)));
      }
      ASSERT_EQ(1, CItemContainer::newObject(record.item, record.virtualID, ID_AssetRelationContains,
                                             kAssetProcessingAdded, scope.file(record.file), copies, &container));
      ASSERT_EQ(1, scope.cataloger->itemQueue().addItem(container));
    }
    scope.events.take();
    ASSERT_EQ(1, scope.cataloger->startItemProcessing(0)) << takeError();
    std::vector<int> stored;
    for (tRecord& record : records) {
      int catalogID = 0, id = 0;
      ASSERT_EQ(1, record.item->getID(&catalogID, &id));
      stored.push_back(id);
    }
    EXPECT_EQ(std::vector<int>{stored[0]}, idsUnder(records[1].item, g_fidContainerAssets));
    CInterfacePtr<CAssetXRefFieldValue> links;
    CStdMap<int, CXString> names;
    CStdSet<int> bookID;
    bookID.add(stored[0]);
    ASSERT_EQ(1, records[1].item->getAssetXRefValue(g_fidContainerAssets, &links));
    ASSERT_EQ(1, links->getReferencedItemNames(bookID, &names));
    CXString name;
    ASSERT_EQ(1, names.get(stored[0], &name));
    EXPECT_EQ("photo.tif", name.getUTF8String());
    EXPECT_EQ(std::vector<int>{}, idsUnder(records[2].item, g_fidContainerAssets)) << "container never stored";
    EXPECT_EQ(std::vector<int>{}, idsUnder(records[3].item, g_fidContainerAssets));
    EXPECT_GT(stored[3], 0) << "saved all the same";
    int has = 1;
    ASSERT_EQ(1, ids.hasMapping(records[3].virtualID, &has));
    EXPECT_EQ(0, has) << "its own virtual ID is deleted";
    EXPECT_EQ(std::vector<int>{}, idsUnder(records[4].item, g_fidContainerAssets)) << "copied out of its container";
    EXPECT_TRUE(exists(scope, "Library/c.tif")) << "the copy of a stored record stays";
    const std::vector<std::string> events = scope.events.take();
    ASSERT_EQ(5u, events.size());
    EXPECT_EQ("ignored 0 b.tif", events[3]);
  });
}

// A referenced asset already cataloged gets a references link to the
// stored referencing record and is saved; a referencing record never
// stored links nothing.
TEST(CatalogerStoring, ReferencedAssetsAlreadyCatalogedLinkToTheReferencingRecord) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    ASSERT_TRUE(scope.catalogPhotoAsTheRecord()) << takeError();

    CInterfacePtr<CItem> referencing = scope.build("book/page.tif");
    ASSERT_TRUE(referencing) << takeError();
    int referencingID = 0, neverStored = 0, catalogID = -1;
    ASSERT_EQ(1, scope.cataloger->axrManager().createVirtualItemID(&referencingID));
    ASSERT_EQ(1, scope.cataloger->axrManager().createVirtualItemID(&neverStored));
    ASSERT_EQ(1, scope.catalog->getID(&catalogID));
    CInterfacePtr<CItemContainer> container;
    ASSERT_EQ(1, CItemContainer::newObject(referencing, referencingID, ID_AssetRelationContains, kAssetProcessingAdded,
                                           scope.file("book/page.tif"), CStdPtrVector<IAssetAccess*>(), &container));
    ASSERT_EQ(1, scope.cataloger->itemQueue().addItem(container));
    CInterfacePtr<IAssetAccess> photo = scope.file("photo.tif");
    ASSERT_EQ(1, scope.cataloger->addReferencedAsset(photo, catalogID, neverStored));
    ASSERT_EQ(1, scope.cataloger->addReferencedAsset(photo, catalogID, referencingID));
    EXPECT_EQ(1, scope.cataloger->addReferencedAsset(nullptr, catalogID, referencingID)) << "ignored";

    ASSERT_EQ(1, scope.cataloger->startItemProcessing(0)) << takeError();
    int stored = 0;
    ASSERT_EQ(1, referencing->getID(&catalogID, &stored));
    ASSERT_GT(stored, 0);
    CInterfacePtr<CItem> linked = storedItem(scope.newCollection(), scope.ids[0]);
    ASSERT_TRUE(linked);
    CInterfacePtr<CAssetXRefFieldValue> links;
    CStdSet<int> referencedBy;
    ASSERT_EQ(1, linked->getAssetXRefValue(g_fidContainerAssets, &links));
    ASSERT_EQ(1, links->getReferences(ID_AssetRelationReferences, &referencedBy));
    EXPECT_EQ(std::vector<int>{stored}, vectorOf(referencedBy)) << "the never stored record links nothing";
  });
}

// A new record whose asset is already cataloged is not saved: it counts as
// ignored, its virtual ID stands for the record found, which gets the
// container links of the new one.
TEST(CatalogerStoring, ADuplicateTakesThePlaceAndTheContainerLinksOfTheNewRecord) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    ASSERT_TRUE(scope.catalogPhotoAsTheRecord()) << takeError();
    CInterfacePtr<CItem> duplicate = scope.build("photo.tif");
    ASSERT_TRUE(duplicate) << takeError();

    CAXRManager& ids = scope.cataloger->axrManager();
    int containerID = 0, duplicateID = 0, catalogID = 0, containerRecord = 0;
    ASSERT_EQ(1, ids.createVirtualItemID(&containerID));
    ASSERT_EQ(1, ids.createVirtualItemID(&duplicateID));
    CInterfacePtr<CItem> container = scope.build("book/page.tif");
    ASSERT_TRUE(container) << takeError();
    ASSERT_EQ(1, scope.cataloger->setXRefContainerAsset(scope.entry.collection, duplicate, containerID,
                                                        ID_AssetRelationContains, CXString()));
    for (auto [item, id, file] : {std::tuple{static_cast<CItem*>(container), containerID, "book/page.tif"},
                                  std::tuple{static_cast<CItem*>(duplicate), duplicateID, "photo.tif"}}) {
      CInterfacePtr<CItemContainer> queued;
      ASSERT_EQ(1, CItemContainer::newObject(item, id, ID_AssetRelationContains, kAssetProcessingAdded,
                                             scope.file(file), CStdPtrVector<IAssetAccess*>(), &queued));
      ASSERT_EQ(1, scope.cataloger->itemQueue().addItem(queued));
    }
    scope.events.take();
    ASSERT_EQ(1, scope.cataloger->startItemProcessing(0)) << takeError();
    ASSERT_EQ(1, container->getID(&catalogID, &containerRecord));
    ASSERT_GT(containerRecord, 0);
    int mapped = 0;
    ASSERT_EQ(1, ids.getMappedItemInfo(duplicateID, &mapped, nullptr, nullptr));
    EXPECT_EQ(scope.ids[0], mapped);
    CInterfacePtr<CItem> found = storedItem(scope.newCollection(), scope.ids[0]);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::vector<int>{containerRecord}, idsUnder(found, g_fidContainerAssets));
    const std::vector<std::string> events = scope.events.take();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ("ignored 0 photo.tif", events[1]);
  });
}

// In an update a record's name follows its renamed asset only while it was
// never edited, that is while it still equals the stored asset name.
TEST(CatalogerNewRecords, AnUneditedRecordNameFollowsTheRenamedAssetInAnUpdate) {
  inChildProcess([] {
    RecordsScope scope;
    ASSERT_TRUE(scope.cataloger);
    CInterfacePtr<IAssetAccess> photo = scope.file("photo.tif");
    for (const char* recordName : {"old.tif", "edited"}) {
      SCOPED_TRACE(recordName);
      CInterfacePtr<CItem> item = storedItem(scope.collection, scope.ids[0]);
      ASSERT_TRUE(item);
      ASSERT_EQ(1, item->setStringValue(g_fidAssetName, CXString("old.tif")));
      ASSERT_EQ(1, item->setStringValue(g_fidRecordName, CXString(recordName)));
      CInterfacePtr<IAssetInformation> tag;
      ASSERT_EQ(1, CCatalogerAssetTag::newObject(scope.setName, CXString(), scope.catalog, item, -1,
                                                 kCatalogerAssetTagUpdating, scope.cataloger, nullptr,
                                                 IID_IAssetInformation, reinterpret_cast<void**>(&tag)));
      int canSet = 1;
      ASSERT_EQ(kcomSuccess, tag->canSetFieldValue(g_fidRecordName, &canSet));
      ASSERT_EQ(0, canSet) << "an update keeps the record name";
      ASSERT_EQ(1, scope.cataloger->readAssetInformation(&scope.entry, photo, tag, item)) << takeError();
      EXPECT_EQ(std::string(recordName) == "old.tif" ? "photo.tif" : recordName, textIn(item, g_fidRecordName));
    }
  });
}
