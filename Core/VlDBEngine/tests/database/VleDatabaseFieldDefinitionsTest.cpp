// Field definition packs and table layouts of real catalogs through the
// catalog database object (VleDatabaseObject.h): reading them, applying
// edited layouts with the announcements a recording catalog server hears,
// and the fixed field classes (FieldClasses.h) for the session's client.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/CatalogObjectTestSupport.h"
#include "common/EngineStrings.h"
#include "schema/FieldClasses.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDBManagerServer.h"
#include "IPack.h"
#include "IRecord.h"
#include "ISessionContext.h"
#include "IStringListTable.h"
#include "ITableTransactionInternal.h"
#include "OrvanGUID.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestProgress.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"

namespace {

constexpr const char* kRecords = "AssetRecords";

CInterfacePtr<IPack> recPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

int longOf(IPack* pack, unsigned key) {
  int value = -1;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value)) << key;
  return value;
}

std::string stringOf(IPack* pack, unsigned key) {
  CXString text;
  EXPECT_EQ(kcomSuccess, pack->getString(key, &text)) << key;
  return text.getCharBuf();
}

bool hasKey(IPack* pack, unsigned key) {
  int has = 0;
  return pack->hasKey(key, &has) == kcomSuccess && has;
}

unsigned countOf(IPack* pack) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->countItems(&count));
  return count;
}

CInterfacePtr<IPack> packOf(IPack* pack, unsigned key) {
  CInterfacePtr<IPack> nested;
  EXPECT_EQ(kcomSuccess, pack->getPack(key, &nested)) << key;
  return nested;
}

// A GUID that no predefined field has.
constexpr _GUID kOwnField = {0x7A3C11D2, 0x0B44, 0x4E6F, {0x91, 0x2A, 0x55, 0x6B, 0x10, 0xC3, 0xD4, 0xE5}};
constexpr _GUID kSubField = {0x18E2C5A0, 0x6D31, 0x4B7C, {0xA2, 0x49, 0x3E, 0x8F, 0x07, 0x5D, 0xB1, 0x66}};

class VleDatabaseFieldDefinitionsTest : public CatalogObjectTest {
 protected:
  void SetUp() override {
    CatalogObjectTest::SetUp();
    database = layoutCatalog(catalog);
    ASSERT_EQ(1, database->getTable(kRecords, &records)) << takeError();
  }

  CInterfacePtr<IPack> definitionOf(const _GUID& field, const char* table = kRecords) {
    CInterfacePtr<ITable> opened;
    CInterfacePtr<IPack> definition;
    EXPECT_EQ(1, database->getTable(table, &opened)) << takeError();
    EXPECT_EQ(1, database->getFieldProperties(opened, field, &definition)) << takeError();
    return definition;
  }

  // A new field of `table`, with `guid` unless that is null.
  unsigned addField(const char* table, const char* name, tFieldType type, const _GUID* guid) {
    unsigned id = 0;
    EXPECT_EQ(1, database->makeNewFieldID(table, &id)) << takeError();
    EXPECT_EQ(1, database->createField(table, id, name, type)) << takeError();
    if (guid) {
      EXPECT_EQ(1, database->setGlobalID(table, id, *guid)) << takeError();
    }
    return id;
  }

  std::vector<_GUID> layoutGUIDs(const char* table) {
    CInterfacePtr<IPack> layout;
    EXPECT_EQ(1, database->getLayoutProperties(table, &layout)) << takeError();
    std::vector<_GUID> guids;
    for (unsigned index = 0; layout && index < countOf(layout); ++index) {
      CInterfacePtr<IPack> item;
      _GUID guid{};
      EXPECT_EQ(kcomSuccess, layout->getIndPack(index, &item));
      EXPECT_EQ(kcomSuccess, item->getGUID("GUID"_4cc, &guid));
      guids.push_back(guid);
    }
    return guids;
  }

  tCatalogObject database;
  CInterfacePtr<ITable> records;
};

TEST_F(VleDatabaseFieldDefinitionsTest, OneFieldCarriesItsStoredDescription) {
  unsigned id = 0;
  int found = 0;
  ASSERT_EQ(1, database->getByGlobalID(kRecords, g_fidRecordName, &id, &found)) << takeError();
  CInterfacePtr<IPack> definition = definitionOf(g_fidRecordName);
  ASSERT_TRUE(definition);
  _GUID guid{};
  ASSERT_EQ(kcomSuccess, definition->getGUID("GUID"_4cc, &guid));
  EXPECT_EQ(g_fidRecordName, guid);
  EXPECT_EQ(int(id), longOf(definition, "ShID"_4cc));
  EXPECT_EQ(0, longOf(definition, "FTyp"_4cc));
  EXPECT_EQ(1, longOf(definition, "OpFl"_4cc));
  EXPECT_EQ(1, longOf(definition, "ISDl"_4cc));
  EXPECT_EQ(0, longOf(definition, "ISRO"_4cc));
  unsigned indexing = 0;
  ASSERT_EQ(kcomSuccess, records->getIndexing(id, &indexing));
  EXPECT_EQ(int(indexing), longOf(definition, "Indx"_4cc));
  EXPECT_TRUE(hasKey(definition, "FNam"_4cc));
}

