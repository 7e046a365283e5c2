// The record, category and statistics migration steps (MigrationSteps.h)
// on catalogs made by the engine and taken back to older layouts.

#include <gtest/gtest.h>

#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "serverroot/MigrationSteps.h"
#include "serverroot/MigrationTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

// Takes fresh catalogs back to older states, by removing fields, zeroing flags or writing old
// folder paths, and then runs a migration or repair step on them. The checks read fields, list
// values and categories back through the inherited helpers and the few local ones. Several tests
// run their step a second time and compare stateOf snapshots, because a step must find nothing to
// do on a catalog that it has already brought up to date. Steps whose field or sub-table is
// missing are expected to succeed and return 1.
constexpr unsigned kGerman = 2;

// Adds readers and setters that work on the category table and on sub-table lists; tables and
// fields are looked up afresh on each call, so the helpers stay usable after a step has changed
// the layout.
class MigrationStepsTest : public MigrationTest {
 protected:
  // The bits start at 0 and the field is found by GUID, so a nonzero result also shows that the
  // step has made the field.
  unsigned indexingOf(ITable* table, const _GUID& field) {
    unsigned bits = 0;
    EXPECT_EQ(kcomSuccess, table->getIndexing(fieldID(table, field), &bits));
    return bits;
  }
  // An entry line starts with its ID, and std::stoi stops at the first character that is not a
  // digit: "25: 0=Restore from Archive" gives 25. The order is that of the list.
  std::vector<int> valueIDs(IStringListTable* list) {
    std::vector<int> ids;
    for (const std::string& entry : entriesOf(list)) ids.push_back(std::stoi(entry));
    return ids;
  }
  // The comment-thread sub-table with its comment-type list, or the
  // usage-history sub-table with its usage list.
  CInterfacePtr<IStringListTable> subTableList(IDatabase* db, const _GUID& subTable, const _GUID& listField) {
    CInterfacePtr<ITable> table = addSubTable(db, subTable);
    CInterfacePtr<IStringListTable> list;
    EXPECT_EQ(1, createField(db, table, listField, kMigrationFieldStringEnum, nullptr, &list, nullptr)) << takeError();
    return list;
  }
  // Puts the two given fields into a new record and hands it to updateRecord as the changes for
  // this category. The type is an enumerated value and goes in by its ID, not by its text.
  void setCategoryFields(IDatabase* db, int id, int type, const char* windowsPath) {
    CInterfacePtr<ITable> categories = tableOf(db, "Categories");
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    ASSERT_EQ(kcomSuccess, changes->putStringEnum(fieldID(categories, g_fidCategoryType), type));
    ASSERT_EQ(kcomSuccess, changes->putString(fieldID(categories, g_fidCategoryWinFolderPath), CXString(windowsPath)));
    ASSERT_EQ(kcomSuccess, categories->updateRecord(id, changes, nullptr)) << takeError();
  }
  std::string categoryText(IDatabase* db, int id, const _GUID& field) {
    CInterfacePtr<ITable> categories = tableOf(db, "Categories");
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, categories->getRecord(id, nullptr, &record)) << takeError();
    int has = 0;
    CXString text;
    EXPECT_EQ(kcomSuccess, record->hasFieldEntry(fieldID(categories, field), &has));
    if (!has) return "<none>";
    EXPECT_EQ(kcomSuccess, record->getString(fieldID(categories, field), &text));
    return utf8Of(text);
  }
};

// ---- Record table

TEST_F(MigrationStepsTest, TheSevenStepMakesTheRelatedAssetLabelAndRatingFieldsOnce) {
  IDatabase* db = newCatalog();
  // Removing the four fields gives the catalog the layout that the step is meant to complete.
  for (const _GUID* field : {&g_fidContainedAssets, &g_fidContainerAssets, &g_fidLabel, &g_fidRating}) {
    removeField(db, "AssetRecords", *field);
  }
  ASSERT_EQ(1, migrateRecordTableTo_7_0(db)) << takeError();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  EXPECT_NE(0u, fieldID(records, g_fidContainedAssets));
  // The checks mask one bit and let others pass: bit 2 is expected on the container field, bit 1
  // on label and rating.
  EXPECT_EQ(2u, indexingOf(records, g_fidContainerAssets) & 2);
  EXPECT_EQ(1u, indexingOf(records, g_fidLabel) & 1);
  EXPECT_EQ(1u, indexingOf(records, g_fidRating) & 1);
  EXPECT_EQ(1, additionalLong(records, g_fidContainerAssets, "fFlg") & 1);
  EXPECT_EQ(0, additionalLong(records, g_fidContainerAssets, "fVlI"));
  EXPECT_EQ(8, additionalLong(records, g_fidLabel, "fVlI"));
  // The lists are reached through the new fields, so this checks both that the fields refer to a
  // list and that it was filled with the standard values, in order.
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), valueIDs(listOf(db, "AssetRecords", g_fidLabel)));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), valueIDs(listOf(db, "AssetRecords", g_fidRating)));
  // The second run must not add values, fields or lists again.
  const std::string once = stateOf(db);
  ASSERT_EQ(1, migrateRecordTableTo_7_0(db)) << takeError();
  EXPECT_EQ(once, stateOf(db));
}

