// The category assignments of a record table (VleTable.h, CommonTable.h)
// in catalogs of format version 11 (pairs in "RecordCategoryRelations")
// and 12 (the categories field and its index), the announcement of
// changed assignments, the table's first relation and the restoring of
// relation IDs, over real catalogs, relation tables and record tables.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "schema/CategoryIDs.h"
#include "IDListTestSupport.h"
#include "schema/VleIDPairTable.h"
#include "tables/VleTableTestSupport.h"

namespace {

// The ID under which the catalog indexes a record's categories; the record methods take the same
// ID, for example to set the categories undefined.
constexpr unsigned kCategoriesField = 0xFFFFFFFF;

// A relation is reference counted, so the owning pointer gives up its reference with
// ExternalRelease instead of deleting the object, to which database.relations may still hold an
// interface.
struct RelationRelease {
  void operator()(CVleIDPairTable* relation) const { relation->ExternalRelease(); }
};
typedef std::unique_ptr<CVleIDPairTable, RelationRelease> tRelation;

// The fixture's database hands tables and relations out by name from its maps, while `others` and
// `relations` own the objects behind them. A test therefore has to register each table or relation
// that the tested code will look up.
class VleTableCategoriesTest : public VleTableTest {
 protected:
  // The order matters: the maps drop their references first, then the extra tables are closed and
  // released, then the relations, and the base class, whose database and managers they were built
  // on, goes last. A close that fails doesn't fail the test; its error is only taken.
  void TearDown() override {
    database.tables.clear();
    database.relations.clear();
    for (tVleTable& other : others) {
      if (!other->close()) takeError();
    }
    others.clear();
    relations.clear();
    VleTableTest::TearDown();
  }

