// The record item (CItem.h) and its categories value
// (CCategoriesFieldValue.h) over a real local catalog with real
// categories: the categories entry as the engine stores it, pending
// changes, the display of the field, the clone, and the value's own
// rules. Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CStdVector.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "items/ItemSaveTestSupport.h"

namespace {

// A catalog that can save, with one record, real categories made through
// the engine before any collection reads the tree, and a record collection.
struct CategorizedRecords : SaveScope {
  CategorizedRecords() : SaveScope(1), engine(client) {
    red = engine.add(0, "Red");
    blue = engine.add(0, "Blue");
    lowerRed = engine.add(0, "red");
    EXPECT_EQ(kcomSuccess, engine.categories->addRelatedCategory(0, blue, CXString("Blue link"), &related))
        << takeError();
    CInterfacePtr<CItemCollection> made = newCollection("AssetRecords", true);
    records = dynamic_cast<CRecordItemCollection*>(static_cast<CItemCollection*>(made));
    EXPECT_EQ(1, catalog->getAllCategoriesItemCollection(&all)) << takeError();
  }

  CInterfacePtr<CRecordItem> item() {
    CInterfacePtr<CRecordItem> record;
    EXPECT_EQ(1, records->getRecordItemByID(ids[0], &record)) << takeError();
    return record;
  }

  CategoryRecordSet engine;
  int red = 0, blue = 0, lowerRed = 0, related = 0;
  CInterfacePtr<CRecordItemCollection> records;
  CInterfacePtr<CAllCategoriesItemCollection> all;
};

CInterfacePtr<CCategoriesFieldValue> valueOf(CCategoryItemCollection* categories, std::vector<int> ids) {
  CStdArray<int> array;
  EXPECT_EQ(1, array.initialize(unsigned(ids.size())));
  for (size_t index = 0; index < ids.size(); ++index) array.elements[index] = ids[index];
  CInterfacePtr<CCategoriesFieldValue> value;
  EXPECT_EQ(1, CCategoriesFieldValue::newObject(categories, array, &value)) << takeError();
  return value;
}

std::vector<int> idsOf(CCategoriesFieldValue* value) {
  CStdArray<int> ids;
  EXPECT_EQ(1, value->getCoreValue(&ids)) << takeError();
  return std::vector<int>(ids.elements, ids.elements + ids.count);
}

std::vector<int> categoriesOf(CRecordItem* item) {
  CInterfacePtr<CCategoriesFieldValue> value;
  EXPECT_EQ(1, item->getCategoriesValue(&value)) << takeError();
  return value ? idsOf(value) : std::vector<int>{-1};
}

void assign(CRecordItem* item, CCategoryItemCollection* all, std::vector<int> ids) {
  EXPECT_EQ(1, item->setCategoriesValue(valueOf(all, ids))) << takeError();
}

std::vector<unsigned char> storedEntry(RecordsCatalogScope& scope, int id) {
  CInterfacePtr<IRecord> record = engineRecord(scope, id);
  int size = 0;
  if (!record || record->getBinary(kRecordEntryCategories, nullptr, &size) != kcomSuccess) return {};
  std::vector<unsigned char> bytes(size_t(size), 0);
  EXPECT_EQ(kcomSuccess, record->getBinary(kRecordEntryCategories, bytes.data(), &size));
  return bytes;
}

}  // namespace

