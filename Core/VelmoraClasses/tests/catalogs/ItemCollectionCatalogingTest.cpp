// Cataloging through an item collection over a real local catalog, the
// real asset-store manager and the POSIX file store (ActionsWorld.h): the
// run in process with the collection's listeners told its purpose, the
// lookup of an asset's items, updates of items from their assets and the
// refresh of an item after its asset reference changed. Each case runs in
// a child process with a started library.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "CAsset.h"
#include "AXRManager.h"
#include "CAssetReference.h"
#include "CCataloger.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IOrvanErrorInfo.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "support/JPEGFiles.h"
#include "support/VectorContents.h"

namespace {

constexpr _GUID kRun = {0x5EED0177, 0x0101, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

// A collection over every record of a new local catalog, whose cataloging
// events the recorder hears.
struct CatalogingCollection {
  explicit CatalogingCollection(ActionsWorld& world)
      : world(world), client(catalogs.create()), catalog(localCatalog(client)) {
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &collection)) << takeError();
    if (collection) {
      EXPECT_EQ(1, events.registerTo(static_cast<CUpdateSourceBase*>(collection)));
    }
  }
  ~CatalogingCollection() { events.unregisterAll(); }

  // Catalogs the file `name` in process and hands out its record's ID.
  int catalogFile(const std::string& name) {
    CInterfacePtr<IOrvanErrorList> errors;
    EXPECT_EQ(1, collection->catalogAsset(kRun, world.asset(name, name), CXString(), CXString(), kCatalogingSkipFilters,
                                          CStdSet<int>(),
                                          &errors))
        << takeError();
    std::vector<int> ids = idsOf(world.asset(name));
    return ids.size() == 1 ? ids[0] : -1;
  }
  // The IDs that `find` leaves in the collection, in its order.
  std::vector<int> idsOf(CAsset* asset) {
    CStdVector<int> held;
    EXPECT_EQ(1, collection->find(asset)) << takeError();
    EXPECT_EQ(1, collection->getItemIDs(0, 1000, &held));
    return contentsOf(held);
  }
  int count() {
    CInterfacePtr<CItemCollection> all;
    int records = -1;
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &all));
    EXPECT_EQ(1, all->countItems(&records, nullptr));
    return records;
  }

  ActionsWorld& world;
  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItemCollection> collection;
  EventRecorder events{kRun};
};

// Runs `body` in a world whose options hold the user's entry and the
// default set, with the write-metadata mode and destination given.
void inCatalogingWorld(const std::function<void(CatalogingCollection&)>& body, int writeMetadata = 0,
                       int destination = 0) {
  OptionsDouble options;
  giveDefaultAssetHandlingSet(&options, writeMetadata, {}, {{"CLiA"_4cc, 0}, {"WrDs"_4cc, destination}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        CatalogingCollection scope(world);
        ASSERT_TRUE(scope.collection);
        body(scope);
      },
      options.tree);
}

// The text of the stored record's field, "<none>" without a value.
std::string storedText(CatalogingCollection& scope, int id, const _GUID& field) {
  CInterfacePtr<CItem> stored = storedItem(scope.collection, id);
  int has = 0;
  CXString text;
  if (!stored || !stored->hasValue(field, &has)) return "<unreadable>";
  if (!has) return "<none>";
  return stored->getStringValue(field, &text) ? utf8Of(text) : "<unreadable>";
}

// The digest `md5sum` gives of the file.
std::string md5sumOf(const std::string& path) {
  std::FILE* const pipe = ::popen(("md5sum '" + path + "'").c_str(), "r");
  char digest[33] = {};
  const bool read = pipe && std::fread(digest, 1, 32, pipe) == 32;
  if (pipe) ::pclose(pipe);
  return read ? std::string(digest) : "<md5sum failed>";
}

}  // namespace

// A local catalog's run is made in process: the collection's listeners
// hear it start as a cataloging of new assets, once per file and its end;
// the collection took the purpose when the run started.
TEST(ItemCollectionCataloging, ALocalCatalogCatalogsInProcess) {
  inCatalogingWorld([](CatalogingCollection& scope) {
    const int id = scope.catalogFile("a.jpg");
    ASSERT_GT(id, 0);
    const std::vector<std::string> lines = scope.events.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("started 0", lines.front());
    EXPECT_EQ("finished 0", lines.back());
    EXPECT_EQ(1, int(std::count(lines.begin(), lines.end(), "added 1 a.jpg " + std::to_string(id))));
    EXPECT_EQ(0, scope.collection->removeCatalogingProcessPurpose(kRun));
    EXPECT_EQ(1, scope.count());
  });
}

