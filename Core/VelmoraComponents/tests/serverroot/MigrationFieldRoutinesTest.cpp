// The migration's field and string-list routines (MigrationFieldRoutines.h)
// on catalogs made by the engine.

#include <gtest/gtest.h>

#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "serverroot/MigrationTestSupport.h"
#include "TestErrors.h"

namespace {

// Runs the field and string-list routines against catalogs that the engine makes for the test,
// plus one table check that needs no catalog. A test first shapes the catalog with the inherited
// helpers, for example by removing a field or adding a bare one, then calls the routine and reads
// the result back through the engine's own interfaces. Two success conventions meet here: the
// migration routines return 1, the engine's methods return kcomSuccess. Where a routine must leave
// things alone, the test compares text snapshots from stateOf or entriesOf taken before and after
// the call.
constexpr unsigned kEnglish = 1;
// Language keys as the tests use them: 0 holds the internal name, 1 and 2 have resource texts
// written by the fixture, and 7 stands for a language without any, so texts under 7 must survive.
constexpr unsigned kGerman = 2;

// The void helper may use ASSERT, which leaves the helper alone and not the calling test; the
// helpers that return a value have to use EXPECT and so always reach their return.
class MigrationFieldRoutinesTest : public MigrationTest {
 protected:
  // A field of `type` with the GUID `field` (null: none) and no external
  // names.
  void addBareField(ITable* table, const _GUID* field, const char* name, unsigned type) {
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    unsigned id = 0;
    tFieldType fieldType;
    fieldType.type = type;
    // The engine hands out the ID first, because createField takes it as input and setGlobalID
    // needs it again to attach the GUID to the finished field.
    ASSERT_EQ(kcomSuccess, table->makeNewFieldID(&id));
    ASSERT_EQ(kcomSuccess, table->createField(id, CXString(name), fieldType)) << takeError();
    if (field) {
      ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, *field));
    }
  }
  std::string entryText(IStringListTable* list, int id, unsigned language) {
    CXString text;
    int inLanguage = 0;
    EXPECT_EQ(kcomSuccess, list->getEntryByID(id, language, &text, &inLanguage)) << takeError();
    return inLanguage ? utf8Of(text) : "<none>";
  }
  // The field is looked up by GUID, and fieldID gives 0 when it is absent, so callers should be
  // sure that the field exists before they read meaning into the bits.
  unsigned indexingOf(ITable* table, const _GUID& field) {
    unsigned bits = 0;
    EXPECT_EQ(kcomSuccess, table->getIndexing(fieldID(table, field), &bits));
    return bits;
  }
};

// ---- createField

TEST_F(MigrationFieldRoutinesTest, AnExistingFieldIsReportedWithItsShortIDAndNothingChanges) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  const std::string before = stateOf(db);
  unsigned shortId = 0;
  // Starts at -1 so that the later check for 0 proves that createField wrote the value.
  int created = -1;
  CInterfacePtr<IStringListTable> list;
  ASSERT_EQ(1, createField(db, records, g_fidLabel, kMigrationFieldStringEnum, &shortId, &list, &created))
      << takeError();
  EXPECT_EQ(fieldID(records, g_fidLabel), shortId);
  EXPECT_EQ(0, created);
  ASSERT_TRUE(list);
  CXString listName;
  EXPECT_EQ(kcomSuccess, list->getName(&listName));
  // The existing field leads to its own list, which still has the plain name; a field made anew
  // beside an old list gets another one, as the next test shows.
  EXPECT_EQ("Label", utf8Of(listName));
  EXPECT_EQ(before, stateOf(db));
}

