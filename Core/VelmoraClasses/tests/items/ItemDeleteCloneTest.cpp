// Deleting and cloning items (CItem.h) over a real local catalog whose
// clients count their calls: what a delete removes and unlinks, a run of
// deletions, clones and their checks, and the formula and usage requests
// an item hands to its collection. Each case runs in a child process with
// a started library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "ChildProcess.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "items/ItemSaveTestSupport.h"
#include "support/PackObjects.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kNotGranted = 22;
constexpr unsigned kNotAllowed = 28;
constexpr unsigned kItemNotSaved = 45255;
constexpr unsigned kRecordNotFound = 8008;

bool recordExists(ITable* table, int id) {
  CInterfacePtr<IRecord> record;
  CuerSilentScope silent;
  return table->getRecord(id, nullptr, &record) == kcomSuccess;
}

bool recordExists(RecordsCatalogScope& scope, int id) { return recordExists(engineTable(scope.client), id); }

CInterfacePtr<CItem> newItem(CItemCollection* collection) {
  CInterfacePtr<CItem> item;
  EXPECT_EQ(1, collection->createItem(CXString(), &item)) << takeError();
  return item;
}

std::string textOf(CItem* item, const _GUID& field) {
  CXString text;
  EXPECT_EQ(1, item->getStringValue(field, &text)) << takeError();
  return utf8Of(text);
}

// A formula field "fieldvalue(<name>) <formula>" of the records table,
// computed by the engine; returns its short ID.
unsigned addFormulaField(RecordsCatalogScope& scope, const _GUID& guid, const char* formula) {
  CInterfacePtr<ITable> table = engineTable(scope.client);
  const unsigned id = addEngineField(table, guid, tFieldType{0u, CXString()});
  CInterfacePtr<IPack> options = newRec();
  options->putLong("FVMd"_4cc, 1);
  options->putString("DFFm"_4cc, CXString(formula));
  setEngineFieldOptions(table, id, options);
  return id;
}

const _GUID kFormula = {0x105F0001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

}  // namespace

// An item never saved has no record to delete: nothing is asked.
TEST(ItemDelete, AnUnsavedItemIsRefused) {
  inChildProcess([] {
    SaveScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection("AssetRecords", true);
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = newItem(collection);
    ASSERT_TRUE(item);
    EXPECT_EQ(0, item->deleteItem(1));
    EXPECT_EQ(kItemNotSaved, takeError());
    EXPECT_EQ(0, item->deleteItem());
    EXPECT_EQ(kItemNotSaved, takeError());
    EXPECT_EQ(0, scope.tableClient->calls("deleteRecord"));
  });
}

// A collection deletes only a record it holds: another ID of the table
// answers as a record that does not exist and nothing is asked.
TEST(ItemDelete, ACollectionDeletesOnlyItsOwnRecords) {
  inChildProcess([] {
    SaveScope scope(2);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<IQuery> none;
    ASSERT_EQ(kcomSuccess, createQueryInstance(&none));
    ASSERT_EQ(kcomSuccess, none->setTable(CXString("AssetRecords")));
    ASSERT_EQ(kcomSuccess, none->setSpecial(kQueryFindNone));
    ASSERT_EQ(1, collection->find(none, kQueryCombineNew)) << takeError();
    EXPECT_EQ(0, collection->deleteItem(scope.ids[0]));
    EXPECT_EQ(kRecordNotFound, takeError());
    EXPECT_EQ(0, scope.tableClient->calls("deleteRecord"));
    EXPECT_TRUE(recordExists(scope, scope.ids[0]));
    ASSERT_EQ(1, collection->findAll()) << takeError();
    EXPECT_EQ(1, collection->deleteItem(scope.ids[0])) << takeError();
    EXPECT_FALSE(recordExists(scope, scope.ids[0]));
    EXPECT_TRUE(recordExists(scope, scope.ids[1]));
  });
}

