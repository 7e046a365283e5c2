// New items of collections (CItemCollection.h) over a real local catalog:
// the initial values of fields marked for presetting, read by field type,
// and the permission templates of the user's options. Each case runs in a
// child process with a started library.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLabelFieldValue.h"
#include "CLocaleDescriptor.h"
#include "CPermissions.h"
#include "CStringEnumFieldValue.h"
#include "CStringUtils.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IQuery.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "support/PackObjects.h"
#include "queries/QueryTestSupport.h"
#include "preferences/SetStoreTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kNotGranted = 22;
constexpr unsigned kHostItemMissing = 42;
constexpr unsigned kSetMissing = 33087;
constexpr unsigned kPermissionTemplates = "PeTL"_4cc;
constexpr u32 kEditable = 0x1;
constexpr u32 kPreset = 0x2;

// A field of the records table, its options and what a new item holds in
// it ("-": no value).
struct tPreset {
  const char* name;
  u32 type;
  u32 interpretation;
  const char* initial;
  const char* expected;
  u32 flags = kEditable | kPreset;
  int valueMode = 0;
};

_GUID fieldGUID(u32 number) { return _GUID{number, 0x105, 0x4E11, {0x80, 1, 2, 3, 4, 5, 6, 7}}; }

CInterfacePtr<IPack> presetOptions(const tPreset& field) {
  CInterfacePtr<IPack> options = newRec();
  options->putLong("fFlg"_4cc, int(field.flags));
  options->putLong("fVlI"_4cc, int(field.interpretation));
  options->putLong("FVMd"_4cc, field.valueMode);
  if (field.valueMode) options->putString("DFFm"_4cc, CXString("1 + 1"));
  options->putString("fIVl"_4cc, CXString(field.initial));
  return options;
}

// The string list `name` of the catalog with the entries (ID, English
// text).
void addStringList(IDatabaseClient* client, const char* name, const std::vector<std::pair<int, const char*>>& entries) {
  CInterfacePtr<IStringListTable> list;
  ASSERT_EQ(kcomSuccess, engineDatabase(client)->createStringListTable(CXString(name), &list)) << takeError();
  for (const auto& [id, text] : entries) {
    const CXString english(text);
    EXPECT_EQ(kcomSuccess, list->appendEntryGivenID(kEnglish, &english, id)) << takeError();
  }
}

// The list a string-enumeration field of that interpretation uses.
const char* listNameOf(u32 interpretation) {
  if (interpretation == kValueInterpretationRating) return "Ratings";
  return interpretation == kValueInterpretationColourLabel ? "Labels" : "Colours";
}

// Adds each field to the records table under fieldGUID(first + index).
void addPresetFields(RecordsCatalogScope& scope, u32 first, const std::vector<tPreset>& fields) {
  CInterfacePtr<ITable> table = engineTable(scope.client);
  for (u32 index = 0; index < fields.size(); ++index) {
    const tPreset& field = fields[index];
    const char* list = field.type == kFieldTypeStringEnum ? listNameOf(field.interpretation) : "";
    const unsigned id = addEngineField(table, fieldGUID(first + index), tFieldType{field.type, CXString(list)});
    setEngineFieldOptions(table, id, presetOptions(field));
  }
}

std::string joined(const CStdArray<int>& ids) {
  std::string text;
  for (u32 index = 0; index < ids.count; ++index) text += (index ? "," : "") + std::to_string(ids.elements[index]);
  return text;
}

