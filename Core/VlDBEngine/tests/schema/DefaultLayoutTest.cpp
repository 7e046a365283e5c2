// The default layout (DefaultLayout.h, DefaultLayoutTable.h): its tables
// and string lists as the interfaces hand them out, checked row by row,
// the operations it refuses, and a record table and a string list of a
// real catalog cloned from it.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CStdSet.h"
#include "schema/DefaultLayout.h"
#include "schema/DefaultLayoutTable.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "schema/StringListTable.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "tables/VleTableTestSupport.h"
#include "common/VlDBEngineErrors.h"

namespace {

// One row of expected values for a field. Both the test of the layout itself and the test of a
// clone read the same rows, so a changed value has to hold for the definition handed out and for
// what a master table stores after cloning.
struct tExpectedField {
  unsigned id;
  const char* name;
  unsigned type;
  // Compared with the long stored under 'fVlI' in the field's additional properties, not with a
  // part of tFieldType.
  int valueInterpretation;
  // Compared with the qualifier of the field's type. It is empty except in the rows of type 7,
  // where it names one of the lists in kStringLists; those lists have to be in place before a
  // table with such a field is cloned.
  const char* stringList;
  // Points at the identifier constant and is compared by value, so a row holds no copy of the
  // GUID.
  const _GUID* guid;
  // A set of bits. In the clone test bit 1 stands for an index file of kind 1 and bit 2 for a
  // second file, whose kind is 10 when bit 8 is set as well and 2 otherwise. So 11 (8 + 2 + 1)
  // means kinds 1 and 10, 3 means kinds 1 and 2, 1 means kind 1 alone and 0 means no file.
  unsigned indexing;
  // Compared with the long stored under 'fFlg' in the field's additional properties.
  int flags;
};

// clang-format off
const tExpectedField kAssetRecordsFields[] = {
{"RcNm"_4cc, "RecordName", 0, 0, "", &g_fidRecordName, 11, 0x85},
    {"FFmt"_4cc, "FileFormat", 0, 0, "", &g_fidFileFormat, 11, 0x8C},
    {"HRes"_4cc, "HorizontalResolution", 3, 2, "", &g_fidHorizontalResolution, 0, 0x8C},
    {"VRes"_4cc, "VerticalResolution", 3, 2, "", &g_fidVerticalResolution, 0, 0x8C},
    {"RcMd"_4cc, "RecordModified", 4, 0, "", &g_fidRecordModificationDate, 1, 0x8C},
    {"AsNm"_4cc, "AssetName", 0, 0, "", &g_fidAssetName, 11, 0x8C},
    {"ACrd"_4cc, "AssetCreated", 4, 0, "", &g_fidAssetCreationDate, 1, 0x8C},
    {"AMod"_4cc, "AssetModified", 4, 0, "", &g_fidAssetModificationDate, 1, 0x8C},
    {"DtSz"_4cc, "DataSize", 2, 4, "", &g_fidAssetDataSize, 1, 0x8C},
    {"Widt"_4cc, "Width", 3, 3, "", &g_fidWidth, 0, 0x8C},
    {"Heig"_4cc, "Height", 3, 3, "", &g_fidHeight, 0, 0x8C},
    {"!del"_4cc, "DontDelete", 1, 0, "", &g_fidCannotBeDeleted, 0, 0x8D},
    {"User"_4cc, "UserName", 0, 0, "", &g_fidUser, 1, 0x8D},
    {"RcCd"_4cc, "RecordCreated", 4, 0, "", &g_fidRecordCreationDate, 1, 0x84},
    {"Sftw"_4cc, "Software", 0, 0, "", &g_fidCreatingSoftware, 11, 0x8D},
    {"Thmb"_4cc, "Thumbnail", 6, 0, "", &g_fidThumbnail, 0, 0x8D},
    {"ARef"_4cc, "AssetRef", 5, 1, "", &g_fidAssetReference, 0, 0x8C},
    {"Desc"_4cc, "Description", 0, 0, "", &g_fidNotes, 2, 0x8D},
    {"AsID"_4cc, "AssetID", 2, 0, "", &g_fidAlmostUniqueAssetID, 1, 0x8C},
    {"AMID"_4cc, "AssetModificationID", 0, 0, "", &g_fidAssetModificationID, 1, 0x8C},
    {"ThMV"_4cc, "ThumbnailMean", 2, 0, "", &g_fidThumbnailMeanValue, 1, 0x8C},
    {"ThSV"_4cc, "ThumbnailStddev", 2, 0, "", &g_fidThumbnailStdDevValue, 1, 0x8C},
    {"ImKd"_4cc, "ColorMode", 7, 0, "ColorMode", &g_fidColorMode, 1, 0x8C},
    {"Stat"_4cc, "Status", 7, 0, "Status", &g_fidStatus, 1, 0x85},
    {"FolN"_4cc, "FolderName", 0, 0, "", &g_fidFolderName, 11, 0x8C},
    {"VolN"_4cc, "VolumeName", 0, 0, "", &g_fidVolumeName, 11, 0x8C},
    {"SrvN"_4cc, "ServerName", 0, 0, "", &g_fidServerName, 11, 0x8C},
    {"Anot"_4cc, "Annotation", 8, 0, "", &g_fidAnnotation, 0, 0x8D},
    {"PixX"_4cc, "HorizontalPixels", 2, 0, "", &g_fidPixelX, 1, 0x8C},
    {"PixY"_4cc, "VerticalPixels", 2, 0, "", &g_fidPixelY, 1, 0x8C},
    {"ThRo"_4cc, "ThumbnailRotation", 7, 0, "ThumbnailRotation", &g_fidThumbnailRotation, 0, 0x8C},
    {"ICap"_4cc, "Caption", 0, 0, "", &g_fidCaption, 0, 0x8D},
    {"IKwd"_4cc, "Keywords", 0, 0, "", &g_fidKeywords, 3, 0x8D},
    {"CoRt"_4cc, "Copyright Notice", 0, 0, "", &g_fidCopyright, 11, 0x8D},
    {"UnxF"_4cc, "Unix File Identifier", 2, 0, "", &g_fidUnixFileID, 1, 0x8C},
    {"CtdA"_4cc, "Related Sub Assets", 5, 0, "", &g_fidContainedAssets, 2, 0x8D},
    {"CtrA"_4cc, "Related Master Assets", 5, 0, "", &g_fidContainerAssets, 2, 0x8D},
    {"Labl"_4cc, "Label", 7, 8, "Label", &g_fidLabel, 1, 0x8D},
    {"Ratn"_4cc, "Rating", 7, 9, "Rating", &g_fidRating, 1, 0x8D},
    {"DocT"_4cc, "Document Text", 0, 0, "", &g_fidDocumentText, 2, 0x8C},
    {"ADSz"_4cc, "AssetDataSize", 9, 4, "", &g_fidAssetDataSize64Bit, 1, 0x8C},
    {"FFID"_4cc, "FileFormatIdentifier", 0, 0, "", &g_fidFormatIdentifier, 1, 0x8C},
    {"DocN"_4cc, "DocumentName", 0, 0, "", &g_fidDocumentName, 1, 0x8C},
    {"PNun"_4cc, "PageNumber", 2, 0, "", &g_fidPageNumber, 1, 0x8C},
};

// The rows stand in the order of the field indexes, because the field test compares row n with
// getIndField(n) and takes the array's length as the expected field count. A row added, dropped or
// moved here has to match the same change in the layout's table.
const tExpectedField kCategoriesFields[] = {
    {"Name"_4cc, "Name", 0, 0, "", &g_fidCategoryName, 11, 0x8D},
    {"PrID"_4cc, "ParentID", 2, 0, "", &g_fidCategoryParentID, 0, 0x8C},
    {"IrID"_4cc, "OriginalID", 2, 0, "", &g_fidCategoryOriginalID, 0, 0x8C},
    {"WPth"_4cc, "WindowsFolderPath", 0, 0, "", &g_fidCategoryWinFolderPath, 1, 0x8C},
    {"URLp"_4cc, "URLFolderPath", 0, 0, "", &g_fidCategoryURLFolderPath, 1, 0x8C},
    {"VlID"_4cc, "MacintoshVolumeID", 2, 0, "", &g_fidCategoryMacVolumeID, 1, 0x8C},
    {"DrID"_4cc, "MacintoshDirectoryID", 2, 0, "", &g_fidCategoryMacDirectoryID, 1, 0x8C},
    {"ASSy"_4cc, "AutoSync On", 1, 0, "", &g_fidCategoryAsSync, 1, 0x8D},
    {"ASUs"_4cc, "AutoSync User", 0, 0, "", &g_fidCategoryAsUser, 1, 0x8D},
    {"ASNS"_4cc, "AutoSync Next Start", 4, 0, "", &g_fidCategoryAsNextSyncDate, 0, 0x8D},
    {"ASPd"_4cc, "AutoSync Period", 2, 6, "", &g_fidCategoryAsSyncPeriod, 0, 0x8D},
    {"ASHS"_4cc, "AutoSync Asset Handling Set", 0, 0, "", &g_fidCategoryAsAHSet, 0, 0x8D},
    {"FRef"_4cc, "Folder Reference", 5, 1, "", &g_fidCategoryFolderReference, 0, 0x8C},
    {"ASPT"_4cc, "AutoSync Permissions Template", 0, 0, "", &g_fidCategoryAsPT, 0, 0x8D},
    {"Type"_4cc, "CategoryType", 7, 0, "CategoryType", &g_fidCategoryType, 1, 0x8C},
};
// clang-format on

struct tExpectedList {
  const char* name;
  // Runs parallel to `texts`: entry n of the list has the value ID ids[n] and the text texts[n].
  // The number of IDs is also the expected number of entries.
  std::vector<int> ids;
  std::vector<std::string> texts;
};

// Entry n describes table n + 2 of the layout, as the two record tables come first; "Status" is
// table 2 and "Rating" table 7. The IDs stand in the order the list hands them out, which need not
// be ascending: in "CategoryType" 24 comes before 8.
const tExpectedList kStringLists[] = {
    {"Status", {0}, {"Status"}},
    {"ColorMode", {0, 1, 2}, {"Line Art", "Grayscale", "Color"}},
    {"CategoryType",
     {0, 4, 24, 8, 40, 64},
     {"Normal Category", "Related Category", "Directory Category Windows", "Directory Category Mac",
      "URL Directory Category", "Master Category"}},
    {"ThumbnailRotation", {0, 1, 2, 3}, {"0", "90", "180", "270"}},
    {"Label",
     {1, 2, 3, 4, 5, 6, 7, 8},
     {"-34453", "-214440", "-990113", "-4726689", "6597630", "-3106083", "-4868683", "-1"}},
    {"Rating", {1, 2, 3, 4, 5}, {"1", "2", "3", "4", "5"}},
};

// A language for which the field-name resources hold nothing.
constexpr unsigned kUnlocalisedLanguage = 0xBEEF;

// Asks an object for another of its interfaces. A refusal is recorded as a test failure but does
// not stop the test, so the caller goes on with whatever the call left in the pointer.
template <class Interface>
CInterfacePtr<Interface> queried(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> out;
  EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&out)));
  return out;
}