TEST_F(MigrationStepsTest, TheCorrectionSetsFlags140OnlyWhereTheyAreZero) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  // One flag value is zero and one is not, so the test covers both the case that is corrected and
  // the one that must be kept.
  putAdditionalLong(records, g_fidLabel, "fFlg", 0);
  putAdditionalLong(records, g_fidRating, "fFlg", 4);
  // The value that the engine gave this field is read and not assumed; the expected result is then
  // worked out from it: 140 for 0, otherwise the same value.
  const int notes = additionalLong(records, g_fidNotes, "fFlg");
  ASSERT_EQ(1, correctRecordTableTo_8_0_1(db)) << takeError();
  EXPECT_EQ(140, additionalLong(records, g_fidLabel, "fFlg"));
  EXPECT_EQ(4, additionalLong(records, g_fidRating, "fFlg"));
  EXPECT_EQ(notes == 0 ? 140 : notes, additionalLong(records, g_fidNotes, "fFlg"));
}

TEST_F(MigrationStepsTest, CommentTypesAndUsageKindsGoIntoTheSubTablesThatExist) {
  IDatabase* db = newCatalog();
  // Without the sub-tables both steps succeed and change nothing.
  const std::string before = stateOf(db);
  ASSERT_EQ(1, migrateRecordTableTo_8_1(db)) << takeError();
  ASSERT_EQ(1, migrateRecordTableTo_8_5(db)) << takeError();
  EXPECT_EQ(before, stateOf(db));

  CInterfacePtr<IStringListTable> commentTypes = subTableList(db, g_fidUserCommentThread, g_fidUserCommentType);
  ASSERT_EQ(1, migrateRecordTableTo_8_1(db)) << takeError();
  // The 8.1 step brings the values 2 and 3, and the 8.5 step adds 4 behind them.
  EXPECT_EQ((std::vector<int>{2, 3}), valueIDs(commentTypes));
  // A position of 0 means that the line starts with this text; find with no match would give npos.
  // Further languages could follow without failing the check.
  EXPECT_EQ(0u, entriesOf(commentTypes).front().find("2: 0=Polygon 1=Polygon 2=Vieleck"));
  ASSERT_EQ(1, migrateRecordTableTo_8_5(db)) << takeError();
  EXPECT_EQ((std::vector<int>{2, 3, 4}), valueIDs(commentTypes));

  CInterfacePtr<IStringListTable> usages = subTableList(db, g_fidAssetUsageHistory, g_fidAssetUsage);
  // The 8.5 step serves both sub-tables. It has already run for the comment types, so this run has
  // the usage list left to fill.
  ASSERT_EQ(1, migrateRecordTableTo_8_5(db)) << takeError();
  EXPECT_EQ((std::vector<int>{20, 21, 22, 23, 24, 25}), valueIDs(usages));
  // Compares the whole line, so it also shows that a value without a resource text gets its
  // internal name and nothing else.
  EXPECT_EQ("25: 0=Restore from Archive", entriesOf(usages).back());
}

TEST_F(MigrationStepsTest, TheColorModelRepairFillsTheListOfAnExistingField) {
  IDatabase* db = newCatalog();
  const std::string before = stateOf(db);
  // A new catalog has no color model field, and the repair does not make one: it returns 1 and
  // leaves the catalog as it was.
  ASSERT_EQ(1, assureColorModelStringEnumValues(db)) << takeError();
  EXPECT_EQ(before, stateOf(db));
  CInterfacePtr<IStringListTable> models;
  // The field is made with an empty list, so the three values found afterwards all come from the
  // repair.
  ASSERT_EQ(1, createField(db, tableOf(db, "AssetRecords"), g_fidColorModel, kMigrationFieldStringEnum, nullptr,
                           &models, nullptr));
  ASSERT_EQ(1, assureColorModelStringEnumValues(db)) << takeError();
  EXPECT_EQ((std::vector<int>{10, 11, 12}), valueIDs(models));
  // The fixture names value 10 in its resources but not 12, so 12 carries key 0 alone.
  EXPECT_EQ("12: 0=HSB Color", entriesOf(models).back());
}

