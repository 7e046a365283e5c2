// Update runs over a real local catalog whose records refer to files of a
// test store: when a record counts as up to date, how a record whose asset
// is gone fails alone under its asset's name, and the check-in search that
// needs an indexed check-out field.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CAsset.h"
#include "CAssetXRefFieldValue.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetStore.h"
#include "IPack.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ResolutionDoubles.h"
#include "cataloging/AssetTagTestSupport.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comsComponentsFactory.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AssetStoreDoubles.h"

namespace {

constexpr _GUID kRun = {0x5EED0172, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

// The event lines that begin with `prefix`.
std::vector<std::string> linesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

// Three records referring to a.tif, b.tif and c.tif, each cataloged with
// the modification ID "m1" under its file's name.
struct UpdatesScope : SaveScope {
  UpdatesScope() : SaveScope(3), store(folder.root()) {
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}};
    collection = newCollection();
    if (collection && catalog->getVelmoraSession(&session) &&
        session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr)) {
      prepare();
    }
  }
  ~UpdatesScope() {
    collection = nullptr;
    session = nullptr;
  }

  void prepare() {
    for (size_t i = 0; i < names.size(); ++i) {
      folder.writeFile(names[i], names[i]);
      CInterfacePtr<CItem> record = storedItem(collection, ids[i]);
      ASSERT_TRUE(record);
      CInterfacePtr<CAsset> asset = newStoreAsset(session, &store, folder.path(names[i]));
      CInterfacePtr<CAssetReference> reference;
      ASSERT_EQ(1, CAssetReference::newObject(session, asset, 1, setName, &reference)) << takeError();
      ASSERT_EQ(1, record->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
      ASSERT_EQ(1, record->setStringValue(g_fidAssetModificationID, CXString("m1"))) << takeError();
      ASSERT_EQ(1, record->setStringValue(g_fidAssetName, CXString(names[i].c_str()))) << takeError();
      ASSERT_EQ(1, record->save()) << takeError();
    }
    ready = true;
  }

  CInterfacePtr<CCataloger> cataloger(u32 flags = 0) {
    CInterfacePtr<CCataloger> made;
    EXPECT_EQ(1, CCataloger::newObject(kRun, kCatalogingUpdate, catalog, CXString(), CXString(), CXString(), flags,
                                       CStdSet<int>(), nullptr, &made))
        << takeError();
    return made;
  }
  CInterfacePtr<IAssetAccess> access(const std::string& name) {
    CInterfacePtr<IAssetAccess> made;
    made = TestFileAccess::create(&store, folder.path(name));
    made->Release();
    return made;
  }

  TestFolder folder;
  TestAssetStore store;
  ResolvingStoreModule files{&store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""},
                             true};
  const std::vector<std::string> names = {"a.tif", "b.tif", "c.tif"};
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CXString setName;
  bool ready = false;
};

}  // namespace

// A record is up to date only while its stored modification ID is the
// asset's and the asset still has the stored name; a forced run and a
// record without a modification ID re-read it.
TEST(CatalogerUpdates, UpToDateNeedsTheSameModificationIDAndName) {
  inChildProcess([] {
    UpdatesScope scope;
    ASSERT_TRUE(scope.ready);
    std::filesystem::rename(scope.folder.path("c.tif"), scope.folder.path("renamed.tif"));
    CInterfacePtr<CItem> unstamped = storedItem(scope.collection, scope.ids[1]);
    ASSERT_EQ(1, unstamped->clearValue(g_fidAssetModificationID)) << takeError();
    ASSERT_EQ(1, unstamped->save()) << takeError();
    struct tCase {
      const char* what;
      int record;
      const char* asset;
      const char* modificationID;
      u32 flags;
      int upToDate;
    } cases[] = {
        {"unchanged", 0, "a.tif", "m1", 0, 1},
        {"another modification ID", 0, "a.tif", "m2", 0, 0},
        {"a modification ID in other letter case", 0, "a.tif", "M1", 0, 0},
        {"forced", 0, "a.tif", "m1", kCatalogingForce, 0},
        {"no stored modification ID", 1, "b.tif", "", 0, 0},
        {"renamed", 2, "renamed.tif", "m1", 0, 0},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CCataloger> cataloger = scope.cataloger(c.flags);
      ASSERT_TRUE(cataloger);
      CInterfacePtr<CItem> record = c.record == 1 ? unstamped : storedItem(scope.collection, scope.ids[c.record]);
      int upToDate = -1;
      EXPECT_EQ(1, cataloger->checkAssetIsUpToDate(record, scope.access(c.asset), CXString(c.modificationID),
                                                   &upToDate))
          << takeError();
      EXPECT_EQ(c.upToDate, upToDate);
    }
  });
}

