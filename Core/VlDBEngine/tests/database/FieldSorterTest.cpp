// The field sorter (FieldSorter.h) over the collections of two real
// catalogs with the default layout: ordinals shared by equal values across
// catalogs and kept current by item changes, comparisons with and without
// the tie-break, the one-field ordinals, the record-ID and catalog-name
// fields, which compare without an index, and string enumerations, whose
// value lists the catalogs' layouts would give.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/CollectionSorting.h"
#include "database/CommonCollectionParts.h"
#include "schema/EnumListTableTestSupport.h"
#include "database/FieldSorter.h"
#include "ICollectionPrivate.h"
#include "database/SortCatalogsTestSupport.h"
#include "common/VlDBEngineErrors.h"

namespace {

struct SorterRelease {
  void operator()(CFieldSorter* sorter) const { sorter->Release(); }
};
typedef std::unique_ptr<CFieldSorter, SorterRelease> tSorter;

class FieldSorterTest : public SortCatalogsTest {
 protected:
  // A sorter of `field` over both catalogs.
  tSorter sorterOf(const _GUID& field, int32 direction = 0) {
    CFieldSorter* made = nullptr;
    EXPECT_EQ(1, CFieldSorter::newObject(tempFile, field, direction, &made));
    tSorter sorter(made);
    for (const SortedCatalog& one : catalogs) {
      EXPECT_EQ(1, sorter->addCollection(one.id, one.collection, nullptr)) << takeError();
    }
    return sorter;
  }
  // The ordinal of record `recordID` of catalog `catalogIndex`, 0 for none.
  int ordinalOf(CFieldSorter* sorter, size_t catalogIndex, int32 recordID) {
    int found = 0, ordinal = 0;
    EXPECT_EQ(1, sorter->getSortOrder(item(catalogIndex, recordID), &found, &ordinal)) << takeError();
    return found ? ordinal : 0;
  }
  std::vector<int> allOrdinals(CFieldSorter* sorter) {
    return {ordinalOf(sorter, 0, 1), ordinalOf(sorter, 0, 2), ordinalOf(sorter, 0, 3), ordinalOf(sorter, 1, 1),
            ordinalOf(sorter, 1, 2)};
  }
  int compared(CFieldSorter* sorter, tItemIdentifier a, tItemIdentifier b, int noTieBreak = 0) {
    int result = 99;
    EXPECT_EQ(1, sorter->compare(a, b, noTieBreak, &result)) << takeError();
    return result;
  }
};

TEST_F(FieldSorterTest, EqualValuesShareOneOrdinalAcrossCatalogs) {
  tSorter sorter = sorterOf(g_fidPixelX);
  ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
  // 5 -> 1, 7 -> 2 in both catalogs, 9 -> 3; the record without a value
  // has none.
  EXPECT_EQ((std::vector<int>{1, 2, 0, 2, 3}), allOrdinals(sorter.get()));
  unsigned withValues = 0;
  EXPECT_EQ(1, sorter->countItemsWithValues(&withValues));
  EXPECT_EQ(4u, withValues);
  CXString name;
  EXPECT_EQ(1, sorter->getFieldName(&name));
  EXPECT_STREQ("HorizontalPixels", name.getCharBuf());
}

TEST_F(FieldSorterTest, ItemChangesKeepTheOrdinalsInValueOrder) {
  tSorter sorter = sorterOf(g_fidPixelX);
  ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
  // 6 goes between 5 and 7: 7 and 9 move up; 10 comes after all.
  ASSERT_EQ(1, sorter->itemAdded(catalogs[1].id, 10, recordWith(6))) << takeError();
  EXPECT_EQ((std::vector<int>{1, 3, 0, 3, 4}), allOrdinals(sorter.get()));
  EXPECT_EQ(2, ordinalOf(sorter.get(), 1, 10));
  ASSERT_EQ(1, sorter->itemAdded(catalogs[0].id, 11, recordWith(10))) << takeError();
  EXPECT_EQ(5, ordinalOf(sorter.get(), 0, 11));
  // An equal value takes the ordinal it meets.
  ASSERT_EQ(1, sorter->itemAdded(catalogs[0].id, 12, recordWith(9))) << takeError();
  EXPECT_EQ(4, ordinalOf(sorter.get(), 0, 12));
  // An update moves the item to its new value's ordinal; a deletion
  // leaves a gap, and the record without a value stays without one.
  ASSERT_EQ(1, sorter->itemUpdated(catalogs[0].id, 1, recordWith(5), recordWith(9))) << takeError();
  EXPECT_EQ(4, ordinalOf(sorter.get(), 0, 1));
  ASSERT_EQ(1, sorter->itemDeleted(catalogs[1].id, 10, recordWith(6))) << takeError();
  EXPECT_EQ(0, ordinalOf(sorter.get(), 1, 10));
  ASSERT_EQ(1, sorter->itemAdded(catalogs[1].id, 13, recordWith(kNoValue))) << takeError();
  EXPECT_EQ(0, ordinalOf(sorter.get(), 1, 13));
  unsigned withValues = 0;
  EXPECT_EQ(1, sorter->countItemsWithValues(&withValues));
  EXPECT_EQ(6u, withValues);
  // A new preparation numbers the values afresh without gaps: 7, 9, 10.
  ASSERT_EQ(1, sorter->addCollection(catalogs[1].id, catalogs[1].collection, nullptr)) << takeError();
  ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
  EXPECT_EQ((std::vector<int>{2, 1, 0, 1, 2}), allOrdinals(sorter.get()));
}

TEST_F(FieldSorterTest, ComparisonsFollowTheValueThenCatalogAndRecordInEitherDirection) {
  const struct {
    int32 direction;
    tItemIdentifier a, b;
    int noTieBreak;
    int sign;
  } cases[] = {
      {0, {0, 1}, {0, 2}, 0, -1},  // 5 before 7
      {1, {0, 1}, {0, 2}, 0, 1},   // descending: 7 before 5
      {0, {0, 2}, {1, 1}, 1, 0},   // 7 and 7 tie without the tie-break
      {0, {0, 2}, {1, 1}, 0, -1},  // ... and go by catalog with it
      {1, {0, 2}, {1, 1}, 0, 1},   // ... reversed in descending order
      {0, {0, 3}, {1, 2}, 0, 1},   // no value after 9
      {1, {0, 3}, {0, 1}, 0, 1},   // no value after 5 also descending
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.a.catalogID << ":" << c.a.recordID << " "
                                    << c.b.catalogID << ":" << c.b.recordID << " " << c.noTieBreak);
    tSorter sorter = sorterOf(g_fidPixelX, c.direction);
    ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
    const int result = compared(sorter.get(), item(size_t(c.a.catalogID), c.a.recordID),
                                item(size_t(c.b.catalogID), c.b.recordID), c.noTieBreak);
    EXPECT_EQ(c.sign, (result > 0) - (result < 0));
  }
}

