// Typed field access of items (CItem.h) over a real local catalog: values
// set stay pending and read back before any save, clearing, editability,
// the special binary fields, string-list and label values, lazy loading.
// Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CAssetReference.h"
#include "CCatalog.h"
#include "CDataSizeFieldValue.h"
#include "CDateOnlyFieldValue.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLabelFieldValue.h"
#include "CLengthInInchFieldValue.h"
#include "CPixmapFieldValue.h"
#include "CRatingFieldValue.h"
#include "CResolutionFieldValue.h"
#include "CStdVector.h"
#include "CStringEnumFieldValue.h"
#include "CTimeOnlyFieldValue.h"
#include "CUserUIDFieldValue.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "items/ItemSaveTestSupport.h"
#include "session/ServerTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

// A catalog with one record, a counted collection over its records and
// the record's item.
typedef WithOneItem<RecordsCatalogScope> OneRecord;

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
         *out = value.getUTF8String();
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
    OneRecord scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    CXString name;
    int has = 1;
    EXPECT_EQ(1, item->clearValue(g_fidRecordName)) << takeError();
    EXPECT_EQ(1, item->hasValue(g_fidRecordName, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(1, item->getStringValue(g_fidRecordName, &name)) << takeError();
    EXPECT_EQ("0", name.getUTF8String());
  });
}

TEST(ItemFieldAccess, FieldsThatAreNotEditableRefuseWrites) {
  inChildProcess([] {
    OneItem scope;
    CItem* const item = scope.item;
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
    // Nothing became pending: the save has nothing to write.
    EXPECT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(0, scope.tableClient->calls("updateRecord"));
  });
}

// The first value of a record asks the session for its user; the later
// ones only ask the field: they still refuse the fields the catalog sets.
TEST(ItemFieldAccess, LaterValuesOfARecordStillRefuseFieldsThatAreNotEditable) {
  inChildProcess([] {
    OneItem scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    EXPECT_EQ(1, item->setStringValue(g_fidNotes, CXString("first"))) << takeError();
    for (const _GUID& field : {g_fidRecordID, g_fidCatalogName}) {
      EXPECT_EQ(0, item->clearValue(field));
      EXPECT_EQ(28u, takeError());
    }
    EXPECT_EQ(1, item->setStringValue(g_fidNotes, CXString("second"))) << takeError();
    CXString notes;
    EXPECT_EQ(1, item->getStringValue(g_fidNotes, &notes)) << takeError();
    EXPECT_EQ("second", notes.getUTF8String());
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
    OneRecord scope;
    CItem* const item = scope.item;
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
    OneRecord scope;
    CItem* const item = scope.item;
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
    EXPECT_EQ("pending", notes.getUTF8String());
  });
}

