// The cataloger's own fields as plug-ins see them: the interfaces answered
// with and without category support, the two tables, the cached category
// support and the columns of the table fields.

#include "CatalogerFieldSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "uStringUtils.h"

namespace {

// A failed creation is only recorded as a test failure, and the pointer that comes back may then
// be null. A caller that goes on to dereference it should assert on it first.
CInterfacePtr<IFieldSupport> supportOf(int categorySupport, tLayoutTable table) {
  CInterfacePtr<IFieldSupport> support;
  // The new object's reference lands directly in the smart pointer, which releases it later, so no
  // Release belongs here.
  EXPECT_EQ(1, CCatalogerFieldSupport::newObject(categorySupport, table, IID_IFieldSupport,
                                                 reinterpret_cast<void**>(&support)));
  return support;
}

// Reports only whether the interface is answered. The reference that a successful query adds is
// given back at once, so asking leaves the object's count as it was.
tResultCode query(IUnknown* object, const _GUID& iid) {
  IUnknown* answered = nullptr;
  const tResultCode result = object->QueryInterface(iid, reinterpret_cast<void**>(&answered));
  // The pointer starts null, so a refusal that leaves it untouched releases nothing.
  if (answered) answered->Release();
  return result;
}

// Asks twice: without a buffer for the number of columns, then with a buffer of exactly that size.
// A field without columns gives 0 and an empty vector, and both calls must still succeed.
std::vector<_GUID> columnsOf(IFieldSupport* support, const _GUID& field) {
  CInterfacePtr<IFieldSupport5> five;
  EXPECT_EQ(kcomSuccess, support->QueryInterface(IID_IFieldSupport5, reinterpret_cast<void**>(&five)));
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, five->getTableFieldUIDs(field, nullptr, &count));
  std::vector<_GUID> columns(count);
  // The count is passed in again, still holding the size of the buffer from the first call.
  EXPECT_EQ(kcomSuccess, five->getTableFieldUIDs(field, columns.data(), &count));
  return columns;
}

}  // namespace

// Without category support ICategoryFieldSupport is refused through every
// part; with it, every part answers it.
TEST(CatalogerFieldSupport, CategorySupportDecidesTheCategoryInterface) {
  for (int categorySupport : {0, 1}) {
    SCOPED_TRACE(categorySupport);
    CInterfacePtr<IFieldSupport> support = supportOf(categorySupport, kLayoutTableRecords);
    ASSERT_TRUE(support);
    for (const _GUID* iid : {&IID_IFieldSupport, &IID_IFieldSupport2, &IID_IFieldSupport4, &IID_IFieldSupport5})
      EXPECT_EQ(kcomSuccess, query(support, *iid));
    // A second interface of the same object, so that the category question below is put to two
    // different parts and not just to the one newObject returned.
    CInterfacePtr<IFieldSupport5> five;
    ASSERT_EQ(kcomSuccess, support->QueryInterface(IID_IFieldSupport5, reinterpret_cast<void**>(&five)));
    const tResultCode expected = categorySupport ? kcomSuccess : kcomNoInterface;
    EXPECT_EQ(expected, query(support, IID_ICategoryFieldSupport));
    EXPECT_EQ(expected, query(five, IID_ICategoryFieldSupport));
  }
  // Starts non-null so that the null check below proves that a refused creation clears its output.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(0, CCatalogerFieldSupport::newObject(0, kLayoutTableRecords, IID_ICategoryFieldSupport, &none));
  EXPECT_EQ(nullptr, none);
}