// The second record's file is gone: it fails alone, with one failed event
// and one collected error under its asset name, while the run carries the
// update purpose.
TEST(CatalogerUpdates, ARecordWhoseAssetIsGoneFailsAloneUnderItsName) {
  inChildProcess([] {
    UpdatesScope scope;
    ASSERT_TRUE(scope.ready);
    std::filesystem::remove(scope.folder.path("b.tif"));
    CStdSet<int> records;
    for (int id : scope.ids) records.add(id);
    EventRecorder events{kRun};
    CInterfacePtr<IOrvanErrorList> errors;
    CCataloger::updateItems(kRun, scope.collection, records, CXString(), CXString(), 0, nullptr, &events, &errors);
    uerResetError();
    const std::vector<std::string> lines = events.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("started 1", lines.front());
    const std::vector<std::string> failed = linesStarting(lines, "failed ");
    ASSERT_EQ(1u, failed.size());
    EXPECT_NE(std::string::npos, failed[0].find(" b.tif: ")) << failed[0];
    ASSERT_TRUE(errors);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, errors->countErrors(&count));
    ASSERT_EQ(1u, count);
    unsigned short* label = nullptr;
    CInterfacePtr<IOrvanErrorInfo> error;
    ASSERT_EQ(kcomSuccess, errors->getIndError(0, &label, &error));
    EXPECT_EQ("b.tif", utf8Of(CXString(label)));
    uStringDispose(label);
  });
}

// A record that is not there ends the run before anything is stored, with
// a failed event; an update of no record is refused.
TEST(CatalogerUpdates, ARecordThatCannotBeLoadedEndsTheRun) {
  inChildProcess([] {
    UpdatesScope scope;
    ASSERT_TRUE(scope.ready);
    CStdSet<int> records;
    records.add(scope.ids[0] + 1000);
    records.add(scope.ids[0]);
    EventRecorder events{kRun};
    EXPECT_EQ(0, CCataloger::updateItems(kRun, scope.collection, records, CXString(), CXString(), 0, nullptr, &events,
                                         nullptr));
    uerResetError();
    EXPECT_EQ(1u, linesStarting(events.take(), "failed ").size());

    EXPECT_EQ(0, CCataloger::updateItem(kRun, nullptr, nullptr, nullptr, CXString(), CXString(), 0, nullptr, nullptr,
                                        nullptr));
    EXPECT_EQ(28u, takeError());
  });
}

// Without an indexed check-out user or date nothing is searched: the
// working copy stays a new asset, and the collection keeps no query.
TEST(CatalogerUpdates, NoCheckInWithoutAnIndexedCheckoutField) {
  inChildProcess([] {
    UpdatesScope scope;
    ASSERT_TRUE(scope.ready);
    CInterfacePtr<CCataloger> cataloger = scope.cataloger();
    ASSERT_TRUE(cataloger);
    CCatalogEntry entry;
    ASSERT_EQ(1, cataloger->getCatalogEntryFromCollection(scope.collection, &entry)) << takeError();
    int before = -1, after = -1;
    ASSERT_EQ(1, scope.collection->countItems(&before, nullptr));
    int checkedIn = -1;
    EXPECT_EQ(1, cataloger->tryToCheckInAsset(&entry, scope.collection, scope.access("a.tif"), &checkedIn))
        << takeError();
    EXPECT_EQ(0, checkedIn);
    ASSERT_EQ(1, scope.collection->countItems(&after, nullptr));
    EXPECT_EQ(before, after);
  });
}

