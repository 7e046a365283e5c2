// The record table's query text and query log. The logs folder is fixed
// once per process from the program's path, so the log is written by a
// child process (this program again, running QueryLogChild in a temporary
// application folder: the log's own lines and a real search that runs out
// of time) and read back here.

#include <limits.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CStdSet.h"
#include "CPrefs.h"
#include "CStringUtils.h"
#include "support/ChildProcess.h"
#include "PrefsTestSupport.h"
#include "tables/QueryTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "tables/VleTable.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "ospAppFolders.h"

namespace {

// Noon keeps the calendar day the same in zones up to twelve hours behind and almost twelve ahead,
// so the date in the expected texts is 2024-01-15 in all of those.
constexpr unsigned kWinterNoonUTC = 1705320000;  // 2024-01-15 12:00:00 UTC
// All sixteen bytes differ, so a swapped or misplaced byte would show in the printed form.
const _GUID kAsset = {0x0A0B0C0D, 0x1112, 0x1314, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}};

// The table is given back through ExternalRelease and not deleted directly.
struct VleTableRelease {
  void operator()(CVleTable* table) const { table->ExternalRelease(); }
};

// The table gets a name but is not loaded here; building the query text works without that, and
// the one test that searches loads it itself.
class QueryTextTest : public QueryTableTest {
 protected:
  void SetUp() override {
    QueryTableTest::SetUp();
    // A skip in the base only ends the base's own SetUp, so this one has to stop as well before it
    // uses the database.
    if (IsSkipped()) return;
    table.reset(new CVleTable(&database, &database, manager(), tempInterface()));
    ASSERT_EQ(1, table->setName("Photos"));
  }
  void TearDown() override {
    // The table goes first because it points at the database. The categories pointer refers to an
    // object local to the test body, which is already gone by now, so it is cleared before the
    // base takes the rest down.
    table.reset();
    database.categories = nullptr;
    QueryTableTest::TearDown();
  }
  // With operatorWanted set, the given operation is written in front of the whole text, as "|| "
  // or "&& ".
  std::string text(IQuery* query, int operatorWanted = 0, tQueryBoolOperation operation = kQueryOr) {
    CXString out;
    EXPECT_EQ(1, table->getQueryString_locked(query, operatorWanted, operation, &out)) << takeError();
    return out.getCharBuf();
  }
  void appendCategories(IQuery* query, tQueryFindOperation operation, const std::vector<int>& ids, const char* name,
                        unsigned flags) {
    // The IDs go through a set, so the order in which a test lists them does not matter: {5, 3} is
    // shown as "3 5". A null name leaves the text to be built from the IDs.
    CStdSet<int> set;
    for (const int id : ids) set.add(id);
    const CXString text(name);
    ASSERT_EQ(kcomSuccess, query->appendCategoryCondition(kQueryAnd, "Photos", "Categories", "Assignments", operation,
                                                          set, name ? &text : nullptr, flags));
  }

  std::unique_ptr<CVleTable, VleTableRelease> table;
};

// ---- Plain conditions

struct tTextCase {
  // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  unsigned field;
  tQueryFindOperation operation;
  unsigned itemType;
  // The value as it lies in memory; it may be shorter than the item type needs, or empty.
  std::vector<unsigned char> bytes;
  // For a date, 1 asks for the time as well; for the plain number in the "Long" case it changes
  // nothing.
  unsigned flags;
  const char* text;
};

class ConditionTexts : public QueryTextTest, public testing::WithParamInterface<tTextCase> {};

TEST_P(ConditionTexts, ShowFieldOperationAndValue) {
  const tTextCase& c = GetParam();
  EXPECT_EQ(c.text, text(queryOf(c.field, c.operation, c.itemType, c.bytes, c.flags)));
}