TEST_F(FieldSorterTest, OneFieldOrdinalsFoldTheDirectionAndPutItemsWithoutAValueLast) {
  for (const int32 direction : {0, 1}) {
    tSorter sorter = sorterOf(g_fidPixelX, direction);
    ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
    int seven = 0, none = 0, nine = 0;
    ASSERT_EQ(1, sorter->getItemOrdinal(item(0, 2), &seven));
    ASSERT_EQ(1, sorter->getItemOrdinal(item(0, 3), &none));
    ASSERT_EQ(1, sorter->getItemOrdinal(item(1, 2), &nine));
    EXPECT_EQ(direction ? -2 : 2, seven);
    EXPECT_EQ(direction ? 1 : 2147483647, none);
    EXPECT_EQ(direction ? nine < seven : seven < nine, true);
    EXPECT_GT(none, std::max(seven, nine));
  }
}

TEST_F(FieldSorterTest, ChangingTheDirectionTurnsTheComparisonsAround) {
  tSorter sorter = sorterOf(g_fidPixelX);
  ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
  EXPECT_LT(compared(sorter.get(), item(0, 1), item(1, 2)), 0);
  ASSERT_EQ(1, sorter->setSortDirection(1));
  int32 direction = 0;
  EXPECT_EQ(1, sorter->getSortDirection(&direction));
  EXPECT_EQ(1, direction);
  EXPECT_GT(compared(sorter.get(), item(0, 1), item(1, 2)), 0);
}

TEST_F(FieldSorterTest, EqualRecordIDsOfTwoCatalogsOrderByCatalogOnlyWithTheTieBreak) {
  for (const int32 direction : {0, 1}) {
    tSorter sorter = sorterOf(g_fidRecordID, direction);
    ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
    const int sign = direction ? -1 : 1;
    EXPECT_EQ(-sign, compared(sorter.get(), item(1, 1), item(0, 2)));
    EXPECT_EQ(0, compared(sorter.get(), item(0, 1), item(1, 1), 1));
    EXPECT_EQ(catalogs[0].id < catalogs[1].id ? -sign : sign, compared(sorter.get(), item(0, 1), item(1, 1)));
  }
}

