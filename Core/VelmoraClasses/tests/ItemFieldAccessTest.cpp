// Typed field access of items (CItem.h) over a real local catalog: values
// set stay pending and read back before any save, clearing, editability,
// the special binary fields, string-list and label values, lazy loading.
// Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CItem.h"
#include "CItemCollection.h"
#include "CLabelFieldValue.h"
#include "CStringEnumFieldValue.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IRecord.h"
#include "ItemCollectionTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

CInterfacePtr<CItem> storedItem(CItemCollection* collection, int id) {
  CInterfacePtr<CItem> item;
  EXPECT_EQ(1, collection->getItemByID(id, &item)) << takeError();
  return item;
}

std::string text(const CXString& value) {
  const char* utf8 = value.getCharBuf();
  return utf8 ? utf8 : "";
}

// A reader of the value kind T through the item's getter `get`, shown as
// its decimal text.
template <class T>
std::function<int(CItem*, const _GUID&, std::string*)> reads(int (CItem::*get)(const _GUID&, T*)) {
  return [get](CItem* item, const _GUID& field, std::string* out) {
    T value{};
    const int ok = (item->*get)(field, &value);
    *out = std::to_string(value);
    return ok;
  };
}

// One field of each record value kind: writes `set`, reads into a text.
struct tPlainCase {
  const char* kind;
  const _GUID* field;
  std::function<int(CItem*, const _GUID&)> set;
  std::function<int(CItem*, const _GUID&, std::string*)> get;
  const char* expected;
};

const std::vector<tPlainCase>& plainCases() {
  static const std::vector<tPlainCase> cases = {
      {"string", &g_fidNotes, [](CItem* i, const _GUID& f) { return i->setStringValue(f, CXString("noted")); },
       [](CItem* i, const _GUID& f, std::string* out) {
         CXString value;
         const int ok = i->getStringValue(f, &value);
         *out = text(value);
         return ok;
       },
       "noted"},
      {"boolean", &g_fidCannotBeDeleted, [](CItem* i, const _GUID& f) { return i->setBooleanValue(f, 1); },
       reads(&CItem::getBooleanValue), "1"},
      {"int32", &g_fidPixelX, [](CItem* i, const _GUID& f) { return i->setInt32Value(f, -640); },
       reads(&CItem::getInt32Value), "-640"},
      {"real", &g_fidWidth, [](CItem* i, const _GUID& f) { return i->setRealValue(f, 2.5); },
       reads(&CItem::getRealValue), "2.500000"},
      {"date", &g_fidAssetCreationDate, [](CItem* i, const _GUID& f) { return i->setDateValue(f, 3000000000u); },
       reads(&CItem::getDateValue), "3000000000"},
      {"int64", &g_fidAssetDataSize64Bit, [](CItem* i, const _GUID& f) { return i->setInt64Value(f, -5000000000LL); },
       reads(&CItem::getInt64Value), "-5000000000"},
      {"binary", &g_fidContainedAssets,
       [](CItem* i, const _GUID& f) {
         unsigned char bytes[] = {1, 2, 0, 3};
         return i->setBinaryValue(f, bytes, sizeof bytes);
       },
       [](CItem* i, const _GUID& f, std::string* out) {
         CStdArray<unsigned char> bytes;
         const int ok = i->getBinaryValue(f, &bytes);
         out->clear();
         for (u32 index = 0; index < bytes.count; ++index) *out += std::to_string(bytes.elements[index]);
         return ok;
       },
       "1203"},
  };
  return cases;
}

}  // namespace