// The IDs go to the engine as big-endian integers and read back through a
// fresh item; a pending change, also one to no categories, wins over them.
TEST(RecordItem, CategoriesAreStoredBigEndianAndPendingChangesWin) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.records && scope.all);
    CInterfacePtr<CRecordItem> item = scope.item();
    ASSERT_TRUE(item);
    EXPECT_EQ(std::vector<int>{}, categoriesOf(item));
    // The pending entry holds the IDs as given; the engine keeps those that
    // are categories.
    assign(item, nullptr, {258, 1});
    CStdArray<unsigned char> pending;
    ASSERT_EQ(1, item->getBinaryValue(g_fidCategories, &pending)) << takeError();
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 1, 0, 0, 1, 2}),
              std::vector<unsigned char>(pending.elements, pending.elements + pending.count));
    EXPECT_EQ((std::vector<int>{1, 258}), categoriesOf(item));
    assign(item, nullptr, {scope.lowerRed, scope.red});
    ASSERT_EQ(1, item->save()) << takeError();
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, (unsigned char)scope.red, 0, 0, 0, (unsigned char)scope.lowerRed}),
              storedEntry(scope, scope.ids[0]));
    EXPECT_EQ((std::vector<int>{scope.red, scope.lowerRed}), categoriesOf(scope.item()));

    assign(item, scope.all, {scope.red});
    EXPECT_EQ(std::vector<int>{scope.red}, categoriesOf(item));
    // A pending entry of no bytes is no categories, over stored ones.
    ASSERT_EQ(1, item->setBinaryValue(g_fidCategories, nullptr, 0)) << takeError();
    EXPECT_EQ(std::vector<int>{}, categoriesOf(item));
    int has = 0;
    ASSERT_EQ(1, item->hasValue(g_fidCategories, &has)) << takeError();
    EXPECT_EQ(1, has);
    // No IDs mark the entry undefined: the field has no value.
    assign(item, scope.all, {});
    EXPECT_EQ(std::vector<int>{}, categoriesOf(item));
    ASSERT_EQ(1, item->hasValue(g_fidCategories, &has)) << takeError();
    EXPECT_EQ(0, has);
    ASSERT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(std::vector<unsigned char>{}, storedEntry(scope, scope.ids[0]));
    EXPECT_EQ(std::vector<int>{}, categoriesOf(scope.item()));
  });
}

// A save where both the stored and the pending record hold categories
// compares them: equal IDs write nothing, others are written.
TEST(RecordItem, SaveComparesStoredAndPendingCategories) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.records && scope.all);
    CInterfacePtr<CRecordItem> item = scope.item();
    assign(item, scope.all, {scope.red, scope.blue});
    ASSERT_EQ(1, item->save()) << takeError();
    CInterfacePtr<CRecordItem> again = scope.item();
    assign(again, scope.all, {scope.blue, scope.red});
    const int updates = scope.tableClient->calls("updateRecord");
    EXPECT_EQ(1, again->save()) << takeError();
    EXPECT_EQ(updates, scope.tableClient->calls("updateRecord"));
    assign(again, scope.all, {scope.red});
    EXPECT_EQ(1, again->save()) << takeError();
    EXPECT_EQ(std::vector<int>{scope.red}, categoriesOf(scope.item()));
  });
}

// A stored entry that ends in a partial ID reads the whole IDs only.
TEST(RecordItem, PartialTrailingBytesAreIgnored) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.records);
    CInterfacePtr<CRecordItem> item = scope.item();
    unsigned char bytes[] = {0, 0, 0, 7, 0, 0, 1};
    ASSERT_EQ(1, item->setBinaryValue(g_fidCategories, bytes, sizeof bytes)) << takeError();
    EXPECT_EQ(std::vector<int>{7}, categoriesOf(item));
  });
}

// The categories field shows the names in ID order; other fields show as
// the generic item shows them.
TEST(RecordItem, StringValueOfTheCategoriesFieldIsTheNames) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.records && scope.all);
    CInterfacePtr<CRecordItem> item = scope.item();
    assign(item, scope.all, {scope.blue, scope.red});
    CXString shown;
    EXPECT_EQ(1, item->getStringValue(g_fidCategories, &shown)) << takeError();
    EXPECT_EQ("Red, Blue", shown.getUTF8String());
    ASSERT_EQ(1, item->setStringValue(g_fidNotes, CXString("noted")));
    CXString generic;
    EXPECT_EQ(1, item->getStringValue(g_fidNotes, &shown));
    EXPECT_EQ(1, item->CItem::getStringValue(g_fidNotes, &generic));
    EXPECT_EQ(generic.getUTF8String(), shown.getUTF8String());
    EXPECT_EQ("noted", shown.getUTF8String());
  });
}