// Without an asset reference only the record goes; the item keeps what it
// had loaded.
TEST(ItemDelete, AnItemWithoutAssetLosesOnlyItsRecord) {
  inChildProcess([] {
    SaveScope scope(2);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    EXPECT_EQ("0", textOf(item, g_fidRecordName));
    EXPECT_EQ(1, item->deleteItem(1)) << takeError();
    EXPECT_EQ(1, scope.tableClient->calls("deleteRecord"));
    EXPECT_FALSE(recordExists(scope, scope.ids[0]));
    EXPECT_TRUE(recordExists(scope, scope.ids[1]));
    EXPECT_EQ("0", textOf(item, g_fidRecordName));
    int id = 0;
    EXPECT_EQ(1, item->getID(nullptr, &id));
    EXPECT_EQ(scope.ids[0], id);
  });
}

// On a served catalog the server decides whether the item may be deleted;
// a refusal names the permission and deletes nothing.
TEST(ItemDelete, OnAServerARefusalDeletesNothing) {
  withServedCatalog([](ServedLogins&, CatalogClientDouble&) {},
                    [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble& served) {
                      CInterfacePtr<ITable> table = engineTable(served.real);
                      CInterfacePtr<IRecord> record;
                      int id = 0;
                      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
                      ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
                      CInterfacePtr<CRecordItemCollection> records;
                      ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
                      CInterfacePtr<CItem> item = storedItem(records, id);
                      ASSERT_TRUE(item);
                      EXPECT_EQ(0, item->deleteItem(1));
                      EXPECT_EQ("$DeleteItem", pendingErrorParam());
                      EXPECT_EQ(kNotGranted, takeError());
                      EXPECT_EQ(std::vector<std::string>{"$DeleteItem@item"}, logins.root.context.asked);
                      EXPECT_TRUE(recordExists(table, id));
                    });
}

// A deleted container leaves the container lists of its parts, each part
// saved; a deleted part leaves its containers' contained lists.
TEST(ItemDelete, LinkedItemsForgetTheDeletedOne) {
  inChildProcess([] {
    SaveScope scope(4);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int a = scope.ids[0], b = scope.ids[1], c = scope.ids[2], d = scope.ids[3];
    CInterfacePtr<CItem> container = storedItem(collection, a);
    ASSERT_EQ(1, link(container, g_fidContainedAssets, {b, c})) << takeError();
    ASSERT_EQ(1, container->save(CXString(), true, collection)) << takeError();
    CInterfacePtr<CItem> other = storedItem(collection, d);
    ASSERT_EQ(1, link(other, g_fidContainedAssets, {c})) << takeError();
    ASSERT_EQ(1, other->save(CXString(), true, collection)) << takeError();
    ASSERT_EQ((std::vector<int>{a, d}), idsUnder(storedItem(collection, c), g_fidContainerAssets));

    // What the catalog holds, read through a collection of its own.
    EXPECT_EQ(1, storedItem(collection, a)->deleteItem(1)) << takeError();
    CInterfacePtr<CItemCollection> stored = scope.newCollection();
    EXPECT_EQ(std::vector<int>{}, idsUnder(storedItem(stored, b), g_fidContainerAssets));
    EXPECT_EQ(std::vector<int>{d}, idsUnder(storedItem(stored, c), g_fidContainerAssets));

    EXPECT_EQ(1, storedItem(collection, c)->deleteItem(1)) << takeError();
    EXPECT_EQ(std::vector<int>{}, idsUnder(storedItem(scope.newCollection(), d), g_fidContainedAssets));
  });
}

// Deletion runs in ascending ID order and stops at an ID without a record.
TEST(ItemDelete, ARunOfDeletionsStopsAtAMissingItem) {
  inChildProcess([] {
    SaveScope scope(4);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int first = scope.ids[0], missing = scope.ids[1], last = scope.ids[2];
    ASSERT_EQ(kcomSuccess, engineTable(scope.client)->deleteRecord(missing)) << takeError();
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[3]);
    ASSERT_TRUE(item);
    CStdSet<int> ids;
    for (int id : {last, first, missing}) ids.add(id);
    EXPECT_EQ(0, item->deleteItems(ids));
    EXPECT_NE(0u, takeError());
    EXPECT_FALSE(recordExists(scope, first));
    EXPECT_TRUE(recordExists(scope, last));
    EXPECT_EQ(1, item->deleteItems(CStdSet<int>()));
  });
}