TEST_F(FieldSorterTest, CatalogNamesOrderWithoutRegardToCase) {
  const struct {
    const char *first, *second;
    int sign;  // of catalog 0 against catalog 1
  } cases[] = {
      {"alpha", "Bravo", -1},
      {"Bravo", "alpha", 1},
      // Names that tie keep the order in which the catalogs came.
      {"bravo", "Bravo", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    ASSERT_EQ(1, catalogs[0].database->setName(CXString(c.first))) << takeError();
    ASSERT_EQ(1, catalogs[1].database->setName(CXString(c.second))) << takeError();
    tSorter sorter = sorterOf(g_fidCatalogName);
    EXPECT_EQ(c.sign, compared(sorter.get(), item(0, 5), item(1, 5), 1));
    // Items of one catalog fall back to their record IDs.
    EXPECT_EQ(-1, compared(sorter.get(), item(0, 4), item(0, 5)));
    EXPECT_EQ(0, compared(sorter.get(), item(0, 4), item(0, 5), 1));
    ASSERT_EQ(1, sorter->removeCollection(catalogs[1].id, catalogs[1].collection));
    int result = 0;
    EXPECT_EQ(0, sorter->compare(item(0, 1), item(1, 1), 0, &result));
    EXPECT_EQ(kdbeErrNoSortIndex, takeError());
  }
}

// ---- String enumerations

// A catalog's collection whose sort index clones read the value list of
// "ColorMode" that the test gives, as an open catalog's layout would; the
// real collection tells its database and table.
class EnumCollection : public ICollection, public ICollectionPrivate {
 public:
  EnumCollection(ICollection* collection, std::vector<int> recordIDs, std::vector<int> order)
      : m_ids(std::move(recordIDs)) {
    EXPECT_EQ(kcomSuccess, collection->QueryInterface(IID_ICollectionPrivate, reinterpret_cast<void**>(&m_private)));
    EXPECT_EQ(kcomSuccess, m_private->getITable(&m_table));
    CInterfacePtr<ITableBrowsing> own;
    CInterfacePtr<ITableBrowsingPrivate> part;
    EXPECT_EQ(kcomSuccess, m_table->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&own)));
    EXPECT_EQ(kcomSuccess, m_table->QueryInterface(IID_ITableBrowsingPrivate, reinterpret_cast<void**>(&part)));
    list = std::make_unique<EnumListTable>(own, part, fieldID(g_fidColorMode), std::move(order));
  }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_ICollection) *out = static_cast<ICollection*>(this);
    if (iid == IID_ICollectionPrivate) *out = static_cast<ICollectionPrivate*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  // The field sorter asks nothing of the collection's items.
#define ENUM_COLLECTION_UNUSED(name, parameters, arguments) \
  tResultCode name parameters override { return kcomNotImplemented; }
  COLLECTION_ICOLLECTION_OPERATIONS(ENUM_COLLECTION_UNUSED)
  COLLECTION_ICOLLECTIONPRIVATE_ITEM_OPERATIONS(ENUM_COLLECTION_UNUSED)
#undef ENUM_COLLECTION_UNUSED
  tResultCode getIDatabase(IDatabase** database) override { return m_private->getIDatabase(database); }
  tResultCode getITable(ITable** table) override { return m_private->getITable(table); }
  tResultCode getRecordsByID(const int32*, int32, IIDList*, IRecord**) override { return kcomNotImplemented; }

  // As the collection builds it, over the table with the value list.
  tResultCode cloneCollectionFieldSorting(const _GUID& field, ITempFile* target,
                                          CCollectionSorting** sorting) override {
    CInterfacePtr<IIDList> ids;
    CCollectionSorting* made = nullptr;
    if (comFailed(createMemIDListInstanceFromIDs(m_ids.data(), unsigned(m_ids.size()), &ids)) ||
        !CCollectionSorting::newObject(target, fieldID(field), &made)) {
      return kcomFailure;
    }
    if (!made->sortIDs(list.get(), ids)) {
      made->Release();
      return kcomFailure;
    }
    *sorting = made;
    return kcomSuccess;
  }

  std::unique_ptr<EnumListTable> list;

 private:
  unsigned fieldID(const _GUID& field) {
    CInterfacePtr<IFieldProperties> fields;
    unsigned id = 0;
    int found = 0;
    EXPECT_EQ(kcomSuccess, m_table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&fields)));
    EXPECT_EQ(kcomSuccess, fields->getByGlobalID(field, &id, nullptr, nullptr, nullptr, &found));
    return id;
  }

  CInterfacePtr<ICollectionPrivate> m_private;
  CInterfacePtr<ITable> m_table;
  std::vector<int> m_ids;
};

// "ColorMode" values (value IDs) of the records: catalog 0 holds 5, 3 and
// none, catalog 1 holds 3 and 9. Catalog 0 lists its values as 5 "b", 3
// "a", catalog 1 as 3 "B", 9 "c".
class StringEnumSorterTest : public FieldSorterTest {
 protected:
  void SetUp() override {
    FieldSorterTest::SetUp();
    setColors(0, {5, 3, kNoValue});
    setColors(1, {3, 9});
    enums.push_back(
        std::make_unique<EnumCollection>(catalogs[0].collection, std::vector<int>{1, 2, 3}, std::vector<int>{5, 3}));
    enums.back()->list->names = {{5, "b"}, {3, "a"}};
    enums.push_back(
        std::make_unique<EnumCollection>(catalogs[1].collection, std::vector<int>{1, 2}, std::vector<int>{3, 9}));
    enums.back()->list->names = {{3, "B"}, {9, "c"}};
  }
  void TearDown() override {
    enums.clear();
    FieldSorterTest::TearDown();
  }