// A value set reads back at once while the catalog's record, seen through
// another collection, is unchanged; clearing hides it from hasValue while
// the getter still answers the stored value.
TEST(ItemFieldAccess, PlainValuesStayPendingUntilSaved) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    CInterfacePtr<CItemCollection> other = scope.newCollection();
    ASSERT_TRUE(collection && other);
    for (const tPlainCase& c : plainCases()) {
      SCOPED_TRACE(c.kind);
      CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
      ASSERT_TRUE(item);
      int has = 1;
      EXPECT_EQ(1, item->hasValue(*c.field, &has)) << takeError();
      EXPECT_EQ(0, has);
      EXPECT_EQ(1, c.set(item, *c.field)) << takeError();
      std::string read;
      EXPECT_EQ(1, c.get(item, *c.field, &read)) << takeError();
      EXPECT_EQ(c.expected, read);
      EXPECT_EQ(1, item->hasValue(*c.field, &has));
      EXPECT_EQ(1, has);

      CInterfacePtr<CItem> unchanged = storedItem(other, scope.ids[0]);
      EXPECT_EQ(1, unchanged->hasValue(*c.field, &has)) << takeError();
      EXPECT_EQ(0, has);

      EXPECT_EQ(1, item->clearValue(*c.field)) << takeError();
      EXPECT_EQ(1, item->hasValue(*c.field, &has));
      EXPECT_EQ(0, has);
      uerResetError();
    }
    EXPECT_EQ(0, scope.tableClient->calls("updateRecord"));
  });
}

// The cleared value's getter falls through to the loaded record, which
// still holds what the catalog stored.
TEST(ItemFieldAccess, AClearedValueStillReadsTheStoredOne) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    CXString name;
    int has = 1;
    EXPECT_EQ(1, item->clearValue(g_fidRecordName)) << takeError();
    EXPECT_EQ(1, item->hasValue(g_fidRecordName, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(1, item->getStringValue(g_fidRecordName, &name)) << takeError();
    EXPECT_EQ("0", text(name));
  });
}

TEST(ItemFieldAccess, FieldsThatAreNotEditableRefuseWrites) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    EXPECT_EQ(0, item->setInt32Value(g_fidRecordID, 5));
    EXPECT_EQ(28u, takeError());
    EXPECT_EQ(0, item->clearValue(g_fidRecordID));
    EXPECT_EQ(28u, takeError());
    int set = 1;
    EXPECT_EQ(1, item->isFieldValueSet(scope.shortID(g_fidNotes), &set));
    EXPECT_EQ(0, set);
    for (u32 key : {kRecordEntryRecordID, kRecordEntryCatalogName}) {
      set = 0;
      EXPECT_EQ(1, item->isFieldValueSet(key, &set));
      EXPECT_EQ(1, set) << key;
    }
    // Not a field of the layout: no value, and no write.
    const _GUID unknown = {0x1234, 0x5678, 0x9ABC, {1, 2, 3, 4, 5, 6, 7, 8}};
    int has = 1;
    EXPECT_EQ(1, item->hasValue(unknown, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(0, item->setStringValue(unknown, CXString("x")));
    EXPECT_EQ(146u, takeError());
  });
}

// Clearing the thumbnail clears its dimensions with it, when the layout
// has them (here as text fields).
TEST(ItemFieldAccess, ClearingTheThumbnailClearsItsDimensions) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    addEngineField(engineTable(scope.client), g_fidThumbnailWidth);
    addEngineField(engineTable(scope.client), g_fidThumbnailHeight);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    unsigned char bytes[] = {9, 9};
    EXPECT_EQ(1, item->setBinaryValue(g_fidThumbnail, bytes, sizeof bytes)) << takeError();
    EXPECT_EQ(1, item->setStringValue(g_fidThumbnailWidth, CXString("64"))) << takeError();
    EXPECT_EQ(1, item->setStringValue(g_fidThumbnailHeight, CXString("48"))) << takeError();
    EXPECT_EQ(1, item->clearValue(g_fidThumbnail)) << takeError();
    for (const _GUID* field : {&g_fidThumbnail, &g_fidThumbnailWidth, &g_fidThumbnailHeight}) {
      int has = 1;
      EXPECT_EQ(1, item->hasValue(*field, &has));
      EXPECT_EQ(0, has);
    }
    EXPECT_EQ(0u, takeError());
  });
}