class DefaultLayoutTest : public ::testing::Test {
 protected:
  // The interface is asked for before the reference from `new` is given up. In the opposite order
  // the release could destroy the layout before `database` holds it.
  void SetUp() override {
    layout = new CDefaultLayout;
    ASSERT_EQ(kcomSuccess, layout->ExternalQueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&database)));
    layout->ExternalRelease();
  }

  // Gets the table at an index through the layout's own method. The EXPECT does not end the
  // calling test, so a caller that must not go on without a table has to check the returned
  // pointer itself.
  CInterfacePtr<ITablePrivate> table(int index) {
    CInterfacePtr<ITablePrivate> out;
    EXPECT_EQ(1, layout->getIndTable(index, &out)) << takeError();
    return out;
  }
  static std::string nameOf(ITablePrivate* table) {
    CXString name;
    EXPECT_EQ(kcomSuccess, table->getName(&name));
    return utf8Of(name);
  }

  // Borrowed: after SetUp the fixture holds its reference through `database`, and this pointer is
  // for calling the class's own methods. It must not be released again.
  CDefaultLayout* layout = nullptr;
  CInterfacePtr<IDatabasePrivate> database;
};

TEST_F(DefaultLayoutTest, TheLayoutHasTwoRecordTablesThenOneListPerEnumeratedField) {
  int count = 0;
  ASSERT_EQ(1, layout->countTables(&count));
  ASSERT_EQ(8, count);
  const char* const names[] = {"AssetRecords", "Categories", "Status",           "ColorMode",
                               "CategoryType", "ThumbnailRotation", "Label", "Rating"};
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<ITablePrivate> made = table(index);
    ASSERT_TRUE(made) << index;
    EXPECT_EQ(names[index], nameOf(made)) << index;
    unsigned char type = 0;
    ASSERT_EQ(kcomSuccess, made->getType_alreadyLocked(&type));
    // Tables 0 and 1 are record tables and report type 1; tables 2 to 7 are string lists and
    // report type 2.
    EXPECT_EQ(index < 2 ? 1 : 2, type) << index;
  }
  // The nearest index on either side of the valid range 0 to 7. Both have to fail with the
  // out-of-range error and leave the pointer empty.
  for (const int outside : {-1, 8}) {
    CInterfacePtr<ITablePrivate> none;
    EXPECT_EQ(0, layout->getIndTable(outside, &none));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError()) << outside;
    EXPECT_FALSE(none);
  }
}

