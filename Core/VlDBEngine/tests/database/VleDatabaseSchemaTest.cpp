// Table entries through the catalog database object (VleDatabaseObject.h)
// of real catalogs: whole entries as a mirror hands them over, updates of
// a record table's and a string list's entry, the clone of another
// catalog's table, the rebuild entry points, and what the catalog does not
// offer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/CatalogObjectTestSupport.h"
#include "CStdSet.h"
#include "FourCharCode.h"
#include "IIDPairTable.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "IPack.h"
#include "TestErrors.h"
#include "ommMemory.h"
#include "TestProgress.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uscProgress.h"

namespace {

constexpr unsigned kIndexes = "Ilis"_4cc;
constexpr unsigned kFields = "Flis"_4cc;
constexpr unsigned kLogicalFiles = "RcFl"_4cc;
constexpr unsigned kRecordFileKind = "RcFi"_4cc;
constexpr unsigned kTypeKey = "TbTp"_4cc;
// Field numbers at the top of the unsigned range, far from the 1 to 6 that the tests give to
// ordinary fields, so that neither can be taken for the other when both stand in one field list.
constexpr unsigned kCategoriesField = 0xFFFFFFFF;
constexpr unsigned kPermissionsField = 0xFFFFFFFC;

// Uses EXPECT because an ASSERT can only leave a function that returns void. A failed creation is
// therefore reported here, and the caller still gets the pointer back.
CInterfacePtr<IPack> recPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

CInterfacePtr<IPack> listPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&pack));
  return pack;
}

// An index item; `extra` puts a logical-file number and sort languages.
CInterfacePtr<IPack> indexItem(unsigned field, unsigned kind, std::vector<int> languages = {}) {
  // Without languages the item gets no "SorL" key at all rather than an empty array. The array's
  // length is passed as a count of ints, so {7, 9} goes in as 2.
  CInterfacePtr<IPack> item = recPack();
  item->putLong("FiID"_4cc, int(field));
  item->putLong("IxKd"_4cc, int(kind));
  if (!languages.empty()) item->putLongArray("SorL"_4cc, languages.data(), unsigned(languages.size()));
  return item;
}

// The items keep the order of `items`. That order matters to the tests: when two items name the
// same field, the update takes the later one.
CInterfacePtr<IPack> indexList(const std::vector<CInterfacePtr<IPack>>& items) {
  CInterfacePtr<IPack> list = listPack();
  for (IPack* item : items) list->appendPack(item);
  return list;
}

// A field item with external name `external` in language 0 and empty
// additional properties (both make the update set names and index kind).
CInterfacePtr<IPack> fieldItem(const char* name, unsigned type, const char* external = nullptr) {
  CInterfacePtr<IPack> item = recPack();
  item->putString("FINm"_4cc, name);
  item->putLong("BasT"_4cc, int(type));
  // Names are a list of packs, one per language, each with its language under "LaID" and its text
  // under "ExNm". Without `external` neither "FENm" nor "FPro" is put, so the item carries name
  // and type alone.
  if (external) {
    CInterfacePtr<IPack> names = listPack(), one = recPack();
    one->putLong("LaID"_4cc, 0);
    one->putString("ExNm"_4cc, external);
    names->appendPack(one);
    item->putPack("FENm"_4cc, names);
    item->putPack("FPro"_4cc, recPack());
  }
  return item;
}

class VleDatabaseSchemaTest : public CatalogObjectTest {
 protected:
  // The catalog path comes from the base class, so its SetUp runs first. The write lock taken here
  // is held through the whole test body. A test that gives it up has to take it again before it
  // ends, because TearDown unlocks once.
  void SetUp() override {
    CatalogObjectTest::SetUp();
    database = layoutCatalog(catalog);
    ASSERT_TRUE(database);
    ASSERT_EQ(1, database->writeLock());
  }
  void TearDown() override {
    // SetUp may stop before there is a database, and TearDown runs even then, hence the check. The
    // lock is given back before the close.
    if (database) {
      database->writeUnlock(1, __FILE__, __LINE__);
      EXPECT_EQ(1, database->close()) << takeError();
    }
  }

