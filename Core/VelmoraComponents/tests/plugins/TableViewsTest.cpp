// The plug-ins' views of a table and of a record, over a real engine
// catalog: the category table's fields, names and string-enum values, and
// typed values of records made by the components factory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "plugins/TableFields.h"
#include "plugins/TableRecord.h"
#include "serverroot/MigrationTestSupport.h"
#include "uStringUtils.h"

namespace {

constexpr unsigned kFrench = 3;
constexpr unsigned kNoSuchLanguage = 77;

// A text a view handed out, freed when the test is done with it.
std::string taken(unsigned short* text) {
  const std::string utf8 = text ? utf8Of(CXString(text)) : "<null>";
  if (text) uStringDispose(text);
  return utf8;
}

class TableViews : public MigrationTest {
 protected:
  void SetUp() override {
    MigrationTest::SetUp();
    catalog = newCatalog();
    ASSERT_TRUE(catalog);
    categories = tableOf(catalog, "Categories");
    fields = new CTableFields;
    ASSERT_EQ(1, fields->initialize(catalog, categories));
    ASSERT_EQ(kcomSuccess, fields->ExternalQueryInterface(IID_ITableFields, reinterpret_cast<void**>(&view)));
    fields->ExternalRelease();
  }
  void TearDown() override {
    view = nullptr;
    categories = nullptr;
    MigrationTest::TearDown();
  }

  // A record view over a new empty record.
  CInterfacePtr<ITableRecord> recordView(CInterfacePtr<IRecord>& record) {
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    CTableRecord* const made = new CTableRecord;
    EXPECT_EQ(1, made->initialize(record));
    CInterfacePtr<ITableRecord> answered;
    EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_ITableRecord, reinterpret_cast<void**>(&answered)));
    made->ExternalRelease();
    return answered;
  }

  IDatabase* catalog = nullptr;
  CInterfacePtr<ITable> categories;
  CTableFields* fields = nullptr;
  CInterfacePtr<ITableFields> view;
};

TEST_F(TableViews, FieldsAreTheEnginesWithTheirGUIDsTypesAndNames) {
  int engineCount = 0;
  ASSERT_EQ(kcomSuccess, categories->countFields(&engineCount));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, view->countFields(&count));
  EXPECT_EQ(unsigned(engineCount), count);

  unsigned typeID = 0, type = 0;
  ASSERT_EQ(kcomSuccess, view->getFieldByUID(g_fidCategoryType, &typeID, &type));
  EXPECT_EQ(fieldID(categories, g_fidCategoryType), typeID);
  EXPECT_EQ(7u, type);
  bool listed = false;
  for (unsigned index = 0; index < count; ++index) {
    unsigned id = 0, indexType = 0;
    _GUID guid = {};
    ASSERT_EQ(kcomSuccess, view->getIndField(index, &id, &guid, &indexType)) << index;
    if (id != typeID) continue;
    listed = true;
    EXPECT_EQ(g_fidCategoryType, guid);
    EXPECT_EQ(7u, indexType);
  }
  EXPECT_TRUE(listed);
  EXPECT_EQ(kcomFailure, view->getFieldByUID(g_fidRating, &typeID, &type));

  setExternalName(categories, g_fidCategoryType, kFrench, "Genre");
  int found = 0;
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, view->getFieldName(typeID, kFrench, &found, &name));
  EXPECT_EQ(1, found);
  EXPECT_EQ("Genre", taken(name));
  unsigned short sentinel = 0;
  name = &sentinel;
  found = 1;
  ASSERT_EQ(kcomSuccess, view->getFieldName(typeID, kNoSuchLanguage, &found, &name));
  EXPECT_EQ(0, found);
  EXPECT_EQ(&sentinel, name);

  CInterfacePtr<ITable> table;
  ASSERT_EQ(kcomSuccess, view->QueryInterface(IID_ITable, reinterpret_cast<void**>(&table)));
  EXPECT_EQ(static_cast<ITable*>(categories), static_cast<ITable*>(table));
}

TEST_F(TableViews, StringEnumValuesComeFromTheFieldsListAndOtherFieldsHaveNone) {
  const unsigned typeID = fieldID(categories, g_fidCategoryType), nameID = fieldID(categories, g_fidCategoryName);
  CInterfacePtr<IStringListTable> engineList = listOf(catalog, "Categories", g_fidCategoryType);
  int engineCount = 0;
  ASSERT_EQ(kcomSuccess, engineList->countEntries(&engineCount));
  ASSERT_GT(engineCount, 1);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, view->countStringEnumValues(typeID, &count));
  EXPECT_EQ(unsigned(engineCount), count);
  for (unsigned index : {0u, unsigned(engineCount - 1)}) {
    int engineID = 0, inLanguage = 0, entryID = 0, found = 0;
    CXString engineText;
    ASSERT_EQ(kcomSuccess, engineList->getIndEntry(int(index), 0, &engineID, &engineText, &inLanguage));
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, view->getIndStringEnumValue(typeID, index, &entryID, 0, &found, &text));
    EXPECT_EQ(engineID, entryID);
    EXPECT_EQ(1, found);
    EXPECT_EQ(utf8Of(engineText), taken(text));
  }
  // A string field fails, also right after the string-enum field.
  unsigned short* text = reinterpret_cast<unsigned short*>(&count);
  EXPECT_EQ(kcomFailure, view->getIndStringEnumValue(nameID, 0, nullptr, 0, nullptr, &text));
  EXPECT_EQ(nullptr, text);
  EXPECT_EQ(kcomFailure, view->countStringEnumValues(nameID, &count));
  ASSERT_EQ(kcomSuccess, view->countStringEnumValues(typeID, &count));
}

