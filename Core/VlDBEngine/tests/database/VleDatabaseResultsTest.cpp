// The catalog database object's figures and result objects
// (VleDatabaseObject.h) on a real catalog: the statistics pack of each
// format version and the statistics switch, memory and disk usage, record
// browsers and the category search with its flags.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "database/CollectionTestSupport.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IIDList.h"
#include "IRecord.h"
#include "IRecordBrowser.h"
#include "IVleDB.h"

namespace {

// Checks the database object's figures, record browsers and category search on a real catalog that
// each test fills itself. SetUp() switches on the indexes the searches need and reopens the
// catalog, because they take effect when the tables are opened. named() builds the queries that
// feed both the browsers and the category search. useVersion() changes the version in the file
// between a close and a reopen, so the statistics can be read for several format versions. Calls
// return 1 or 0, and takeError() then gives the reason for a failure.
class VleDatabaseResultsTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    // Titles and category names are searched through their sort indexes,
    // which the tables open with the catalog.
    ASSERT_EQ(kcomSuccess, assets()->setIndexing(1, 1)) << takeError();
    CInterfacePtr<ITable> categoryTable;
    ASSERT_EQ(1, database->getTable("Categories", &categoryTable)) << takeError();
    ASSERT_EQ(kcomSuccess, categoryTable->setIndexing(kTestCategoryName, 1)) << takeError();
    // Released before the reopen, so that no table of the old catalog object is still held when it
    // goes.
    categoryTable = nullptr;
    reopen();
  }

  // A query on `table` for the records whose field 1 is `text`.
  static CInterfacePtr<IQuery> named(const char* table, const char* text) {
    CInterfacePtr<IQuery> made;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&made));
    EXPECT_EQ(kcomSuccess, made->setTable(table));
    // Field 1 serves both tables: it is the title of an asset record and the name of a category.
    EXPECT_EQ(kcomSuccess, made->appendCondition(kQueryOr, 1, nullptr, kQueryFindEqual, CXString(text)));
    return made;
  }
  // Writes `version` into the closed catalog's header (little-endian, as
  // this host made it) and opens it again.
  void useVersion(unsigned version) {
    // The catalog is closed first, so the object has let go of the file before its header is
    // changed underneath it.
    ASSERT_EQ(1, database->close()) << takeError();
    database.reset();
    // Opening for input and output together keeps the existing content; output alone would empty
    // the file.
    std::fstream file(catalog, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4);
    // The version takes two bytes from offset 4, low byte first: 16 is written as 0x10, 0x00.
    file.put(char(version & 0xFF)).put(char(version >> 8));
    // Closing writes the buffered bytes out, which has to happen before the catalog is opened
    // again.
    file.close();
    reopen();
  }
  CInterfacePtr<IPack> statistics() {
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(1, database->getStatisticsPack(&pack)) << takeError();
    return pack;
  }
};

// ---- Statistics

TEST_F(VleDatabaseResultsTest, TheStatisticsPackNamesTheEngineTheVersionAndTheSizes) {
  CInterfacePtr<IPack> pack = statistics();
  ASSERT_TRUE(pack);
  _GUID engine{};
  unsigned long long size = 0, largest = 0;
  ASSERT_EQ(kcomSuccess, pack->getGUID("Engn"_4cc, &engine));
  EXPECT_TRUE(engine == CLSID_CDBSelector_vle);
  ASSERT_EQ(kcomSuccess, pack->getUInt64("CSiz"_4cc, &size));
  ASSERT_EQ(1, database->writeLock());
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(std::filesystem::file_size(catalog), size);
  ASSERT_EQ(kcomSuccess, pack->getUInt64("MSiz"_4cc, &largest));
  EXPECT_EQ(0xFFFEC00000ull, largest);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, pack->countItems(&count));
  // The five are 'Engn', 'CSiz' and 'MSiz' here plus 'FVer' and 'FVe#' in the next test. A new key
  // in the pack has to be counted here.
  EXPECT_EQ(5u, count);
}

TEST_F(VleDatabaseResultsTest, TheVersionIsGivenAsTextAndNumberAndAnUnknownOneAsQuestionMark) {
  // The number holds one part of the version per byte from the top: "8.1.1" is 08 01 01 00 and
  // "8.1" is 08 01 00 00. Version 13 can still be opened, but it has no text and gives "?" with 0.
  const struct {
    unsigned version;
    const char* text;
    int number;
  } cases[] = {{16, "8.1.1", 0x08010100}, {15, "8.1", 0x08010000}, {14, "8.0", 0x08000000}, {13, "?", 0}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.version);
    useVersion(expected.version);
    CInterfacePtr<IPack> pack = statistics();
    ASSERT_TRUE(pack);
    CXString text;
    // Starts from -1 so that the 0 expected for an unknown version has to come from the pack.
    int number = -1;
    ASSERT_EQ(kcomSuccess, pack->getString("FVer"_4cc, &text));
    EXPECT_STREQ(expected.text, text.getCharBuf());
    ASSERT_EQ(kcomSuccess, pack->getLong("FVe#"_4cc, &number));
    EXPECT_EQ(expected.number, number);
  }
}