// The item's value of the field as text, "-" when it has none.
std::string valueOf(CItem* item, const _GUID& field, const tPreset& kind) {
  int has = 0;
  if (!item->hasValue(field, &has)) return "error " + std::to_string(takeError());
  if (!has) return "-";
  int number = 0;
  switch (kind.type) {
    case kFieldTypeString: {
      CXString text;
      item->getStringValue(field, &text);
      return utf8Of(text);
    }
    case kFieldTypeBoolean:
      item->getBooleanValue(field, &number);
      return std::to_string(number);
    case kFieldTypeReal: {
      double real = 0;
      item->getRealValue(field, &real);
      return std::to_string(real);
    }
    case kFieldTypeDate: {
      unsigned seconds = 0;
      item->getDateValue(field, &seconds);
      return std::to_string(seconds);
    }
    case kFieldTypeInt64: {
      long long wide = 0;
      item->getInt64Value(field, &wide);
      return std::to_string(wide);
    }
    case kFieldTypeStringEnum: {
      if (kind.interpretation == kValueInterpretationColourLabel) {
        CInterfacePtr<CLabelFieldValue> label;
        item->getLabelValue(field, &label);
        label->getCoreValue(nullptr, &number);
        return std::to_string(number);
      }
      CInterfacePtr<CStringEnumFieldValue> value;
      CStdArray<int> ids;
      item->getStringEnumValue(field, &value);
      value->getCoreValue(&ids);
      return joined(ids);
    }
    default:
      item->getInt32Value(field, &number);
      return std::to_string(number);
  }
}

std::string universalDate(const char* text) {
  unsigned seconds = 0;
  EXPECT_EQ(1, CStringUtils::parseDateTimeUniversal(CXString(text), &seconds));
  return std::to_string(seconds);
}

CInterfacePtr<CRecordItemCollection> recordsOf(RecordsCatalogScope& scope) {
  CInterfacePtr<CItemCollection> collection = scope.newCollection("AssetRecords", true);
  return CInterfacePtr<CRecordItemCollection>(dynamic_cast<CRecordItemCollection*>(collection.operator->()));
}

CInterfacePtr<CRecordItem> newRecordItem(CRecordItemCollection* records, const char* templateName) {
  CInterfacePtr<CRecordItem> item;
  EXPECT_EQ(1, records->createRecordItem(CXString(templateName), &item)) << takeError();
  return item;
}

}  // namespace

// A new record item is not stored until saved, and then the collection
// shows it.
TEST(ItemCreation, ARecordItemIsAddedWhenSaved) {
  inChildProcess([] {
    SaveScope scope(1);
    CInterfacePtr<CRecordItemCollection> records = recordsOf(scope);
    ASSERT_TRUE(records);
    CInterfacePtr<CRecordItem> item = newRecordItem(records, "");
    ASSERT_TRUE(item);
    int id = 0;
    EXPECT_EQ(1, item->getID(nullptr, &id));
    EXPECT_EQ(-1, id);
    EXPECT_EQ(0, scope.tableClient->calls("addRecord"));
    EXPECT_EQ(1, item->setStringValue(g_fidRecordName, CXString("new")));
    EXPECT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(1, item->getID(nullptr, &id));
    int has = 0;
    EXPECT_EQ(1, records->hasItem(id, &has)) << takeError();
    EXPECT_EQ(1, has);
  });
}

// A collection of a host item's rows makes rows of that host; saved, the
// row joins the collection.
TEST(ItemCreation, AHostItemsCollectionMakesRowsOfItsHost) {
  inChildProcess([] {
    HostedRowsScope scope;
    ASSERT_TRUE(scope.catalog);
    CInterfacePtr<IQuery> query;
    ASSERT_EQ(kcomSuccess, createQueryInstance(&query));
    ASSERT_EQ(kcomSuccess, query->setTable(scope.subTable));
    ASSERT_EQ(kcomSuccess, query->setSpecial(kQueryFindNone));
    CInterfacePtr<CItemCollection> rows;
    ASSERT_EQ(1, scope.catalog->newItemCollection(query, 17, nullptr, &rows)) << takeError();
    CInterfacePtr<CItem> row;
    ASSERT_EQ(1, rows->createItem(CXString(), &row)) << takeError();
    int id = 0;
    int host = 0;
    EXPECT_EQ(1, row->getID(nullptr, &id));
    EXPECT_EQ(-1, id);
    EXPECT_EQ(1, row->getInt32Value(g_fidHostItemID, &host)) << takeError();
    EXPECT_EQ(17, host);
    // The write itself (one thread: the lock save_locked expects is not
    // contended).
    EXPECT_EQ(1, row->save_locked(nullptr)) << takeError();
    EXPECT_EQ(1, row->getID(nullptr, &id));
    int count = 0;
    int has = 0;
    EXPECT_EQ(1, rows->hasItem(id, &has)) << takeError();
    EXPECT_EQ(1, has);
    EXPECT_EQ(1, rows->countItems(&count, nullptr)) << takeError();
    EXPECT_EQ(int(scope.rows[17].size()) + 1, count);
    // The stored row belongs to host 17 for every collection made later.
    CInterfacePtr<CItemCollection> later;
    ASSERT_EQ(1, scope.catalog->newItemCollection(query, 17, nullptr, &later)) << takeError();
    EXPECT_EQ(1, later->hasItem(id, &has)) << takeError();
    EXPECT_EQ(1, has);
  });
}