  // A catalog of format `version` with the record table "AssetRecords"
  // (a title field) holding `records` (ID and categories), loaded as
  // `table`.
  void useAssets(unsigned version, const std::vector<std::pair<int, tIDs>>& records) {
    useVersion(version);
    ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
    ASSERT_EQ(1, master->createField("AssetRecords", kTitle, "Title", tFieldType{0, ""}));
    // The records go into the file before the table is loaded, and no pairs or index entries are
    // made for them here.
    writeTo("AssetRecords", records);
    loadTable("AssetRecords");
  }
  // A record table `name` with records of the given IDs (no categories),
  // loaded and handed out by the database.
  CVleTable* otherTable(const char* name, const tIDs& ids) {
    // EXPECT is used here because a fatal ASSERT only compiles in a function returning void.
    EXPECT_EQ(1, master->createTableEntry(name, 1));
    std::vector<std::pair<int, tIDs>> records;
    for (const int id : ids) records.emplace_back(id, tIDs{});
    writeTo(name, records);
    others.push_back(loadedTable(name));
    CInterfacePtr<ITable> part;
    EXPECT_EQ(kcomSuccess, others.back()->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&part)));
    database.tables[name] = part;  // the table holds its own reference
    return others.back().get();
  }
  // A relation table `name`, handed out by the database.
  CVleIDPairTable* relation(const char* name) {
    EXPECT_EQ(1, master->createTableEntry(name, 3));
    // The owning pointer takes over the reference the object is created with; the map gets one of
    // its own through the interface queried below.
    relations.emplace_back(new CVleIDPairTable(&database, facade(), manager(), tempInterface()));
    CVleIDPairTable* made = relations.back().get();
    EXPECT_EQ(1, made->setName(name));
    EXPECT_EQ(1, made->load(nullptr)) << takeError();
    CInterfacePtr<IIDPairTable> part;
    EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IIDPairTable, reinterpret_cast<void**>(&part)));
    database.relations[name] = part;
    return made;
  }
  // Writes the records straight to a new record file, which the catalog then names as the table's
  // standard records. As this bypasses the table's own methods, a test that needs pairs or a
  // filled index must create them itself.
  void writeTo(const char* name, const std::vector<std::pair<int, tIDs>>& records) {
    int lf = 0;
    CInterfacePtr<IRecordFile> file = recordFile(&lf);
    ASSERT_EQ(1, master->setLogicalFile(name, kStandardRecords, lf));
    for (const auto& [id, categories] : records) {
      CInterfacePtr<IRecord> record = recordWithCategories(categories);
      ASSERT_EQ(kcomSuccess, record->putString(kTitle, "T"));
      CInterfacePtr<IPack> pack;
      ASSERT_EQ(kcomSuccess, record->getDataPack(&pack));
      ASSERT_EQ(kcomSuccess, file->addRecord(id, pack)) << takeError();
    }
  }
  // The return value is checked apart from the list, so a failed lookup can't pass for a record
  // without pairs.
  static tIDs rightsOf(CVleIDPairTable* pairs, int left) {
    CInterfacePtr<IIDList> list;
    EXPECT_EQ(1, pairs->getByLeftID(left, &list)) << takeError();
    return list ? idsOf(list) : tIDs{};
  }
  static tIDs leftsOf(CVleIDPairTable* pairs, int right) {
    CInterfacePtr<IIDList> list;
    EXPECT_EQ(1, pairs->getByRightID(right, &list)) << takeError();
    return list ? idsOf(list) : tIDs{};
  }
  std::vector<unsigned> counts(tIDs categories) {
    // The counts start at 99, so one that the call leaves unwritten isn't mistaken for a real
    // zero.
    std::vector<unsigned> got(categories.size(), 99);
    EXPECT_EQ(1, table->getAssignedRecordCount(categories.data(), unsigned(categories.size()), got.data()))
        << takeError();
    return got;
  }
  // Gives the record the categories `stored` first and lets the table correct it in place, so the
  // result shows whether the table kept, replaced or reduced them.
  tIDs readBack(int id, const tIDs& stored) {
    CInterfacePtr<IRecord> record = recordWithCategories(stored);
    EXPECT_EQ(1, table->getAssignedCategories(record, id)) << takeError();
    return categoriesOf(record);
  }

  // The raw pointers returned by otherTable and relation stay valid until TearDown empties these
  // two vectors.
  std::vector<tVleTable> others;
  std::vector<tRelation> relations;
};

// ---- Format version 11: pairs beside the records

TEST_F(VleTableCategoriesTest, AnOlderCatalogKeepsTheAssignmentsAsPairsAndReadsThemBack) {
  useAssets(11, {{3, {}}, {4, {}}});
  CVleIDPairTable* pairs = relation("RecordCategoryRelations");
  ASSERT_EQ(1, table->addAssignedCategories(recordWithCategories({9, 5}), 3)) << takeError();
  ASSERT_EQ(1, table->addAssignedCategories(recordWithCategories({5}), 4)) << takeError();
  EXPECT_EQ((tIDs{5, 9}), rightsOf(pairs, 3));

  // The pairs stand for the record, whatever it carries.
  EXPECT_EQ((tIDs{5, 9}), readBack(3, {7}));
  // Record 8 has no pairs, so the 7 it carries is replaced by nothing.
  EXPECT_EQ(tIDs{}, readBack(8, {7}));

  int stripped = 1;
  ASSERT_EQ(1, table->databaseIsStripped(&stripped));
  ASSERT_EQ(0, stripped);
  // Category 0 asks for all records: there are 2, although three pairs exist. Category 5 is on
  // records 3 and 4, category 9 on record 3 only, and 6 on none.
  EXPECT_EQ((std::vector<unsigned>{2, 2, 1, 0}), counts({0, 5, 9, 6}));

  ASSERT_EQ(1, table->removeCategoryAssignments(5)) << takeError();
  EXPECT_EQ(tIDs{}, leftsOf(pairs, 5));
  EXPECT_EQ((tIDs{9}), rightsOf(pairs, 3));
  // A category that no record carries.
  EXPECT_EQ(1, table->removeCategoryAssignments(77)) << takeError();
}