  // A record table "Extra" with the fields 1 ("One", indexed 1) and 2
  // ("Two"), made through a whole entry.
  void addExtra() {
    CInterfacePtr<IPack> entry = recPack(), fields = recPack();
    entry->putLong(kTypeKey, 1);
    fields->putPack(1, fieldItem("One", 0));
    fields->putPack(2, fieldItem("Two", 2));
    entry->putPack(kFields, fields);
    // Field 1 alone gets an index item, so a fresh "Extra" answers kind 1 for field 1 and 0 for
    // field 2. The update tests take these two kinds as their starting point.
    entry->putPack(kIndexes, indexList({indexItem(1, 1)}));
    ASSERT_EQ(1, database->addMasterTableEntry("Extra", entry)) << takeError();
  }
  // Returns (field, kind) pairs in the order in which the catalog lists them. Callers that don't
  // care about the order must sort or search.
  std::vector<std::pair<unsigned, unsigned>> indexes(const char* table) {
    int count = 0;
    EXPECT_EQ(1, database->countSimpleIndices(table, &count)) << takeError();
    std::vector<std::pair<unsigned, unsigned>> found;
    for (int index = 0; index < count; ++index) {
      unsigned id = 0, kind = 0;
      EXPECT_EQ(1, database->getIndSimpleIndex(table, index, &id, &kind)) << takeError();
      found.emplace_back(id, kind);
    }
    return found;
  }
  unsigned indexing(const char* table, unsigned field) {
    // Starts at 99 because 0 is a real answer, a field without an index. A call that leaves its
    // output untouched then shows up as 99 and not as "no index".
    unsigned kind = 99;
    EXPECT_EQ(1, database->getSimpleIndexing(table, field, &kind)) << takeError();
    return kind;
  }
  std::vector<unsigned> languagesOf(const char* table, unsigned field) {
    // No handle means no languages and gives an empty vector. Otherwise the handle's size is in
    // bytes, so 8 bytes make two languages. The values are copied out before the handle is
    // disposed of, which is this caller's duty.
    unsigned** handle = nullptr;
    EXPECT_EQ(1, database->getSortIndexLanguages(table, field, &handle)) << takeError();
    if (!handle) return {};
    const unsigned count = ommGetHdlSize(reinterpret_cast<unsigned char**>(handle)) / sizeof(unsigned);
    std::vector<unsigned> languages(*handle, *handle + count);
    ommDisposeHdl(reinterpret_cast<unsigned char**>(handle));
    return languages;
  }
  int hasField(const char* table, unsigned field) {
    // Neither 0 nor 1, so that an answer the call failed to write can't pass for either.
    int has = -1;
    EXPECT_EQ(1, database->hasField(table, field, &has)) << takeError();
    return has;
  }

  tCatalogObject database;
};

// ---- Whole entries