TEST_F(DefaultLayoutTest, TheLayoutHasNoRelationsAndNoCatalogProperties) {
  // Starts at a value that is not a count, so the 0 expected below can only come from the call.
  int count = -1;
  EXPECT_EQ(kcomSuccess, database->countRelations(&count));
  EXPECT_EQ(0, count);
  CXString relation, left, right;
  // Even index 0 is refused as not offered, not as out of range: the layout has no relation
  // operations to offer, although counting its relations succeeds with 0.
  EXPECT_EQ(kcomFailure, database->getIndRelation(0, &relation, &left, &right));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  EXPECT_EQ(0, layout->defineRelation("R", "AssetRecords", "Categories"));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  // Unlike the relations, the catalog properties are answered with success and an empty pack, so a
  // caller gets a pack to work with and need not treat the layout as a special case.
  CInterfacePtr<IPack> properties;
  ASSERT_EQ(1, layout->getCatalogProperties(&properties));
  unsigned items = 9;
  ASSERT_EQ(kcomSuccess, properties->countItems(&items));
  EXPECT_EQ(0u, items);
}

// Every field of both tables as ITable, IFieldProperties and
// IFieldPropertiesPrivate hand it out.
TEST_F(DefaultLayoutTest, EachFieldIsHandedOutAsTheTableDefinesIt) {
  const struct {
    int index;
    const tExpectedField* fields;
    size_t count;
  } tables[] = {{0, kAssetRecordsFields, std::size(kAssetRecordsFields)},
                {1, kCategoriesFields, std::size(kCategoriesFields)}};
  for (const auto& expected : tables) {
    CInterfacePtr<ITablePrivate> made = table(expected.index);
    auto records = queried<ITable>(made, IID_ITable);
    auto properties = queried<IFieldProperties>(made, IID_IFieldProperties);
    auto locked = queried<IFieldPropertiesPrivate>(made, IID_IFieldPropertiesPrivate);
    int count = 0;
    ASSERT_EQ(kcomSuccess, records->countFields(&count));
    // Has to stop the test on a mismatch, since the loop below uses `count` to index the array of
    // expected rows.
    ASSERT_EQ(int(expected.count), count);
    for (int position = 0; position < count; ++position) {
      const tExpectedField& field = expected.fields[position];
      SCOPED_TRACE(field.name);
      // 99 is the indexing of no row, so an answer that was never written cannot pass for a right
      // one.
      unsigned id = 0, indexing = 99;
      CXString name;
      tFieldType type;
      ASSERT_EQ(kcomSuccess, records->getIndField(position, &id, &name, &type));
      EXPECT_EQ(field.id, id);
      EXPECT_EQ(field.name, utf8Of(name));
      EXPECT_EQ(field.type, type.type);
      EXPECT_EQ(field.stringList, utf8Of(type.qualifier));
      ASSERT_EQ(kcomSuccess, records->getIndexing(id, &indexing));
      EXPECT_EQ(field.indexing, indexing);
      // The global ID is asked for through the public interface and through the private one for
      // callers that already hold the lock. The two have to agree with the row and so with each
      // other.
      _GUID guid = NULL_GUID, lockedGUID = NULL_GUID;
      int has = 0, lockedHas = 0;
      ASSERT_EQ(kcomSuccess, properties->getGlobalID(id, &guid, &has));
      ASSERT_EQ(kcomSuccess, locked->getGlobalID_alreadyLocked(id, &lockedGUID, &lockedHas));
      EXPECT_TRUE(has && lockedHas && guid == *field.guid && lockedGUID == *field.guid);
      // The same pair of ways for the additional properties: packs[0] comes from the public
      // interface, packs[1] from the one for locked callers, and both are held against the same
      // row.
      CInterfacePtr<IPack> packs[2];
      ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(id, &packs[0]));
      ASSERT_EQ(kcomSuccess, locked->getFieldAdditionalProperties_alreadyLocked(id, &packs[1]));
      for (IPack* pack : packs) {
        int flags = 0, interpretation = -1;
        ASSERT_EQ(kcomSuccess, pack->getLong("fFlg"_4cc, &flags));
        ASSERT_EQ(kcomSuccess, pack->getLong("fVlI"_4cc, &interpretation));
        EXPECT_EQ(field.flags, flags);
        EXPECT_EQ(field.valueInterpretation, interpretation);
      }
    }
    unsigned id = 0;
    CXString name;
    tFieldType type;
    // `count` is the first position past the end, since the positions run from 0 to count - 1. It
    // has to fail with the out-of-range error.
    EXPECT_EQ(kcomFailure, records->getIndField(count, &id, &name, &type));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  }
}