// The values show the edge cases. 1.23456 is rounded to four decimals, 1.2346, while 3.0 loses its
// zeros and the point. The bytes {0, 1} read as TRUE although the first one is zero. The single
// byte 5 given for a four-byte number is filled up with zeros and reads as 5. An empty value
// leaves the blank after the operator, and HasNoValue drops the value even when one is given.
INSTANTIATE_TEST_SUITE_P(
    , ConditionTexts,
    testing::Values(
        tTextCase{"DateOnly", kTaken, kQueryFindEqual, "Long"_4cc, bytesOf(kWinterNoonUTC), 0, "'Taken' == 2024-01-15"},
        tTextCase{"Binary", kData, kQueryFindEqual, "Byte"_4cc, std::vector<unsigned char>(10, 7), 0,
                  "'Data' == BINARY (10 bytes)"},
        tTextCase{"Int64", kBig, kQueryFindGreater, "Lo64"_4cc, bytesOf(9000000000LL), 0, "'Big' > 9000000000"},
        tTextCase{"True", kFlag, kQueryFindEqual, "Bool"_4cc, {0, 1}, 0, "'Flag' == TRUE"},
        tTextCase{"False", kFlag, kQueryFindNotEqual, "Bool"_4cc, {0}, 0, "'Flag' != FALSE"},
        tTextCase{"RealRounded", kPrice, kQueryFindLess, "Dble"_4cc, bytesOf(1.23456), 0, "'Price' < 1.2346"},
        tTextCase{"RealWithoutTrailingZeros", kPrice, kQueryFindLessOrEqual, "Dble"_4cc, bytesOf(3.0), 0,
                  "'Price' <= 3"},
        tTextCase{"Units", kTitle, kQueryFindBeginsWith, "UChr"_4cc, unitsOf("abc"), 0, "'Title' ^ 'abc'"},
        tTextCase{"Utf8",
                  kTitle,
                  kQueryFindContains,
                  "text"_4cc,
                  {'S', 't', 'r', 'a', 0xC3, 0x9F, 'e'},
                  0,
                  "'Title' ? 'Straße'"},
        tTextCase{"NotContains", kTitle, kQueryFindNotContains, "UChr"_4cc, unitsOf("x"), 0, "'Title' !? 'x'"},
        tTextCase{"Guid", kContained, kQueryFindEqual, "gUid"_4cc, bytesOf(kAsset), 0,
                  "'Contained' == {0A0B0C0D-1112-1314-2122-232425262728}"},
        tTextCase{"Short", kCount, kQueryFindGreaterOrEqual, "Shrt"_4cc, bytesOf(short(-5)), 0, "'Count' >= -5"},
        tTextCase{"Long", kKind, kQueryFindEqual, "Long"_4cc, bytesOf(7), 1, "'Kind' == 7"},
        tTextCase{"Similar", kPicture, kQueryFindSimilar, "Long"_4cc, bytesOf(1), 0, "'Picture' ~ 1"},
        tTextCase{"NotSimilar", kPicture, kQueryFindNotSimilar, "Long"_4cc, bytesOf(1), 0, "'Picture' !~ 1"},
        tTextCase{"HasNoValueShowsNoValue", kTitle, kQueryFindHasNoValue, "UChr"_4cc, unitsOf("x"), 0, "'Title' !*"},
        tTextCase{"HasValue", kCount, kQueryFindHasValue, 0, {}, 0, "'Count' *"},
        tTextCase{"NoValueBytes", kTitle, kQueryFindEqual, "UChr"_4cc, {}, 0, "'Title' == "},
        tTextCase{"ShortValueReadsAsZeros", kCount, kQueryFindEqual, "Long"_4cc, {5}, 0, "'Count' == 5"},
        tTextCase{"SpecialField", 0xFFFFFFFE, kQueryFindEqual, "Long"_4cc, bytesOf(3), 0, "'Record id' == 3"}),
    [](const testing::TestParamInfo<tTextCase>& info) { return std::string(info.param.name); });

// The method appends to the text it is given. A value above the range and one below it both leave
// "x" as it was.
TEST_F(QueryTextTest, OperationsBeyondTheLastHaveNoSymbol) {
  CXString out("x");
  CVleTable::appendFindOpString(tQueryFindOperation(13), &out);
  CVleTable::appendFindOpString(tQueryFindOperation(-1), &out);
  EXPECT_STREQ("x", out.getCharBuf());
}