  void setColors(size_t catalogIndex, const std::vector<int>& values) {
    CInterfacePtr<ITable> table;
    ASSERT_EQ(1, catalogs[catalogIndex].database->getTable("AssetRecords", &table)) << takeError();
    unsigned color = 0;
    int found = 0;
    ASSERT_EQ(1, catalogs[catalogIndex].database->getByGlobalID("AssetRecords", g_fidColorMode, &color, &found));
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i] == kNoValue) continue;
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      ASSERT_EQ(kcomSuccess, record->putStringEnum(color, values[i]));
      ASSERT_EQ(kcomSuccess, table->updateRecord(int(i + 1), record, nullptr)) << takeError();
    }
  }
  tSorter colorSorter(tStringEnumSortType first, tStringEnumSortType second, int32 direction = 0) {
    enums[0]->list->listSortType = first;
    enums[1]->list->listSortType = second;
    CFieldSorter* made = nullptr;
    EXPECT_EQ(1, CFieldSorter::newObject(tempFile, g_fidColorMode, direction, &made));
    tSorter sorter(made);
    for (size_t i = 0; i < enums.size(); ++i) {
      EXPECT_EQ(1, sorter->addCollection(catalogs[i].id, enums[i].get(), nullptr)) << takeError();
    }
    return sorter;
  }
  // A record holding value ID `value` of "ColorMode".
  CInterfacePtr<IRecord> colored(size_t catalogIndex, int value) {
    unsigned color = 0;
    int found = 0;
    EXPECT_EQ(1, catalogs[catalogIndex].database->getByGlobalID("AssetRecords", g_fidColorMode, &color, &found));
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putStringEnum(color, value));
    return record;
  }

  std::vector<std::unique_ptr<EnumCollection>> enums;
};

TEST_F(StringEnumSorterTest, TheMergedValueListFollowsTheCatalogsSortTypes) {
  const struct {
    tStringEnumSortType first, second;
    std::vector<int> ordinals;  // of catalog 0 records 1-3, catalog 1 records 1-2
  } cases[] = {
      // Both in list order: b, then B of catalog 1 right after it, a, c.
      {0, 0, {1, 3, 0, 2, 4}},
      // Both by name: a, b, B, c.
      {1, 1, {2, 1, 0, 3, 4}},
      // Mixed: by value ID, then catalog: 3 of 0, 3 of 1, 5, 9.
      {0, 1, {3, 1, 0, 2, 4}},
      {1, 0, {3, 1, 0, 2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
    tSorter sorter = colorSorter(c.first, c.second);
    ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
    EXPECT_EQ(c.ordinals, allOrdinals(sorter.get()));
    unsigned withValues = 0;
    EXPECT_EQ(1, sorter->countItemsWithValues(&withValues));
    EXPECT_EQ(4u, withValues);
  }
}

TEST_F(StringEnumSorterTest, AddedItemsTakeTheirValuesPlaceAndCompareByIt) {
  tSorter sorter = colorSorter(0, 0, 1);
  // Before the first preparation no value has its place.
  EXPECT_EQ(0, sorter->itemAdded(catalogs[1].id, 10, colored(1, 3)));
  EXPECT_EQ(kdbeErrNoSortIndex, takeError());
  ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
  ASSERT_EQ(1, sorter->itemAdded(catalogs[1].id, 11, colored(1, 3))) << takeError();
  EXPECT_EQ(2, ordinalOf(sorter.get(), 1, 11));
  // A value the catalog does not list is no value.
  ASSERT_EQ(1, sorter->itemAdded(catalogs[1].id, 12, colored(1, 5))) << takeError();
  EXPECT_EQ(0, ordinalOf(sorter.get(), 1, 12));
  ASSERT_EQ(1, sorter->itemUpdated(catalogs[0].id, 1, colored(0, 5), colored(0, 3))) << takeError();
  EXPECT_EQ(3, ordinalOf(sorter.get(), 0, 1));
  // Descending: c (4) before a (3) before B (2); no value last.
  EXPECT_LT(compared(sorter.get(), item(1, 2), item(0, 2)), 0);
  EXPECT_LT(compared(sorter.get(), item(0, 2), item(1, 11)), 0);
  EXPECT_GT(compared(sorter.get(), item(1, 12), item(1, 11)), 0);
}

}  // namespace