TEST_F(DefaultLayoutTest, AnUnknownFieldHasNoAnswersButNoErrorEither) {
  CInterfacePtr<ITablePrivate> made = table(0);
  auto records = queried<ITable>(made, IID_ITable);
  auto properties = queried<IFieldProperties>(made, IID_IFieldProperties);
  // An ID that is in neither table of expected fields.
  const unsigned unknown = "Nope"_4cc;
  unsigned flags = 0;
  EXPECT_EQ(kcomFailure, records->getIndexing(unknown, &flags));
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomFailure, properties->getFieldAdditionalProperties(unknown, &pack));
  CXString name;
  int found = 1;
  EXPECT_EQ(kcomFailure, properties->getExternalName(unknown, 0, &name, &found));
  // Read once after the three failed calls above: a field that is not there is answered with
  // kcomFailure alone, and none of the three may leave an error behind.
  EXPECT_EQ(0u, takeError());
  _GUID guid = NULL_GUID;
  // The global ID differs from the other questions: the call succeeds and says through `found`
  // that there is none. A caller therefore has to look at `found` and not at the result alone.
  EXPECT_EQ(kcomSuccess, properties->getGlobalID(unknown, &guid, &found));
  EXPECT_EQ(0, found);
  CInterfacePtr<IPack> global;
  ASSERT_EQ(kcomSuccess, properties->getGlobalAdditionalProperties(&global));
  unsigned items = 9;
  ASSERT_EQ(kcomSuccess, global->countItems(&items));
  EXPECT_EQ(0u, items);
}