// What a client stored for the field comes back under the client's keys;
// the keys nothing is stored under read as their defaults.
TEST_F(VleDatabaseFieldDefinitionsTest, StoredSettingsComeBackUnderTheClientsKeys) {
  unsigned id = 0;
  int found = 0;
  ASSERT_EQ(1, database->getByGlobalID(kRecords, g_fidRecordName, &id, &found)) << takeError();
  CInterfacePtr<IPack> additional = recPack();
  additional->putString("fIVl"_4cc, "untitled");
  additional->putLong("fFlg"_4cc, 0x401);
  additional->putString("Desc"_4cc, "the asset's name");
  additional->putLong("MlFT"_4cc, 3);
  ASSERT_EQ(1, database->setFieldProperties(kRecords, id, 1, "Name", 0, "Name", nullptr, additional)) << takeError();

  CInterfacePtr<IPack> definition = definitionOf(g_fidRecordName);
  EXPECT_EQ("untitled", stringOf(definition, "IniV"_4cc));
  EXPECT_EQ(0x401, longOf(definition, "Flgs"_4cc));
  EXPECT_EQ("the asset's name", stringOf(definition, "Desc"_4cc));
  EXPECT_EQ(3, longOf(definition, "MlFT"_4cc));
  EXPECT_FALSE(hasKey(definition, "fIVl"_4cc));
  EXPECT_EQ(0, longOf(definition, "VInt"_4cc));
  EXPECT_EQ(0u, countOf(packOf(definition, "LMFL"_4cc)));
  EXPECT_EQ(0u, countOf(packOf(definition, "SEVS"_4cc)));
  EXPECT_FALSE(hasKey(definition, "ERLs"_4cc));
}

TEST(FieldDefaults, FlagsAndInterpretationDependOnTheField) {
  struct tCase {
    const _GUID* field;
    int flags;
    int interpretation;
  };
  const tCase cases[] = {{&g_fidCategories, 0xED, 0},        {&g_fidRecordName, 0x8C, 0},
                         {&g_fidAssetReference, 0x8C, 1},    {&g_fidCheckoutLocation, 0x8C, 1},
                         {&g_fidHorizontalResolution, 0x8C, 2}, {&g_fidVerticalResolution, 0x8C, 2},
                         {&g_fidWidth, 0x8C, 3},             {&g_fidHeight, 0x8C, 3},
                         {&g_fidAssetDataSize, 0x8C, 4},     {&g_fidAssetRsrcSize, 0x8C, 4}};
  for (const tCase& one : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&one - cases));
    CInterfacePtr<IPack> definition = recPack();
    ASSERT_EQ(1, CVleDatabaseObject::getFieldDefFromPack(*one.field, nullptr, definition)) << takeError();
    EXPECT_EQ(one.flags, longOf(definition, "Flgs"_4cc));
    EXPECT_EQ(one.interpretation, longOf(definition, "VInt"_4cc));
    EXPECT_EQ("", stringOf(definition, "IniV"_4cc));
  }
}

TEST_F(VleDatabaseFieldDefinitionsTest, TextFieldShowsItsSortLanguages) {
  unsigned id = 0;
  int found = 0;
  ASSERT_EQ(1, database->getByGlobalID(kRecords, g_fidRecordName, &id, &found)) << takeError();
  EXPECT_FALSE(hasKey(definitionOf(g_fidRecordName), "SorL"_4cc));
  records->setIndexing(id, 3);
  unsigned languages[] = {9, 7};
  ASSERT_EQ(1, database->setSortIndexLanguages(kRecords, id, languages, 2)) << takeError();
  int read[4] = {};
  unsigned count = 4;
  ASSERT_EQ(kcomSuccess, definitionOf(g_fidRecordName)->getLongArray("SorL"_4cc, read, &count));
  ASSERT_EQ(2u, count);
  EXPECT_EQ(9, read[0]);
  EXPECT_EQ(7, read[1]);
}