// Before a record is read again, the fields linked on updating are
// emptied, only those the update names when it names some; a field that
// is not linked keeps its value.
TEST(CatalogerUpdates, AReReadEmptiesOnlyTheLinkedFieldsItUpdates) {
  inChildProcess([] {
    UpdatesScope scope;
    ASSERT_TRUE(scope.ready);
    const std::vector<_GUID> fields = {
        {0x5EED0172, 0x0100, 0x0001, {0, 0, 0, 0, 0, 0, 0, 1}},
        {0x5EED0172, 0x0100, 0x0001, {0, 0, 0, 0, 0, 0, 0, 2}},
        {0x5EED0172, 0x0100, 0x0001, {0, 0, 0, 0, 0, 0, 0, 3}},
        {0x5EED0172, 0x0100, 0x0001, {0, 0, 0, 0, 0, 0, 0, 4}}};
    CInterfacePtr<ITable> table = engineTable(scope.client);
    for (size_t i = 0; i < fields.size(); ++i) {
      const unsigned id = addEngineField(table, fields[i]);
      CInterfacePtr<IPack> options;
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&options));
      options->putLong("fFlg"_4cc, i < 3 ? int(kFieldFlagLinkOnUpdate) : 0);
      setEngineFieldOptions(table, id, options);
    }
    CInterfacePtr<CItem> record = storedItem(scope.collection, scope.ids[0]);
    for (const _GUID& field : fields) ASSERT_EQ(1, record->setStringValue(field, CXString("kept"))) << takeError();
    ASSERT_EQ(1, record->save()) << takeError();

    CStdSet<_GUID> updated;
    updated.add(fields[0]);
    updated.add(fields[2]);
    updated.add(fields[3]);
    CInterfacePtr<CCataloger> cataloger;
    ASSERT_EQ(1, CCataloger::newObject(kRun, kCatalogingUpdate, scope.catalog, CXString(), CXString(), CXString(),
                                       kCatalogingForce, CStdSet<int>(), &updated, &cataloger))
        << takeError();
    CCatalogEntry entry;
    ASSERT_EQ(1, cataloger->getCatalogEntryFromCollection(scope.collection, &entry)) << takeError();
    // What the reads after the emptying write is not asked here: the test
    // stores and filters write nothing.
    cataloger->updateAssetInCatalog(&entry, scope.collection, record, scope.access("a.tif"), nullptr, nullptr, false,
                                    CXString(), nullptr, -1);
    uerResetError();
    EXPECT_EQ("<none>", textIn(record, fields[0]));
    EXPECT_EQ("kept", textIn(record, fields[1])) << "linked, but not updated";
    EXPECT_EQ("<none>", textIn(record, fields[2]));
    EXPECT_EQ("kept", textIn(record, fields[3])) << "updated, but not linked";
  });
}

// The contained-assets field loses only the references a filter reported
// when its record is read again; its links to contained assets stay.
TEST(CatalogerUpdates, AReReadKeepsTheContainedAssetLinks) {
  inChildProcess([] {
    UpdatesScope scope;
    ASSERT_TRUE(scope.ready);
    CInterfacePtr<CItem> record = storedItem(scope.collection, scope.ids[0]);
    CInterfacePtr<CAssetXRefFieldValue> links;
    ASSERT_EQ(1, CAssetXRefFieldValue::newObject(&links));
    ASSERT_EQ(1, links->addReference(ID_AssetRelationContains, scope.ids[1], CXString("b.tif")));
    ASSERT_EQ(1, links->addReference(ID_AssetRelationReferences, scope.ids[2], CXString("c.tif")));
    ASSERT_EQ(1, record->setAssetXRefValue(g_fidContainedAssets, links)) << takeError();
    ASSERT_EQ(1, record->save()) << takeError();

    CInterfacePtr<CCataloger> cataloger = scope.cataloger(kCatalogingForce);
    ASSERT_TRUE(cataloger);
    CCatalogEntry entry;
    ASSERT_EQ(1, cataloger->getCatalogEntryFromCollection(scope.collection, &entry)) << takeError();
    cataloger->updateAssetInCatalog(&entry, scope.collection, record, scope.access("a.tif"), nullptr, nullptr, false,
                                    CXString(), nullptr, -1);
    uerResetError();
    CInterfacePtr<CAssetXRefFieldValue> after;
    CStdSet<int> contained, referenced;
    ASSERT_EQ(1, record->getAssetXRefValue(g_fidContainedAssets, &after)) << takeError();
    ASSERT_EQ(1, after->getReferences(ID_AssetRelationContains, &contained));
    ASSERT_EQ(1, after->getReferences(ID_AssetRelationReferences, &referenced));
    EXPECT_EQ(1u, contained.size());
    EXPECT_EQ(1, contained.contains(scope.ids[1]));
    EXPECT_EQ(0u, referenced.size());
  });
}