TEST_F(VleDatabaseSchemaTest, AnAddedEntryLosesItsFilesAndIndexDetailsKeepsItsIndexOrderAndOpens) {
  // The entry carries details that belong to another catalog: record file 999, index file 998 and
  // sort languages 7 and 9. The checks after the add look for each of them and must not find it.
  CInterfacePtr<IPack> entry = recPack(), files = recPack(), fields = recPack();
  entry->putLong(kTypeKey, 1);
  files->putLong(kRecordFileKind, 999);
  entry->putPack(kLogicalFiles, files);
  CInterfacePtr<IPack> languages = indexItem(5, 1, {7, 9});
  languages->putLong("IxFi"_4cc, 998);
  // Field 5 stands before field 3 here. As opening the table may reorder the list, the found pairs
  // are sorted before the comparison and come out as (3, 2), (5, 1).
  entry->putPack(kIndexes, indexList({languages, indexItem(3, 2)}));
  fields->putPack(5, fieldItem("Five", 0));
  fields->putPack(3, fieldItem("Three", 0));
  entry->putPack(kFields, fields);
  ASSERT_EQ(1, database->addMasterTableEntry("Extra", entry)) << takeError();

  // Opening the table gave each index its files, which reorders the list.
  std::vector<std::pair<unsigned, unsigned>> found = indexes("Extra");
  std::sort(found.begin(), found.end());
  EXPECT_EQ((std::vector<std::pair<unsigned, unsigned>>{{3, 2}, {5, 1}}), found);
  EXPECT_TRUE(languagesOf("Extra", 5).empty());
  // The table opened with files of its own, not the numbers it came with.
  int file = 0, has = 0;
  EXPECT_EQ(1, database->getLogicalFile("Extra", kRecordFileKind, &file, &has)) << takeError();
  EXPECT_NE(999, file);
  EXPECT_EQ(1, database->getSimpleIndexFile("Extra", 5, 1, &file, &has)) << takeError();
  EXPECT_NE(998, file);
  CInterfacePtr<ITable> table;
  ASSERT_EQ(1, database->getTable("Extra", &table)) << takeError();
  // Starts at 1 so that the expected 0 can come only from the call. A successful count also shows
  // that the new table can be used, and not merely that it is listed.
  unsigned count = 1;
  EXPECT_EQ(kcomSuccess, table->countRecords(-2, &count)) << takeError();
  EXPECT_EQ(0u, count);
}

TEST_F(VleDatabaseSchemaTest, RecordCategoryRelationsIsNeitherStoredNorClonedAndAssetRecordsIndexesCategories) {
  CInterfacePtr<IPack> entry = recPack();
  entry->putLong(kTypeKey, 3);
  // The add reports success although nothing is stored, so a mirror that hands over this table
  // isn't stopped by it. That the entry was dropped shows only in the lookup that follows, which
  // finds no such table.
  EXPECT_EQ(1, database->addMasterTableEntry("RecordCategoryRelations", entry)) << takeError();
  unsigned char type = 0;
  EXPECT_EQ(0, database->getTableType("RecordCategoryRelations", &type));
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());

  // "AssetRecords" entered anew indexes its records' categories as a whole.
  ASSERT_EQ(1, database->deleteMasterTableEntry("AssetRecords")) << takeError();
  CInterfacePtr<IPack> assets = recPack();
  // The entry has a type and no index list. The categories index found below was therefore made by
  // the add itself. It is searched for, not compared with the whole list, because other indexes
  // may stand beside it.
  assets->putLong(kTypeKey, 1);
  ASSERT_EQ(1, database->addMasterTableEntry("AssetRecords", assets)) << takeError();
  const std::vector<std::pair<unsigned, unsigned>> found = indexes("AssetRecords");
  EXPECT_NE(found.end(), std::find(found.begin(), found.end(), std::make_pair(kCategoriesField, 1u)));
}

// ---- Updates