TEST_F(VleDatabaseFieldDefinitionsTest, StringEnumFieldShowsItsListAndValues) {
  CInterfacePtr<IStringListTable> list;
  ASSERT_EQ(1, database->createStringListTable("Moods", &list)) << takeError();
  const CXString calm("calm");
  int newID = 0;
  ASSERT_EQ(kcomSuccess, list->appendEntry(0, &calm, &newID));
  addField(kRecords, "Mood", tFieldType{7, "Moods"}, &kOwnField);

  CInterfacePtr<IPack> definition = definitionOf(kOwnField);
  EXPECT_EQ("Moods", stringOf(definition, "SELK"_4cc));
  CInterfacePtr<IPack> expected;
  ASSERT_EQ(kcomSuccess, list->getEntriesPack(&expected));
  CXString shown, stored;
  packOf(definition, "SEVl"_4cc)->getAsXMLString(&shown);
  expected->getAsXMLString(&stored);
  EXPECT_STREQ(stored.getCharBuf(), shown.getCharBuf());
}

TEST_F(VleDatabaseFieldDefinitionsTest, StringEnumFieldWithoutListHasNoValues) {
  addField(kRecords, "Loose", tFieldType{7, ""}, &kOwnField);
  CInterfacePtr<IPack> definition = definitionOf(kOwnField);
  EXPECT_EQ("", stringOf(definition, "SELK"_4cc));
  EXPECT_EQ(0u, countOf(packOf(definition, "SEVl"_4cc)));
}

TEST_F(VleDatabaseFieldDefinitionsTest, TableFieldShowsItsSubTableLayout) {
  CInterfacePtr<ITable> sub;
  ASSERT_EQ(1, database->createTableWithFieldProperties("AssetRecords/Sub", &sub)) << takeError();
  addField("AssetRecords/Sub", "Line", tFieldType{0, ""}, &kSubField);
  addField(kRecords, "Lines", tFieldType{10, "AssetRecords/Sub"}, &kOwnField);

  CInterfacePtr<IPack> definition = definitionOf(kOwnField);
  EXPECT_EQ("AssetRecords/Sub", stringOf(definition, "TaNa"_4cc));
  const std::vector<_GUID> subLayout = layoutGUIDs("AssetRecords/Sub");
  EXPECT_EQ(1, std::count(subLayout.begin(), subLayout.end(), kSubField));
  EXPECT_EQ(subLayout.size(), countOf(packOf(definition, "FiLi"_4cc)));
}

// Fields without a global ID are the engine's own and stay out of layouts.
TEST_F(VleDatabaseFieldDefinitionsTest, LayoutListsOnlyFieldsWithGlobalID) {
  const std::vector<_GUID> before = layoutGUIDs(kRecords);
  ASSERT_FALSE(before.empty());
  addField(kRecords, "Hidden", tFieldType{2, ""}, nullptr);
  EXPECT_EQ(before, layoutGUIDs(kRecords));
  addField(kRecords, "Shown", tFieldType{2, ""}, &kOwnField);
  const std::vector<_GUID> after = layoutGUIDs(kRecords);
  EXPECT_EQ(before.size() + 1, after.size());
  EXPECT_EQ(1, std::count(after.begin(), after.end(), kOwnField));
}

TEST_F(VleDatabaseFieldDefinitionsTest, UnknownTableOrFieldFails) {
  CInterfacePtr<IPack> layout, definition;
  EXPECT_EQ(0, database->getLayoutProperties("NoSuchTable", &layout));
  takeError();
  EXPECT_EQ(0, database->getFieldProperties(records, kOwnField, &definition));
  takeError();
  EXPECT_FALSE(layout);
  EXPECT_FALSE(definition);
}

TEST(FieldClasses, FieldsEveryCatalogNeedsAreNotDeletable) {
  const _GUID* const fixed[] = {
      &g_fidAssetReference,     &g_fidAlmostUniqueAssetID,    &g_fidAssetModificationID, &g_fidCategories,
      &g_fidRecordID,           &g_fidCatalogName,            &g_fidHostItemID,          &g_fidCategoryName,
      &g_fidCategoryWinFolderPath, &g_fidCategoryMacVolumeID, &g_fidCategoryMacDirectoryID, &g_fidCategoryType,
      &g_fidCategoryURLFolderPath, &g_fidCategoryOriginalID,  &g_fidCategoryParentID};
  for (const _GUID* const& field : fixed) EXPECT_EQ(0, isFieldDeletable(*field)) << "field " << (&field - fixed);
  EXPECT_EQ(1, isFieldDeletable(g_fidRecordName));
  EXPECT_EQ(1, isFieldDeletable(kOwnField));
}