// Only collections of a host item's rows make items this way.
TEST(ItemCreation, ACollectionWithoutHostItemMakesNoItem) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CItem* item = nullptr;
    EXPECT_EQ(0, collection->createItem(CXString(), &item));
    EXPECT_EQ(kHostItemMissing, takeError());
    EXPECT_EQ(nullptr, item);
  });
}

// Each field marked for presetting holds its initial value as its type
// reads it; unmarked and formula fields stay empty.
TEST(ItemCreation, PresetFieldsHoldTheirInitialValues) {
  inChildProcess([] {
    const std::vector<tPreset> fields = {
        {"boolean TRUE", kFieldTypeBoolean, 0, "TRUE", "1"},
        {"boolean False", kFieldTypeBoolean, 0, "False", "0"},
        {"boolean 0", kFieldTypeBoolean, 0, "0", "0"},
        {"boolean 00", kFieldTypeBoolean, 0, "00", "1"},
        {"boolean yes", kFieldTypeBoolean, 0, "yes", "1"},
        {"boolean falsch", kFieldTypeBoolean, 0, "FALSCH", "0"},
        {"boolean empty", kFieldTypeBoolean, 0, "", "-"},
        {"date number", kFieldTypeDate, 0, "3600", "3600"},
        {"date text", kFieldTypeDate, 0, "2020-01-02 03:04:05", nullptr},
        {"date letters", kFieldTypeDate, 0, "soon", "-"},
        {"date-only letters", kFieldTypeInt32, kValueInterpretationDateOnly, "abc", "-"},
        {"time-only letters", kFieldTypeInt32, kValueInterpretationTimeOnly, "noon", "-"},
        // The year 1999 alone, and half past seven.
        {"date-only number", kFieldTypeInt32, kValueInterpretationDateOnly, "2049023488", "2049023488"},
        {"time-only number", kFieldTypeInt32, kValueInterpretationTimeOnly, "27000000", "27000000"},
        {"rating stars", kFieldTypeStringEnum, kValueInterpretationRating, "**", "12"},
        {"rating ID", kFieldTypeStringEnum, kValueInterpretationRating, "13", "13"},
        {"integer", kFieldTypeInt32, 0, "-42x", "-42"},
        {"real", kFieldTypeReal, 0, "2,5", "2.500000"},
        {"int64", kFieldTypeInt64, 0, "-5000000000", "-5000000000"},
        {"string", kFieldTypeString, 0, "hello", "hello"},
        {"enumeration", kFieldTypeStringEnum, 0, "Green", "2"},
        {"several values", kFieldTypeStringEnum, kValueInterpretationMultipleValues, "Blue,Purple,Red", "1,3"},
        {"label", kFieldTypeStringEnum, kValueInterpretationColourLabel, "255", "2"},
        {"label without colour", kFieldTypeStringEnum, kValueInterpretationColourLabel, "", "-"},
        {"not marked", kFieldTypeString, 0, "hello", "-", kEditable},
        {"formula", kFieldTypeInt32, 0, "7", "-", kEditable | kPreset, 1},
    };
    SaveScope scope(0);
    // The words for false of the library's languages.
    ASSERT_EQ(1, xStringInit());
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    addStringList(scope.client, "Colours", {{1, "Red"}, {2, "Green"}, {3, "Blue"}});
    addStringList(scope.client, "Labels", {{4, "65280"}, {2, "255"}});
    addStringList(scope.client, "Ratings", {{11, "1"}, {12, "2"}, {13, "3"}});
    addPresetFields(scope, 0x20000000, fields);
    CInterfacePtr<CRecordItemCollection> records = recordsOf(scope);
    ASSERT_TRUE(records);
    CInterfacePtr<CRecordItem> item = newRecordItem(records, "");
    ASSERT_TRUE(item);
    for (u32 index = 0; index < fields.size(); ++index) {
      const tPreset& field = fields[index];
      const std::string expected = field.expected ? field.expected : universalDate(field.initial);
      EXPECT_EQ(expected, valueOf(item, fieldGUID(0x20000000 + index), field)) << field.name;
    }
  });
}