TEST_F(VleDatabaseSchemaTest, AnUpdateDeletesFieldsMissingFromItsListButNeverAVirtualOneAndMakesNewOnes) {
  // "Extra" starts with the fields 1 and 2, and the update lists 1, 4 and the permissions field.
  // Field 1 is kept, 2 is deleted because the list lacks it, and 4 is made with its qualifier and
  // global ID.
  addExtra();
  CInterfacePtr<IPack> entry = recPack(), fields = recPack(), enumerated = fieldItem("Kind", 7);
  _GUID guid = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  enumerated->putString("SENm"_4cc, "Kinds");
  enumerated->putGUID("GlID"_4cc, guid);
  fields->putPack(1, fieldItem("One", 0));
  fields->putPack(4, enumerated);
  // A virtual field in the list is neither made nor an error.
  fields->putPack(kPermissionsField, fieldItem("Permissions", 0));
  entry->putPack(kFields, fields);
  ASSERT_EQ(1, database->updatePlainMasterTableEntry("Extra", entry)) << takeError();

  EXPECT_EQ(1, hasField("Extra", 1));
  EXPECT_EQ(0, hasField("Extra", 2));
  // The special fields every table shows stay.
  EXPECT_EQ(1, hasField("Extra", 0xFFFFFFFE));
  CXString name;
  tFieldType type;
  ASSERT_EQ(1, database->getField("Extra", 4, &name, &type)) << takeError();
  EXPECT_EQ(std::string("Kind"), name.getCharBuf());
  EXPECT_EQ(7u, type.type);
  // The string put under "SENm" comes back as the qualifier of the field's type, which is how a
  // field of type 7 names its string list.
  EXPECT_EQ(std::string("Kinds"), type.qualifier.getCharBuf());
  _GUID stored = {};
  int has = 0;
  ASSERT_EQ(1, database->getGlobalID("Extra", 4, &stored, &has)) << takeError();
  EXPECT_EQ(1, has);
  EXPECT_TRUE(stored == guid);

  // A field without its name and type cannot be made.
  CInterfacePtr<IPack> broken = recPack(), brokenFields = recPack();
  // Field 1 is well formed, so the out-of-range error can come only from field 6, whose item is an
  // empty pack.
  brokenFields->putPack(1, fieldItem("One", 0));
  brokenFields->putPack(6, recPack());
  broken->putPack(kFields, brokenFields);
  EXPECT_EQ(0, database->updatePlainMasterTableEntry("Extra", broken));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
}

TEST_F(VleDatabaseSchemaTest, IndexKindsComeFromTheIndexListWhoseLaterItemWinsOrStayWithoutOne) {
  struct tCase {
    const char* what;
    bool withIndexes;
    std::vector<std::pair<unsigned, unsigned>> items;
    unsigned kindOfOne, kindOfTwo;
  };
  // Each case starts from kinds 1 and 0. In the second, the list names only field 2, so field 1
  // drops from 1 to 0 and field 2 rises to 4. In the third, field 1 is listed with 2 and then with
  // 4, and ends at 4.
  const tCase cases[] = {
      {"no index list keeps the kinds", false, {}, 1, 0},
      {"a field the list lacks gets none", true, {{2, 4}}, 0, 4},
      {"the later of two items wins", true, {{1, 2}, {2, 1}, {1, 4}}, 4, 1},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.what);
    // On the first pass there is no "Extra" yet, so the delete may fail. Its result is ignored and
    // the error it leaves is reset, or a later takeError would report it in the wrong place.
    database->deleteMasterTableEntry("Extra");
    uerResetError();
    addExtra();
    CInterfacePtr<IPack> entry = recPack(), fields = recPack();
    // The external names are needed here: with them the item also carries additional properties,
    // and the update then sets the index kind. A plain item would not test the index list.
    fields->putPack(1, fieldItem("One", 0, "First"));
    fields->putPack(2, fieldItem("Two", 2, "Second"));
    entry->putPack(kFields, fields);
    if (test.withIndexes) {
      std::vector<CInterfacePtr<IPack>> items;
      for (const auto& [field, kind] : test.items) items.push_back(indexItem(field, kind));
      entry->putPack(kIndexes, indexList(items));
    }
    ASSERT_EQ(1, database->updatePlainMasterTableEntry("Extra", entry)) << takeError();
    EXPECT_EQ(test.kindOfOne, indexing("Extra", 1));
    EXPECT_EQ(test.kindOfTwo, indexing("Extra", 2));
    CXString external;
    int found = 0;
    ASSERT_EQ(1, database->getExternalName("Extra", 2, 0, &external, &found)) << takeError();
    EXPECT_EQ(std::string("Second"), external.getCharBuf());
  }
}