TEST_F(MigrationStepsTest, TheStatisticsRepairMakesItsSevenFieldsWithTheirIndexes) {
  // Types are the engine's numbers; 7 is the string-list type that listOf also asks for. In the
  // last column 0 asks for no index bit, so for these two fields the indexing check is satisfied
  // by any bits.
  const struct {
    const _GUID* field;
    unsigned type;
    unsigned indexBits;
  } fields[] = {{&g_fidCreationDate, 4, 1},
                {&g_fidUserUniqueID, 0, 0},
                {&g_fidCatalogNames, 7, 2},
                {&g_fidSearchTerms, 0, 0},
                {&g_fidResultCountBeforeLiveFilter, 2, 1},
                {&g_fidResultCount, 2, 1},
                {&g_fidNumberOfClientsConnected, 2, 1}};
  IDatabase* db = newCatalog("Statistics.vkf");
  ASSERT_EQ(1, assureBaseStatisticsFields(db)) << takeError();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  for (const auto& f : fields) {
    SCOPED_TRACE(utf8Of(CXString(*f.field)));
    int found = 0;
    unsigned type = 0, bits = 0;
    // The null arguments are outputs that are not needed here. The field must be found before the
    // type and bits mean anything, hence the ASSERT on found.
    ASSERT_EQ(1, findFieldByGUID(records, *f.field, &found, nullptr, &type, nullptr, &bits));
    ASSERT_EQ(1, found);
    EXPECT_EQ(f.type, type);
    // Masks with the expected bits, so an index that the engine adds on its own does not fail the
    // test.
    EXPECT_EQ(f.indexBits, bits & f.indexBits);
  }
  EXPECT_EQ(7, additionalLong(records, g_fidCatalogNames, "fVlI"));
  const std::string once = stateOf(db);
  ASSERT_EQ(1, assureBaseStatisticsFields(db));
  EXPECT_EQ(once, stateOf(db));
}

// ---- Category table

TEST_F(MigrationStepsTest, TheEightStepSetsBit8InEveryCategoryField) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> categories = tableOf(db, "Categories");
  // Bit 8 is added to what is there: 1 becomes 9, while 8 already has the bit and stays 8.
  putAdditionalLong(categories, g_fidCategoryName, "fFlg", 1);
  putAdditionalLong(categories, g_fidCategoryParentID, "fFlg", 8);
  ASSERT_EQ(1, migrateCategoryTableTo_8_0(db)) << takeError();
  EXPECT_EQ(9, additionalLong(categories, g_fidCategoryName, "fFlg"));
  EXPECT_EQ(8, additionalLong(categories, g_fidCategoryParentID, "fFlg"));
  // The start value of this field is left to the engine, so only the bit itself is checked.
  EXPECT_EQ(8, additionalLong(categories, g_fidCategoryType, "fFlg") & 8);
  const std::string once = stateOf(db);
  ASSERT_EQ(1, migrateCategoryTableTo_8_0(db));
  EXPECT_EQ(once, stateOf(db));
}

TEST_F(MigrationStepsTest, TheEightFiveStepRenamesTheMasterValueInGermanAndMakesTheCustomOrder) {
  IDatabase* db = newCatalog();
  CInterfacePtr<IStringListTable> types = listOf(db, "Categories", g_fidCategoryType);
  const CXString mine("Meine Hauptkategorie");
  // Unlike the localizing of names, this step replaces even a German text that was changed, so a
  // custom text is put in first to prove it.
  ASSERT_EQ(kcomSuccess, types->updateEntry(64, kGerman, &mine));
  ASSERT_EQ(1, migrateCategoryTableTo_8_5(db)) << takeError();
  CXString german;
  int inLanguage = 0;
  ASSERT_EQ(kcomSuccess, types->getEntryByID(64, kGerman, &german, &inLanguage));
  EXPECT_EQ("Hauptkategorie", utf8Of(german));
  CInterfacePtr<ITable> categories = tableOf(db, "Categories");
  EXPECT_EQ(1u, indexingOf(categories, g_fidCustomOrder) & 1);
}