// The clone is a record item of the same collection; saving it adds a
// record with the categories copied.
TEST(RecordItem, CloneIsARecordItemThatAddsARecord) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.records && scope.all);
    CInterfacePtr<CRecordItem> item = scope.item();
    assign(item, scope.all, {scope.blue});
    ASSERT_EQ(1, item->save()) << takeError();
    CInterfacePtr<CRecordItem> copy;
    ASSERT_EQ(1, item->clone(&copy)) << takeError();
    CInterfacePtr<CRecordItemCollection> parent;
    EXPECT_EQ(1, copy->getParent(&parent));
    EXPECT_EQ(static_cast<CRecordItemCollection*>(scope.records), static_cast<CRecordItemCollection*>(parent));
    ASSERT_EQ(1, copy->save()) << takeError();
    int id = -1;
    copy->getID(nullptr, &id);
    EXPECT_NE(-1, id);
    EXPECT_NE(scope.ids[0], id);
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, (unsigned char)scope.blue}), storedEntry(scope, id));
  });
}

// After reset the record collection is gone: error 54.
TEST(RecordItem, ResetItemFailsWithMissingMember) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.records);
    CInterfacePtr<CRecordItem> item = scope.item();
    item->reset();
    CInterfacePtr<CRecordItemCollection> parent;
    EXPECT_EQ(0, item->getParent(&parent));
    EXPECT_EQ(54u, takeError());
    CInterfacePtr<CCategoriesFieldValue> value;
    EXPECT_EQ(0, item->getCategoriesValue(&value));
    EXPECT_EQ(54u, takeError());
  });
}

// The value's set rules: duplicates collapse, a related category stands
// for its original, an unknown ID refuses the whole change.
TEST(CategoriesFieldValue, AddingAndRemovingResolvesAndChecksIDs) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.all);
    CInterfacePtr<CCategoriesFieldValue> value = valueOf(scope.all, {7, 3, 3});
    EXPECT_EQ((std::vector<int>{3, 7}), idsOf(value));

    value = valueOf(scope.all, {});
    EXPECT_EQ(1, value->addID(scope.related)) << takeError();
    EXPECT_EQ(std::vector<int>{scope.blue}, idsOf(value));
    EXPECT_EQ(1, value->removeID(scope.related)) << takeError();
    EXPECT_EQ(std::vector<int>{}, idsOf(value));
    EXPECT_EQ(1, value->removeID(scope.red)) << takeError();

    ASSERT_EQ(1, value->addID(scope.red));
    CStdSet<int> withUnknown;
    withUnknown.add(scope.blue);
    withUnknown.add(999);
    EXPECT_EQ(0, value->addIDs(withUnknown));
    EXPECT_EQ(28u, takeError());
    EXPECT_EQ(std::vector<int>{scope.red}, idsOf(value));
    EXPECT_EQ(0, value->setIDs(withUnknown));
    EXPECT_EQ(28u, takeError());
    EXPECT_EQ(std::vector<int>{}, idsOf(value));
    int has = 1;
    EXPECT_EQ(1, value->hasValue(&has));
    EXPECT_EQ(0, has);
  });
}

// Sorting by name ignores case and keeps equal names in ID order; the
// display keeps ID order.
TEST(CategoriesFieldValue, SortedIDsAndDisplay) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.all);
    CInterfacePtr<CCategoriesFieldValue> value = valueOf(scope.all, {scope.lowerRed, scope.blue, scope.red});
    CStdVector<int> sorted;
    ASSERT_EQ(1, value->getSortedIDs(&sorted)) << takeError();
    std::vector<int> order;
    for (unsigned index = 0; index < sorted.size(); ++index) {
      int id = 0;
      sorted.get(index, &id);
      order.push_back(id);
    }
    ASSERT_LT(scope.red, scope.lowerRed);
    EXPECT_EQ((std::vector<int>{scope.blue, scope.red, scope.lowerRed}), order);

    CInterfacePtr<CCategoriesFieldValue> pair = valueOf(scope.all, {scope.blue, scope.red});
    CXString shown;
    EXPECT_EQ(1, pair->getDisplayString(&shown)) << takeError();
    EXPECT_EQ("Red, Blue", shown.getUTF8String());
    EXPECT_EQ(1, valueOf(scope.all, {})->getDisplayString(&shown));
    EXPECT_EQ("", shown.getUTF8String());
    EXPECT_EQ(0, pair->setFromDisplayString(CXString("Blue")));
    EXPECT_EQ(0u, takeError());
  });
}

