// The silent schema migration (DatabaseMigration.h): which steps run for
// which version and kind of catalog, seen from what each step changes, and
// what is left alone.

#include <gtest/gtest.h>

#include "serverroot/DatabaseMigration.h"
#include "FieldIdentifiers.h"
#include "IVleDB.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "serverroot/MigrationTestSupport.h"
#include "TestErrors.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kGerman = 2;

// What the steps of the ladder left in a prepared catalog.
struct tStepsSeen {
  bool fieldPassB;         // 'fFlg' 140 where it was missing
  bool categoryTo8_0;      // bit 8 in the category fields' 'fFlg'
  bool correctionTo8_0_1;  // 'fFlg' 0 became 140
  bool recordTo8_1;        // comment type 2
  bool recordTo8_5;        // comment type 4
  bool categoryTo8_5;      // the German name of the master-category value set again
  bool customOrder;        // the custom-order field (categories 8.5 or 8.5.2)
  bool localized;          // the names of the fields localised
  bool operator==(const tStepsSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const tStepsSeen& s) {
  return out << s.fieldPassB << s.categoryTo8_0 << s.correctionTo8_0_1 << s.recordTo8_1 << s.recordTo8_5
             << s.categoryTo8_5 << s.customOrder << s.localized;
}

class DatabaseMigrationTest : public MigrationTest {
 protected:
  void removeAdditional(ITable* table, const _GUID& field, unsigned key) {
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    CInterfacePtr<IPack> additional = additionalOf(table, field);
    int has = 0;
    ASSERT_EQ(kcomSuccess, additional->hasKey(key, &has));
    if (has) {
      ASSERT_EQ(kcomSuccess, additional->deleteItem(key));
    }
    ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(fieldID(table, field), additional));
  }
  bool hasValue(IStringListTable* list, int id) {
    for (const std::string& entry : entriesOf(list)) {
      if (std::stoi(entry) == id) return true;
    }
    return false;
  }
  std::string germanName(IStringListTable* list, int id) {
    CXString text;
    int inLanguage = 0;
    EXPECT_EQ(kcomSuccess, list->getEntryByID(id, kGerman, &text, &inLanguage));
    return utf8Of(text);
  }

  // A catalog of `version` with a mark for each step: a record field
  // without 'fFlg' and one with 'fFlg' 0, a category field with 'fFlg' 1,
  // an empty comment-type list, a German master-category name of the
  // user's, no custom order, a German field name left at the internal
  // name, and an empty colour-model list for the repair step.
  IDatabase* preparedCatalog(int version, const std::string& fileName = "Photos.vkf") {
    IDatabase* db = newCatalog(fileName);
    CInterfacePtr<ITable> records = tableOf(db, "AssetRecords"), categories = tableOf(db, "Categories");
    removeAdditional(records, g_fidNotes, "fFlg"_4cc);
    putAdditionalLong(records, g_fidLabel, "fFlg", 0);
    putAdditionalLong(categories, g_fidCategoryName, "fFlg", 1);
    CInterfacePtr<ITable> thread = addSubTable(db, g_fidUserCommentThread);
    EXPECT_EQ(
        1, createField(db, thread, g_fidUserCommentType, kMigrationFieldStringEnum, nullptr, &commentTypes, nullptr));
    const CXString mine("Meine Hauptkategorie");
    masterTypes = listOf(db, "Categories", g_fidCategoryType);
    EXPECT_EQ(kcomSuccess, masterTypes->updateEntry(64, kGerman, &mine));
    setExternalName(records, g_fidRating, kGerman, "Rating");
    EXPECT_EQ(1, createField(db, records, g_fidColorModel, kMigrationFieldStringEnum, nullptr, &colorModels, nullptr));
    setVersion(db, version);
    return db;
  }
  tStepsSeen stepsSeen(IDatabase* db) {
    CInterfacePtr<ITable> records = tableOf(db, "AssetRecords"), categories = tableOf(db, "Categories");
    return {additionalLong(records, g_fidNotes, "fFlg") == 140,
            additionalLong(categories, g_fidCategoryName, "fFlg") == 9,
            additionalLong(records, g_fidLabel, "fFlg") == 140,
            hasValue(commentTypes, 2),
            hasValue(commentTypes, 4),
            germanName(masterTypes, 64) == "Hauptkategorie",
            fieldID(categories, g_fidCustomOrder) != 0,
            externalName(records, g_fidRating, kGerman) == "Bewertung"};
  }