// `find` empties the collection first: what no record holds leaves it
// empty, a cataloged asset leaves exactly its own record.
TEST(ItemCollectionCataloging, FindHoldsExactlyTheAssetsRecords) {
  inCatalogingWorld([](CatalogingCollection& scope) {
    const int a = scope.catalogFile("a.jpg");
    const int b = scope.catalogFile("b.jpg");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(std::vector<int>{a}, scope.idsOf(scope.world.asset("a.jpg")));
    EXPECT_EQ(std::vector<int>{b}, scope.idsOf(scope.world.asset("b.jpg")));
    EXPECT_EQ(std::vector<int>{}, scope.idsOf(scope.world.asset("never.jpg")));
  });
}

// An update of the collection's items and one of the item itself run in
// process as updates; neither reports contained items where there are
// none, and the delete flag without include-contained deletes nothing.
TEST(ItemCollectionCataloging, UpdatesRunInProcessAndReportNothingGone) {
  inCatalogingWorld([](CatalogingCollection& scope) {
    const int id = scope.catalogFile("a.jpg");
    ASSERT_GT(id, 0);
    std::ofstream(scope.world.path("a.jpg")) << "changed";
    scope.events.take();
    CStdSet<int> ids, gone;
    ids.add(id);
    gone.add(99);
    EXPECT_EQ(1, scope.collection->updateItems(kRun, ids, CXString(), CXString(), 1, 1, nullptr, &gone, nullptr))
        << takeError();
    EXPECT_TRUE(gone.isEmpty());
    std::vector<std::string> lines = scope.events.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("started 1", lines.front());
    EXPECT_EQ(0, scope.collection->removeCatalogingProcessPurpose(kRun));

    CInterfacePtr<CItem> item = storedItem(scope.collection, id);
    ASSERT_TRUE(item);
    gone.add(99);
    EXPECT_EQ(1, item->update(kRun, CXString(), CXString(), 1, 1, nullptr, &gone, nullptr)) << takeError();
    EXPECT_TRUE(gone.isEmpty());
    lines = scope.events.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("started 1", lines.front());
    EXPECT_EQ(1, item->update(kRun, CXString(), CXString(), 1, 0, 1, nullptr, nullptr)) << takeError();
    EXPECT_EQ(1, scope.count());
  });
}