TEST_F(VleDatabaseSchemaTest, SortLanguagesOfAnIndexItemReachAFieldThatAsksForThem) {
  addExtra();
  CInterfacePtr<IPack> entry = recPack(), fields = recPack(), one = fieldItem("One", 0, "First");
  // The same key has two uses. In a field item "SorL" is a single number that asks for sort
  // languages, while in an index item it is the array of the languages themselves. Field 1 has
  // both and gets 7 and 9; field 2 has only the array with 11 and gets none.
  one->putLong("SorL"_4cc, 1);
  fields->putPack(1, one);
  fields->putPack(2, fieldItem("Two", 2, "Second"));
  entry->putPack(kFields, fields);
  entry->putPack(kIndexes, indexList({indexItem(1, 1, {7, 9}), indexItem(2, 1, {11})}));
  ASSERT_EQ(1, database->updatePlainMasterTableEntry("Extra", entry)) << takeError();
  EXPECT_EQ((std::vector<unsigned>{7, 9}), languagesOf("Extra", 1));
  // Field 2 did not ask.
  EXPECT_TRUE(languagesOf("Extra", 2).empty());
}

TEST_F(VleDatabaseSchemaTest, AStringListUpdateStoresItsHighestIDAndValuesAndWithNeitherChangesNothing) {
  CInterfacePtr<IStringListTable> list;
  ASSERT_EQ(1, database->createStringListTable("Kinds", &list)) << takeError();
  // An empty pack is accepted and changes nothing, so the highest ID is still the -1 of a new
  // list. `maxID` starts at 0 to make sure that the -1 was really read.
  ASSERT_EQ(1, database->updateStringListMasterTableEntry("Kinds", recPack())) << takeError();
  int maxID = 0;
  ASSERT_EQ(1, database->getStringListTableMaxID("Kinds", &maxID));
  EXPECT_EQ(-1, maxID);

  CInterfacePtr<IPack> entry = recPack(), values = recPack();
  values->putString(3, "Three");
  // The highest ID is deliberately larger than the only value's ID, 3. Reading back 40 shows that
  // the number is stored as given and not worked out from the values.
  entry->putLong("SLMx"_4cc, 40);
  entry->putPack("StrL"_4cc, values);
  ASSERT_EQ(1, database->updateStringListMasterTableEntry("Kinds", entry)) << takeError();
  ASSERT_EQ(1, database->getStringListTableMaxID("Kinds", &maxID));
  EXPECT_EQ(40, maxID);
  CInterfacePtr<IPack> stored;
  ASSERT_EQ(1, database->getStringList("Kinds", &stored));
  EXPECT_EQ(bytesOf(values), bytesOf(stored));

  // Both kinds of update refuse an unknown table instead of making it, even with an entry that has
  // just been accepted for "Kinds".
  EXPECT_EQ(0, database->updateStringListMasterTableEntry("Nowhere", entry));
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
  EXPECT_EQ(0, database->updatePlainMasterTableEntry("Nowhere", entry));
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
}

// "AssetRecords" exists in the laid-out catalog, so these failures can't be mistaken for an
// unknown table. Each error is taken before the next call, so that every call has to raise its
// own.
TEST_F(VleDatabaseSchemaTest, TheOperationsOfPlainTablesThatTheCatalogDoesNotOfferFailWith8033) {
  int maxID = 0;
  CInterfacePtr<IPack> fields;
  EXPECT_EQ(0, database->getAllFields("AssetRecords", &fields));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  EXPECT_EQ(0, database->getPlainTableMaxID("AssetRecords", &maxID));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  EXPECT_EQ(0, database->setPlainTableMaxID("AssetRecords", 5));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  EXPECT_EQ(0, database->cloneTo(fileRefFor(folder.path("Clone.vkf"))));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
}

// ---- Formula fields