  CInterfacePtr<IStringListTable> commentTypes, masterTypes, colorModels;
};

// ---- The ladder

TEST_F(DatabaseMigrationTest, EachVersionRunsTheStepsItLacksAndEndsAtTheCurrentVersion) {
  const struct {
    int version;
    tStepsSeen seen;
  } cases[] = {
      {11, {true, true, false, true, true, true, true, true}},
      {12, {false, false, true, true, true, true, true, true}},
      {13, {false, false, false, true, true, true, true, true}},
      {14, {false, false, false, false, true, true, true, true}},
      {15, {false, false, false, false, false, false, true, true}},
      {16, {false, false, false, false, false, false, false, false}},
      {17, {false, false, false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    IDatabase* db = preparedCatalog(c.version, "Version" + std::to_string(c.version) + ".vkf");
    ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
    EXPECT_EQ(c.seen, stepsSeen(db));
    EXPECT_EQ(std::max(c.version, 16), versionOf(db));
    // The repair step runs whatever the version.
    EXPECT_TRUE(hasValue(colorModels, 10) && hasValue(colorModels, 12));
  }
}

// Writing a field's properties moves it in the engine's field list: the
// pass must still reach every field once.
TEST_F(DatabaseMigrationTest, FieldPassBGivesEveryRecordFieldItsFlagsAndInterpretation) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  int count = 0;
  ASSERT_EQ(kcomSuccess, records->countFields(&count));
  std::vector<unsigned> ids;
  for (int index = 0; index < count; ++index) {
    unsigned id = 0;
    ASSERT_EQ(kcomSuccess, records->getIndField(index, &id, nullptr, nullptr));
    if (id >= 0xFFFFFFFBu) continue;
    ids.push_back(id);
    CInterfacePtr<IPack> empty;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&empty));
    ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, empty));
  }
  setVersion(db, 11);
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  for (unsigned id : ids) {
    CInterfacePtr<IPack> additional;
    ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(id, &additional));
    int flags = 0, interpretation = -1;
    EXPECT_EQ(kcomSuccess, additional->getLong("fFlg"_4cc, &flags)) << id;
    EXPECT_EQ(140, flags) << id;
    EXPECT_EQ(kcomSuccess, additional->getLong("fVlI"_4cc, &interpretation)) << id;
  }
  EXPECT_EQ(3, additionalLong(records, g_fidWidth, "fVlI"));
}

TEST_F(DatabaseMigrationTest, ACatalogAtTheCurrentVersionIsNotWrittenBeyondItsRepair) {
  IDatabase* db = preparedCatalog(16);
  // Only the repair step has something to do.
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  const std::string repaired = stateOf(db);
  IDatabase* plain = newCatalog("Plain.vkf");
  setVersion(plain, 16);
  const std::string before = stateOf(plain);
  ASSERT_EQ(1, migrateDatabaseSilently(plain, 0, 0)) << takeError();
  EXPECT_EQ(before, stateOf(plain));
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0));
  EXPECT_EQ(repaired, stateOf(db));
}

TEST_F(DatabaseMigrationTest, ASecondRunOverAMigratedCatalogChangesNothing) {
  IDatabase* db = preparedCatalog(11);
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  const std::string once = stateOf(db);
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  EXPECT_EQ(once, stateOf(db));
  // Run again from a version whose steps all ran, they find their work done.
  setVersion(db, 13);
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  EXPECT_EQ(once, stateOf(db));
}

TEST_F(DatabaseMigrationTest, AStatisticsCatalogGetsItsFieldsAndTheCurrentVersionWithoutTheLadder) {
  IDatabase* db = preparedCatalog(9, "Statistics.vkf");
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 1)) << takeError();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  for (const _GUID* field : {&g_fidCreationDate, &g_fidUserUniqueID, &g_fidCatalogNames, &g_fidSearchTerms,
                             &g_fidResultCountBeforeLiveFilter, &g_fidResultCount, &g_fidNumberOfClientsConnected}) {
    EXPECT_NE(0u, fieldID(records, *field)) << utf8Of(CXString(*field));
  }
  EXPECT_EQ((tStepsSeen{false, false, false, false, false, false, false, true}), stepsSeen(db));
  EXPECT_FALSE(hasValue(colorModels, 10));
  EXPECT_EQ(16, versionOf(db));
}