// The label and rating fields made anew: their lists take the free table
// names that the catalog proposes beside the lists the old fields left,
// they are marked and carry their value interpretation, and their
// standard values come from addLabelRatingEnumValue.
TEST_F(MigrationFieldRoutinesTest, NewLabelAndRatingFieldsGetFreeListNamesFlagsAndStandardValues) {
  // The last column is the number of standard values: 8 for the label and 5 for the rating. The
  // loop further down asks for one more than that.
  const struct {
    const _GUID* field;
    const char* listName;
    unsigned kind;
    int interpretation;
    int values;
  } cases[] = {{&g_fidLabel, "Label", "Labl"_4cc, 8, 8}, {&g_fidRating, "Rating", "Ratn"_4cc, 9, 5}};
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listName);
    removeField(db, "AssetRecords", *c.field);
    CXString proposed;
    ASSERT_EQ(kcomSuccess, db->verifyTableName(CXString(c.listName), &proposed));
    // Guards the setup: removing the field must have left its list table behind, or the plain name
    // would be free and the test would show nothing about name clashes.
    ASSERT_NE(c.listName, utf8Of(proposed));
    unsigned shortId = 0;
    int created = 0;
    CInterfacePtr<IStringListTable> list;
    ASSERT_EQ(1, createField(db, records, *c.field, kMigrationFieldStringEnum, &shortId, &list, &created))
        << takeError();
    EXPECT_EQ(1, created);
    EXPECT_EQ(fieldID(records, *c.field), shortId);
    CXString listName;
    ASSERT_TRUE(list);
    EXPECT_EQ(kcomSuccess, list->getName(&listName));
    // The name was proposed before the call, so equality shows that createField took the same free
    // name and did not reuse the old list.
    EXPECT_EQ(utf8Of(proposed), utf8Of(listName));
    EXPECT_EQ(1, additionalLong(records, *c.field, "fFlg") & 1);
    EXPECT_EQ(c.interpretation, additionalLong(records, *c.field, "fVlI"));
    EXPECT_EQ(c.listName, externalName(records, *c.field, kEnglish));
    // createField leaves a new list empty; filling it is a separate step for the caller.
    EXPECT_EQ(0u, entriesOf(list).size());
    // Runs one ID past the standard values. For the label that is 1 to 9: the ninth call also
    // returns 1 but adds nothing, so 8 entries remain.
    for (int id = 1; id <= c.values + 1; ++id) EXPECT_EQ(1, addLabelRatingEnumValue(list, c.kind, id)) << takeError();
    EXPECT_EQ(size_t(c.values), entriesOf(list).size());
  }
  // Looks the lists up again through the fields, which shows that the new fields refer to the
  // lists just filled and not to the ones left over.
  CInterfacePtr<IStringListTable> labels = listOf(db, "AssetRecords", g_fidLabel);
  // An entry line reads as the value ID, a colon, then language=text pairs; here value 1 has the
  // text -34453 under key 0 and no other language.
  EXPECT_EQ("1: 0=-34453", entriesOf(labels).front());
  EXPECT_EQ("8: 0=-1", entriesOf(labels).back());
  EXPECT_EQ("5: 0=5", entriesOf(listOf(db, "AssetRecords", g_fidRating)).back());
}

TEST_F(MigrationFieldRoutinesTest, ANewFieldIsNamedInEveryLanguageTheResourcesName) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> categories = tableOf(db, "Categories");
  int created = 0;
  // The short ID and the list are optional outputs, and null is passed for both, as an integer
  // field has no list.
  ASSERT_EQ(1, createField(db, categories, g_fidCustomOrder, kMigrationFieldInteger, nullptr, nullptr, &created))
      << takeError();
  EXPECT_EQ(1, created);
  EXPECT_EQ("Custom Order", externalName(categories, g_fidCustomOrder, 0));
  EXPECT_EQ("Custom Order", externalName(categories, g_fidCustomOrder, kEnglish));
  // The German text comes from the resource file that the fixture wrote, not from the name under
  // key 0.
  EXPECT_EQ("Eigene Reihenfolge", externalName(categories, g_fidCustomOrder, kGerman));
  // Fields other than the five marked ones keep their properties as made.
  EXPECT_EQ(-1, additionalLong(categories, g_fidCustomOrder, "fFlg"));
}

// ---- addLabelRatingEnumValue and assureStringEnumValue

TEST_F(MigrationFieldRoutinesTest, ValuesThatExistOrHaveNoStandardRowChangeNothing) {
  IDatabase* db = newCatalog();
  CInterfacePtr<IStringListTable> labels = listOf(db, "AssetRecords", g_fidLabel);
  const std::vector<std::string> before = entriesOf(labels);
  // Four ways to have nothing to do: label 9 and rating 6 lie past the standard rows, label 3 is
  // already in the list, and the last kind has no rows. All of them count as success.
  EXPECT_EQ(1, addLabelRatingEnumValue(labels, "Labl"_4cc, 9));
  EXPECT_EQ(1, addLabelRatingEnumValue(labels, "Labl"_4cc, 3));
  EXPECT_EQ(1, addLabelRatingEnumValue(labels, "Ratn"_4cc, 6));
  EXPECT_EQ(1, addLabelRatingEnumValue(labels, "Stat"_4cc, 1));
  EXPECT_EQ(before, entriesOf(labels));
  // A return of 1 alone would not show an error that was raised on the way, so the pending error
  // is checked as well.
  EXPECT_EQ(0u, takeError());
}