TEST_F(TableViews, RecordValuesAreReadAndWrittenByFieldID) {
  CInterfacePtr<IRecord> record;
  CInterfacePtr<ITableRecord> values = recordView(record);
  unsigned short text[] = {'N', 'o', 'r', 'd', 0};
  unsigned char bytes[] = {1, 2, 3, 250};
  ASSERT_EQ(kcomSuccess, values->setFieldBooleanValue(1, 1));
  ASSERT_EQ(kcomSuccess, values->setFieldIntegerValue(2, -42));
  ASSERT_EQ(kcomSuccess, values->setFieldEnumValue(3, 5));
  ASSERT_EQ(kcomSuccess, values->setFieldRealValue(4, 2.5));
  ASSERT_EQ(kcomSuccess, values->setFieldDateValue(5, 3000000000u));
  ASSERT_EQ(kcomSuccess, values->setFieldStringValue(6, text));
  ASSERT_EQ(kcomSuccess, values->setFieldBinaryValue(7, bytes, int(sizeof bytes)));

  int flag = 0, integer = 0, enumIndex = 0, size = 0;
  double real = 0;
  unsigned date = 0;
  unsigned short* string = nullptr;
  ASSERT_EQ(kcomSuccess, values->getFieldBooleanValue(1, &flag));
  ASSERT_EQ(kcomSuccess, values->getFieldIntegerValue(2, &integer));
  ASSERT_EQ(kcomSuccess, values->getFieldEnumValue(3, &enumIndex));
  ASSERT_EQ(kcomSuccess, values->getFieldRealValue(4, &real));
  ASSERT_EQ(kcomSuccess, values->getFieldDateValue(5, &date));
  ASSERT_EQ(kcomSuccess, values->getFieldStringValue(6, &string));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(-42, integer);
  EXPECT_EQ(5, enumIndex);
  EXPECT_EQ(2.5, real);
  EXPECT_EQ(3000000000u, date);
  EXPECT_EQ("Nord", taken(string));
  CXString engineText;
  ASSERT_EQ(kcomSuccess, record->getString(6, &engineText));
  EXPECT_EQ("Nord", utf8Of(engineText));

  ASSERT_EQ(kcomSuccess, values->getFieldBinaryValueSize(7, &size));
  EXPECT_EQ(4, size);
  unsigned char read[8] = {};
  ASSERT_EQ(kcomSuccess, values->getFieldBinaryValue(7, read, int(sizeof read), &size));
  EXPECT_EQ(4, size);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), std::vector<unsigned char>(read, read + 4));

  int set = 0;
  ASSERT_EQ(kcomSuccess, values->isFieldValueSet(2, &set));
  EXPECT_EQ(1, set);
  ASSERT_EQ(kcomSuccess, values->isFieldValueSet(9, &set));
  EXPECT_EQ(0, set);
  EXPECT_EQ(kcomFailure, values->getFieldIntegerValue(9, &integer));
  // Clearing a field without a value marks it undefined too.
  ASSERT_EQ(kcomSuccess, values->clearValue(9));
  int undefined = 0;
  ASSERT_EQ(kcomSuccess, record->isEntryUndefined(9, &undefined));
  EXPECT_EQ(1, undefined);

  CInterfacePtr<IRecord> wrapped;
  ASSERT_EQ(kcomSuccess, values->QueryInterface(IID_IRecord, reinterpret_cast<void**>(&wrapped)));
  EXPECT_EQ(static_cast<IRecord*>(record), static_cast<IRecord*>(wrapped));
}

TEST_F(TableViews, APictureReadsBackAsTheImageStored) {
  CInterfacePtr<IPixmap> picture;
  CInterfacePtr<IPixmapOperations> operations;
  ASSERT_EQ(kcomSuccess, createMemoryPixmapInstance(&picture));
  ASSERT_EQ(kcomSuccess, picture->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  ASSERT_EQ(kcomSuccess, operations->setInfo(8, 6, 4));
  std::vector<unsigned char> pixels(6 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 10);
  ASSERT_EQ(kcomSuccess, operations->setPixelsInRect(8, 6, 4, unsigned(pixels.size()), pixels.data(), 0, 0, 6, 4));
  // The stored form is the pixmap's compressed pack, which may lose detail:
  // the image read back is the one that pack holds.
  CInterfacePtr<IPack> compressed;
  CInterfacePtr<IPixmap> decoded;
  ASSERT_EQ(kcomSuccess, operations->compressToPack(&compressed));
  ASSERT_EQ(kcomSuccess, createMemoryPixmapFromPackInstance(compressed, 0, 0, 1, &decoded));
  std::vector<unsigned char> expected(pixels.size());
  ASSERT_EQ(kcomSuccess, decoded->getPixelsInRect(0, 0, 6, 4, unsigned(expected.size()), expected.data()));

  CInterfacePtr<IRecord> record;
  CInterfacePtr<ITableRecord> values = recordView(record);
  ASSERT_EQ(kcomSuccess, values->setFieldPixmapValue(11, picture));
  CInterfacePtr<IPixmap> back;
  ASSERT_EQ(kcomSuccess, values->getFieldPixmapValue(11, &back));
  unsigned depth = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, back->getInfo(&depth, &width, &height));
  EXPECT_EQ(8u, depth);
  EXPECT_EQ(6u, width);
  EXPECT_EQ(4u, height);
  std::vector<unsigned char> read(expected.size());
  ASSERT_EQ(kcomSuccess, back->getPixelsInRect(0, 0, 6, 4, unsigned(read.size()), read.data()));
  EXPECT_EQ(expected, read);

  EXPECT_EQ(kcomFailure, values->getFieldPixmapValue(12, &back));
}

}  // namespace