TEST_F(VleTableCategoriesTest, AnUpdateTouchesThePairsOnlyWhenItNamesTheCategories) {
  useAssets(11, {{3, {}}});
  CVleIDPairTable* pairs = relation("RecordCategoryRelations");
  ASSERT_EQ(1, table->addAssignedCategories(recordWithCategories({5, 9}), 3)) << takeError();

  // This record changes the title and doesn't mention the categories, so the pairs must survive
  // the update.
  CInterfacePtr<IRecord> unrelated = recordWithCategories({});
  ASSERT_EQ(kcomSuccess, unrelated->putString(kTitle, "New"));
  ASSERT_EQ(1, table->updateAssignedCategories(unrelated, 3)) << takeError();
  EXPECT_EQ((tIDs{5, 9}), rightsOf(pairs, 3));

  // Named categories replace the old ones and aren't merged with them: {5, 9} becomes {2}.
  ASSERT_EQ(1, table->updateAssignedCategories(recordWithCategories({2}), 3)) << takeError();
  EXPECT_EQ((tIDs{2}), rightsOf(pairs, 3));

  // Setting the field undefined does name it, unlike leaving it out, and so removes the pairs.
  CInterfacePtr<IRecord> cleared = recordWithCategories({});
  ASSERT_EQ(kcomSuccess, cleared->setEntryUndefined(kCategoriesField));
  ASSERT_EQ(1, table->updateAssignedCategories(cleared, 3)) << takeError();
  EXPECT_EQ(tIDs{}, rightsOf(pairs, 3));

  ASSERT_EQ(1, table->addAssignedCategories(recordWithCategories({1}), 3)) << takeError();
  ASSERT_EQ(1, table->removeAssignedCategories(3)) << takeError();
  EXPECT_EQ(tIDs{}, rightsOf(pairs, 3));
}

TEST_F(VleTableCategoriesTest, OnlyAssetRecordsHaveAssignments) {
  useVersion(11);
  ASSERT_EQ(1, master->createTableEntry("Photos", 1));
  defineFields("Photos");
  loadTable();
  // The relation is there to be found, so the missing pairs below are due to the table, which
  // isn't "AssetRecords".
  CVleIDPairTable* pairs = relation("RecordCategoryRelations");
  ASSERT_EQ(1, table->addAssignedCategories(recordWithCategories({5}), 3)) << takeError();
  EXPECT_EQ(tIDs{}, rightsOf(pairs, 3));
  EXPECT_EQ((tIDs{7}), readBack(3, {7}));
}

TEST_F(VleTableCategoriesTest, AnOlderCatalogWithoutItsRelationFails) {
  // No relation is registered with the database, so the table has nowhere to store the pair and
  // the call must report an error.
  useAssets(11, {});
  EXPECT_EQ(0, table->addAssignedCategories(recordWithCategories({5}), 3));
  EXPECT_EQ(8024u, takeError());
}

// ---- Format version 12: the categories field and its index

TEST_F(VleTableCategoriesTest, ANewerCatalogCountsTheAssignmentsInTheCategoriesIndex) {
  useAssets(16, {{1, {5, 9}}, {2, {5}}, {3, {}}});
  // The catalog indexes the categories as it defines them: a sort index.
  ASSERT_EQ(1, table->close());
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kCategoriesField, kSortIndex)) << takeError();
  loadTable("AssetRecords");
  otherTable("Categories", {5, 9});
  int canceled = 0;
  // The records were written past the table, so the index has to be built from them before it can
  // be counted.
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();
  // All 3 records count for category 0, including record 3, which has no categories. Category 5 is
  // on records 1 and 2, 9 on record 1, and 4 on none.
  EXPECT_EQ((std::vector<unsigned>{3, 2, 1, 0}), counts({0, 5, 9, 4}));

  ASSERT_EQ(1, table->removeCategoryAssignments(9)) << takeError();
  // Record 1 loses only category 9 and still counts for 5.
  EXPECT_EQ((std::vector<unsigned>{2, 0}), counts({5, 9}));
  // Only "Categories" removes assigned records, and it has no such index.
  ASSERT_EQ(1, table->removeAssignedRecords(5)) << takeError();
  EXPECT_EQ((std::vector<unsigned>{2}), counts({5}));
  ASSERT_EQ(1, others.back()->removeAssignedRecords(5)) << takeError();
  // No pairs are kept.
  ASSERT_EQ(1, table->addAssignedCategories(recordWithCategories({5}), 3)) << takeError();
  // Both calls succeed without a registered relation, where a version 11 catalog fails.
  ASSERT_EQ(1, table->removeAssignedCategories(3)) << takeError();
}