// Clients up to version 0x7FFFF may not edit the values the engine owns;
// without a session or a version nothing is read only.
TEST(FieldClasses, EngineOwnedFieldsAreReadOnlyForOlderClients) {
  struct tCase {
    bool session;
    bool tellsVersion;
    unsigned version;
    int ownedReadOnly;
  };
  const tCase cases[] = {{false, true, 0, 0},     {true, true, 0x7FFFF, 1}, {true, true, 0x50000, 1},
                         {true, true, 0x80000, 0}, {true, false, 0x50000, 0}};
  for (const tCase& one : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << std::hex << one.version << " session " << one.session);
    FakeUserInfo user;
    user.version = one.version;
    user.tellsVersion = one.tellsVersion;
    std::unique_ptr<SessionScope> session;
    if (one.session) session = std::make_unique<SessionScope>(&user);
    EXPECT_EQ(one.ownedReadOnly, isFieldReadOnly(g_fidRecordID));
    EXPECT_EQ(one.ownedReadOnly, isFieldReadOnly(g_fidCatalogName));
    EXPECT_EQ(one.ownedReadOnly, isFieldReadOnly(g_fidHostItemID));
    EXPECT_EQ(0, isFieldReadOnly(g_fidRecordName));
    EXPECT_EQ(0, isFieldReadOnly(g_fidCategories));
  }
}

// ---- Applying layouts

// The catalog server's manager with the table-transaction object it hands
// out: both record what they hear, in order.
class RecordingTransactions : public CStackCounted<ITableTransactionInternal> {
 public:
  explicit RecordingTransactions(std::vector<std::string>* heard)
      : CStackCounted(IID_ITableTransactionInternal), heard(heard) {}
  tResultCode addField(const CXString& name, const tFieldType& type) override {
    return note("add " + std::string(name.getCharBuf()) + " " + std::to_string(type.type));
  }
  tResultCode addFieldFinished() override { return note("added"); }
  tResultCode updateField(unsigned fieldID) override { return note("update " + std::to_string(fieldID)); }
  tResultCode updateFieldFinished() override { return note("updated"); }
  tResultCode deleteField(unsigned fieldID) override { return note("delete " + std::to_string(fieldID)); }
  tResultCode deleteFieldFinished() override { return note("deleted"); }
  tResultCode close() override { return note("close"); }

 private:
  tResultCode note(const std::string& event) {
    heard->push_back(event);
    return kcomSuccess;
  }
  std::vector<std::string>* heard;
};

class RecordingManager : public CStackCounted<IDBManagerServer> {
 public:
  RecordingManager() : CStackCounted(IID_IDBManagerServer) {}
  tResultCode createTableTransactions(IDatabase* database, const CXString& name, ITable* table,
                                      ITableTransactionInternal** out) override {
    heard.push_back("create " + std::string(name.getCharBuf()) + (database && table ? "" : " without table"));
    if (refuses) return kcomFailure;
    transactions.AddRef();
    *out = &transactions;
    return kcomSuccess;
  }
  tResultCode getDatabase(int, IDatabase**) override { return kcomNotImplemented; }
  // The host's life cycle and the catalog list are not part of this double.
  tResultCode initialize() override { return kcomNotImplemented; }
  tResultCode startup() override { return kcomNotImplemented; }
  tResultCode shutdown(tShutdownMode, tShutdownReason) override { return kcomNotImplemented; }
  tResultCode shutdownComplete(int*) override { return kcomNotImplemented; }
  tResultCode appendDatabaseToDatabasesXml(const CXString&, const _GUID&, int, int) override { return kcomNotImplemented; }
  tResultCode getAuthenticatorSessionUID(_GUID*) override { return kcomNotImplemented; }

  std::vector<std::string> heard;
  RecordingTransactions transactions{&heard};
  bool refuses = false;
};

// A session whose context carries the recording manager.
class ServerSession {
 public:
  explicit ServerSession(RecordingManager* manager) : scope(&user) {
    CInterfacePtr<ISessionContext> context;
    EXPECT_EQ(1, scGetCurrentSessionContext(&context));
    EXPECT_EQ(kcomSuccess, context->setDBManagerServer(manager));
  }

 private:
  FakeUserInfo user;
  SessionScope scope;
};

CInterfacePtr<IPack> namesPack(const char* name) {
  CInterfacePtr<IPack> names = recPack();
  names->putString(0, name);
  return names;
}

// The definition of a new field, marked modified.
CInterfacePtr<IPack> newFieldDefinition(const char* name, int type, int indexing = 0) {
  CInterfacePtr<IPack> definition = recPack();
  definition->putLong("FTyp"_4cc, type);
  definition->putPack("FNam"_4cc, namesPack(name));
  definition->putLong("Indx"_4cc, indexing);
  definition->putLong("ISMD"_4cc, 1);
  return definition;
}

