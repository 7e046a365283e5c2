// The field sorter (FieldSorter.h) over the collections of two real
// catalogs with the default layout: ordinals shared by equal values across
// catalogs and kept current by item changes, comparisons with and without
// the tie-break, the one-field ordinals, and the record-ID and catalog-name
// fields, which compare without an index.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FieldSorter.h"
#include "SortCatalogsTestSupport.h"
#include "VlDBEngineErrors.h"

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

}  // namespace