TEST_F(QueryTextTest, DateAndTimeShowTheTimeToo) {
  CXString universal;
  // The expected text comes from the same formatter, so this test holds only the choice of date
  // and time, not their format.
  ASSERT_EQ(1, CStringUtils::formatDateTimeUniversal(kWinterNoonUTC, &universal));
  EXPECT_EQ(std::string("'Taken' >= ") + universal.getCharBuf(),
            text(queryOf(kTaken, kQueryFindGreaterOrEqual, "Long"_4cc, bytesOf(kWinterNoonUTC), 1)));
}

TEST_F(QueryTextTest, FieldsShowTheirExternalName) {
  // The name is set after the table object was made and still shows, so it is looked up in the
  // catalog when the text is built.
  ASSERT_EQ(1, master->setExternalName("Photos", kCount, "Number of pages", 0));
  EXPECT_EQ("'Number of pages' == 2", text(queryOf(kCount, kQueryFindEqual, "Long"_4cc, bytesOf(2))));
}

TEST_F(QueryTextTest, ConditionsAreJoinedByTheirOperators) {
  CInterfacePtr<IQuery> query = newQuery();
  append(query, kQueryOr, kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf("a"));
  append(query, kQueryAnd, kCount, kQueryFindLess, "Long"_4cc, bytesOf(3));
  // The thumbnail condition has no text of its own. Neither it nor its "&&" shows, and all that
  // remains is the second blank before "||" in the expected text.
  ASSERT_EQ(kcomSuccess,
            query->appendThumbnailCondition(kQueryAnd, 11, 12, "Photos", kQueryFindSimilar, 1, 2, 3, 4, 0));
  append(query, kQueryOr, kTitle, kQueryFindHasValue, 0, {});
  const std::string conditions = "'Title' == 'a' && 'Count' < 3  || 'Title' *";
  EXPECT_EQ(conditions, text(query));
  // The first condition's own operator stays hidden unless an operator is asked for.
  EXPECT_EQ("|| " + conditions, text(query, 1));
}

TEST_F(QueryTextTest, SpecialAndEmptyQueries) {
  // An ordinary query without conditions restricts nothing and therefore reads like "find all".
  const std::pair<tQueryType, const char*> cases[] = {
      {kQueryFindAll, "ALL"}, {kQueryFindNone, "NOTHING"}, {kQueryOrdinary, "ALL"}};
  for (const auto& [kind, expected] : cases) {
    CInterfacePtr<IQuery> query = newQuery();
    ASSERT_EQ(kcomSuccess, query->setSpecial(kind));
    EXPECT_EQ(expected, text(query));
  }
}

TEST_F(QueryTextTest, ComplexQueriesShowTheirPartsInParentheses) {
  CInterfacePtr<IComplexQuery> complex;
  ASSERT_EQ(kcomSuccess, createComplexQueryInstance(&complex));
  CInterfacePtr<IQuery> second = queryOf(kCount, kQueryFindLess, "Long"_4cc, bytesOf(3));
  // The operator between two parts belongs to the later part, so it is set on the second query
  // before that is appended.
  ASSERT_EQ(kcomSuccess, second->setBoolOp(kQueryAnd));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(queryOf(kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf("a"))));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(second));
  CInterfacePtr<IQuery> asQuery;
  ASSERT_EQ(kcomSuccess, complex->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&asQuery)));
  // Each part is closed with a parenthesis and a blank, which is why the text ends in a blank.
  EXPECT_EQ("('Title' == 'a') && ('Count' < 3) ", text(asQuery));
  EXPECT_EQ("&& ('Title' == 'a') && ('Count' < 3) ", text(asQuery, 1, kQueryAnd));
}