// A categories preset names category paths below the root, one a line;
// a path that names no category is skipped.
TEST(ItemCreation, ACategoriesPresetAssignsItsCategories) {
  inChildProcess([] {
    SaveScope scope(0);
    CategoryRecordSet engine(scope.client);
    const int a = engine.add(0, "a");
    const int b = engine.add(a, "b");
    setEngineFieldOptions(engineTable(scope.client), scope.shortID(g_fidCategories),
                          presetOptions({"categories", 0, 0, "a:b\nmissing", nullptr}));
    CInterfacePtr<CRecordItemCollection> records = recordsOf(scope);
    ASSERT_TRUE(records);
    CInterfacePtr<CRecordItem> item = newRecordItem(records, "");
    ASSERT_TRUE(item);
    CInterfacePtr<CCategoriesFieldValue> categories;
    ASSERT_EQ(1, item->getCategoriesValue(&categories)) << takeError();
    CStdArray<int> ids;
    ASSERT_EQ(1, categories->getCoreValue(&ids));
    EXPECT_EQ(std::to_string(b), joined(ids));
  });
}

// Fields are preset in the layout's order until one fails; the item is
// made all the same. The host item field is never editable.
TEST(ItemCreation, AFailingPresetLeavesTheLaterFieldsEmpty) {
  inChildProcess([] {
    const tPreset text = {"text", kFieldTypeString, 0, "set", nullptr};
    const tPreset host = {"host", kFieldTypeInt32, 0, "5", nullptr};
    SaveScope scope(0);
    // The layout visits GUIDs from the greatest byte string down.
    addPresetFields(scope, 0xF0, {text});
    CInterfacePtr<ITable> table = engineTable(scope.client);
    setEngineFieldOptions(table, addEngineField(table, g_fidHostItemID, tFieldType{kFieldTypeInt32, CXString()}),
                          presetOptions(host));
    addPresetFields(scope, 0x01, {text});
    CInterfacePtr<CRecordItemCollection> records = recordsOf(scope);
    ASSERT_TRUE(records);
    CInterfacePtr<CRecordItem> item = newRecordItem(records, "");
    ASSERT_TRUE(item);
    EXPECT_EQ("set", valueOf(item, fieldGUID(0xF0), text));
    EXPECT_EQ("-", valueOf(item, fieldGUID(0x01), text));
    EXPECT_EQ(0, records->setInitialItemValues(item));
    EXPECT_EQ(28u, takeError());
  });
}

// The layout keeps the fields to preset until a field changes: one marked
// after the first item, one unmarked and one added count for the next.
TEST(ItemCreation, PresetsFollowTheFieldsAsTheyChange) {
  inChildProcess([] {
    const tPreset marked = {"marked", kFieldTypeString, 0, "kept", nullptr};
    tPreset unmarked = {"unmarked", kFieldTypeString, 0, "later", nullptr, kEditable};
    SaveScope scope(0);
    addPresetFields(scope, 0x30000000, {marked, unmarked});
    CInterfacePtr<CRecordItemCollection> records = recordsOf(scope);
    ASSERT_TRUE(records);
    CInterfacePtr<CRecordItem> first = newRecordItem(records, "");
    ASSERT_TRUE(first);
    EXPECT_EQ("kept", valueOf(first, fieldGUID(0x30000000), marked));
    EXPECT_EQ("-", valueOf(first, fieldGUID(0x30000001), unmarked));

    CInterfacePtr<ITable> table = engineTable(scope.client);
    unmarked.flags = kEditable | kPreset;
    setEngineFieldOptions(table, scope.shortID(fieldGUID(0x30000001)), presetOptions(unmarked));
    setEngineFieldOptions(table, scope.shortID(fieldGUID(0x30000000)),
                          presetOptions({"marked", kFieldTypeString, 0, "kept", nullptr, kEditable}));
    addPresetFields(scope, 0x30000002, {{"added", kFieldTypeString, 0, "new", nullptr}});
    CInterfacePtr<CRecordItem> second = newRecordItem(records, "");
    ASSERT_TRUE(second);
    EXPECT_EQ("-", valueOf(second, fieldGUID(0x30000000), marked));
    EXPECT_EQ("later", valueOf(second, fieldGUID(0x30000001), unmarked));
    EXPECT_EQ("new", valueOf(second, fieldGUID(0x30000002), marked));
  });
}