TEST_F(DefaultLayoutTest, EachListHandsOutItsValuesInOrderWithTheBuiltInTexts) {
  for (size_t list = 0; list < std::size(kStringLists); ++list) {
    const tExpectedList& expected = kStringLists[list];
    SCOPED_TRACE(expected.name);
    // The lists follow the two record tables, so entry 0 of kStringLists is table 2.
    CInterfacePtr<ITablePrivate> made = table(int(list) + 2);
    auto values = queried<IStringListTable>(made, IID_IStringListTable);
    CXString name;
    ASSERT_EQ(kcomSuccess, values->getName(&name));
    EXPECT_EQ(expected.name, utf8Of(name));
    int valid = 0, count = 0;
    ASSERT_EQ(kcomSuccess, values->isValid(&valid));
    EXPECT_EQ(1, valid);
    ASSERT_EQ(kcomSuccess, values->countEntries(&count));
    ASSERT_EQ(int(expected.ids.size()), count);
    for (int position = 0; position < count; ++position) {
      // `inLanguage` starts at 1 because 0 is expected: the language asked for has no text of its
      // own, so the built-in text is given and the flag has to be cleared to say so.
      int id = -1, inLanguage = 1;
      CXString text;
      ASSERT_EQ(kcomSuccess, values->getIndEntry(position, kUnlocalisedLanguage, &id, &text, &inLanguage));
      EXPECT_EQ(expected.ids[position], id);
      EXPECT_EQ(expected.texts[position], utf8Of(text));
      EXPECT_EQ(0, inLanguage);
    }
    // The positions just before the first entry and just after the last; for "Rating" with its
    // five entries these are -1 and 5.
    for (const int outside : {-1, count}) {
      int id = -7, inLanguage = -7;
      CXString text("untouched");
      EXPECT_EQ(kcomFailure, values->getIndEntry(outside, 0, &id, &text, &inLanguage));
      EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError()) << outside;
    }
  }
}