// Permissions and triggers arrive as bytes and land under their own record
// entries, past the editability check; a table value needs a table field.
TEST(ItemFieldAccess, PermissionsAndTriggersTakeTheirOwnEntries) {
  inChildProcess([] {
    OneRecord scope;
    CItem* const item = scope.item;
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

namespace {

constexpr unsigned kNotGranted = 22;

// The table field `field` of the records table over a new sub-table whose
// records name their host record in the indexed host item ID field; gives
// the sub-table and that field's ID.
CInterfacePtr<ITable> addSubTable(RecordsCatalogScope& scope, const _GUID& field, unsigned* hostField) {
  const CXString name = CXString("AssetRecords/") + CXString(field);
  CInterfacePtr<ITable> rows;
  CInterfacePtr<ITable> records = engineTable(scope.client);
  unsigned tableField = 0;
  EXPECT_EQ(kcomSuccess, engineDatabase(scope.client)->createTableWithFieldProperties(name, &rows)) << takeError();
  if (!rows) return rows;
  for (auto [table, id, guid, type] :
       {std::tuple{static_cast<ITable*>(rows), hostField, &g_fidHostItemID, tFieldType{2u, ""}},
        std::tuple{static_cast<ITable*>(records), &tableField, &field, tFieldType{10u, name}}}) {
    CInterfacePtr<IFieldProperties> properties;
    EXPECT_EQ(kcomSuccess, table->makeNewFieldID(id));
    EXPECT_EQ(kcomSuccess, table->createField(*id, CXString("Field"), type)) << takeError();
    EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    EXPECT_EQ(kcomSuccess, properties->setGlobalID(*id, *guid)) << takeError();
  }
  CInterfacePtr<ITableServer> indexing;
  EXPECT_EQ(kcomSuccess, rows->setIndexing(*hostField, 1)) << takeError();
  EXPECT_EQ(kcomSuccess, rows->QueryInterface(IID_ITableServer, reinterpret_cast<void**>(&indexing)));
  EXPECT_EQ(kcomSuccess, indexing->rebuildFieldIndex(*hostField, 1, nullptr, 0)) << takeError();
  return rows;
}

}  // namespace

// A table field lists exactly the sub-table's records whose host is the
// item; the item has a value there only when there is such a record.
TEST(ItemFieldAccess, ATableFieldYieldsTheHostsRecords) {
  inChildProcess([] {
    RecordsCatalogScope scope(2);
    const _GUID versions = {0x5EA4C5F2, 0x1234, 0x4567, {0}};
    unsigned hostField = 0;
    CInterfacePtr<ITable> rows = addSubTable(scope, versions, &hostField);
    ASSERT_TRUE(rows);
    std::vector<int> rowIDs;
    for (int host : {scope.ids[1], scope.ids[0], scope.ids[1]}) {
      CInterfacePtr<IRecord> row;
      int id = 0;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&row));
      ASSERT_EQ(kcomSuccess, row->putInteger(hostField, host));
      ASSERT_EQ(kcomSuccess, rows->addRecord(row, &id, nullptr)) << takeError();
      rowIDs.push_back(id);
    }
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    for (auto [host, expected] : {std::pair{scope.ids[0], std::vector<int>{rowIDs[1]}},
                                  std::pair{scope.ids[1], std::vector<int>{rowIDs[0], rowIDs[2]}}}) {
      CInterfacePtr<CItem> item = storedItem(collection, host);
      ASSERT_TRUE(item);
      CInterfacePtr<CItemCollection> hosted;
      ASSERT_EQ(1, item->getTableValue(versions, &hosted)) << takeError();
      int count = 0;
      CStdVector<int> ids;
      EXPECT_EQ(1, hosted->countItems(&count, nullptr)) << takeError();
      ASSERT_EQ(int(expected.size()), count);
      EXPECT_EQ(1, hosted->getItemIDs(0, count, &ids)) << takeError();
      std::vector<int> listed(static_cast<size_t>(count));
      for (unsigned index = 0; index < listed.size(); ++index) EXPECT_EQ(1, ids.get(index, &listed[index]));
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(expected, listed);
      int has = 0;
      EXPECT_EQ(1, item->hasValue(versions, &has)) << takeError();
      EXPECT_EQ(1, has);
    }
    CInterfacePtr<CItemCollection> none;
    EXPECT_EQ(0, unsavedItem(collection)->getTableValue(versions, &none));
    EXPECT_EQ(28u, takeError());
  });
}

// On a served catalog the server's user context decides over permissions
// and triggers: a denial records 22 naming the permission and writes
// nothing.
TEST(ItemFieldAccess, RemotelyPermissionsAndTriggersNeedTheirRights) {
  withServedCatalog([](ServedLogins& logins, CatalogClientDouble&) { logins.root.context.granted = {"$ModifyItem"}; },
                    [](ServedLogins&, CCatalog* catalog, CatalogClientDouble&) {
                      CInterfacePtr<CRecordItemCollection> records;
                      ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
                      CInterfacePtr<CVelmoraSession> session;
                      CInterfacePtr<IRecord> record;
                      CInterfacePtr<CItem> item;
                      ASSERT_EQ(1, records->getVelmoraSession(&session));
                      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
                      ASSERT_EQ(kcomSuccess, record->setID(7));
                      ASSERT_EQ(1, CItem::newObject(session, records, CStdSet<_GUID>(), record, &item)) << takeError();
                      unsigned char bytes[] = {0, 0, 0, 0};
                      for (auto [field, key, permission] :
                           {std::tuple{&g_fidPermissions, kRecordEntryPermissions, "$ModifyItemPermissions"},
                            std::tuple{&g_fidTriggers, kRecordEntryTriggers, "$ModifyItemTriggers"}}) {
                        EXPECT_EQ(0, item->setBinaryValue(*field, bytes, sizeof bytes));
                        EXPECT_EQ(permission, pendingErrorParam());
                        EXPECT_EQ(kNotGranted, takeError());
                        int set = 1;
                        EXPECT_EQ(1, item->isFieldValueSet(key, &set));
                        EXPECT_EQ(0, set);
                      }
                    });
}

// The caller's buffer takes as much of the value as fits; the size says
// how much there is.
TEST(ItemFieldAccess, BinaryValuesReadIntoTheCallersBuffer) {
  inChildProcess([] {
    OneRecord scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    CStdArray<unsigned char> bytes;
    ASSERT_EQ(1, bytes.initialize(4));
    for (unsigned index = 0; index < 4; ++index) bytes.elements[index] = (unsigned char)(index + 1);
    EXPECT_EQ(1, item->setBinaryValue(g_fidContainedAssets, bytes)) << takeError();
    unsigned size = 0;
    EXPECT_EQ(1, item->getBinaryValueSize(g_fidContainedAssets, &size)) << takeError();
    EXPECT_EQ(4u, size);
    unsigned char buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(1, item->getBinaryValue(g_fidContainedAssets, buffer, 2)) << takeError();
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 9, 9}), std::vector<unsigned char>(buffer, buffer + 4));
  });
}