namespace {

// The user's permission template "Owners": the current user's placeholder
// may change items.
CInterfacePtr<IPack> ownersTemplate() {
  CPermissions permissions;
  EXPECT_EQ(1, permissions.addAssignmentRemovement(CXString(kCurrentUserPlaceholderID), "Perm"_4cc,
                                                   CXString("$ModifyItem")));
  CInterfacePtr<IPack> set;
  EXPECT_EQ(1, permissions.getPack(&set));
  set->putString("SNam"_4cc, CXString("Owners"));
  return listOf({set});
}

std::set<std::string> holdersOf(CItem* item, const char* permission) {
  CPermissions permissions;
  CStdSet<CXString> holders;
  EXPECT_EQ(1, item->getPermissions(&permissions)) << takeError();
  permissions.getPermissionUsersAndRoles(CXString(permission), &holders);
  return utf8Set(holders);
}

std::string uniqueUserID(CItemCollection* collection) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CUserContext> user;
  CXString id;
  EXPECT_EQ(1, collection->getVelmoraSession(&session));
  EXPECT_EQ(1, session->getUserContext(&user));
  EXPECT_EQ(1, user->getUniqueUserID(&id));
  return utf8Of(id);
}

}  // namespace

// The template's placeholder names the user in the new item's permissions,
// which the save writes; an empty name leaves them alone; a name the list
// lacks makes no item.
TEST(ItemCreation, PermissionTemplatesNameTheUser) {
  inChildProcess([] {
    SaveScope scope(0, 0, {{kPermissionTemplates, ownersTemplate()}});
    CInterfacePtr<CRecordItemCollection> records = recordsOf(scope);
    ASSERT_TRUE(records);
    int set = 1;
    CInterfacePtr<CRecordItem> plain = newRecordItem(records, "");
    ASSERT_TRUE(plain);
    EXPECT_EQ(1, plain->isFieldValueSet(kRecordEntryPermissions, &set));
    EXPECT_EQ(0, set);

    CInterfacePtr<CRecordItem> owned = newRecordItem(records, "Owners");
    ASSERT_TRUE(owned);
    EXPECT_EQ(1, owned->isFieldValueSet(kRecordEntryPermissions, &set));
    EXPECT_EQ(1, set);
    EXPECT_EQ(1, owned->save()) << takeError();
    int id = 0;
    owned->getID(nullptr, &id);
    CInterfacePtr<CItem> stored = storedItem(scope.newCollection(), id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::set<std::string>{uniqueUserID(records)}, holdersOf(stored, "$ModifyItem"));

    CRecordItem* missing = nullptr;
    EXPECT_EQ(0, records->createRecordItem(CXString("Nobody"), &missing));
    EXPECT_EQ("Nobody", pendingErrorParam());
    EXPECT_EQ(kSetMissing, takeError());
    EXPECT_EQ(nullptr, missing);
  });
}

// On a served catalog the server decides which templates the user may
// use; a refused one names itself and makes no item.
TEST(ItemCreation, ARemoteUserNeedsAccessToTheTemplate) {
  withServedCatalog(
      [](ServedLogins& logins, CatalogClientDouble&) {
        logins.root.options.tree = newRec();
        logins.root.context.sets = {"Others"};
      },
                    [](ServedLogins&, CCatalog* catalog, CatalogClientDouble&) {
                      CInterfacePtr<CRecordItemCollection> records;
                      ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
                      CRecordItem* item = nullptr;
                      EXPECT_EQ(0, records->createRecordItem(CXString("Owners"), &item));
                      EXPECT_EQ("Owners", pendingErrorParam());
                      EXPECT_EQ(kNotGranted, takeError());
                      EXPECT_EQ(nullptr, item);
                    });
}