TEST_F(MigrationFieldRoutinesTest, AStringEnumValueIsMadeAndNamedOnlyWhereNamesAreMissing) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  CInterfacePtr<IStringListTable> models;
  ASSERT_EQ(1, createField(db, records, g_fidColorModel, kMigrationFieldStringEnum, nullptr, &models, nullptr));
  // The internal name differs from the English resource text on purpose, so the checks can tell
  // which of the two ended up under which key.
  ASSERT_EQ(1, assureStringEnumValue(models, g_fidColorModel, 10, CXString("Duotone internal"))) << takeError();
  EXPECT_EQ("Duotone internal", entryText(models, 10, 0));
  EXPECT_EQ("Duotone", entryText(models, 10, kEnglish));
  EXPECT_EQ("Duplex", entryText(models, 10, kGerman));
  // A value without resource names keeps only its internal name.
  ASSERT_EQ(1, assureStringEnumValue(models, g_fidColorModel, 11, CXString("HSL Color")));
  EXPECT_EQ("<none>", entryText(models, 11, kGerman));
  // Names that exist stay, and a second run changes nothing.
  const CXString mine("Mein Duplex");
  // Plays the part of a user who renamed the value; the next run must keep this text although the
  // resources hold "Duplex".
  ASSERT_EQ(kcomSuccess, models->updateEntry(10, kGerman, &mine));
  const std::vector<std::string> before = entriesOf(models);
  // "Other" must not replace the internal name of a value that exists: the argument counts only
  // when the value is made.
  ASSERT_EQ(1, assureStringEnumValue(models, g_fidColorModel, 10, CXString("Other")));
  ASSERT_EQ(1, assureStringEnumValue(models, g_fidColorModel, 11, CXString("Other")));
  EXPECT_EQ(before, entriesOf(models));
  EXPECT_EQ(0u, takeError());
}

// ---- addFieldIndexing

TEST_F(MigrationFieldRoutinesTest, IndexBitsAreAddedOnlyWhereMissing) {
  // The result is the union of the old and added bits: 2 with 1 gives 3, while 3 with 1 and 1 with
  // 1 stay as they were. Bits already set are never dropped.
  const struct {
    unsigned before;
    unsigned added;
    unsigned after;
  } cases[] = {{3, 1, 3}, {2, 1, 3}, {0, 2, 2}, {1, 1, 1}};
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> categories = tableOf(db, "Categories");
  ASSERT_EQ(1, createField(db, categories, g_fidCategoryAsPT, kMigrationFieldString, nullptr, nullptr, nullptr));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    // All cases share one field, so its bits are set back to the start value before the routine
    // runs.
    ASSERT_EQ(kcomSuccess, categories->setIndexing(fieldID(categories, g_fidCategoryAsPT), c.before)) << takeError();
    ASSERT_EQ(1, addFieldIndexing(categories, g_fidCategoryAsPT, c.added, 0)) << takeError();
    EXPECT_EQ(c.after, indexingOf(categories, g_fidCategoryAsPT));
  }
  EXPECT_EQ(1, addFieldIndexing(categories, g_fidRating, 1, 0));  // a missing field
}

// ---- getFieldValueInterpretation

TEST(MigrationValueInterpretation, PredefinedFieldsHaveTheirInterpretationsAndOthersNone) {
  // The lookup works from the GUID alone, which is why this is a plain TEST without the catalog
  // fixture. A result of 0 means that the field has no interpretation, as the last two rows show.
  const struct {
    const _GUID* field;
    int interpretation;
  } cases[] = {{&g_fidAssetReference, 1},
               {&g_fidCheckoutLocation, 1},
               {&g_fidVerticalResolution, 2},
               {&g_fidHorizontalResolution, 2},
               {&g_fidWidth, 3},
               {&g_fidHeight, 3},
               {&g_fidAssetDataSize, 4},
               {&g_fidAssetRsrcSize, 4},
               {&g_fidCatalogNames, 7},
               {&g_fidLabel, 8},
               {&g_fidRating, 9},
               {&g_fidCategoryName, 0},
               {&g_fidThumbnail, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.interpretation, getFieldValueInterpretation(*c.field));
}

// ---- localizeAllFields

TEST_F(MigrationFieldRoutinesTest, LocalizingKeepsNamesUsersChangedAndSetsMissingOrInternalOnes) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  // The label field: a user's German name and an English one left at the
  // internal name; the rating field: no names at all.
  setExternalName(records, g_fidLabel, kGerman, "Etikett");
  setExternalName(records, g_fidLabel, kEnglish, "Label");
  // A field made by the engine may carry external names, so the rating field is replaced by a bare
  // one with the same GUID; its names can then come from nowhere but the localizing.
  removeField(db, "AssetRecords", g_fidRating);
  addBareField(records, &g_fidRating, "Rating", kMigrationFieldInteger);
  // Language 7 has no resource file here, so this name has to come through unchanged.
  setExternalName(records, g_fidRating, 7, "Betyg");
  // A field without a GUID is not touched.
  addBareField(records, nullptr, "Plain", kMigrationFieldString);
  ASSERT_EQ(1, localizeAllFields(db, CXString("AssetRecords"))) << takeError();
  EXPECT_EQ("Etikett", externalName(records, g_fidLabel, kGerman));
  EXPECT_EQ("Label", externalName(records, g_fidLabel, kEnglish));
  EXPECT_EQ("Bewertung", externalName(records, g_fidRating, kGerman));
  EXPECT_EQ("Rating", externalName(records, g_fidRating, kEnglish));
  EXPECT_EQ("Betyg", externalName(records, g_fidRating, 7));
  // Snapshot after the first run; the second run must find nothing left to set.
  const std::string once = stateOf(db);
  ASSERT_EQ(1, localizeAllFields(db, CXString("AssetRecords")));
  EXPECT_EQ(once, stateOf(db));
}