// The two tables: their sizes and a few rows of each kind.
TEST(CatalogerFieldSupport, TablesListTheCatalogersOwnFields) {
  // One expected row. The values are the enumeration's IDs in index order; an empty list means
  // that the field must report a count of 0.
  struct tRow {
    tLayoutTable table;
    const _GUID* field;
    unsigned type, flags, interpretation;
    std::vector<unsigned> values;
  };
  // The order of the values matters: index 2 of the category type must give 24 and index 3 must
  // give 8, so a support that sorted its values would fail.
  const tRow rows[] = {
      {kLayoutTableRecords, &g_fidAnnotation, 8, 0x29, 0, {}},
      {kLayoutTableRecords, &g_fidRecordName, 0, 0x22F, 0, {}},
      {kLayoutTableRecords, &g_fidContainedAssets, 5, 0x51, 0, {}},
      {kLayoutTableRecords, &g_fidRating, 7, 0x2B, 9, {1, 2, 3, 4, 5}},
      {kLayoutTableRecords, &g_fidUserUniqueIdentifier, 0, 0x2, 10, {}},
      {kLayoutTableRecords, &g_fidAssetURLEnabled, 1, 0x0, 0, {}},
      {kLayoutTableCategories, &g_fidCategoryName, 0, 0x2F, 0, {}},
      {kLayoutTableCategories, &g_fidCategoryType, 7, 0x28, 0, {0, 4, 24, 8, 40, 64}},
      {kLayoutTableCategories, &g_fidCategoryFolderReference, 5, 0x28, 1, {}},
  };
  for (const tRow& row : rows) {
    CInterfacePtr<IFieldSupport> support = supportOf(0, row.table);
    CInterfacePtr<IFieldSupport2> two;
    CInterfacePtr<IFieldSupport4> four;
    ASSERT_EQ(kcomSuccess, support->QueryInterface(IID_IFieldSupport2, reinterpret_cast<void**>(&two)));
    ASSERT_EQ(kcomSuccess, support->QueryInterface(IID_IFieldSupport4, reinterpret_cast<void**>(&four)));
    // 99 is no expected value in the rows, so an output that a call leaves unwritten fails its
    // comparison instead of passing by chance, as a 0 could.
    unsigned type = 99, flags = 99, interpretation = 99, count = 99;
    EXPECT_EQ(kcomSuccess, support->getFieldType(*row.field, &type));
    EXPECT_EQ(kcomSuccess, two->getFieldFlags(*row.field, &flags));
    EXPECT_EQ(kcomSuccess, four->getValueInterpretation(*row.field, &interpretation));
    EXPECT_EQ(kcomSuccess, support->countStringEnumValues(*row.field, &count));
    std::vector<unsigned> values;
    for (unsigned i = 0; i < count; ++i) {
      unsigned value = 0;
      int found = 0;
      unsigned short* name = nullptr;
      ASSERT_EQ(kcomSuccess, support->getIndStringEnumValue(*row.field, 0, i, &value, &name, &found));
      // The name belongs to the caller once it is found, so it is disposed of here. The value is
      // recorded whether or not a name was found.
      if (found) uStringDispose(name);
      values.push_back(value);
    }
    EXPECT_EQ(row.type, type);
    EXPECT_EQ(row.flags, flags);
    EXPECT_EQ(row.interpretation, interpretation);
    EXPECT_EQ(row.values, values);
  }
  // The field at index 0 is checked along with the size, which ties the start of the index order
  // to a known field.
  for (auto [table, size, first] : {std::tuple{kLayoutTableRecords, 50u, &g_fidAnnotation},
                                    std::tuple{kLayoutTableCategories, 17u, &g_fidCategoryName}}) {
    CInterfacePtr<IFieldSupport> support = supportOf(0, table);
    unsigned count = 0;
    _GUID field = {};
    EXPECT_EQ(kcomSuccess, support->countFields(&count));
    EXPECT_EQ(size, count);
    EXPECT_EQ(kcomSuccess, support->getIndFieldID(0, &field));
    EXPECT_TRUE(field == *first);
  }
}

// The category support is made once and handed out again; it describes
// the category table and keeps the flag.
TEST(CatalogerFieldSupport, CategoryFieldSupportIsMadeOnce) {
  // Created with the flag on, since the query for the category interface would otherwise be
  // refused.
  CInterfacePtr<IFieldSupport> support = supportOf(1, kLayoutTableRecords);
  CInterfacePtr<ICategoryFieldSupport> categories;
  ASSERT_EQ(kcomSuccess, support->QueryInterface(IID_ICategoryFieldSupport, reinterpret_cast<void**>(&categories)));
  CInterfacePtr<IFieldSupport> first, second;
  ASSERT_EQ(kcomSuccess, categories->getCategoryFieldSupport(&first));
  ASSERT_EQ(kcomSuccess, categories->getCategoryFieldSupport(&second));
  // Both references are still held here, so equal addresses mean one shared object and not a new
  // one made in freed memory.
  EXPECT_EQ(static_cast<IFieldSupport*>(first), static_cast<IFieldSupport*>(second));
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, first->countFields(&count));
  // 17 is the size of the category table; the support it was obtained from describes the 50 record
  // fields.
  EXPECT_EQ(17u, count);
  EXPECT_EQ(kcomSuccess, query(first, IID_ICategoryFieldSupport));
}

// The columns of the three table fields, in their order.
TEST(CatalogerFieldSupport, TableFieldsListTheirColumnsInOrder) {
  CInterfacePtr<IFieldSupport> support = supportOf(0, kLayoutTableRecords);
  // The last column is itself a table field, whose own columns are the next list.
  const std::vector<_GUID> thread = {g_fidCreationDate,    g_fidUserUniqueIdentifier,   g_fidPageNumber,
                                     g_fidUserCommentType, g_fidUserCommentCoordinates, g_fidUserCommentThreadComment};
  const std::vector<_GUID> comment = {g_fidModificationDate, g_fidUserUniqueIdentifier, g_fidUserCommentRepliedOn,
                                      g_fidComments};
  const std::vector<_GUID> usage = {g_fidDate, g_fidUserUniqueIdentifier, g_fidAssetUsage,
                                    g_fidAssetUsageAdditionalInformation};
  // Comparing whole vectors checks number and order together, so two swapped columns fail as a
  // missing one does.
  EXPECT_TRUE(thread == columnsOf(support, g_fidUserCommentThread));
  EXPECT_TRUE(comment == columnsOf(support, g_fidUserCommentThreadComment));
  EXPECT_TRUE(usage == columnsOf(support, g_fidAssetUsageHistory));
  // A plain field is no error: both calls in columnsOf must succeed with a count of 0.
  EXPECT_TRUE(columnsOf(support, g_fidRecordName).empty());
}