class VleDatabaseLayoutsTest : public VleDatabaseFieldDefinitionsTest {
 protected:
  CInterfacePtr<IPack> layoutOf(const char* table) {
    CInterfacePtr<IPack> layout;
    EXPECT_EQ(1, database->getLayoutProperties(table, &layout)) << takeError();
    return layout;
  }

  // The layout of `table` without the field `dropped`.
  CInterfacePtr<IPack> layoutWithout(const char* table, const _GUID& dropped) {
    CInterfacePtr<IPack> layout = layoutOf(table), kept;
    EXPECT_EQ(kcomSuccess, createListPackInstance(&kept));
    for (unsigned index = 0; index < countOf(layout); ++index) {
      CInterfacePtr<IPack> item;
      _GUID guid{};
      layout->getIndPack(index, &item);
      item->getGUID("GUID"_4cc, &guid);
      if (!(guid == dropped)) kept->appendPack(item);
    }
    return kept;
  }

  unsigned lastError = 0;
  int apply(IPack* layout, const char* table = kRecords, int modifyAll = 0) {
    const int applied = database->setLayoutProperties(table, layout, modifyAll, nullptr);
    if (!applied) lastError = takeError();
    return applied;
  }

  // The field of `table` whose language-neutral name is `name`; 0 when none.
  unsigned fieldNamed(const char* name, _GUID* guid = nullptr, const char* table = kRecords) {
    CInterfacePtr<IPack> layout = layoutOf(table);
    for (unsigned index = 0; index < countOf(layout); ++index) {
      CInterfacePtr<IPack> item, names;
      CXString text;
      layout->getIndPack(index, &item);
      if (item->getPack("FNam"_4cc, &names) != kcomSuccess || names->getString(0, &text) != kcomSuccess ||
          std::string(text.getCharBuf()) != name) {
        continue;
      }
      if (guid) item->getGUID("GUID"_4cc, guid);
      return unsigned(longOf(item, "ShID"_4cc));
    }
    return 0;
  }

  unsigned fieldID(const _GUID& guid, const char* table = kRecords) {
    unsigned id = 0;
    int found = 0;
    EXPECT_EQ(1, database->getByGlobalID(table, guid, &id, &found)) << takeError();
    return found ? id : 0;
  }

  bool hasTable(const char* name) {
    CStdSet<CXString> names;
    EXPECT_EQ(1, database->getAllTableNames(&names)) << takeError();
    return names.contains(CXString(name));
  }
};

TEST_F(VleDatabaseLayoutsTest, ServerHearsEveryCreationAndDeletionInOrder) {
  const unsigned nameField = fieldID(g_fidRecordName);
  CInterfacePtr<IPack> layout = layoutWithout(kRecords, g_fidRecordName);
  layout->appendPack(newFieldDefinition("Count", 2, 1));
  RecordingManager manager;
  {
    ServerSession session(&manager);
    ASSERT_EQ(1, apply(layout));
  }
  const unsigned count = fieldNamed("Count");
  ASSERT_NE(0u, count);
  EXPECT_EQ(0u, fieldID(g_fidRecordName));
  const std::vector<std::string> expected = {"create AssetRecords",
                                             "add Count 2",
                                             "added",
                                             "update " + std::to_string(count),
                                             "updated",
                                             "delete " + std::to_string(nameField),
                                             "deleted",
                                             "close"};
  EXPECT_EQ(expected, manager.heard);
  EXPECT_EQ(0u, manager.transactions.held());
}

TEST_F(VleDatabaseLayoutsTest, WithoutSessionTheLayoutIsAppliedUnannounced) {
  CInterfacePtr<IPack> layout = layoutOf(kRecords);
  layout->appendPack(newFieldDefinition("Count", 2));
  ASSERT_EQ(1, apply(layout));
  EXPECT_NE(0u, fieldNamed("Count"));
}

TEST_F(VleDatabaseLayoutsTest, RefusedTransactionObjectAppliesNothing) {
  CInterfacePtr<IPack> layout = layoutWithout(kRecords, g_fidRecordName);
  layout->appendPack(newFieldDefinition("Count", 2));
  RecordingManager manager;
  manager.refuses = true;
  {
    ServerSession session(&manager);
    EXPECT_EQ(0, apply(layout));
  }
  EXPECT_EQ(0u, fieldNamed("Count"));
  EXPECT_NE(0u, fieldID(g_fidRecordName));
  EXPECT_EQ(std::vector<std::string>{"create AssetRecords"}, manager.heard);
}