TEST_F(VleTableCategoriesTest, ANewerCatalogDropsDeletedCategoriesOnRead) {
  useAssets(12, {});
  otherTable("Categories", {5, 7});
  // Category 9 has no record in "Categories" and is dropped; rewriting the list also merges the
  // two 5s.
  EXPECT_EQ((tIDs{5}), readBack(1, {9, 5, 5}));
  // Nothing dropped: the record is left as it was, duplicates and all.
  EXPECT_EQ((tIDs{7, 5, 7}), readBack(1, {7, 5, 7}));
  EXPECT_EQ(tIDs{}, readBack(1, {}));
}

TEST_F(VleTableCategoriesTest, AStrippedCatalogCountsNoRecordsForAllCategories) {
  useVersion(12);
  ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
  // The table is created but not loaded, and its entry has no record file; the check below
  // confirms that this counts as stripped.
  table = newTable("AssetRecords");
  int stripped = 0;
  ASSERT_EQ(1, table->databaseIsStripped(&stripped));
  ASSERT_EQ(1, stripped);
  EXPECT_EQ((std::vector<unsigned>{0}), counts({0}));
}

// ---- Announcing changed assignments

TEST_F(VleTableCategoriesTest, OnlyTheCategoriesWhoseAssignmentChangedAreAnnounced) {
  loadTable();
  // `told` lists the expected announcements, one set for each. From {1, 2} to {2, 3}, category 2
  // stays, so one notice names 1 and 3. A mere change of order gives no notice, and a doubled 4 is
  // named once.
  const struct {
    tIDs previous;
    tIDs updated;
    std::vector<std::set<int>> told;
  } cases[] = {
      {{1, 2}, {2, 3}, {{1, 3}}},
      {{2, 1}, {1, 2}, {}},
      {{}, {4, 4}, {{4}}},
  };
  for (const auto& c : cases) {
    // Notices accumulate in the database, so each case starts from an empty list.
    database.categoryNotices.clear();
    table->updateCategoryAssignment(1, recordWithCategories(c.previous), recordWithCategories(c.updated));
    EXPECT_EQ(c.told, database.categoryNotices);
  }
  database.categoryNotices.clear();
  // Without a previous record, every category of the updated one counts as changed.
  table->updateCategoryAssignment(1, nullptr, recordWithCategories({6}));
  EXPECT_EQ((std::vector<std::set<int>>{{6}}), database.categoryNotices);

  CStdSet<int> set;
  ASSERT_EQ(1, table->getCategories(recordWithCategories({9, 5, 9}), &set)) << takeError();
  EXPECT_EQ(2u, set.size());
  EXPECT_EQ(0, table->getCategories(nullptr, &set));
  takeError();
}

// ---- Relations