// A failing step ends the run and leaves the version, so the next run
// repeats the steps: here the comment-thread field names a sub-table that
// the catalog lacks until the second run.
TEST_F(DatabaseMigrationTest, AFailingStepLeavesTheVersionAndTheNextRunRepeatsIt) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  const CXString subTable = CXString("AssetRecords/") + CXString(g_fidUserCommentThread);
  unsigned id = 0;
  tFieldType type;
  type.type = kMigrationFieldSubTable;
  type.qualifier = subTable;
  ASSERT_EQ(kcomSuccess, records->makeNewFieldID(&id));
  ASSERT_EQ(kcomSuccess, records->createField(id, CXString("Thread"), type)) << takeError();
  ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, g_fidUserCommentThread));
  setVersion(db, 14);
  EXPECT_EQ(0, migrateDatabaseSilently(db, 0, 0));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(14, versionOf(db));
  EXPECT_EQ(0u, fieldID(tableOf(db, "Categories"), g_fidCustomOrder));

  CInterfacePtr<ITable> thread;
  ASSERT_EQ(kcomSuccess, db->createTableWithFieldProperties(subTable, &thread)) << takeError();
  CInterfacePtr<IStringListTable> types;
  ASSERT_EQ(1, createField(db, thread, g_fidUserCommentType, kMigrationFieldStringEnum, nullptr, &types, nullptr));
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  EXPECT_TRUE(hasValue(types, 4));
  EXPECT_NE(0u, fieldID(tableOf(db, "Categories"), g_fidCustomOrder));
  EXPECT_EQ(16, versionOf(db));
}

// ---- What is left alone

TEST_F(DatabaseMigrationTest, NamedReadOnlyAndDamagedCatalogsAreLeftUnchangedAndSucceed) {
  IDatabase* readOnly = preparedCatalog(11, "ReadOnly.vkf");
  IDatabase* damaged = preparedCatalog(11, "Damaged.vkf");
  CInterfacePtr<IVleDB> vle;
  CInterfacePtr<IDBMisc> misc;
  ASSERT_EQ(kcomSuccess, readOnly->QueryInterface(IID_IVleDB, reinterpret_cast<void**>(&vle)));
  ASSERT_EQ(kcomSuccess, damaged->QueryInterface(IID_IDBMisc, reinterpret_cast<void**>(&misc)));
  const std::string readOnlyBefore = stateOf(readOnly), damagedBefore = stateOf(damaged);
  ASSERT_EQ(kcomSuccess, vle->setReadOnly());
  ASSERT_EQ(kcomSuccess, misc->notifyDBDamaged(__FILE__, __LINE__));
  for (IDatabase* db : {readOnly, damaged}) {
    for (int kind = 0; kind < 3; ++kind) {
      // A damaged users catalog is repaired first, and then migrated.
      if (db == damaged && kind == 1) continue;
      EXPECT_EQ(1, migrateDatabaseSilently(db, kind == 1, kind == 2)) << takeError();
      EXPECT_EQ(1, migrateDatabaseCloneSilently(db, kind == 1, kind == 2)) << takeError();
    }
  }
  EXPECT_EQ(readOnlyBefore, stateOf(readOnly));
  EXPECT_EQ(damagedBefore, stateOf(damaged));
}

TEST_F(DatabaseMigrationTest, AnUnnamedCatalogIsNamedAfterItsFile) {
  IDatabase* db = newCatalog("Travel.vkf");
  ASSERT_EQ(kcomSuccess, db->setName(CXString("")));
  setVersion(db, 16);
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  CXString name;
  ASSERT_EQ(kcomSuccess, db->getName(&name));
  EXPECT_EQ("Travel.vkf", utf8Of(name));
}