// Unmarked definitions are left alone unless everything is to be modified;
// a definition without names makes no field and fails the layout.
TEST_F(VleDatabaseLayoutsTest, OnlyModifiedDefinitionsAreApplied) {
  CInterfacePtr<IPack> unmarked = newFieldDefinition("Count", 2);
  unmarked->putLong("ISMD"_4cc, 0);
  CInterfacePtr<IPack> layout = layoutOf(kRecords);
  layout->appendPack(unmarked);
  ASSERT_EQ(1, apply(layout));
  EXPECT_EQ(0u, fieldNamed("Count"));
  ASSERT_EQ(1, apply(layout, kRecords, 1));
  EXPECT_NE(0u, fieldNamed("Count"));

  CInterfacePtr<IPack> nameless = newFieldDefinition("", 2);
  CInterfacePtr<IPack> withNameless = layoutOf(kRecords);
  withNameless->appendPack(nameless);
  EXPECT_EQ(0, apply(withNameless));
}

TEST_F(VleDatabaseLayoutsTest, FieldsEveryCatalogNeedsSurviveTheirAbsence) {
  CInterfacePtr<IPack> layout;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&layout));
  ASSERT_EQ(1, apply(layout));
  EXPECT_NE(0u, fieldID(g_fidCategories));
  EXPECT_NE(0u, fieldID(g_fidRecordID));
  EXPECT_NE(0u, fieldID(g_fidAssetReference));
  EXPECT_EQ(0u, fieldID(g_fidRecordName));
}

TEST_F(VleDatabaseLayoutsTest, NewTableFieldGetsSubTableWithHostItemField) {
  CInterfacePtr<IPack> table = newFieldDefinition("Lines", 10);
  table->putGUID("GUID"_4cc, kOwnField);
  table->putLong("ISMD"_4cc, 0);
  CInterfacePtr<IPack> layout = layoutOf(kRecords);
  layout->appendPack(table);
  ASSERT_EQ(1, apply(layout));

  const std::string sub = std::string(kRecords) + "/{7A3C11D2-0B44-4E6F-912A-556B10C3D4E5}";
  EXPECT_EQ(sub, stringOf(definitionOf(kOwnField), "TaNa"_4cc));
  CInterfacePtr<IPack> hostItem = definitionOf(g_fidHostItemID, sub.c_str());
  EXPECT_EQ(0xC00, longOf(hostItem, "Flgs"_4cc));
  EXPECT_EQ(1, longOf(hostItem, "Indx"_4cc));
  EXPECT_EQ(2, longOf(hostItem, "FTyp"_4cc));
}

TEST_F(VleDatabaseLayoutsTest, TableFieldWhoseSubTableNameIsTakenIsNotMade) {
  CInterfacePtr<ITable> taken;
  const std::string sub = std::string(kRecords) + "/{7A3C11D2-0B44-4E6F-912A-556B10C3D4E5}";
  ASSERT_EQ(1, database->createTableWithFieldProperties(sub.c_str(), &taken)) << takeError();
  CInterfacePtr<IPack> table = newFieldDefinition("Lines", 10);
  table->putGUID("GUID"_4cc, kOwnField);
  CInterfacePtr<IPack> layout = layoutOf(kRecords);
  layout->appendPack(table);
  EXPECT_EQ(0, apply(layout));
  EXPECT_EQ(0u, fieldID(kOwnField));
  EXPECT_TRUE(hasTable(sub.c_str()));
}

TEST_F(VleDatabaseLayoutsTest, DeletedFieldTakesItsOwnTablesAlong) {
  CInterfacePtr<IPack> layout = layoutOf(kRecords);
  CInterfacePtr<IPack> mood = newFieldDefinition("Mood", 7), lines = newFieldDefinition("Lines", 10);
  mood->putGUID("GUID"_4cc, kOwnField);
  lines->putGUID("GUID"_4cc, kSubField);
  layout->appendPack(mood);
  layout->appendPack(lines);
  ASSERT_EQ(1, apply(layout));
  const std::string list = stringOf(definitionOf(kOwnField), "SELK"_4cc);
  const std::string sub = stringOf(definitionOf(kSubField), "TaNa"_4cc);
  ASSERT_TRUE(hasTable(list.c_str()));
  ASSERT_TRUE(hasTable(sub.c_str()));

  ASSERT_EQ(1, apply(layoutWithout(kRecords, kOwnField)));
  EXPECT_FALSE(hasTable(list.c_str()));
  EXPECT_TRUE(hasTable(sub.c_str()));
  ASSERT_EQ(1, apply(layoutWithout(kRecords, kSubField)));
  EXPECT_FALSE(hasTable(sub.c_str()));
}