// The default layout is read-only: every change, search and record
// operation is refused, and nothing else is raised.
TEST_F(DefaultLayoutTest, ChangesSearchesAndRecordOperationsAreRefused) {
  CInterfacePtr<ITablePrivate> made = table(0);
  auto records = queried<ITable>(made, IID_ITable);
  auto properties = queried<IFieldProperties>(made, IID_IFieldProperties);
  auto locked = queried<IFieldPropertiesPrivate>(made, IID_IFieldPropertiesPrivate);
  // Table 2 is the "Status" list. The list cases below are called on it, and it also serves as the
  // source table of the refused cloneFrom and copyFrom.
  CInterfacePtr<ITablePrivate> list = table(2);
  auto values = queried<IStringListTable>(list, IID_IStringListTable);
  // These variables are the out-parameters of the calls below. The lambdas capture them by
  // reference, so they have to live until the loop over the cases has ended.
  unsigned count = 0, id = 0, flags = 0;
  int found = 0, newID = 0;
  CXString name, text("X");
  tFieldType type;
  CInterfacePtr<IRecord> record;
  // The calls are wrapped in functions so that building the array runs none of them. Each runs in
  // the loop, where its result and its error code can be checked under its own name.
  const struct {
    const char* operation;
    std::function<tResultCode()> call;
  } cases[] = {
      {"search", [&] { return records->search(nullptr, nullptr); }},
      {"searchAll", [&] { return records->searchAll(nullptr); }},
      {"countRecords", [&] { return records->countRecords(-2, &count); }},
      {"getRecord", [&] { return records->getRecord(1, nullptr, &record); }},
      {"deleteRecord", [&] { return records->deleteRecord(1); }},
      {"setIndexing", [&] { return records->setIndexing("RcNm"_4cc, 1); }},
      {"createField", [&] { return records->createField("Newf"_4cc, name, type); }},
      {"deleteField", [&] { return records->deleteField("RcNm"_4cc); }},
      {"makeNewFieldID", [&] { return records->makeNewFieldID(&id); }},
      {"setExternalName", [&] { return properties->setExternalName("RcNm"_4cc, text, 0); }},
      {"setGlobalID", [&] { return properties->setGlobalID("RcNm"_4cc, g_fidUser); }},
      {"getByGlobalID", [&] { return properties->getByGlobalID(g_fidUser, &id, &name, &type, &flags, &found); }},
      {"getByGlobalID_alreadyLocked",
       [&] { return locked->getByGlobalID_alreadyLocked(g_fidUser, &id, &name, &type, &flags, &found); }},
      {"setGlobalAdditionalProperties", [&] { return properties->setGlobalAdditionalProperties(nullptr); }},
      {"close", [&] { return made->close(); }},
      {"remove", [&] { return made->remove(); }},
      {"cloneFrom", [&] { return made->cloneFrom_alreadyLocked(list); }},
      {"copyFrom", [&] { return made->copyFrom_alreadyLocked(list, nullptr, nullptr); }},
      {"countRecords_alreadyLocked", [&] { return made->countRecords_alreadyLocked(-2, &count); }},
      {"list close", [&] { return values->close(); }},
      {"list getEntryByID", [&] { return values->getEntryByID(0, 0, &name, &found); }},
      {"list appendEntry", [&] { return values->appendEntry(0, &text, &newID); }},
      {"list deleteEntry", [&] { return values->deleteEntry(0); }},
      {"list startBulkUpdate", [&] { return values->startBulkUpdate(); }},
      {"list repair", [&] { return list->repair_alreadyLocked(nullptr, nullptr); }},
  };
  for (const auto& refused : cases) {
    EXPECT_EQ(kcomFailure, refused.call()) << refused.operation;
    // The code is taken after each call and not once at the end, so an operation that fails with
    // another error shows up by its name.
    EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError()) << refused.operation;
  }
}