// A clone carries every value as pending changes and becomes a new record
// when saved; a value that may not be written stops the clone.
TEST(ItemClone, AClonesValuesBecomeANewRecord) {
  inChildProcess([] {
    OneItem scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    ASSERT_EQ(1, item->setStringValue(g_fidNotes, CXString("noted")));
    ASSERT_EQ(1, item->setInt32Value(g_fidPixelX, 640));
    ASSERT_EQ(1, item->save()) << takeError();
    CInterfacePtr<CItem> copy;
    ASSERT_EQ(1, item->clone(&copy)) << takeError();
    int id = 0;
    EXPECT_EQ(1, copy->getID(nullptr, &id));
    EXPECT_EQ(-1, id);
    EXPECT_EQ("noted", textOf(copy, g_fidNotes));
    EXPECT_EQ("0", textOf(copy, g_fidRecordName));
    int pixels = 0;
    EXPECT_EQ(1, copy->getInt32Value(g_fidPixelX, &pixels));
    EXPECT_EQ(640, pixels);
    EXPECT_EQ(1, copy->save()) << takeError();
    EXPECT_EQ(1, copy->getID(nullptr, &id));
    EXPECT_NE(scope.ids[0], id);
    EXPECT_EQ("noted", textOf(storedItem(scope.collection, id), g_fidNotes));
  });
}

// The engine computes formula fields: a value of one is never editable,
// and the item asks the engine to compute it again.
TEST(ItemClone, FormulaValuesAreTheEnginesToWrite) {
  inChildProcess([] {
    SaveScope scope(0);
    CInterfacePtr<ITable> table = engineTable(scope.client);
    const unsigned formula = addFormulaField(scope, kFormula, "\"computed\"");
    CInterfacePtr<IRecord> record;
    int id = 0;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
    CInterfacePtr<CItemCollection> collection = scope.newCollection("AssetRecords", true);
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, id);
    ASSERT_TRUE(item);
    EXPECT_EQ("computed", textOf(item, kFormula));
    CItem* copy = nullptr;
    EXPECT_EQ(0, item->clone(&copy));
    EXPECT_EQ(kNotAllowed, takeError());
    EXPECT_EQ(nullptr, copy);

    CInterfacePtr<IPack> options = newRec();
    options->putLong("FVMd"_4cc, 1);
    options->putString("DFFm"_4cc, CXString("\"again\""));
    setEngineFieldOptions(table, formula, options);
    EXPECT_EQ(1, newItem(collection)->updateFormulaFields(CStdSet<_GUID>(), 0)) << takeError();
    EXPECT_EQ(0, scope.tableClient->calls("updateFormulaFields"));
    EXPECT_EQ(1, item->updateFormulaFields(CStdSet<_GUID>(), 0)) << takeError();
    EXPECT_EQ(1, scope.tableClient->calls("updateFormulaFields"));
    EXPECT_EQ("again", textOf(storedItem(scope.newCollection(), id), kFormula));
  });
}

// Usage reaches the collection only where the layout keeps a record of it;
// the item's answer is the same either way.
TEST(ItemClone, UsageIsLoggedWhereTheLayoutKeepsIt) {
  inChildProcess([] {
    OneItem scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    const CXString comment("moved");
    EXPECT_EQ(1, item->logUsage(2, &comment));
    EXPECT_EQ(0, scope.collectionClient->calls("logUsage"));
    addEngineField(engineTable(scope.client), g_fidAssetLastUsageDate, tFieldType{4u, CXString()});
    EXPECT_EQ(1, item->logUsage(2, &comment));
    EXPECT_EQ(1, scope.collectionClient->calls("logUsage"));
  });
}