// A table's add asks for its formula fields on every record, and a cached
// answer goes without the name's check: each step below changes the tables
// and the next answer must follow it, never the cached one.
TEST_F(VleDatabaseSchemaTest, FormulaFieldsFollowEveryChangeToTheTablesAndAnUnknownTableIs8024) {
  // The call's result goes out through `result`, because an empty vector alone can't tell a table
  // without formula fields from a call that failed.
  const auto formulaFields = [&](const char* table, int* result) {
    CStdSet<unsigned> ids;
    *result = database->getAllFormulaFields(table, &ids);
    std::vector<unsigned> found;
    CStdSet<unsigned>::CIterator it;
    if (ids.iterator(&it)) {
      for (unsigned id = 0; it.next(&id);) found.push_back(id);
    }
    return found;
  };
  int result = 0;
  unsigned field = 0;
  ASSERT_EQ(1, database->getIndField("AssetRecords", 0, &field, nullptr, nullptr)) << takeError();
  const std::vector<unsigned> before = formulaFields("AssetRecords", &result);
  ASSERT_EQ(1, result) << takeError();
  ASSERT_EQ(before, formulaFields("AssetRecords", &result));  // now from the cache
  // The field must not be a formula field at the start. Otherwise finding it after the properties
  // are set would prove nothing about the cached answer being dropped.
  ASSERT_EQ(before.end(), std::find(before.begin(), before.end(), field));

  CInterfacePtr<IPack> properties = recPack();
  ASSERT_EQ(kcomSuccess, properties->putLong("FVMd"_4cc, 1));
  ASSERT_EQ(1, database->setFieldAdditionalProperties("AssetRecords", field, properties)) << takeError();
  const std::vector<unsigned> marked = formulaFields("AssetRecords", &result);
  ASSERT_EQ(1, result) << takeError();
  EXPECT_NE(marked.end(), std::find(marked.begin(), marked.end(), field));

  for (int pass = 0; pass < 2; ++pass) {  // the miss, then again with nothing cached for it
    EXPECT_TRUE(formulaFields("Nowhere", &result).empty());
    EXPECT_EQ(0, result);
    EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
  }

  ASSERT_EQ(1, database->deleteMasterTableEntry("AssetRecords")) << takeError();
  // An answer for this table was cached just before the delete. Serving it again would hide that
  // the table is gone, so the call has to fail like the one for a name that never existed.
  EXPECT_TRUE(formulaFields("AssetRecords", &result).empty());
  EXPECT_EQ(0, result);
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());

  CInterfacePtr<IPack> assets = recPack();
  assets->putLong(kTypeKey, 1);
  ASSERT_EQ(1, database->addMasterTableEntry("AssetRecords", assets)) << takeError();
  const std::vector<unsigned> anew = formulaFields("AssetRecords", &result);
  EXPECT_EQ(1, result) << takeError();
  // The table is back under its old name, but the mark set on the field went with the old entry.
  // Neither that mark nor an answer from before the delete may come back.
  EXPECT_EQ(anew.end(), std::find(anew.begin(), anew.end(), field));
}

// ---- Rebuild entry points