TEST_F(QueryTextTest, AnUnknownFieldLeavesTheTextIncomplete) {
  CInterfacePtr<IQuery> query = newQuery();
  append(query, kQueryOr, kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf("a"));
  append(query, kQueryAnd, 77, kQueryFindEqual, "Long"_4cc, bytesOf(3));
  CXString out("IN ");
  // On failure the text keeps what was there before and what was appended up to the unknown field,
  // including the operator that led to it. A caller must go by the result and not by the text.
  EXPECT_EQ(0, table->getQueryString_locked(query, 0, kQueryOr, &out));
  takeError();
  EXPECT_STREQ("IN 'Title' == 'a' && ", out.getCharBuf());
}

// ---- Category conditions

TEST_F(QueryTextTest, CategoryConditionsShowTheirIDsFlagsAndPath) {
  FakeCategories categories;
  // Each category is given as its ID, its parent and its name, with parent 0 at the top. 17 lies
  // below 9, so its path is "Top:Sub::Part"; the colon inside the name is doubled to tell it from
  // the separator.
  categories.categories = {{5, {0, "Animals"}}, {9, {0, "Top"}}, {17, {9, "Sub:Part"}}};
  database.categories = &categories;
  struct tCase {
    tQueryFindOperation operation;
    std::vector<int> ids;
    const char* name;
    unsigned flags;
    const char* text;
  };
  // For equal and not equal, flags 2, 4 and 8 show as A, B and R before the IDs. One ID is
  // followed by its path or by the given name; two IDs show no path, so 3, which the tree does not
  // have, does no harm there. Contains and begins-with show only the name.
  const tCase cases[] = {
      {kQueryFindEqual, {17}, nullptr, 4, "Categories == ':B 17:Top:Sub::Part'"},
      {kQueryFindEqual, {9}, nullptr, 0, "Categories == ':9:Top'"},
      {kQueryFindNotEqual, {5, 3}, nullptr, 2 | 4 | 8, "Categories != ':ABR 3 5:'"},
      {kQueryFindEqual, {5}, "Animals", 2, "Categories == ':A 5:Animals'"},
      {kQueryFindContains, {5}, "Animals", 0, "Categories ? 'Animals'"},
      {kQueryFindBeginsWith, {}, "Ani", 0, "Categories ^ 'Ani'"},
      {kQueryFindHasValue, {}, nullptr, 0, "Categories *"},
  };
  for (const tCase& c : cases) {
    CInterfacePtr<IQuery> query = newQuery();
    appendCategories(query, c.operation, c.ids, c.name, c.flags);
    EXPECT_EQ(c.text, text(query));
  }
  CInterfacePtr<IQuery> unknown = newQuery();
  appendCategories(unknown, kQueryFindEqual, {99}, nullptr, 0);
  CXString out;
  // A single ID needs its path, so one that the tree does not have makes the call fail. The text
  // is still closed properly, with an empty path.
  EXPECT_EQ(0, table->getQueryString_locked(unknown, 0, kQueryOr, &out));
  EXPECT_STREQ("Categories == ':99:'", out.getCharBuf());
}

TEST_F(QueryTextTest, ACategoryTreeThatLoopsEndsThePath) {
  FakeCategories categories;
  // Each of the two categories is the other's parent. The walk up from 1 puts "B" in front of "A"
  // and stops when it would come back to 1, so it ends and no name is repeated.
  categories.categories = {{1, {2, "A"}}, {2, {1, "B"}}};
  database.categories = &categories;
  CInterfacePtr<IQuery> query = newQuery();
  appendCategories(query, kQueryFindEqual, {1}, nullptr, 0);
  EXPECT_EQ("Categories == ':1:B:A'", text(query));
}

TEST_F(QueryTextTest, WordRangeValuesAreReadAsText) {
  const std::string longText(200, 'z');
  // One value is short and one is 200 characters long, so a fixed small buffer would cut the
  // second. The length passed below counts bytes, not characters.
  for (const std::string& value : {std::string("abc"), longText}) {
    const std::vector<unsigned char> units = unitsOf(value.c_str());
    CXString out;
    ASSERT_EQ(1, CVleTable::getWordIndexRangeQueryStringValue(
                     queryOf(kTitle, kQueryFindGreaterOrEqual, "UChr"_4cc, units), 0, unsigned(units.size()), &out));
    EXPECT_EQ(value, out.getCharBuf());
  }
}