// A getter of value objects of the kind Value, on `field`; `made` tells
// whether it handed an object out.
template <class Value>
std::function<int(CItem*, bool*)> makes(int (CItem::*get)(const _GUID&, Value**), const _GUID& field) {
  return [get, &field](CItem* item, bool* made) {
    CInterfacePtr<Value> value;
    const int result = (item->*get)(field, &value);
    *made = value != nullptr;
    return result;
  };
}

// Every value kind makes its object, with a value or without; only the
// asset reference needs its field's bytes, empty ones at least. A data
// size needs a 32-bit or 64-bit integer field.
TEST(ItemFieldAccess, ValueKindsMakeTheirObjects) {
  inChildProcess([] {
    OneItem scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    const std::vector<std::pair<const char*, std::function<int(CItem*, bool*)>>> getters = {
        {"rating", makes(&CItem::getRatingValue, g_fidRating)},
        {"time only", makes(&CItem::getTimeOnlyValue, g_fidPixelX)},
        {"date only", makes(&CItem::getDateOnlyValue, g_fidPixelX)},
        {"resolution", makes(&CItem::getResolutionValue, g_fidHorizontalResolution)},
        {"length", makes(&CItem::getLengthInInchValue, g_fidWidth)},
        {"length with a value", makes(&CItem::getLengthInInchValue, g_fidHeight)},
        {"data size", makes(&CItem::getDataSizeValue, g_fidAssetDataSize)},
        {"user ID", makes(&CItem::getUserUIDValue, g_fidNotes)},
        {"pixmap", makes(&CItem::getPixmapValue, g_fidThumbnail)},
    };
    EXPECT_EQ(1, item->setInt32Value(g_fidPixelX, 5)) << takeError();
    EXPECT_EQ(1, item->setRealValue(g_fidHeight, 2)) << takeError();
    EXPECT_EQ(1, item->setStringValue(g_fidNotes, CXString("u-17"))) << takeError();
    for (const auto& [kind, get] : getters) {
      SCOPED_TRACE(kind);
      bool made = false;
      EXPECT_EQ(1, get(item, &made)) << takeError();
      EXPECT_TRUE(made);
    }
    int (CItem::*const reference)(const _GUID&, CAssetReference**) = &CItem::getAssetReferenceValue;
    bool made = true;
    EXPECT_EQ(0, makes(reference, g_fidAssetReference)(item, &made)) << "the field holds no bytes yet";
    EXPECT_EQ(1003u, takeError());
    EXPECT_FALSE(made);
    EXPECT_EQ(1, item->setBinaryValue(g_fidAssetReference, CStdArray<unsigned char>())) << takeError();
    EXPECT_EQ(1, makes(reference, g_fidAssetReference)(item, &made)) << takeError();
    EXPECT_TRUE(made) << "empty bytes are a reference without levels";
    EXPECT_EQ(0, makes(&CItem::getDataSizeValue, g_fidNotes)(item, &made));
    EXPECT_EQ(54u, takeError());
  });
}

// Values set through their objects read back through the plain getters.
TEST(ItemFieldAccess, ValueObjectsWriteTheirCoreValues) {
  inChildProcess([] {
    OneItem scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    CInterfacePtr<CTimeOnlyFieldValue> time;
    ASSERT_EQ(1, CTimeOnlyFieldValue::newObject(27000000u, &time));
    EXPECT_EQ(1, item->setTimeOnlyValue(g_fidPixelX, time)) << takeError();
    int stored = 0;
    EXPECT_EQ(1, item->getInt32Value(g_fidPixelX, &stored));
    EXPECT_EQ(27000000, stored);
    CInterfacePtr<CDataSizeFieldValue> size;
    ASSERT_EQ(1, CDataSizeFieldValue::newObject(5000000000ULL, &size));
    EXPECT_EQ(1, item->setDataSizeValue(g_fidAssetDataSize64Bit, size)) << takeError();
    long long wide = 0;
    EXPECT_EQ(1, item->getInt64Value(g_fidAssetDataSize64Bit, &wide));
    EXPECT_EQ(5000000000LL, wide);
    CInterfacePtr<CResolutionFieldValue> empty;
    ASSERT_EQ(1, CResolutionFieldValue::newObject(&empty));
    EXPECT_EQ(1, item->setRealValue(g_fidHorizontalResolution, 300));
    EXPECT_EQ(1, item->setResolutionValue(g_fidHorizontalResolution, empty)) << takeError();
    int has = 1;
    EXPECT_EQ(1, item->hasValue(g_fidHorizontalResolution, &has));
    EXPECT_EQ(0, has);
  });
}