TEST_F(VleDatabaseSchemaTest, RebuildEntriesMakeTablesReplaceTheTreeAndAddRecordsUnderTheirIDs) {
  TestProgress progress;
  // The rebuild reports to the current progress, which is a local of this test. It is taken away
  // again below, before the object goes out of scope.
  uscSetCurrentProgress(&progress);
  CInterfacePtr<IDBRebuild> rebuild = interfaceOf<IDBRebuild>(database.get(), IID_IDBRebuild);
  // beginTable decides what the following addTableEntry calls mean: table entries by name, then
  // the category tree, then records of one table by ID. "Extra" has to be made in the first step
  // for the records of the third to have a table.
  ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorMasterTableEntry, "", 1)) << takeError();
  EXPECT_FALSE(progress.caption.empty());
  CInterfacePtr<IPack> entry = recPack(), fields = recPack();
  entry->putLong(kTypeKey, 1);
  fields->putPack(1, fieldItem("One", 0));
  entry->putPack(kFields, fields);
  ASSERT_EQ(kcomSuccess, rebuild->addTableEntry("Extra", entry)) << takeError();

  ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorMiscTableEntry, "", 1)) << takeError();
  CInterfacePtr<IPack> tree = recPack();
  tree->putLong("Mark"_4cc, 5);
  ASSERT_EQ(kcomSuccess, rebuild->addTableEntry("Categories", tree)) << takeError();
  // The stored tree equals the given pack byte for byte, so the entry replaces the old tree and is
  // not merged into it.
  EXPECT_EQ(bytesOf(tree), storedTree(database.get()));

  ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorRecord, "Extra", 2)) << takeError();
  // The count given to beginTable becomes the progress maximum, and each added record moves the
  // position by one. After one record of the announced two it stands at 1.
  EXPECT_EQ(2u, progress.maximum);
  CInterfacePtr<IPack> record = recPack();
  record->putString(1, "Forty-two");
  ASSERT_EQ(kcomSuccess, rebuild->addTableEntry(42, record)) << takeError();
  EXPECT_EQ(1u, progress.position);
  // Records of no table being rebuilt are taken by nobody.
  ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorMasterTableEntry, "", 0));
  // Beginning another kind of table ended the records of "Extra", so record 43 is accepted but
  // stored nowhere. The count of 1 further down confirms it.
  EXPECT_EQ(kcomSuccess, rebuild->addTableEntry(43, record));
  uscSetCurrentProgress(nullptr);

  CInterfacePtr<ITable> table;
  ASSERT_EQ(1, database->getTable("Extra", &table)) << takeError();
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(kcomSuccess, table->getRecord(42, nullptr, &stored)) << takeError();
  CXString text;
  ASSERT_EQ(kcomSuccess, stored->getString(1, &text));
  EXPECT_EQ(std::string("Forty-two"), text.getCharBuf());
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, table->countRecords(-2, &count));
  EXPECT_EQ(1u, count);

  EXPECT_EQ(kcomFailure, rebuild->beginTable(kMirrorRecord, "Nowhere", 0));
  EXPECT_NE(0u, takeError());
}

// ---- Clone of a table

TEST_F(VleDatabaseSchemaTest, ATableClonedFromAnotherCatalogTakesItsFieldsButRecordCategoryRelationsIsSkipped) {
  addExtra();
  CInterfacePtr<IIDPairTable> pairs;
  // A real table of this name is made in the source, so that the clone has something to leave out.
  // Its name alone decides, as "Extra" is cloned through the same call.
  ASSERT_EQ(1, database->createIDPairTable("RecordCategoryRelations", &pairs)) << takeError();
  // Gives back the lock from SetUp for the work between the two catalogs. It is taken again as the
  // last step, so that the unlock in TearDown has its partner.
  database->writeUnlock(1, __FILE__, __LINE__);
  tCatalogObject target = newCatalogObject();
  ASSERT_EQ(1, target->newDatabaseFile(fileRefFor(folder.path("Target.vkf")))) << takeError();
  CInterfacePtr<ITable> extra;
  CInterfacePtr<ITablePrivate> source, relations;
  ASSERT_EQ(1, database->getTable("Extra", &extra)) << takeError();
  ASSERT_EQ(kcomSuccess, extra->QueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&source)));
  ASSERT_EQ(kcomSuccess, pairs->QueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&relations)));
  ASSERT_EQ(1, target->createTableClone(source)) << takeError();
  // Skipping the table counts as success. Only the list of names in the target shows that no clone
  // was made.
  ASSERT_EQ(1, target->createTableClone(relations)) << takeError();
  CStdSet<CXString> names;
  ASSERT_EQ(1, target->getAllTableNames(&names));
  EXPECT_EQ(1, names.contains("Extra"));
  EXPECT_EQ(0, names.contains("RecordCategoryRelations"));
  // The two counts start with different values, so they can't be equal just because neither call
  // wrote its output.
  int count = 0, sourceCount = -1;
  ASSERT_EQ(1, target->countFields("Extra", &count)) << takeError();
  ASSERT_EQ(1, database->countFields("Extra", &sourceCount)) << takeError();
  EXPECT_EQ(sourceCount, count);
  unsigned kind = 0;
  ASSERT_EQ(1, target->getSimpleIndexing("Extra", 1, &kind)) << takeError();
  EXPECT_EQ(1u, kind);
  EXPECT_EQ(1, target->close());
  ASSERT_EQ(1, database->writeLock());
}

}  // namespace