// ---- The query log

constexpr char kChildFolder[] = "VELMORA_QUERY_LOG_APP_FOLDER";
// Eight threads with 20 lines each give 160 lines, which the parent process counts exactly.
constexpr int kThreads = 8;
constexpr int kLinesPerThread = 20;

// Reading up to each tab loses an empty field at the very end, so it is added by hand: "a\t" gives
// "a" and "". Without that, a log line whose query text is empty would seem to have six fields
// instead of seven.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.push_back("");
  return fields;
}

// Runs in the child process only: the logs folder of the application
// folder named by the parent.
class QueryLogChild : public QueryTextTest {
 protected:
  void SetUp() override {
    const char* folder = std::getenv(kChildFolder);
    // In an ordinary run the variable is not set and the tests are skipped. TearDown still runs
    // after a skip and then meets a table that was never made.
    if (!folder) GTEST_SKIP() << "the child process of QueryLog";
    // This must come before the base's SetUp, because the logs folder cannot be changed once
    // something has asked for it.
    ASSERT_EQ(1, ofiInit((std::string(folder) + "/bin/tool").c_str()));
    ASSERT_EQ(std::string(folder) + "/var/logs", ospGetLogsDir());
    QueryTextTest::SetUp();
  }
  CInterfacePtr<IIDList> listOf(std::vector<int> ids) {
    CInterfacePtr<IIDList> list;
    EXPECT_EQ(kcomSuccess, createMemIDListInstanceFromIDs(ids.data(), unsigned(ids.size()), &list));
    return list;
  }
  // Logs `query` with error `error` (0: none) pending; the error is still
  // pending afterwards.
  int log(unsigned error, IQuery* query, CVleTable::tQueryMode mode, IIDList* list) {
    // Despite its name, the call puts the given error on the thread as pending, and that is what
    // the logging looks at.
    if (error) uerNoError(int(error));
    // The start lies 1.5 seconds back, so the parent can expect at least 1500 ms in the line
    // without any waiting here.
    const int ok = table->logSearchQuery_locked(oiuCurrentPreciseTime() - 1.5, query, mode, list);
    EXPECT_EQ(error, takeError());
    return ok;
  }
};

TEST_F(QueryLogChild, LogsSearchesThatRanOutOfTime) {
  CInterfacePtr<IQuery> query = queryOf(kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf("a\tb"));
  CInterfacePtr<IIDList> three = listOf({1, 2, 3});
  // With no error, or with a different one, the call succeeds and writes nothing.
  EXPECT_EQ(1, log(0, query, CVleTable::kQueryNew, three));
  EXPECT_EQ(1, log(kdbeErrOutOfRange, query, CVleTable::kQueryNew, three));
  {
    FakeUserInfo user;
    // The tab must come out as a backslash and a "t"; a real one would split the field and shift
    // those after it.
    user.login = "anna\tb";
    user.clientAddress = "10.1.2.3";
    SessionScope current(&user);
    EXPECT_EQ(1, log(kdbeErrSearchNotCompleted, query, CVleTable::kQueryIn, three));
  }
  // No query at all is logged as "ALL". The session has ended by now, so the user field of this
  // line is empty.
  EXPECT_EQ(1, log(kdbeErrSearchNotCompleted, nullptr, CVleTable::kQueryNew, listOf({4, 5})));
  // Field 77 does not exist, so the text fails and the call returns 0, yet a line is written all
  // the same.
  EXPECT_EQ(0, log(kdbeErrSearchNotCompleted, queryOf(77, kQueryFindEqual, "Long"_4cc, bytesOf(1)),
                   CVleTable::kQueryNew, three));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The threads share the table, the query and the list, but each sets its own pending error,
    // which belongs to the thread. The parent then checks that no line was torn or mixed with
    // another.
    threads.emplace_back([&] {
      for (int i = 0; i < kLinesPerThread; ++i) {
        uerNoError(kdbeErrSearchNotCompleted);
        table->logSearchQuery_locked(oiuCurrentPreciseTime(), query, CVleTable::kQueryExtend, three);
        uerResetError();
      }
    });
  }
  // The threads refer to local variables of this test, so they must end before it does.
  for (std::thread& thread : threads) thread.join();
}