// A container "box.jpg" that contains "a.jpg" and "b.jpg" and, once its
// run has ended, only "b.jpg": the update reports "a.jpg" as gone and, with
// deletion asked, deletes it and keeps "b.jpg"; without include-contained
// nothing is deleted. The item's own update reports alike.
TEST(ItemCollectionCataloging, AnUpdateReportsAndDeletesWhatTheContainerNoLongerHolds) {
  inCatalogingWorld([](CatalogingCollection& scope) {
    const int box = scope.catalogFile("box.jpg");
    const int a = scope.catalogFile("a.jpg");
    const int b = scope.catalogFile("b.jpg");
    ASSERT_GT(box, 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_EQ(1, scope.collection->findAll()) << takeError();
    // Stands for the asset that no longer holds "a.jpg": the container's
    // record (through `updated` while it is set, as a run of that item
    // changes it) is changed when the run ends, before the update looks
    // again.
    struct DroppingRecorder : EventRecorder {
      DroppingRecorder(CatalogingCollection& scope, int box, int kept)
          : EventRecorder(kRun), scope(scope), box(box), kept(kept) {}
      int catalogingFinished(const long long& source, const _GUID& run, int32 cancelled) override {
        CInterfacePtr<CItem> container = updated ? updated : storedItem(scope.collection, box);
        EXPECT_EQ(1, link(container, g_fidContainedAssets, {kept}) && container->save()) << takeError();
        return EventRecorder::catalogingFinished(source, run, cancelled);
      }
      CatalogingCollection& scope;
      const int box, kept;
      CInterfacePtr<CItem> updated;
    } dropping(scope, box, b);
    ASSERT_EQ(1, dropping.registerTo(static_cast<CUpdateSourceBase*>(scope.collection)));
    const auto contain = [&](std::vector<int> ids) {
      CInterfacePtr<CItem> container = storedItem(scope.collection, box);
      ASSERT_EQ(1, link(container, g_fidContainedAssets, ids) && container->save()) << takeError();
    };
    CStdSet<int> ids, gone;
    ids.add(box);

    contain({a, b});
    EXPECT_EQ(1, scope.collection->updateItems(kRun, ids, CXString(), CXString(), 1, 1, nullptr, &gone, nullptr))
        << takeError();
    EXPECT_EQ(std::vector<int>{a}, vectorOf(gone));

    contain({a, b});
    EXPECT_EQ(1, scope.collection->updateItems(kRun, ids, CXString(), CXString(), 1, 0, 1, nullptr, nullptr))
        << takeError();
    EXPECT_EQ(3, scope.count()) << "deletion without include-contained";

    contain({a, b});
    EXPECT_EQ(1, scope.collection->updateItems(kRun, ids, CXString(), CXString(), 1, 1, 1, nullptr, nullptr))
        << takeError();
    EXPECT_EQ(2, scope.count());
    EXPECT_EQ(std::vector<int>{}, scope.idsOf(scope.world.asset("a.jpg")));
    EXPECT_EQ(std::vector<int>{b}, scope.idsOf(scope.world.asset("b.jpg")));

    ASSERT_EQ(1, scope.collection->findAll()) << takeError();
    // The item's own update reloads its contained list to compare.
    contain({a, b});
    CInterfacePtr<CItem> container = storedItem(scope.collection, box);
    dropping.updated = container;
    EXPECT_EQ(1, container->update(kRun, CXString(), CXString(), 1, 1, nullptr, &gone, nullptr)) << takeError();
    EXPECT_EQ(std::vector<int>{a}, vectorOf(gone));
    dropping.unregisterAll();
    dropping.updated = nullptr;
  });
}

// After the asset reference changed, a record name equal to the asset
// name, or none beside none, takes the asset's new name; a user's own
// record name stays. The store's information, its asset name among it,
// reaches the stored record.
TEST(ItemCollectionCataloging, TheRefreshGivesAnUnchangedRecordNameTheNewAssetName) {
  inCatalogingWorld([](CatalogingCollection& scope) {
    const int id = scope.catalogFile("a.jpg");
    ASSERT_GT(id, 0);
    std::filesystem::rename(scope.world.path("a.jpg"), scope.world.path("moved.jpg"));
    struct tCase {
      const char* what;
      const char* assetName;
      const char* recordName;
      const char* after;
    } cases[] = {
        {"the asset's name", "a.jpg", "a.jpg", "moved.jpg"},
        {"no names", nullptr, nullptr, "moved.jpg"},
        {"the user's own name", "a.jpg", "Mine", "Mine"},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CItem> item = storedItem(scope.collection, id);
      ASSERT_TRUE(item);
      for (auto [field, text] : {std::pair{g_fidAssetName, c.assetName}, std::pair{g_fidRecordName, c.recordName}}) {
        ASSERT_EQ(1, text ? item->setStringValue(field, CXString(text)) : item->clearValue(field)) << takeError();
      }
      ASSERT_EQ(1, item->save()) << takeError();
      CInterfacePtr<CAssetReference> reference;
      ASSERT_EQ(1, CAssetReference::newObject(scope.world.session, scope.world.asset("moved.jpg"), 1, CXString(),
                                              &reference))
          << takeError();
      ASSERT_EQ(1, item->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
      EXPECT_EQ(1, item->updateAssetReference()) << takeError();
      EXPECT_EQ(c.after, storedText(scope, id, g_fidRecordName));
      EXPECT_EQ("moved.jpg", storedText(scope, id, g_fidAssetName)) << "the store's information";
    }
  });
}

// ---- Writing the item's metadata into its asset

// Another destination than 0 writes only the metadata bridges and leaves
// the item unsaved. Destination 0 also has the store and the filters write
// into the file: a JPEG file is written by the JPEG filter and the MD5 of
// the written file stored with the pending changes, without a new
// modification date; a file no filter takes fails with 89 and stores
// nothing.
TEST(ItemCollectionCataloging, TheMetadataWriteReachesTheFileOnlyForDestinationZero) {
  const struct {
    int destination;
    const char* file;
    unsigned error;
    bool saved;
  } cases[] = {
      {1, "a.dat", 0, false},
      {0, "a.jpg", 0, true},
      {0, "a.dat", 89, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.destination) + " " + c.file);
    inCatalogingWorld(
        [&c](CatalogingCollection& scope) {
          const osFileSpec jpeg(JPEG_IMPORT_MODULE);
          ASSERT_EQ(1, comregRegisterModule(&jpeg)) << takeError();
          // The environments made from now on know the filter.
          scope.world.env = nullptr;
          scope.world.session->clearAllAppEnvs();
          ASSERT_EQ(1, scope.world.session->getDefaultDefaultAppEnv(&scope.world.env)) << takeError();
          writeJPEG(scope.world.path("a.jpg"), 8, 8, 3);
          addEngineField(engineTable(scope.client), g_fidAssetContentID);
          const int id = scope.catalogFile(c.file);
          ASSERT_GT(id, 0);
          CInterfacePtr<CItem> item = storedItem(scope.collection, id);
          ASSERT_EQ(1, item->clearValue(g_fidAssetContentID)) << takeError();
          ASSERT_EQ(1, item->save()) << takeError();
          u32 modified = 0;
          ASSERT_EQ(1, storedItem(scope.collection, id)->getDateValue(g_fidRecordModificationDate, &modified));
          ASSERT_EQ(1, item->setStringValue(g_fidRecordName, CXString("pending"))) << takeError();
          const int written = item->updateAsset(CXString(), nullptr);
          // A write that stands leaves no error: the filters' reads of
          // fields without a value are no failure.
          const unsigned error = takeError();
          EXPECT_EQ(c.error ? 0 : 1, written) << error;
          EXPECT_EQ(c.error, error);
          EXPECT_EQ(c.saved ? md5sumOf(scope.world.path(c.file)) : "<none>",
                    storedText(scope, id, g_fidAssetContentID));
          EXPECT_EQ(c.saved, storedText(scope, id, g_fidRecordName) == "pending");
          u32 after = 0;
          ASSERT_EQ(1, storedItem(scope.collection, id)->getDateValue(g_fidRecordModificationDate, &after));
          EXPECT_EQ(modified, after);
        },
        1, c.destination);
  }
}

// A run maps each record it stores to its virtual ID: the mapping keeps
// the record's reference as its levels and not the record, which goes once
// it is saved.
TEST(ItemCollectionCataloging, TheRunsMapOfStoredRecordsKeepsNoRecord) {
  inCatalogingWorld([](CatalogingCollection& scope) {
    const int id = scope.catalogFile("a.jpg");
    ASSERT_GT(id, 0);
    CInterfacePtr<CItem> item = storedItem(scope.collection, id);
    ASSERT_TRUE(item);
    CAXRManager manager;
    int virtualID = 0;
    ASSERT_EQ(1, manager.createVirtualItemID(&virtualID));
    ASSERT_EQ(1, manager.setMappedItem(virtualID, item)) << takeError();
    CInterfacePtr<CAssetReference> mapped, stored;
    ASSERT_EQ(1, manager.getMappedItemInfo(virtualID, nullptr, nullptr, &mapped));
    ASSERT_TRUE(mapped);
    CObjectHeap* parent = nullptr;
    ASSERT_EQ(1, mapped->getParent(&parent));
    EXPECT_EQ(nullptr, dynamic_cast<CItem*>(parent)) << "the mapped reference holds no record";
    if (parent) parent->Release();
    ASSERT_EQ(1, item->getAssetReferenceValue(g_fidAssetReference, &stored)) << takeError();
    CXString mappedXML, storedXML;
    ASSERT_EQ(1, mapped->getAsXML(&mappedXML));
    ASSERT_EQ(1, stored->getAsXML(&storedXML));
    EXPECT_EQ(storedXML.getUTF8String(), mappedXML.getUTF8String());
  });
}