TEST_F(VleTableCategoriesTest, ATableFindsItsFirstRelationFromEitherSide) {
  CVleTable* albums = otherTable("Albums", {1, 2});
  ASSERT_EQ(1, master->createTableEntry("Notes", 1));
  CVleIDPairTable* links = relation("Links");
  // "Photos" becomes the first side and "Albums" the second. The albums table was loaded before
  // this definition and must still find the relation.
  ASSERT_EQ(1, master->defineRelation("Links", "Photos", "Albums")) << takeError();
  loadTable();

  CInterfacePtr<IIDPairTable> found;
  int isFirst = -1;
  CXString other;
  ASSERT_EQ(1, table->findFirstRelation(&found, &isFirst, &other)) << takeError();
  // The result is an interface pointer, so the same interface is queried from the relation to
  // compare the two.
  CInterfacePtr<IIDPairTable> expected;
  ASSERT_EQ(kcomSuccess, links->ExternalQueryInterface(IID_IIDPairTable, reinterpret_cast<void**>(&expected)));
  EXPECT_EQ(static_cast<IIDPairTable*>(expected), static_cast<IIDPairTable*>(found));
  EXPECT_EQ(1, isFirst);
  EXPECT_STREQ("Albums", other.getCharBuf());

  // Cleared so that the pointer from the first call can't satisfy the check below.
  found = nullptr;
  ASSERT_EQ(1, albums->findFirstRelation(&found, &isFirst, &other)) << takeError();
  EXPECT_NE(nullptr, static_cast<IIDPairTable*>(found));
  EXPECT_EQ(0, isFirst);
  EXPECT_STREQ("Photos", other.getCharBuf());

  // A table in no relation gets success with a null pointer, not an error. This table isn't in
  // `others`, so the test closes it itself.
  tVleTable notes = loadedTable("Notes");
  found = nullptr;
  ASSERT_EQ(1, notes->findFirstRelation(&found, &isFirst, &other)) << takeError();
  EXPECT_EQ(nullptr, static_cast<IIDPairTable*>(found));
  ASSERT_EQ(1, notes->close());
}

TEST_F(VleTableCategoriesTest, RestoredRelationIDsKeepOnlyTheRecordsOfTheRelatedTable) {
  writeRecords({10, 11});
  CVleTable* albums = otherTable("Albums", {1, 2});
  CVleIDPairTable* links = relation("Links");
  ASSERT_EQ(1, master->defineRelation("Links", "Photos", "Albums")) << takeError();
  loadTable();
  // loadTable only sets `table`; registering it by name lets the restore from the "Albums" side
  // check IDs against the records of "Photos".
  CInterfacePtr<ITable> photos;
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&photos)));
  database.tables["Photos"] = photos;

  CInterfacePtr<IIDList> albumIDs = sortedList({1, 2, 3});
  ASSERT_EQ(1, table->restoreRelationIDs(10, albumIDs)) << takeError();
  EXPECT_EQ((tIDs{1, 2}), rightsOf(links, 10));
  // The caller's list is reduced too: 3 has no record in "Albums", so it's gone from the list as
  // well as from the pairs.
  EXPECT_EQ((tIDs{1, 2}), idsOf(albumIDs));

  // From the right side the pairs go in the other way round.
  ASSERT_EQ(1, albums->restoreRelationIDs(2, sortedList({11, 12}))) << takeError();
  // Record 12 doesn't exist in "Photos" and is dropped, while 11 joins the 10 stored by the first
  // restore.
  EXPECT_EQ((tIDs{10, 11}), leftsOf(links, 2));

  // Starts at -1, so the 0 expected below must have been written by the call.
  int remaining = -1;
  CInterfacePtr<IIDList> none = sortedList({7, 8});
  ASSERT_EQ(1, table->verifyRelationIDs(none, "Albums", &remaining)) << takeError();
  EXPECT_EQ(0, remaining);

  // No list, or an empty one, stores nothing.
  EXPECT_EQ(1, table->restoreRelationIDs(11, nullptr));
  EXPECT_EQ(1, table->restoreRelationIDs(11, sortedList({})));
  // The one pair of record 11 is the one restored from the "Albums" side.
  EXPECT_EQ((tIDs{2}), rightsOf(links, 11));
}

}  // namespace