// A caller's list in memory that takes a second and a half over its first
// count or copy: a search into it then runs past a one-second limit.
class SlowList : public IIDList {
 public:
  SlowList() { EXPECT_EQ(kcomSuccess, createMemIDListInstance(&m_list)); }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IIDList ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The counts are fixed because the object lives on the test's stack; nothing may keep a
  // reference to it beyond the test.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode countIDs(int* count) override {
    slowOnce();
    return m_list->countIDs(count);
  }
  tResultCode copyFrom(IIDList* other) override {
    slowOnce();
    return m_list->copyFrom(other);
  }
// The remaining methods pass straight to the real list without a delay.
#define SLOW_LIST_FORWARD(name, parameters, arguments) \
  tResultCode name parameters override { return m_list->name arguments; }
  SLOW_LIST_FORWARD(getIDs, (int start, int maxCount, int* ids, int* gotCount), (start, maxCount, ids, gotCount))
  SLOW_LIST_FORWARD(removeID, (int id, int* wasPresent, int* position), (id, wasPresent, position))
  SLOW_LIST_FORWARD(addID, (int id, int* wasPresent, int* position), (id, wasPresent, position))
  SLOW_LIST_FORWARD(hasID, (int id, int* present, int* position), (id, present, position))
  SLOW_LIST_FORWARD(intersect, (IIDList * other), (other))
  SLOW_LIST_FORWARD(subtract, (IIDList * other), (other))
  SLOW_LIST_FORWARD(merge, (IIDList * other), (other))
  SLOW_LIST_FORWARD(removeAllIDs, (), ())
#undef SLOW_LIST_FORWARD

 private:
  // countIDs and copyFrom share the flag, so the search is held up once, by 1.5 seconds, whichever
  // of them it calls first.
  void slowOnce() {
    if (!m_counted) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    m_counted = true;
  }

  CInterfacePtr<IIDList> m_list;
  bool m_counted = false;
};

TEST_F(QueryLogChild, ASearchThatRunsOutOfTimeWritesItsLine) {
  PrefsRegistry registry;
  setProduct("QueryLogTest");
  const tPredefinedPref* row = CPrefs::findPredefined("MaxSearchTime");
  ASSERT_NE(nullptr, row);
  // The key comes from the table of predefined preferences, so the test does not repeat it.
  ASSERT_EQ(1, CPrefs().setPrefInteger(row->key, 1));
  // The index on the title and the time limit are both set before the table is loaded.
  ASSERT_EQ(1, master->setSimpleIndexing("Photos", kTitle, 1));
  int flag = 0;
  ASSERT_EQ(1, table->load(&flag)) << takeError();
  CInterfacePtr<ITable> part;
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&part)));
  CInterfacePtr<IQuery> query = queryOf(kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf("late"));
  SlowList slow;
  // Here the search itself writes the line, while the test above calls the logging directly.
  EXPECT_EQ(kcomFailure, part->search(query, &slow));
  EXPECT_EQ(unsigned(kdbeErrSearchNotCompleted), takeError());
  // A search that succeeds writes nothing, even with an earlier time-out
  // still pending on the thread.
  CInterfacePtr<IIDList> list;
  ASSERT_EQ(kcomSuccess, tempInterface()->createIDListFile(&list));
  // The planted error shows that the result of the search decides and not what is pending. A line
  // written here would raise the parent's count above 164.
  uerNoError(kdbeErrSearchNotCompleted);
  EXPECT_EQ(kcomSuccess, part->search(query, list)) << takeError();
  uerResetError();
  EXPECT_EQ(1, table->close());
}