// Tables that own each other in a circle (a damaged or crafted catalog):
// deleting the field that owns the first takes both along, each once, and
// the walk ends.
TEST_F(VleDatabaseLayoutsTest, OwnedTablesInACircleGoOnceEach) {
  constexpr const char* kFirst = "AssetRecords/First";
  constexpr const char* kSecond = "AssetRecords/First/Second";
  for (const char* name : {kFirst, kSecond}) {
    CInterfacePtr<ITable> made;
    ASSERT_EQ(1, database->createTableWithFieldProperties(name, &made)) << takeError();
  }
  addField(kFirst, "Down", tFieldType{10, kSecond}, nullptr);
  addField(kSecond, "Back", tFieldType{10, kFirst}, nullptr);
  addField(kRecords, "Lines", tFieldType{10, kFirst}, &kOwnField);

  ASSERT_EQ(1, apply(layoutWithout(kRecords, kOwnField))) << lastError;
  EXPECT_FALSE(hasTable(kFirst));
  EXPECT_FALSE(hasTable(kSecond));
  EXPECT_TRUE(hasTable(kRecords));
}

// A string field keeps the word index; other types cannot have one.
TEST_F(VleDatabaseLayoutsTest, IndexKindKeepsOnlyWhatTheTypeCanUse) {
  CInterfacePtr<IPack> layout = layoutOf(kRecords);
  CInterfacePtr<IPack> text = newFieldDefinition("Note", 0, 3), number = newFieldDefinition("Count", 2, 3);
  layout->appendPack(text);
  layout->appendPack(number);
  ASSERT_EQ(1, apply(layout));
  unsigned kind = 0;
  ASSERT_EQ(kcomSuccess, records->getIndexing(fieldNamed("Note"), &kind));
  EXPECT_EQ(3u, kind);
  ASSERT_EQ(kcomSuccess, records->getIndexing(fieldNamed("Count"), &kind));
  EXPECT_EQ(1u, kind);
}

// One step per definition, under the caption of the table's kind.
TEST_F(VleDatabaseLayoutsTest, ProgressCountsTheDefinitions) {
  for (const char* table : {kRecords, "Categories"}) {
    SCOPED_TRACE(table);
    CInterfacePtr<IPack> layout = layoutOf(table);
    TestProgress progress;
    ASSERT_EQ(1, database->setLayoutProperties(table, layout, 0, &progress)) << takeError();
    const unsigned caption =
        std::string(table) == kRecords ? kdbeStrChangingRecordFields : kdbeStrChangingCategoryFields;
    EXPECT_EQ(utf8Of(dbeModuleString(caption)), progress.caption);
    EXPECT_FALSE(progress.caption.empty());
    EXPECT_EQ(countOf(layout), progress.maximum);
    EXPECT_EQ(countOf(layout), progress.position);
  }
}

// ---- String-enum values

// A string-enum field "Mood" with the values 1 "calm" and 2 "wild" and the
// index kind given, and records holding 2 and 1.
class StringEnumLayoutTest : public VleDatabaseLayoutsTest {
 protected:
  void makeMoodField(int indexing) {
    CInterfacePtr<IPack> mood = newFieldDefinition("Mood", 7, indexing);
    mood->putGUID("GUID"_4cc, kOwnField);
    mood->putPack("SEVl"_4cc, valueEdits({{1, "calm", nullptr}, {2, "wild", nullptr}}));
    CInterfacePtr<IPack> layout = layoutOf(kRecords);
    layout->appendPack(mood);
    ASSERT_EQ(1, apply(layout));
    mood_ = fieldID(kOwnField);
    wild = addMood(2);
    calm = addMood(1);
  }

  struct tEdit {
    int id;
    const char* text;
    // Put under 'DELT' as a long, or as a bool when `clear`.
    const int* replacement;
    bool clear = false;
    bool isNew = false;
  };

  static CInterfacePtr<IPack> valueEdits(const std::vector<tEdit>& edits) {
    CInterfacePtr<IPack> values = recPack();
    for (const tEdit& edit : edits) {
      CInterfacePtr<IPack> value = recPack();
      if (edit.text) value->putString(0, edit.text);
      if (edit.replacement) value->putLong("DELT"_4cc, *edit.replacement);
      if (edit.clear) value->putBool("DELT"_4cc, 1);
      if (edit.isNew) value->putBool("NEW "_4cc, 1);
      values->putPack(unsigned(edit.id), value);
    }
    return values;
  }