// The users catalog's steps need the server root: the run fails and the
// catalog keeps its version; a clone of the users catalog is left alone.
// Outside a server no authentication plug-ins can be listed: the users
// catalog's repair fails there and its version stays, so that the server's
// next start repeats it.
TEST_F(DatabaseMigrationTest, TheUsersCatalogStaysUnmigratedOutsideAServerAndItsCloneIsLeftAlone) {
  IDatabase* db = newCatalog("Users.vkf");
  setVersion(db, 11);
  EXPECT_EQ(0, migrateDatabaseSilently(db, 1, 0));
  EXPECT_EQ(unsigned(kgdbErrNotInThisProcess), takeError());
  EXPECT_EQ(11, versionOf(db));
  const std::string before = stateOf(db);
  EXPECT_EQ(1, migrateDatabaseCloneSilently(db, 1, 0));
  EXPECT_EQ(before, stateOf(db));
}

// ---- Catalogs of version 5, which run every step

// Field pass A runs first: it gives a record field without GUID a new one
// and reports it once, whatever the later steps do.
TEST_F(DatabaseMigrationTest, ARecordFieldWithoutGUIDGetsOneAndOneErrorEvent) {
  IDatabase* db = newCatalog();
  ASSERT_EQ(kcomSuccess, db->setName(CXString("Archive")));
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  unsigned id = 0;
  tFieldType type;
  ASSERT_EQ(kcomSuccess, records->makeNewFieldID(&id));
  ASSERT_EQ(kcomSuccess, records->createField(id, CXString("Legacy"), type)) << takeError();
  setVersion(db, -1);
  migrateDatabaseSilently(db, 0, 0);
  uerResetError();
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  _GUID guid = {};
  int found = 0;
  ASSERT_EQ(kcomSuccess, properties->getGlobalID(id, &guid, &found));
  EXPECT_EQ(1, found);
  const std::string expected =
      "Field found without GUID, assigned new GUID, Catalog: Archive, internal name: Legacy, "
      "short ID: " +
      std::to_string(id);
  EXPECT_EQ(std::vector<std::string>{expected}, loggedEvents());
}

TEST_F(DatabaseMigrationTest, ACatalogWithoutVersionRunsEveryStepAndEndsAtTheCurrentVersion) {
  IDatabase* db = preparedCatalog(-1);
  removeField(db, "AssetRecords", g_fidRating);
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  EXPECT_EQ((tStepsSeen{true, true, false, true, true, true, true, true}), stepsSeen(db));
  EXPECT_NE(0u, fieldID(tableOf(db, "AssetRecords"), g_fidRating));
  EXPECT_NE(0, masterCategoryNamed(db, "$Keywords"));
  EXPECT_EQ(16, versionOf(db));
  const std::string once = stateOf(db);
  ASSERT_EQ(1, migrateDatabaseSilently(db, 0, 0)) << takeError();
  EXPECT_EQ(once, stateOf(db));
}

TEST_F(DatabaseMigrationTest, ACloneGetsItsMasterCategoriesAndGivesUpTheSourcesAssetLocation) {
  IDatabase* db = newCatalog();
  CInterfacePtr<IPack> properties = catalogProperties(db);
  ASSERT_EQ(kcomSuccess, properties->putLong("COUS"_4cc, 3));
  ASSERT_EQ(kcomSuccess, properties->putString("COFO"_4cc, CXString("/assets")));
  ASSERT_EQ(kcomSuccess, properties->putLong("DAAC"_4cc, 1));
  ASSERT_EQ(kcomSuccess, db->setProperties(0, properties));
  setVersion(db, -1);
  ASSERT_EQ(1, migrateDatabaseCloneSilently(db, 0, 0)) << takeError();
  properties = catalogProperties(db);
  int location = -1, has = 1;
  EXPECT_EQ(kcomSuccess, properties->getLong("COUS"_4cc, &location));
  EXPECT_EQ(0, location);
  EXPECT_EQ(kcomSuccess, properties->hasKey("COFO"_4cc, &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(kcomSuccess, properties->hasKey("DAAC"_4cc, &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(16, versionOf(db));
  for (const char* name : {"$Categories", "$Keywords", "$Sources"}) EXPECT_NE(0, masterCategoryNamed(db, name));
}

}  // namespace