std::string selfPath() {
  char path[PATH_MAX] = {};
  // readlink adds no terminating zero, so the returned length marks the end of the path. On
  // failure the result is an empty string.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, size_t(length)) : std::string();
}

TEST(QueryLog, GetsOneWholeLinePerSearchThatRanOutOfTime) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  // Parents come before their children, since each folder is made on its own.
  for (const char* name : {"Apps", "Apps/V", "Apps/V/bin", "Apps/V/var", "Apps/V/var/logs"}) folder.makeFolder(name);
  folder.writeFile("Apps/V/bin/tool", "", 0755);
  const std::string root = folder.resolvedRoot() + "/Apps/V";
  // The child takes over the environment when it starts. The variable is removed right after that,
  // so the tests of this process still see it unset.
  setenv(kChildFolder, root.c_str(), 1);
  // The filter leaves out this very test, so the child does not start a child of its own.
  CPipedChild child({selfPath(), "--gtest_filter=QueryLogChild.*"});
  unsetenv(kChildFolder);
  ASSERT_TRUE(child.started());
  std::string output;
  char buffer[256];
  // The output is read to its end before waiting; a child that filled the pipe would otherwise
  // block and never finish.
  for (size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, child.output())) > 0;) output.append(buffer, got);
  ASSERT_EQ(0, child.wait()) << output;
  // Skipped tests do not count as passed, so this proves that both really ran in the child. The
  // number must follow when a test is added to QueryLogChild.
  ASSERT_NE(std::string::npos, output.find("[  PASSED  ] 2 tests")) << output;

  std::ifstream file(root + "/var/logs/Queries.log");
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(fieldsOf(line));
  // 3 single lines, 8 * 20 from the threads and 1 from the real search make 164.
  ASSERT_EQ(size_t(3 + kThreads * kLinesPerThread + 1), lines.size());
  for (const std::vector<std::string>& fields : lines) {
    // Seven fields in each line show that the lines written at the same time stayed whole and that
    // tabs in values were escaped.
    ASSERT_EQ(7u, fields.size());
    EXPECT_FALSE(fields[0].empty());
    EXPECT_EQ(" ms", fields[2].substr(fields[2].size() - 3));
  }
  EXPECT_EQ("anna\\tb@10.1.2.3", lines[0][1]);
  // stoi stops at the blank before "ms", so only the number is compared.
  EXPECT_LE(1500, std::stoi(lines[0][2]));
  EXPECT_EQ((std::vector<std::string>{"3 found", "Test Catalog", "Photos", "IN 'Title' == 'a\\tb'"}),
            std::vector<std::string>(lines[0].begin() + 3, lines[0].end()));
  EXPECT_EQ("", lines[1][1]);
  EXPECT_EQ((std::vector<std::string>{"2 found", "Test Catalog", "Photos", "ALL"}),
            std::vector<std::string>(lines[1].begin() + 3, lines[1].end()));
  // The query text failed: neither the catalog nor the count were read.
  EXPECT_EQ((std::vector<std::string>{"0 found", "", "Photos", ""}),
            std::vector<std::string>(lines[2].begin() + 3, lines[2].end()));
  // The last line is left out because it belongs to the real search. Every line between must carry
  // the same whole text, with "EXTEND" for the mode.
  for (size_t i = 3; i + 1 < lines.size(); ++i) {
    EXPECT_EQ("EXTEND 'Title' == 'a\\tb'", lines[i][6]);
  }
  // The search that ran out of time, after its first lookup.
  EXPECT_LE(1500, std::stoi(lines.back()[2]));
  // A new search has no word for its mode in front of the text, unlike "IN" and "EXTEND" above.
  EXPECT_EQ((std::vector<std::string>{"0 found", "Test Catalog", "Photos", "'Title' == 'late'"}),
            std::vector<std::string>(lines.back().begin() + 3, lines.back().end()));
}

}  // namespace