  int editValues(const std::vector<tEdit>& edits) {
    CInterfacePtr<IPack> mood = definitionOf(kOwnField);
    mood->putLong("ISMD"_4cc, 1);
    mood->putPack("SEVl"_4cc, valueEdits(edits));
    CInterfacePtr<IPack> layout = layoutWithout(kRecords, kOwnField);
    layout->appendPack(mood);
    return apply(layout);
  }

  int addMood(int value) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putStringEnum(mood_, value);
    int id = 0;
    EXPECT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }

  // The record's value; -1 when it has none.
  int moodOf(int id) {
    CInterfacePtr<IRecord> record;
    int value = -1, undefined = 0;
    EXPECT_EQ(kcomSuccess, records->getRecord(id, nullptr, &record)) << takeError();
    if (record->isEntryUndefined(mood_, &undefined) == kcomSuccess && undefined) return -1;
    if (record->getStringEnum(mood_, &value) != kcomSuccess) return -1;
    return value;
  }

  std::string valueText(int id) {
    CInterfacePtr<IStringListTable> list;
    CXString text;
    int inLanguage = 0;
    EXPECT_EQ(1, database->getStringListTable(stringOf(definitionOf(kOwnField), "SELK"_4cc).c_str(), &list));
    if (list->getEntryByID(id, 0, &text, &inLanguage) != kcomSuccess) {
      takeError();
      return "<none>";
    }
    return text.getCharBuf();
  }

  unsigned mood_ = 0;
  int wild = 0, calm = 0;
};

TEST_F(StringEnumLayoutTest, ValuesAreAddedAndRenamed) {
  makeMoodField(1);
  EXPECT_EQ("calm", valueText(1));
  ASSERT_EQ(1, editValues({{2, "stormy", nullptr}, {3, "sleepy", nullptr}}));
  EXPECT_EQ("stormy", valueText(2));
  EXPECT_EQ("sleepy", valueText(3));
  EXPECT_EQ("calm", valueText(1));
}

TEST_F(StringEnumLayoutTest, DeletedValueInUseIsReplacedOrCleared) {
  const int calmID = 1;
  makeMoodField(1);
  ASSERT_EQ(1, editValues({{2, nullptr, &calmID}}));
  EXPECT_EQ("<none>", valueText(2));
  EXPECT_EQ(1, moodOf(wild));
  ASSERT_EQ(1, editValues({{1, nullptr, nullptr, true}}));
  EXPECT_EQ(-1, moodOf(wild));
  EXPECT_EQ(-1, moodOf(calm));
}

// Without the value index nothing tells which records hold the value.
TEST_F(StringEnumLayoutTest, WithoutValueIndexRecordsKeepTheDeletedValue) {
  const int calmID = 1;
  makeMoodField(0);
  ASSERT_EQ(1, editValues({{2, nullptr, &calmID}}));
  EXPECT_EQ("<none>", valueText(2));
  EXPECT_EQ(2, moodOf(wild));
}

// A value added and deleted in one edit is never made.
TEST_F(StringEnumLayoutTest, ValueBothNewAndDeletedIsNotMade) {
  makeMoodField(1);
  ASSERT_EQ(1, editValues({{5, "fleeting", nullptr, true, true}}));
  EXPECT_EQ("<none>", valueText(5));
  EXPECT_EQ(2, moodOf(wild));
}

// The same sort languages in another order change nothing: neither the
// stored order nor the index, whose rebuild would need the languages' sort
// maps.
TEST_F(VleDatabaseLayoutsTest, SortLanguagesAreStoredOnlyWhenTheSetChanges) {
  unsigned id = fieldID(g_fidRecordName);
  unsigned stored[] = {2, 1};
  ASSERT_EQ(1, database->setSortIndexLanguages(kRecords, id, stored, 2)) << takeError();
  auto applyLanguages = [&](std::vector<int> languages) {
    CInterfacePtr<IPack> name = definitionOf(g_fidRecordName);
    name->putLong("ISMD"_4cc, 1);
    name->putLongArray("SorL"_4cc, languages.data(), unsigned(languages.size()));
    CInterfacePtr<IPack> layout = layoutWithout(kRecords, g_fidRecordName);
    layout->appendPack(name);
    EXPECT_EQ(1, apply(layout)) << lastError;
    int read[4] = {};
    unsigned count = 4;
    EXPECT_EQ(kcomSuccess, definitionOf(g_fidRecordName)->getLongArray("SorL"_4cc, read, &count));
    return std::vector<int>(read, read + count);
  };
  EXPECT_EQ((std::vector<int>{2, 1}), applyLanguages({1, 2}));
}

}  // namespace