// ---- A catalog cloned from the default layout: its string lists first,
// which the string-enumeration fields of its tables need.

class DefaultLayoutCloneTest : public VleTableTest {
 protected:
  void SetUp() override {
    VleTableTest::SetUp();
    // All six lists are cloned before a test touches a record table, because the fields of type 7
    // name these lists in their qualifiers. The steps for each list keep their order: the master
    // table's entry, the list object with its name, load, and only then the clone from the layout.
    for (size_t index = 0; index < std::size(kStringLists); ++index) {
      const char* name = kStringLists[index].name;
      ASSERT_EQ(1, master->createTableEntry(name, 2)) << takeError();
      lists.emplace_back(new CStringListTable(&database, facade()));
      CStringListTable* list = lists.back().get();
      ASSERT_EQ(1, list->setName(name));
      ASSERT_EQ(1, list->load(nullptr));
      ASSERT_EQ(1, list->cloneFrom_alreadyLocked(layoutTable(int(index) + 2))) << takeError();
      // Makes the list known to the test database under its name. What is stored is the address of
      // a member of the list object, so the entry is good only as long as the object in `lists`
      // lives.
      database.stringLists[name] = &list->m_xIStringListTable;
    }
  }
  // Taken down in the reverse order of building: first the database's pointers into the lists,
  // then the lists themselves, and last the base fixture with the database the lists were made
  // with.
  void TearDown() override {
    database.stringLists.clear();
    lists.clear();
    VleTableTest::TearDown();
  }

  // Makes a new layout for each call and gives up its own reference before returning. The table is
  // used after that, so it has to keep alive whatever it needs of the layout.
  static CInterfacePtr<ITablePrivate> layoutTable(int index) {
    CDefaultLayout* layout = new CDefaultLayout;
    CInterfacePtr<ITablePrivate> out;
    EXPECT_EQ(1, layout->getIndTable(index, &out)) << takeError();
    layout->ExternalRelease();
    return out;
  }
  // Tells whether a file of this kind is recorded for the field, as 1 or 0. The file number itself
  // is dropped, since it depends on the catalog and not on the layout.
  int indexFile(const char* tableName, unsigned field, unsigned kind) {
    int lf = -1, found = 0;
    EXPECT_EQ(1, master->getSimpleIndexFile(tableName, field, kind, &lf, &found));
    return found;
  }

  // The lists count their references, so the unique_ptr gives up its reference through
  // ExternalRelease instead of deleting the object.
  struct ListRelease {
    void operator()(CStringListTable* list) const { list->ExternalRelease(); }
  };
  // In the order of kStringLists, so that lists[n] is the clone of entry n.
  std::vector<std::unique_ptr<CStringListTable, ListRelease>> lists;
};