// String-list and label values travel as value objects; a selection that
// the field does not take is refused before it reaches the item.
TEST(ItemFieldAccess, StringListAndLabelValuesRoundTrip) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    CInterfacePtr<CStringEnumFieldValue> status;
    ASSERT_EQ(1, item->getStringEnumValue(g_fidColorMode, &status)) << takeError();
    int has = 1;
    EXPECT_EQ(1, status->hasValue(&has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(1, status->setFromDisplayString(CXString("Grayscale")));
    EXPECT_EQ(1, item->setStringEnumValue(g_fidColorMode, status)) << takeError();
    CInterfacePtr<CStringEnumFieldValue> read;
    ASSERT_EQ(1, item->getStringEnumValue(g_fidColorMode, &read)) << takeError();
    int id = 0;
    EXPECT_EQ(1, read->getID(&id));
    EXPECT_EQ(1, id);
    EXPECT_EQ(1, read->clearValue());
    EXPECT_EQ(1, item->setStringEnumValue(g_fidColorMode, read));
    EXPECT_EQ(1, item->hasValue(g_fidColorMode, &has));
    EXPECT_EQ(0, has);

    CInterfacePtr<CLabelFieldValue> label;
    ASSERT_EQ(1, item->getLabelValue(g_fidLabel, &label)) << takeError();
    EXPECT_EQ(1, label->setID(3)) << takeError();
    EXPECT_EQ(1, item->setLabelValue(g_fidLabel, label)) << takeError();
    CInterfacePtr<CLabelFieldValue> readLabel;
    ASSERT_EQ(1, item->getLabelValue(g_fidLabel, &readLabel)) << takeError();
    EXPECT_EQ(1, readLabel->getID(&id));
    EXPECT_EQ(3, id);
    EXPECT_EQ(1, readLabel->clearValue());
    EXPECT_EQ(1, item->setLabelValue(g_fidLabel, readLabel)) << takeError();
    EXPECT_EQ(1, item->hasValue(g_fidLabel, &has));
    EXPECT_EQ(0, has);
  });
}

// The catalog is asked for a field once; after updateValueFromCatalog it
// is asked again, and a pending value still wins over what it answers.
TEST(ItemFieldAccess, FieldsAreFetchedOnceUntilUpdatedFromTheCatalog) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    CXString notes;
    int has = 1;
    const int before = scope.tableClient->calls("getRecord");
    EXPECT_EQ(1, item->hasValue(g_fidCaption, &has)) << takeError();
    const int first = scope.tableClient->calls("getRecord");
    EXPECT_EQ(before + 1, first);
    EXPECT_EQ(1, item->hasValue(g_fidCaption, &has));
    EXPECT_EQ(first, scope.tableClient->calls("getRecord"));
    EXPECT_EQ(1, item->setStringValue(g_fidCaption, CXString("pending"))) << takeError();
    EXPECT_EQ(1, item->updateValueFromCatalog(g_fidCaption));
    EXPECT_EQ(1, item->updateValueFromCatalog(g_fidCaption));
    EXPECT_EQ(1, item->getStringValue(g_fidCaption, &notes)) << takeError();
    EXPECT_EQ(first + 1, scope.tableClient->calls("getRecord"));
    EXPECT_EQ("pending", text(notes));
  });
}

// Permissions and triggers arrive as bytes and land under their own record
// entries, past the editability check; a table value needs a table field.
TEST(ItemFieldAccess, PermissionsAndTriggersTakeTheirOwnEntries) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
    EXPECT_EQ(kcomSuccess, pack->putLong(1, 1));
    EXPECT_EQ(kcomSuccess, pack->swap(1));
    unsigned size = 0;
    const unsigned char* data = nullptr;
    EXPECT_EQ(kcomSuccess, pack->getSize(&size));
    EXPECT_EQ(kcomSuccess, pack->getPtr(&data));
    std::vector<unsigned char> bytes(data, data + size);
    EXPECT_EQ(kcomSuccess, pack->releasePtr());
    EXPECT_EQ(1, item->setBinaryValue(g_fidPermissions, bytes.data(), unsigned(bytes.size()))) << takeError();
    unsigned char triggers[] = {7, 7, 7};
    EXPECT_EQ(1, item->setBinaryValue(g_fidTriggers, triggers, sizeof triggers)) << takeError();
    for (u32 key : {kRecordEntryPermissions, kRecordEntryTriggers}) {
      int set = 0;
      EXPECT_EQ(1, item->isFieldValueSet(key, &set));
      EXPECT_EQ(1, set) << key;
    }
    CInterfacePtr<CItemCollection> rows;
    EXPECT_EQ(0, item->getTableValue(g_fidNotes, &rows));
    EXPECT_EQ(28u, takeError());
  });
}