TEST_F(VleDatabaseResultsTest, TheFiguresNeedAnOpenCatalogAndTheSwitchIsKept) {
  int enabled = -1;
  ASSERT_EQ(1, database->isStatisticsEnabled(&enabled));
  EXPECT_EQ(1, enabled);
  ASSERT_EQ(1, database->enableStatistics(0));
  ASSERT_EQ(1, database->isStatisticsEnabled(&enabled));
  EXPECT_EQ(0, enabled);
  unsigned cache = 0, fileCache = 0, total = 0, largest = 0, reclaimable = 0, free = 0;
  EXPECT_EQ(1, database->getMemoryUsage(&cache, &fileCache, &total, &largest)) << takeError();
  EXPECT_EQ(1, database->getDiskUsage(&reclaimable, &free)) << takeError();
  EXPECT_GT(free, 0u);

  // Closed but not destroyed, so the calls below reach a live object that has no open catalog.
  ASSERT_EQ(1, database->close());
  CInterfacePtr<IPack> pack;
  const std::function<int()> calls[] = {[&] { return database->getStatisticsPack(&pack); },
                                        [&] { return database->enableStatistics(1); },
                                        [&] { return database->isStatisticsEnabled(&enabled); },
                                        [&] { return database->getMemoryUsage(&cache, &fileCache, &total, &largest); },
                                        [&] { return database->getDiskUsage(&reclaimable, &free); }};
  for (const auto& call : calls) {
    EXPECT_EQ(0, call());
    // Taking the error in each round also clears it, so no call can pass on the error of the one
    // before.
    EXPECT_EQ(unsigned(kdbeErrCatalogClosed), takeError());
  }
  EXPECT_FALSE(pack);
  database.reset();
}

// ---- Record browsers

TEST_F(VleDatabaseResultsTest, ARecordBrowserHandsOutTheSearchedRecordsWithTheFieldsAsked) {
  for (const char* title : {"A", "B", "A"}) addAsset(title);
  CInterfacePtr<IRecordBrowser> browser;
  ASSERT_EQ(1, database->createRecordBrowser(named("AssetRecords", "A"), nullptr, &browser)) << takeError();
  int count = 0;
  ASSERT_EQ(kcomSuccess, browser->countRecords(&count));
  EXPECT_EQ(2, count);
  std::vector<int> ids;
  CInterfacePtr<IRecord> record;
  // The browser reports its end as a failed read, not as a null record, so the loop stops on the
  // first failure.
  for (tResultCode read = browser->getFirstRecord(&record); !comFailed(read); read = browser->getNextRecord(&record)) {
    int id = 0;
    EXPECT_EQ(kcomSuccess, record->getID(&id));
    ids.push_back(id);
  }
  // Tells the normal end from a real read error, and clears it for the checks that follow.
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  // The records were added in the order A, B, A and have the ids 1, 2 and 3, so a search for "A"
  // gives 1 and 3.
  EXPECT_EQ((std::vector<int>{1, 3}), ids);

  CInterfacePtr<IRecordBrowser> missing;
  // The query accepts the unknown table name; the failure comes when the browser is made, and no
  // browser is handed out.
  EXPECT_EQ(0, database->createRecordBrowser(named("NoSuchTable", "A"), nullptr, &missing));
  EXPECT_NE(0u, takeError());
  EXPECT_FALSE(missing);
}

// A client that names no field sends an empty field list.
TEST_F(VleDatabaseResultsTest, ARecordBrowserWithAnEmptyFieldListReadsEveryFieldAsOneWithout) {
  addAsset("A");
  CInterfacePtr<IIDList> noFields;
  ASSERT_EQ(kcomSuccess, createMemIDListInstance(&noFields));
  // Both ways of naming no field go through the same checks. The casts give the null and the smart
  // pointer one common type.
  for (IIDList* fields : {static_cast<IIDList*>(nullptr), static_cast<IIDList*>(noFields)}) {
    CInterfacePtr<IRecordBrowser> browser;
    ASSERT_EQ(1, database->createRecordBrowser(named("AssetRecords", "A"), fields, &browser)) << takeError();
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, browser->getFirstRecord(&record)) << takeError();
    CXString title;
    // Reading the title proves that an empty list means all fields; taken literally it would leave
    // the record without field 1.
    EXPECT_EQ(kcomSuccess, record->getString(1, &title)) << (fields ? "empty list" : "no list");
    EXPECT_EQ("A", std::string(title.getCharBuf()));
  }
}

// ---- The category search

TEST_F(VleDatabaseResultsTest, TheCategorySearchFollowsItsFlagsWithoutDuplicates) {
  // Parent > (Kid > (Grand, Link standing for Leaf), Ref standing for Kid);
  // Other > Ref standing for Kid; Leaf on the top level. Both Refs give
  // Kid once.
  const int parent = add(0, "Parent");
  const int kid = add(parent, "Kid");
  const int grand = add(kid, "Grand");
  const int leaf = add(0, "Leaf");
  addRelated(kid, leaf, "Link");
  const int other = add(0, "Other");
  const int ref = addRelated(other, kid, "Ref");
  const int secondRef = addRelated(parent, kid, "Ref");
  // The name "Ref" matches both related categories. Flags 0x0 give just the category they stand
  // for. 0x2 adds the two themselves and the parents above them, `other` and `parent`. 0x4 adds
  // what lies below Kid, which is `grand`, while Link is left out; with 0x8 as well, Link is
  // followed to `leaf`.
  const struct {
    unsigned flags;
    std::set<int> found;
  } cases[] = {
      {0x0, {kid}}, {0x2, {kid, ref, other, secondRef, parent}}, {0x4, {kid, grand}}, {0x4 | 0x8, {kid, grand, leaf}}};
  for (const auto& search : cases) {
    CStdSet<int> ids;
    ASSERT_EQ(1, database->findCategoryIDs(named("Categories", "Ref"), search.flags, &ids)) << takeError();
    std::set<int> got;
    // Copied into a std::set so that the comparison ignores the order of the walk and a failure
    // prints the ids.
    CStdSet<int>::CIterator walk;
    int id = 0;
    walk.initialize(ids);
    while (walk.next(&id)) got.insert(id);
    EXPECT_EQ(search.found, got) << search.flags;
  }
}

}  // namespace