TEST_F(MigrationStepsTest, TheCustomOrderIsMadeAlsoWithoutAnEnumeratedTypeField) {
  // Both steps promise the same here, so they run through one body as function pointers.
  for (auto step : {migrateCategoryTableTo_8_5, migrateCategoryTableTo_8_5_2}) {
    // The two catalogs live in one folder and the first stays open until TearDown, so they need
    // different file names.
    IDatabase* db = newCatalog(step == migrateCategoryTableTo_8_5 ? "A.vkf" : "B.vkf");
    // Without the type field there is no list whose value could be renamed; the step must go on to
    // the custom order all the same.
    removeField(db, "Categories", g_fidCategoryType);
    ASSERT_EQ(1, step(db)) << takeError();
    CInterfacePtr<ITable> categories = tableOf(db, "Categories");
    EXPECT_EQ(1u, indexingOf(categories, g_fidCustomOrder) & 1);
    const std::string once = stateOf(db);
    ASSERT_EQ(1, step(db));
    EXPECT_EQ(once, stateOf(db));
  }
}

// The master categories are found by a search of the category table.
TEST_F(MigrationStepsTest, MasterCategoriesAreTopLevelCategoriesMadeOrReused) {
  IDatabase* db = newCatalog();
  const int keywords = addCategory(db, 0, "$Keywords");
  const int parent = addCategory(db, 0, "Places");
  // The same name one level down must not pass for a master category. A new one has to be made at
  // the top level.
  addCategory(db, parent, "$Sources");
  ASSERT_EQ(1, migrateCategoryTableTo_6(db)) << takeError();
  // The helper also asks for type 64, so the existing category must keep its ID and have the
  // master type after the step.
  EXPECT_EQ(keywords, masterCategoryNamed(db, "$Keywords"));
  EXPECT_NE(0, masterCategoryNamed(db, "$Categories"));
  const int sources = masterCategoryNamed(db, "$Sources");
  EXPECT_NE(0, sources);
  const std::string once = stateOf(db);
  ASSERT_EQ(1, migrateCategoryTableTo_6(db)) << takeError();
  EXPECT_EQ(once, stateOf(db));
}

TEST_F(MigrationStepsTest, WindowsFolderCategoriesGetURIsWherePathsConvert) {
  IDatabase* db = newCatalog();
  const int share = addCategory(db, 0, "Share");
  const int drive = addCategory(db, 0, "Drive");
  const int normal = addCategory(db, 0, "Normal");
  // Three cases: a folder category with a server path, one with a drive path, and one of another
  // type whose server path must not be touched. Written out, the first path is
  // \\server\photos\2020.
  setCategoryFields(db, share, 24, "\\\\server\\photos\\2020");
  setCategoryFields(db, drive, 24, "C:\\photos");
  setCategoryFields(db, normal, 0, "\\\\server\\other");
  // Runs the step with the type field indexed and then without an index. The second pass works on
  // categories already converted, so it also shows that a folder category without a Windows path
  // is accepted and keeps its URI.
  for (unsigned typeIndexing : {1u, 0u}) {
    SCOPED_TRACE(typeIndexing);
    CInterfacePtr<ITable> categories = tableOf(db, "Categories");
    ASSERT_EQ(kcomSuccess, categories->setIndexing(fieldID(categories, g_fidCategoryType), typeIndexing));
    ASSERT_EQ(1, migrateCategoryTableTo_7_0(db)) << takeError();
    EXPECT_EQ("//server/photos/2020", categoryText(db, share, g_fidCategoryURLFolderPath));
    // A converted path moves: the Windows field is gone once the URI is there. The drive path has
    // no URI form here and therefore stays where it was.
    EXPECT_EQ("<none>", categoryText(db, share, g_fidCategoryWinFolderPath));
    EXPECT_EQ("C:\\photos", categoryText(db, drive, g_fidCategoryWinFolderPath));
    EXPECT_EQ("<none>", categoryText(db, drive, g_fidCategoryURLFolderPath));
    EXPECT_EQ("\\\\server\\other", categoryText(db, normal, g_fidCategoryWinFolderPath));
    EXPECT_NE(0u, fieldID(categories, g_fidCategoryAsPT));
  }
}

}  // namespace