TEST_F(DefaultLayoutCloneTest, EachStringListTakesTheValueIDsAndTheBuiltInTexts) {
  for (size_t index = 0; index < std::size(kStringLists); ++index) {
    const tExpectedList& expected = kStringLists[index];
    SCOPED_TRACE(expected.name);
    CStringListTable* list = lists[index].get();
    int count = 0;
    ASSERT_EQ(1, list->countEntries(&count));
    // Stops the test on a mismatch, because the loop below indexes the expected IDs and texts by
    // position.
    ASSERT_EQ(int(expected.ids.size()), count);
    for (int position = 0; position < count; ++position) {
      int id = -1, inLanguage = 0;
      CXString text;
      ASSERT_EQ(1, list->getIndEntry(position, 0, &id, &text, &inLanguage)) << takeError();
      EXPECT_EQ(expected.ids[position], id);
      EXPECT_EQ(expected.texts[position], utf8Of(text));
    }
  }
}

TEST_F(DefaultLayoutCloneTest, ARecordTableTakesEveryFieldWithItsPropertiesAndIndexFiles) {
  const struct {
    int index;
    const char* name;
    const tExpectedField* fields;
    size_t count;
  } tables[] = {{0, "AssetRecords", kAssetRecordsFields, std::size(kAssetRecordsFields)},
                {1, "Categories", kCategoriesFields, std::size(kCategoriesFields)}};
  for (const auto& expected : tables) {
    SCOPED_TRACE(expected.name);
    // The entry in the master table comes first; the table is then loaded under that name and
    // filled by the clone.
    ASSERT_EQ(1, master->createTableEntry(expected.name, 1)) << takeError();
    tVleTable clone = loadedTable(expected.name);
    ASSERT_EQ(1, clone->cloneFrom_alreadyLocked(layoutTable(expected.index))) << takeError();
    for (size_t position = 0; position < expected.count; ++position) {
      const tExpectedField& field = expected.fields[position];
      SCOPED_TRACE(field.name);
      CXString name;
      tFieldType type;
      ASSERT_EQ(1, master->getField(expected.name, field.id, &name, &type)) << takeError();
      EXPECT_EQ(field.name, utf8Of(name));
      EXPECT_EQ(field.type, type.type);
      EXPECT_EQ(field.stringList, utf8Of(type.qualifier));
      unsigned indexing = 99;
      ASSERT_EQ(1, master->getSimpleIndexing(expected.name, field.id, &indexing));
      EXPECT_EQ(field.indexing, indexing);
      EXPECT_EQ(field.indexing & 1 ? 1 : 0, indexFile(expected.name, field.id, 1));
      // Traced for three values: 11 has bits 2 and 8, so a file of kind 10 is expected; 3 has bit
      // 2 without 8, so kind 2 is expected; 1 lacks bit 2, so kind 2 is looked up and must not be
      // there.
      EXPECT_EQ(field.indexing & 2 ? 1 : 0, indexFile(expected.name, field.id, field.indexing & 8 ? 10 : 2));
      _GUID guid = NULL_GUID;
      int has = 0;
      ASSERT_EQ(1, master->getGlobalID(expected.name, field.id, &guid, &has));
      EXPECT_TRUE(has && guid == *field.guid);
      CInterfacePtr<IPack> additional;
      int flags = 0, interpretation = -1;
      ASSERT_EQ(1, master->getFieldAdditionalProperties(expected.name, field.id, &additional)) << takeError();
      ASSERT_EQ(kcomSuccess, additional->getLong("fFlg"_4cc, &flags));
      ASSERT_EQ(kcomSuccess, additional->getLong("fVlI"_4cc, &interpretation));
      EXPECT_EQ(field.flags, flags);
      EXPECT_EQ(field.valueInterpretation, interpretation);
    }
    // The clone is closed before the next round creates and loads the second table in the same
    // catalog.
    ASSERT_EQ(1, clone->close());
  }
}

}  // namespace