TEST_F(MigrationFieldRoutinesTest, LocalizingReachesSubTablesAndListValues) {
  IDatabase* db = newCatalog();
  // The sub-table hangs on a field of AssetRecords, and localizeAllFields is given only the name
  // AssetRecords, so the checks below pass only if it follows that field down.
  CInterfacePtr<ITable> thread = addSubTable(db, g_fidUserCommentThread);
  CInterfacePtr<IStringListTable> commentTypes;
  ASSERT_EQ(1,
            createField(db, thread, g_fidUserCommentType, kMigrationFieldStringEnum, nullptr, &commentTypes, nullptr));
  setExternalName(thread, g_fidUserCommentType, kGerman, "Comment Type");  // still the internal name
  const CXString polygon("Polygon"), mine("Mein Vieleck");
  // Value ID 2 matters: the fixture's resource key is the field's GUID text followed by "_2". The
  // German text is left out here and must be filled in from there.
  ASSERT_EQ(kcomSuccess, commentTypes->appendEntryGivenID(0, &polygon, 2));
  ASSERT_EQ(kcomSuccess, commentTypes->updateEntry(2, kEnglish, &polygon));
  ASSERT_EQ(kcomSuccess, commentTypes->updateEntry(2, 7, &mine));
  ASSERT_EQ(1, localizeAllFields(db, CXString("AssetRecords"))) << takeError();
  EXPECT_EQ("Kommentarart", externalName(thread, g_fidUserCommentType, kGerman));
  EXPECT_EQ("Vieleck", entryText(commentTypes, 2, kGerman));
  EXPECT_EQ("Polygon", entryText(commentTypes, 2, kEnglish));
  EXPECT_EQ("Mein Vieleck", entryText(commentTypes, 2, 7));
}

// The authentication methods are named by GUID texts under key 0; their
// key-1 text is the one that a localised name may replace.
TEST_F(MigrationFieldRoutinesTest, TheAuthenticationMethodListComparesWithItsKeyOneText) {
  IDatabase* db = newCatalog();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  CInterfacePtr<IStringListTable> methods;
  ASSERT_EQ(1,
            createField(db, records, g_fidAuthenticationMethod, kMigrationFieldStringEnum, nullptr, &methods, nullptr));
  // The key-0 text is a GUID, so comparing with it would make any readable name look like a user's
  // choice.
  const CXString builtIn("{98CA1422-0171-4D1D-8B84-8CDDA4AB70AE}"), english("builtin"), swedish("Inbyggd");
  ASSERT_EQ(kcomSuccess, methods->appendEntryGivenID(0, &builtIn, 1));
  ASSERT_EQ(kcomSuccess, methods->updateEntry(1, kEnglish, &english));
  // German holds the same text as key 1, so it counts as not yet translated and becomes
  // "Eingebaut". The text under key 7 differs from it and has no resource, so it stays.
  ASSERT_EQ(kcomSuccess, methods->updateEntry(1, kGerman, &english));
  ASSERT_EQ(kcomSuccess, methods->updateEntry(1, 7, &swedish));
  ASSERT_EQ(1, localizeAllFields(db, CXString("AssetRecords"))) << takeError();
  EXPECT_EQ("{98CA1422-0171-4D1D-8B84-8CDDA4AB70AE}", entryText(methods, 1, 0));
  // The key-1 text is itself replaced by its resource name, and the German entry must still be
  // recognised although it was equal to the old text.
  EXPECT_EQ("Built-in", entryText(methods, 1, kEnglish));
  EXPECT_EQ("Eingebaut", entryText(methods, 1, kGerman));
  EXPECT_EQ("Inbyggd", entryText(methods, 1, 7));
}

}  // namespace