// Without a collection what needs one fails with 54; the core form works.
TEST(CategoriesFieldValue, WithoutCollectionOnlyTheCoreWorks) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.all);
    CInterfacePtr<CCategoriesFieldValue> value = valueOf(scope.all, {1, 2});
    value->reset();
    CStdVector<int> sorted;
    CXString shown;
    EXPECT_EQ(0, value->addID(1));
    EXPECT_EQ(54u, takeError());
    EXPECT_EQ(0, value->getSortedIDs(&sorted));
    EXPECT_EQ(54u, takeError());
    EXPECT_EQ(0, value->getDisplayString(&shown));
    EXPECT_EQ(54u, takeError());
    CStdSet<int> one;
    one.add(1);
    EXPECT_EQ(0, value->setIDs(one));
    EXPECT_EQ(54u, takeError());
    EXPECT_EQ((std::vector<int>{1, 2}), idsOf(value));
    int equal = 0;
    EXPECT_EQ(1, value->isEqualCoreValue(valueOf(nullptr, {2, 1}), &equal));
    EXPECT_EQ(1, equal);
    EXPECT_EQ(1, value->isEqualCoreValue(valueOf(nullptr, {1, 2, 3}), &equal));
    EXPECT_EQ(0, equal);
    EXPECT_EQ(1, value->clearValue());
    EXPECT_EQ(std::vector<int>{}, idsOf(value));
  });
}

// Copying the categories into a catalog that lacks the source's path
// makes the path there once and assigns its category.
TEST(RecordItem, CopiedCategoriesAreMadeByPathInTheTarget) {
  inChildProcess([] {
    CategorizedRecords scope;
    ASSERT_TRUE(scope.records);
    const int inner = scope.engine.add(scope.red, "Inner");
    CInterfacePtr<CRecordItem> source = scope.item();
    CStdArray<int> ids;
    ASSERT_EQ(1, ids.initialize(1));
    ids.elements[0] = inner;
    CInterfacePtr<CCategoriesFieldValue> value;
    ASSERT_EQ(1, CCategoriesFieldValue::newObject(nullptr, ids, &value));
    ASSERT_EQ(1, source->setCategoriesValue(value)) << takeError();
    ASSERT_EQ(1, source->save()) << takeError();

    CInterfacePtr<IDatabaseClient> targetClient = scope.catalogs.create("Target");
    CInterfacePtr<CCatalog> target = localCatalog(targetClient);
    ASSERT_TRUE(target);
    const std::vector<int> targetIDs = addNamedRecords(target, targetClient, 2);
    CInterfacePtr<CRecordItemCollection> targetRecords;
    ASSERT_EQ(1, target->newRecordItemCollection(1, &targetRecords)) << takeError();
    CInterfacePtr<CAllCategoriesItemCollection> targetTree;
    ASSERT_EQ(1, target->getAllCategoriesItemCollection(&targetTree));
    CStdVector<int> before, after;
    ASSERT_EQ(1, targetTree->getSubCategories(0, &before)) << takeError();
    for (int targetID : targetIDs) {
      CInterfacePtr<CRecordItem> copy;
      ASSERT_EQ(1, targetRecords->getRecordItemByID(targetID, &copy)) << takeError();
      ASSERT_EQ(1, CUtils::copyFieldValues(scope.item(), copy, CStdSet<_GUID>(), 1, 1)) << takeError();
      CXString shown;
      EXPECT_EQ(1, copy->getStringValue(g_fidCategories, &shown)) << takeError();
      EXPECT_EQ("Inner", shown.getUTF8String());
    }
    ASSERT_EQ(1, targetTree->getSubCategories(0, &after)) << takeError();
    EXPECT_EQ(before.size() + 1, after.size());
  });
}
