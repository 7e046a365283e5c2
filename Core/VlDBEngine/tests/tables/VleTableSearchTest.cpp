// The record table's search on a real catalog: the three modes over
// simple, special and nested complex queries against set algebra on a
// scan of the records, conditions on sub-tables mapped to their hosts, the
// one-lookup word range, the bounded nesting, the lock and deadline around
// failures, readers beside a writer, and what runs through the search:
// single text searches, the records with a value, intersect counts and
// the by-query record operations with the sub-table step of delete.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CPrefs.h"
#include "FieldIdentifiers.h"
#include "PrefsTestSupport.h"
#include "tables/RecordTableTestSupport.h"
#include "tables/SingleResult.h"
#include "common/VlDBEngineErrors.h"
#include "schema/VleIDPairTable.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kName = 1;     // text, sort index
constexpr unsigned kNumber = 2;   // integer, sort index
constexpr unsigned kKeyword = 3;  // text, word index
// The fields of the sub-tables.
constexpr unsigned kHostField = 4;  // integer, the host item ID
constexpr unsigned kLabel = 5;      // text, sort index

// One record's content as the tests know it. An empty optional means the record gets no value in
// that field at all, which the no-value conditions and the negated ones depend on. In kItems only
// row 4 lacks a number and only row 7 lacks a name.
struct tItem {
  std::optional<std::string> name;
  std::optional<int> number;
  std::string keyword;
};

// One keyword record has two words, so that a word range and two separate
// bounds tell apart.
const std::vector<tItem> kItems = {
    {"alpha", 4, "apple"},    {"bravo", 9, "cherry"},  {"charlie", 1, "date"},  {"delta", 6, "fig"},
    {"echo", std::nullopt, "egg"}, {"foxtrot", 5, "grape"}, {"golf", 3, "banana"}, {std::nullopt, 7, "figs"},
    {"india", 0, "cab"},      {"juliet", 6, "apple zebra"}, {"kilo", 2, "dill"}, {"lima", 8, "fennel"}};

// Reads a list through its interface into a set, so that comparisons ignore the order of the IDs.
// A failed count or read is reported and gives whatever was read so far, at worst an empty set.
std::set<int> idsOf(IIDList* list) {
  int count = 0, got = 0;
  EXPECT_EQ(kcomSuccess, list->countIDs(&count));
  // At least one element, so that the buffer is never empty. The result is cut at got, not at
  // count, and a padding zero therefore never shows up as an ID.
  std::vector<int> ids(size_t(std::max(count, 1)));
  if (count > 0) {
    EXPECT_EQ(kcomSuccess, list->getIDs(0, count, ids.data(), &got));
  }
  return std::set<int>(ids.begin(), ids.begin() + got);
}

// A condition as the query holds it and as the scan tests an item.
struct tCond {
  // Adds the condition to a query under the operator given at that time, so one tCond can serve as
  // an OR in one case and as an AND in the next.
  std::function<void(IQuery*, tQueryBoolOperation)> append;
  // May be empty where a test builds only the query and states its expected records by hand.
  // Calling expected() or scan() on such a condition would throw.
  std::function<bool(const tItem&)> test;
};

// Pairs an integer condition with its test in plain C++. The two must state the same comparison,
// since one drives the search and the other the expected result. An item without a number fails
// the test whatever the comparison is, so "not 6" leaves out row 4.
tCond numberCondition(tQueryFindOperation operation, int value, std::function<bool(int)> test) {
  return {[=](IQuery* q, tQueryBoolOperation op) {
            // The captured value is const inside the lambda, while the call takes a pointer to
            // writable bytes, hence the local copy.
            int v = value;
            const CXString table = "Photos";
            EXPECT_EQ(kcomSuccess, q->appendCondition(op, kNumber, &table, operation, "Long"_4cc,
                                                      reinterpret_cast<unsigned char*>(&v), sizeof v));
          },
          [=](const tItem& item) { return item.number && test(*item.number); }};
}

// The text counterpart of numberCondition. The lambda keeps the pointer, not the characters, so
// the text must live as long as the condition does; string literals satisfy this even for the
// constants below.
tCond nameCondition(tQueryFindOperation operation, const char* text, std::function<bool(const std::string&)> test) {
  return {[=](IQuery* q, tQueryBoolOperation op) {
            const CXString table = "Photos";
            EXPECT_EQ(kcomSuccess, q->appendCondition(op, kName, &table, operation, CXString(text)));
          },
          [=](const tItem& item) { return item.name && test(*item.name); }};
}

// Over kItems the shared conditions select these rows: at least 5 gives 1, 3, 5, 7, 9 and 11; at
// most 3 gives 2, 6, 8 and 10; equal to 6 gives 3 and 9; names from "f" give 5, 6, 8, 9, 10 and
// 11.
const tCond kAtLeast5 = numberCondition(kQueryFindGreaterOrEqual, 5, [](int n) { return n >= 5; });
const tCond kAtMost3 = numberCondition(kQueryFindLessOrEqual, 3, [](int n) { return n <= 3; });
const tCond kIs6 = numberCondition(kQueryFindEqual, 6, [](int n) { return n == 6; });
const tCond kFromF = nameCondition(kQueryFindGreaterOrEqual, "f", [](const std::string& s) { return s >= "f"; });
const tCond kDelta = nameCondition(kQueryFindEqual, "delta", [](const std::string& s) { return s == "delta"; });
// A negated condition finds, among the records with a value in the field,
// those its positive form does not.
const tCond kNot6 = numberCondition(kQueryFindNotEqual, 6, [](int n) { return n != 6; });
// The records without a value in the field.
const tCond kNoName = {[](IQuery* q, tQueryBoolOperation op) {
                         const CXString table = "Photos";
                         EXPECT_EQ(kcomSuccess, q->appendCondition(op, kName, &table, kQueryFindHasNoValue, CXString()));
                       },
                       [](const tItem& item) { return !item.name; }};
// Borrows only the append half. The value 0 fills the parameter and the empty test is dropped
// here, replaced by one that looks for the missing number.
const tCond kNoNumber = {numberCondition(kQueryFindHasNoValue, 0, nullptr).append,
                         [](const tItem& item) { return !item.number; }};

// A query: conditions, or a special kind, or (complex) parts.
struct tQueryShape {
  std::vector<std::pair<tQueryBoolOperation, tCond>> conditions;
  tQueryType kind = kQueryOrdinary;
  // Kept apart from parts, because a complex query without parts is expected to find nothing,
  // while a simple query without conditions is expected to find every record.
  bool complex = false;
  std::vector<tQueryShape> parts;
};

tQueryShape simple(std::vector<std::pair<tQueryBoolOperation, tCond>> conditions, tQueryType kind = kQueryOrdinary) {
  return tQueryShape{std::move(conditions), kind, false, {}};
}
tQueryShape complexOf(std::vector<tQueryShape> parts) { return tQueryShape{{}, kQueryOrdinary, true, std::move(parts)}; }

// A complex query's part joins by its first condition's operator.
tQueryBoolOperation joinOf(const tQueryShape& shape) {
  // A nested complex part has no operator of its own, so the question goes down to its first
  // simple query. There must be one: a complex shape without parts may stand at the top or as the
  // first part, where expected() does not ask for its operator.
  if (shape.complex) return joinOf(shape.parts.front());
  // A part without conditions joins by OR. In the case AndEmptyQuery the second part therefore
  // adds every record to the names from "f" instead of restricting them.
  return shape.conditions.empty() ? kQueryOr : shape.conditions.front().first;
}

// Turns a shape into real query objects, going down into the parts. The same shape goes to
// expected(), so a case is written once and both sides follow from it.
CInterfacePtr<IQuery> build(const tQueryShape& shape) {
  CInterfacePtr<IQuery> query;
  if (shape.complex) {
    CInterfacePtr<IComplexQuery> complex;
    EXPECT_EQ(kcomSuccess, createComplexQueryInstance(&complex));
    for (const tQueryShape& part : shape.parts) EXPECT_EQ(kcomSuccess, complex->appendQuery(build(part)));
    // Callers get the complex query through its IQuery interface, as search takes no other. The
    // reference obtained here is what keeps the object alive once the local pointer goes.
    EXPECT_EQ(kcomSuccess, complex->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&query)));
    return query;
  }
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  EXPECT_EQ(kcomSuccess, query->setTable("Photos"));
  // The order of appending is part of the query's meaning, since the conditions are folded from
  // left to right.
  for (const auto& [op, condition] : shape.conditions) condition.append(query, op);
  EXPECT_EQ(kcomSuccess, query->setSpecial(shape.kind));
  return query;
}

// Joins one more found set to the running one: union for OR, intersection for any other operator.
// With {1, 2} running and {2, 3} found, OR gives {1, 2, 3} and AND gives {2}.
std::set<int> fold(std::set<int> running, const std::set<int>& found, tQueryBoolOperation op) {
  if (op == kQueryOr) {
    running.insert(found.begin(), found.end());
    return running;
  }
  std::set<int> kept;
  for (const int id : running) {
    if (found.count(id)) kept.insert(id);
  }
  return kept;
}

class TableSearchTest : public RecordTableTest {
 protected:
  void SetUp() override {
    RecordTableTest::SetUp();
    scSetCurrentSessionContext(nullptr);
    // The fields and their indexes go into the catalog before the table is loaded again, so that
    // the loaded table knows them when the first record is added.
    define("Photos", {{kName, 0, 1}, {kNumber, 2, 1}, {kKeyword, 0, 4}});
    reloadTable();
    // The IDs are stored in the order of kItems, so ids[i] belongs to kItems[i]. Both scan() and
    // items() rely on this, and records a test adds later are deliberately not part of ids.
    for (const tItem& item : kItems) ids.push_back(add(table.get(), item));
    publish("Photos", table.get());
  }
  // The order matters: the published interfaces are let go first, then the further tables are
  // closed and released, and only then does the base class take down the catalog they work on.
  void TearDown() override {
    CSingleResult::setSearchTimeLimit(nullptr);
    database.tables.clear();
    parts.clear();
    for (auto& other : others) {
      // A failed close leaves an error behind, which is taken here so that it does not carry over
      // into what runs next.
      if (!other->close()) takeError();
    }
    others.clear();
    RecordTableTest::TearDown();
  }

  struct tField {
    unsigned id;
    unsigned type;
    unsigned indexing;
  };
  // Creates the fields and their indexes for a table entry that already exists. The fatal checks
  // leave only this function, not the caller, so a failing field is reported but the set-up goes
  // on.
  void define(const char* name, const std::vector<tField>& fields) {
    for (const tField& field : fields) {
      const std::string fieldName = "F" + std::to_string(field.id);
      ASSERT_EQ(1, master->createField(name, field.id, fieldName.c_str(), tFieldType{field.type, ""}));
      if (field.indexing) {
        ASSERT_EQ(1, master->setSimpleIndexing(name, field.id, field.indexing));
      }
    }
  }
  static int add(CVleTable* into, const tItem& item) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    // A missing value is left out of the record rather than written as an empty text or a zero,
    // because only a field never put counts as having no value.
    if (item.name) record->putString(kName, item.name->c_str());
    if (item.number) record->putInteger(kNumber, *item.number);
    record->putString(kKeyword, item.keyword.c_str());
    int id = -1;
    // The streamed takeError() runs only when the check fails, so a passing add leaves the error
    // state alone.
    EXPECT_EQ(1, into->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  // A further record table of the catalog, loaded and handed out by the
  // database under its name.
  CVleTable* newTable(const char* name, const std::vector<tField>& fields) {
    EXPECT_EQ(1, master->createTableEntry(name, 1));
    define(name, fields);
    CInterfacePtr<ITempFile> temp;
    EXPECT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
    others.emplace_back(new CVleTable(&database, &database, manager(), temp));
    CVleTable* made = others.back().get();
    EXPECT_EQ(1, made->setName(name));
    int flag = 0;
    EXPECT_EQ(1, made->load(&flag)) << takeError();
    publish(name, made);
    return made;
  }
  void publish(const char* name, CVleTable* made) {
    CInterfacePtr<ITable> part;
    EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&part)));
    database.tables[name] = part;
    // This second reference holds the interface until TearDown clears parts, independent of what a
    // test does with the database's map.
    parts.push_back(part);
  }
  ITable* photos() { return database.tables["Photos"]; }

  CInterfacePtr<IIDList> newList(const std::set<int>& content = {}) {
    CInterfacePtr<ITempFile> temp;
    CInterfacePtr<IIDList> list;
    EXPECT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
    EXPECT_EQ(kcomSuccess, temp->createIDListFile(&list));
    for (const int id : content) list->addID(id, nullptr, nullptr);
    return list;
  }

  // The search's result, or {-1} with the error in *error.
  std::set<int> found(IQuery* query, unsigned* error = nullptr) {
    CInterfacePtr<IIDList> list = newList();
    if (comFailed(photos()->search(query, list))) {
      const unsigned number = takeError();
      if (error) *error = number;
      return {-1};
    }
    return idsOf(list);
  }

  // search, searchIn or searchExtend (mode 0, 1, 2) through ITable.
  tResultCode searchIn(int mode, IQuery* query, IIDList* list) {
    return mode == 0 ? photos()->search(query, list)
                     : mode == 1 ? photos()->searchIn(query, list) : photos()->searchExtend(query, list);
  }

  std::set<int> all() const { return std::set<int>(ids.begin(), ids.end()); }
  // The reference answer for one condition: every item is tested in memory, with no index and no
  // query code involved. It reads kItems, so it goes on describing the records as set up, even
  // after a test has changed or deleted some.
  std::set<int> scan(const std::function<bool(const tItem&)>& keep) const {
    std::set<int> out;
    for (size_t i = 0; i < kItems.size(); ++i) {
      if (keep(kItems[i])) out.insert(ids[i]);
    }
    return out;
  }
  std::set<int> expected(const tQueryShape& shape) const {
    if (shape.complex) {
      std::set<int> working;
      for (size_t i = 0; i < shape.parts.size(); ++i) {
        // The first part's operator has nothing to its left to act on and is replaced by OR.
        // Intersecting with the empty start set would lose everything, as the case
        // OneWhoseOwnOperatorIsAnd would show. The conditions below follow the same rule.
        working = fold(working, expected(shape.parts[i]), i == 0 ? kQueryOr : joinOf(shape.parts[i]));
      }
      return working;
    }
    // The special kinds come before the conditions: "none" and "all" both override whatever
    // conditions the query holds. Those conditions still count in joinOf(), so in AndAll the
    // everything-query is joined by AND and leaves the left side as it was.
    if (shape.kind == kQueryFindNone) return {};
    if (shape.kind == kQueryFindAll || shape.conditions.empty()) return all();
    std::set<int> running;
    for (size_t i = 0; i < shape.conditions.size(); ++i) {
      // A strict fold from left to right. LeftToRightWithoutPrecedence gives ((at least 5) or
      // delta) and at most 3, which is empty; had AND bound tighter, the rows with at least 5
      // would remain.
      running = fold(running, scan(shape.conditions[i].second.test), i == 0 ? kQueryOr : shape.conditions[i].first);
    }
    return running;
  }
  // Translates row numbers of kItems into record IDs, so that expectations can be written by row
  // without assuming how the table hands out IDs.
  std::set<int> items(std::initializer_list<size_t> rows) const {
    std::set<int> out;
    for (const size_t row : rows) out.insert(ids[row]);
    return out;
  }

  std::vector<int> ids;
  std::vector<std::unique_ptr<CVleTable, TableRelease>> others;
  std::vector<CInterfacePtr<ITable>> parts;
};

// ---- Modes and query forms

// Every kind of list a caller can search into.
TEST_F(TableSearchTest, EveryModeOverEveryQueryFormIntoEveryKindOfListEqualsSetAlgebraOnAScan) {
  const tQueryBoolOperation AND = kQueryAnd, OR = kQueryOr;
  struct tCase {
    const char* name;
    tQueryShape shape;
  };
  const std::vector<tCase> cases = {
      {"Empty", simple({})},
      {"All", simple({}, kQueryFindAll)},
      {"Nothing", simple({}, kQueryFindNone)},
      {"AllDespiteItsCondition", simple({{OR, kDelta}}, kQueryFindAll)},
      {"One", simple({{OR, kAtLeast5}})},
      {"OneWhoseOwnOperatorIsAnd", simple({{AND, kAtMost3}})},
      {"LeftToRightWithoutPrecedence", simple({{OR, kAtLeast5}, {OR, kDelta}, {AND, kAtMost3}})},
      {"AndThenOr", simple({{OR, kAtLeast5}, {AND, kFromF}, {OR, kIs6}})},
      {"AOrBAndC", complexOf({simple({{OR, kDelta}}), simple({{OR, kAtLeast5}, {AND, kFromF}})})},
      {"PartsJoinedByAnd", complexOf({simple({{OR, kAtLeast5}}), simple({{AND, kFromF}}), simple({{OR, kIs6}})})},
      {"Nested", complexOf({complexOf({simple({{OR, kAtLeast5}}), simple({{AND, kFromF}})}),
                            simple({{OR, kAtMost3}, {AND, kFromF}})})},
      {"NestedSecond", complexOf({simple({{OR, kAtMost3}}),
                                  complexOf({simple({{OR, kFromF}}), simple({{AND, kAtLeast5}})})})},
      {"AndAll", complexOf({simple({{OR, kAtMost3}}), simple({{AND, kDelta}}, kQueryFindAll)})},
      {"AndNothing", complexOf({simple({{OR, kAtMost3}}), simple({{AND, kDelta}}, kQueryFindNone)})},
      {"NothingOr", complexOf({simple({}, kQueryFindNone), simple({{OR, kFromF}})})},
      {"AndEmptyQuery", complexOf({simple({{OR, kFromF}}), simple({})})},
      {"NoParts", complexOf({})},
      {"Not", simple({{OR, kNot6}})},
      {"AndNot", simple({{OR, kAtLeast5}, {AND, kNot6}})},
      {"OrNot", simple({{OR, kDelta}, {OR, kNot6}})},
      {"NestedNot", complexOf({complexOf({simple({{OR, kFromF}}), simple({{AND, kNot6}})}),
                               simple({{OR, kAtMost3}, {AND, kNot6}})})},
      {"NoValue", simple({{OR, kNoName}, {OR, kNoNumber}})},
      // A duplicate lookup's form: the name or none, among the records of
      // an ID; after a part that found some, and after one that found none.
      {"AndNameOrNone", complexOf({simple({{OR, kAtLeast5}}), simple({{AND, kFromF}, {OR, kNoName}})})},
      {"NoneAndNameOrNone", complexOf({simple({{OR, kDelta}, {AND, kAtMost3}}),
                                       simple({{AND, kDelta}, {OR, kNoName}}), simple({{OR, kIs6}})})},
  };
  struct tListKind {
    const char* name;
    // Makes a list that already holds the given IDs. The search must work through the list
    // interface alone, whichever implementation stands behind it.
    std::function<CInterfacePtr<IIDList>(const std::set<int>&)> make;
  };
  const std::vector<tListKind> kinds = {
      {"catalog's temporary list", [&](const std::set<int>& content) { return newList(content); }},
      {"memory list",
       [](const std::set<int>& content) {
         CInterfacePtr<IIDList> list;
         EXPECT_EQ(kcomSuccess, createMemIDListInstance(&list));
         for (const int id : content) list->addID(id, nullptr, nullptr);
         return list;
       }},
      {"memory list from IDs",
       [](const std::set<int>& content) {
         std::vector<int> ids(content.begin(), content.end());
         CInterfacePtr<IIDList> list;
         // For the empty start content this passes a count of 0, along with a data pointer that
         // may be null, so creating an empty list from an array is covered as well.
         EXPECT_EQ(kcomSuccess, createMemIDListInstanceFromIDs(ids.data(), unsigned(ids.size()), &list));
         return list;
       }},
  };
  // Start contents: nothing, everything, and a mix of hits and misses. For the case One, "in" on
  // the mix of rows 0, 3, 5, 8 and 9 has to keep 3, 5 and 9, and "extend" has to add 1, 7 and 11.
  const std::vector<std::set<int>> lists = {{}, all(), items({0, 3, 5, 8, 9})};
  for (const tListKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Built once and used for all nine searches of the case, so a search that changed its query
      // would show up in a later mode or list.
      CInterfacePtr<IQuery> query = build(c.shape);
      const std::set<int> result = expected(c.shape);
      for (const std::set<int>& before : lists) {
        for (int mode = 0; mode < 3; ++mode) {
          SCOPED_TRACE(mode);
          CInterfacePtr<IIDList> list = kind.make(before);
          ASSERT_EQ(kcomSuccess, searchIn(mode, query, list)) << takeError();
          // Mode 0 ignores what the list held, so its wanted set is the result alone even when the
          // list started full. The other two modes fold the old content with the result.
          const std::set<int> want = mode == 0 ? result : fold(before, result, mode == 1 ? kQueryAnd : kQueryOr);
          EXPECT_EQ(want, idsOf(list));
        }
      }
    }
  }
}

TEST_F(TableSearchTest, InAndExtendKeepWhatTheyDoNotConcernAndAllFillsAList) {
  // 1000 is no record: "in" with everything leaves it, "extend" keeps it.
  CInterfacePtr<IIDList> list = newList({ids[0], 1000});
  ASSERT_EQ(kcomSuccess, photos()->searchIn(build(simple({})), list));
  EXPECT_EQ((std::set<int>{ids[0], 1000}), idsOf(list));
  ASSERT_EQ(kcomSuccess, photos()->searchExtend(build(simple({}, kQueryFindAll)), list));
  std::set<int> extended = all();
  extended.insert(1000);
  EXPECT_EQ(extended, idsOf(list));
  // Unlike "extend", searchAll replaces the content: the 1000 put in beforehand has to be gone
  // afterwards.
  CInterfacePtr<IIDList> fresh = newList({1000});
  ASSERT_EQ(kcomSuccess, photos()->searchAll(fresh));
  EXPECT_EQ(all(), idsOf(fresh));
}

TEST_F(TableSearchTest, QueriesOfOtherTablesAndClosedTablesFail) {
  // PhotosX really exists in the catalog, so its refusal below comes from not belonging to Photos
  // and not from an unknown name.
  newTable("PhotosX", {{kName, 0, 1}});
  CInterfacePtr<IQuery> other;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&other));
  ASSERT_EQ(kcomSuccess, other->setTable("Other"));
  unsigned error = 0;
  EXPECT_EQ(std::set<int>{-1}, found(other, &error));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), error);
  // A name that merely begins with this table's is no sub-table.
  for (const char* name : {"PhotosX", "PhotosX/Versions", "Other"}) {
    SCOPED_TRACE(name);
    // The query itself names Photos and only its condition names the other table, so the check has
    // to look at each condition's table too.
    CInterfacePtr<IQuery> query = build(simple({}));
    const CXString table = name;
    ASSERT_EQ(kcomSuccess, query->appendCondition(kQueryOr, kName, &table, kQueryFindEqual, CXString("x")));
    EXPECT_EQ(std::set<int>{-1}, found(query, &error));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), error);
  }
  // An empty query names its table ignoring case.
  CInterfacePtr<IQuery> lower;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&lower));
  ASSERT_EQ(kcomSuccess, lower->setTable("photos"));
  EXPECT_EQ(all(), found(lower));

  // The interface stays published while the table behind it is closed, so the calls below reach a
  // closed table and have to answer with an error of their own.
  ASSERT_EQ(1, table->close());
  EXPECT_EQ(std::set<int>{-1}, found(build(simple({{kQueryOr, kDelta}})), &error));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), error);
  CInterfacePtr<IIDList> list = newList();
  EXPECT_EQ(kcomFailure, photos()->searchAll(list));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
}

TEST_F(TableSearchTest, NestingBeyondTheBoundFailsWhileQueryPackDepthsPass) {
  // As deep as a query pack may nest: found.
  CInterfacePtr<IQuery> query = build(simple({{kQueryOr, kAtLeast5}}));
  // Wraps the query 65 times, each time as the only part of a new complex query. A single part
  // changes nothing about the result, so the expected records are those of the innermost
  // condition.
  for (unsigned level = 0; level <= 64; ++level) {
    CInterfacePtr<IComplexQuery> outer;
    ASSERT_EQ(kcomSuccess, createComplexQueryInstance(&outer));
    ASSERT_EQ(kcomSuccess, outer->appendQuery(query));
    // The outer query holds the inner one by now. The pointer is emptied before it receives the
    // new interface, so that the old reference is released and not overwritten.
    query = nullptr;
    ASSERT_EQ(kcomSuccess, outer->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&query)));
  }
  EXPECT_EQ(expected(simple({{kQueryOr, kAtLeast5}})), found(query));
  // Built part by part without end: refused, not a stack overflow.
  for (unsigned level = 0; level < 2000; ++level) {
    CInterfacePtr<IComplexQuery> outer;
    ASSERT_EQ(kcomSuccess, createComplexQueryInstance(&outer));
    ASSERT_EQ(kcomSuccess, outer->appendQuery(query));
    query = nullptr;
    ASSERT_EQ(kcomSuccess, outer->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&query)));
  }
  unsigned error = 0;
  EXPECT_EQ(std::set<int>{-1}, found(query, &error));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), error);

  // A chain of category sub-queries, each the query before it. Within the
  // bound the chain is read to its end, where this catalog, without a
  // category tree, refuses the innermost category condition.
  CInterfacePtr<IQuery> chain = build(simple({{kQueryOr, kAtLeast5}}));
  for (unsigned level = 1; level <= 300; ++level) {
    CInterfacePtr<IQuery> next = build(simple({}));
    ASSERT_EQ(kcomSuccess, next->appendCategoryCondition(kQueryOr, "Photos", "Categories", "Relations",
                                                         kQueryFindEqual, chain, 0));
    chain = next;
    // Here the error number tells how far the search came: a missing interface means it read all
    // 100 links down to the innermost condition, an out-of-range error would mean the bound
    // stopped it. At 300 links the second is expected.
    if (level == 100) {
      EXPECT_EQ(std::set<int>{-1}, found(chain, &error));
      EXPECT_EQ(unsigned(kdbeErrNoInterface), error);
    }
  }
  EXPECT_EQ(std::set<int>{-1}, found(chain, &error));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), error);
  // The bound is per search: the next one starts from the top again.
  EXPECT_EQ(expected(simple({{kQueryOr, kAtLeast5}})), found(build(simple({{kQueryOr, kAtLeast5}}))));
}

// ---- Sub-tables

class SubTableSearchTest : public TableSearchTest {
 protected:
  void SetUp() override {
    TableSearchTest::SetUp();
    const std::vector<tField> fields = {{kHostField, 2, 1}, {kLabel, 0, 1}};
    versions = newTable("Photos/Versions", fields);
    notes = newTable("Photos/Versions/Notes", fields);
    for (const char* sub : {"Photos/Versions", "Photos/Versions/Notes"}) {
      // The host field is recognized by this global ID and not by its number or name. Without it a
      // search has no way to lead from a sub-table record to its host.
      ASSERT_EQ(1, master->setGlobalID(sub, kHostField, g_fidHostItemID));
    }
    // Versions 0 to 4: of items 0 and 1, without a host, of no item, of
    // item 2.
    v = {addSub(versions, ids[0], "a"), addSub(versions, ids[1], "a"), addSub(versions, std::nullopt, "a"),
         addSub(versions, 99999, "a"), addSub(versions, ids[2], "b")};
    // Note 0 hangs on version 4, whose host is item 2. Note 1 hangs on version 2, which has no
    // host. Note 2 hangs on version 0, whose host is item 0.
    n = {addSub(notes, v[4], "a"), addSub(notes, v[2], "a"), addSub(notes, v[0], "c")};
  }
  static int addSub(CVleTable* into, std::optional<int> host, const char* label) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    if (host) record->putInteger(kHostField, *host);
    record->putString(kLabel, label);
    int id = -1;
    EXPECT_EQ(1, into->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  // A condition on a sub-table's label, kept as a step for queryOf. It stores the pointers for the
  // table name and the text, so both have to be literals or live as long as the step.
  static std::function<void(IQuery*)> label(tQueryBoolOperation op, const char* table, const char* text) {
    return [=](IQuery* q) {
      const CXString name = table;
      EXPECT_EQ(kcomSuccess, q->appendCondition(op, kLabel, &name, kQueryFindEqual, CXString(text)));
    };
  }
  // Starts from an empty query on Photos and applies the steps in the order given, which is also
  // the order in which the conditions are folded.
  CInterfacePtr<IQuery> queryOf(std::initializer_list<std::function<void(IQuery*)>> conditions) {
    CInterfacePtr<IQuery> query = build(simple({}));
    for (const auto& condition : conditions) condition(query);
    return query;
  }
  static std::function<void(IQuery*)> on(tQueryBoolOperation op, const tCond& condition) {
    return [=](IQuery* q) { condition.append(q, op); };
  }

  CVleTable* versions = nullptr;
  CVleTable* notes = nullptr;
  std::vector<int> v, n;
};

TEST_F(SubTableSearchTest, SubTableRecordsFindTheirHostsAndThoseWithoutOneAreDropped) {
  // Versions 0 to 3 all carry "a", but only 0 and 1 lead to a record. Version 2 has no host and
  // version 3 names 99999, which does not exist, so neither may add an ID to the result.
  EXPECT_EQ(items({0, 1}), found(queryOf({label(kQueryOr, "Photos/Versions", "a")})));
  // Two levels up: note 0 through version 4 to item 2; note 1's version
  // has no host.
  EXPECT_EQ(items({2}), found(queryOf({label(kQueryOr, "Photos/Versions/Notes", "a")})));
  // Folded with this table's conditions by their operators.
  EXPECT_EQ(items({1}), found(queryOf({on(kQueryOr, kAtLeast5), label(kQueryAnd, "Photos/Versions", "a")})));
  EXPECT_EQ(fold(expected(simple({{kQueryOr, kDelta}})), items({0, 1}), kQueryOr),
            found(queryOf({on(kQueryOr, kDelta), label(kQueryOr, "Photos/Versions", "a")})));
  // As the only condition of "in" and "extend".
  CInterfacePtr<IIDList> list = newList(items({1, 2, 5}));
  ASSERT_EQ(kcomSuccess, photos()->searchIn(queryOf({label(kQueryOr, "Photos/Versions", "a")}), list));
  EXPECT_EQ(items({1}), idsOf(list));
  // The list still holds item 1 from the step before. Note 2 leads through version 0 to item 0,
  // which is added to it.
  ASSERT_EQ(kcomSuccess, photos()->searchExtend(queryOf({label(kQueryOr, "Photos/Versions/Notes", "c")}), list));
  EXPECT_EQ(items({0, 1}), idsOf(list));
}

// ---- Word ranges

TEST_F(TableSearchTest, AWordRangeIsOneLookupOfTheWordsWithinIt) {
  const auto bound = [](tQueryBoolOperation op, tQueryFindOperation find, const char* text) {
    return [=](IQuery* q) { EXPECT_EQ(kcomSuccess, q->appendCondition(op, kKeyword, nullptr, find, CXString(text))); };
  };
  const auto queryOf = [&](std::initializer_list<std::function<void(IQuery*)>> conditions) {
    CInterfacePtr<IQuery> query = build(simple({}));
    for (const auto& condition : conditions) condition(query);
    return query;
  };
  const auto words = [](const tItem& item) {
    std::vector<std::string> out;
    std::string word;
    // The space added at the end closes the last word, which would otherwise stay in the buffer.
    // The check for an empty word skips doubled spaces.
    for (const char c : item.keyword + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        out.push_back(word);
        word.clear();
      }
    }
    return out;
  };
  // A record counts as soon as one of its words passes. That is why a single test for both bounds
  // and two tests for one bound each can disagree about a record with several words.
  const auto anyWord = [&](std::function<bool(const std::string&)> test) {
    return scan([&](const tItem& item) {
      for (const std::string& w : words(item)) {
        if (test(w)) return true;
      }
      return false;
    });
  };
  // Text compares by character, so "cab" lies within "c" to "f" while "fig" and "fennel" lie
  // beyond "f". This leaves rows 1, 2, 4, 8 and 10.
  const std::set<int> within = anyWord([](const std::string& w) { return w >= "c" && w <= "f"; });
  const std::set<int> from = anyWord([](const std::string& w) { return w >= "c"; });
  const std::set<int> upTo = anyWord([](const std::string& w) { return w <= "f"; });
  // Either bound may come first in the query; the range has to be recognized in both orders.
  for (const bool lowerFirst : {true, false}) {
    SCOPED_TRACE(lowerFirst);
    auto lower = bound(kQueryOr, kQueryFindGreaterOrEqual, "c");
    auto upper = bound(kQueryOr, kQueryFindLessOrEqual, "f");
    auto andLower = bound(kQueryAnd, kQueryFindGreaterOrEqual, "c");
    auto andUpper = bound(kQueryAnd, kQueryFindLessOrEqual, "f");
    EXPECT_EQ(within, found(lowerFirst ? queryOf({lower, andUpper}) : queryOf({upper, andLower})));
    // Joined by OR, or taken apart, the bounds are walked one by one.
    EXPECT_EQ(fold(from, upTo, kQueryOr), found(lowerFirst ? queryOf({lower, upper}) : queryOf({upper, lower})));
    CInterfacePtr<IComplexQuery> apart;
    ASSERT_EQ(kcomSuccess, createComplexQueryInstance(&apart));
    // Two parts instead of two conditions of one query keep the bounds from being taken as a
    // range. The second part joins by AND because its first condition carries that operator.
    ASSERT_EQ(kcomSuccess, apart->appendQuery(queryOf({lower})));
    ASSERT_EQ(kcomSuccess, apart->appendQuery(queryOf({andUpper})));
    CInterfacePtr<IQuery> walked;
    ASSERT_EQ(kcomSuccess, apart->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&walked)));
    const std::set<int> both = fold(from, upTo, kQueryAnd);
    EXPECT_EQ(both, found(walked));
    // The two agree on single words; the record "apple zebra" has a word
    // on each side of the range and none within it.
    std::set<int> differ;
    for (const int id : both) {
      if (!within.count(id)) differ.insert(id);
    }
    EXPECT_EQ(items({9}), differ);
  }
  // "in" restricts by the range; AND with an empty list stays empty.
  CInterfacePtr<IIDList> list = newList(items({0, 1, 2}));
  ASSERT_EQ(kcomSuccess, photos()->searchIn(queryOf({bound(kQueryOr, kQueryFindGreaterOrEqual, "c"),
                                                     bound(kQueryAnd, kQueryFindLessOrEqual, "f")}),
                                            list));
  EXPECT_EQ(items({1, 2}), idsOf(list));
}

// ---- Locks, deadline and threads

class SearchFailureTest : public TableSearchTest {
 protected:
  PrefsRegistry registry;
};

TEST_F(SearchFailureTest, AFailedSearchReleasesTheReadLockAndClearsTheDeadline) {
  const tPredefinedPref* row = CPrefs::findPredefined("MaxSearchTime");
  ASSERT_NE(nullptr, row);
  setProduct("SearchTest");
  ASSERT_EQ(1, CPrefs().setPrefInteger(row->key, 1));
  // The query names Photos but its condition names a table outside it, so each of the three modes
  // refuses it with an error instead of finding nothing.
  CInterfacePtr<IQuery> failing = build(simple({}));
  const CXString other = "Other";
  ASSERT_EQ(kcomSuccess, failing->appendCondition(kQueryOr, kName, &other, kQueryFindEqual, CXString("x")));
  for (int mode = 0; mode < 3; ++mode) {
    CInterfacePtr<IIDList> list = newList();
    EXPECT_EQ(kcomFailure, searchIn(mode, failing, list));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  }
  // Another thread can write: no read lock was left behind.
  unlock();
  std::promise<int> wrote;
  std::thread writer([&] { wrote.set_value(table->writeLock() && table->writeUnlock(1, __FILE__, __LINE__)); });
  std::future<int> done = wrote.get_future();
  // The wait is bounded so that a lock left behind fails the test instead of hanging it. In that
  // case the read lock is released by hand, since join() would otherwise wait forever for the
  // writer.
  const bool inTime = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!inTime) table->readUnlock();
  writer.join();
  EXPECT_TRUE(inTime);
  // Once the second has passed, a deadline left behind would stop the
  // thread's next lookups.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // Has to run on this thread, the one that did the failed searches, because a deadline belongs to
  // the thread that set it.
  EXPECT_EQ(1, CSingleResult::checkTimeLimit());
}

TEST_F(TableSearchTest, ReadersSeeEachWriteWholeWhileAWriterChangesRecords) {
  // The writer turns records between (5, "five") and (6, "six"), one
  // update each; a search that saw half an update would find a mix. The
  // catalog's lock is the threads' own from here on.
  unlock();
  std::vector<int> toggled;
  for (int i = 0; i < 6; ++i) toggled.push_back(add(table.get(), {"five", 5, "w"}));
  // These tests are placeholders: the conditions only go into queries. The expected results are an
  // empty set and a count, so no scan is needed.
  const tCond is5 = numberCondition(kQueryFindEqual, 5, [](int) { return true; });
  const tCond isSix = nameCondition(kQueryFindEqual, "six", [](const std::string&) { return true; });
  const tCond is6 = numberCondition(kQueryFindEqual, 6, [](int) { return true; });
  const tCond isFive = nameCondition(kQueryFindEqual, "five", [](const std::string&) { return true; });
  // Asks for the two mixes that no single update writes. If the lock were dropped between the
  // lookups, a record could be seen with number 5 first and, after an update, with the name "six",
  // and would turn up here.
  CInterfacePtr<IQuery> mixed = build(complexOf({simple({{kQueryOr, is5}, {kQueryAnd, isSix}}),
                                                 simple({{kQueryOr, is6}, {kQueryAnd, isFive}})}));
  CInterfacePtr<IQuery> either = build(complexOf({simple({{kQueryOr, isFive}}), simple({{kQueryOr, isSix}})}));
  const std::set<int> before6 = expected(simple({{kQueryOr, kIs6}}));
  // Each side runs a fixed number of rounds: a lock that prefers readers
  // may keep the writer waiting until the readers are done.
  std::atomic<int> failures{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        CInterfacePtr<IIDList> list = newList(), five = newList();
        if (comFailed(photos()->search(mixed, list)) || !idsOf(list).empty()) ++failures;
        // Every toggled record is "five" or "six", never both or neither:
        // a snapshot of one moment.
        if (comFailed(photos()->search(either, five)) || idsOf(five).size() != toggled.size()) {
          ++failures;
        }
      }
    });
  }
  for (int round = 0; round < 40; ++round) {
    for (const int id : toggled) {
      CInterfacePtr<IRecord> changes;
      EXPECT_EQ(kcomSuccess, createRecordInstance(&changes));
      // Even rounds write 6 and "six", odd rounds 5 and "five". The last of the 40 rounds is
      // number 39, so every toggled record ends at 5, and the final search for 6 has to find rows
      // 3 and 9 alone.
      const bool six = round % 2 == 0;
      changes->putInteger(kNumber, six ? 6 : 5);
      changes->putString(kName, six ? "six" : "five");
      // Number and name go in one update. Two separate updates would make the mixed state a real
      // one and the readers' check meaningless.
      EXPECT_EQ(1, table->updateRecord(id, changes, nullptr)) << takeError();
    }
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(before6, found(build(simple({{kQueryOr, kIs6}}))));
}

// ---- What runs through the search

TEST_F(TableSearchTest, SingleTextSearchesAndRecordsWithAValue) {
  CInterfacePtr<IIDList> list = newList();
  ASSERT_EQ(1, table->singleStringSearch(kName, kQueryFindBeginsWith, "d", list)) << takeError();
  EXPECT_EQ(items({3}), idsOf(list));
  // The variant ending in _alreadyLocked leaves locking to its caller, while singleStringSearch
  // above is called without a lock. This one read lock also covers all the calls below, up to the
  // readUnlock at the end.
  ASSERT_EQ(1, table->readLock());
  ASSERT_EQ(1, table->singleStringSearch_alreadyLocked(kName, kQueryFindGreaterOrEqual, "k", list));
  EXPECT_EQ(items({10, 11}), idsOf(list));

  CInterfacePtr<IQuery> from6 = build(simple({{kQueryOr, numberCondition(kQueryFindGreaterOrEqual, 6, nullptr)}}));
  CInterfacePtr<IQuery> atMost3 = build(simple({{kQueryOr, kAtMost3}}));
  CInterfacePtr<IIDList> restriction = newList(items({1, 2, 3, 7}));
  struct tCase {
    const char* name;
    IQuery* first;
    // Either query may be null. Two queries are joined by OR, the restriction is then applied by
    // AND, and records without a name are left out. For Restricted: at least 6 or at most 3,
    // within rows 1, 2, 3 and 7, leaves 1, 2 and 3, as row 7 has no name.
    IQuery* second;
    IIDList* restriction;
    std::set<int> want;
  };
  // Item 7 has no name, item 4 no number.
  const tCase cases[] = {
      {"Both", from6, atMost3, nullptr, items({1, 2, 3, 6, 8, 9, 10, 11})},
      {"FirstOnly", from6, nullptr, nullptr, items({1, 3, 9, 11})},
      {"SecondOnly", nullptr, atMost3, restriction, items({2})},
      {"Restricted", from6, atMost3, restriction, items({1, 2, 3})},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IIDList> got;
    ASSERT_EQ(1, table->getRecordsWithFieldValue_alreadyLocked(kName, c.first, c.second, c.restriction, &got))
        << takeError();
    EXPECT_EQ(c.want, idsOf(got));
  }
  CInterfacePtr<IIDList> same;
  ASSERT_EQ(1, table->getRecordsWithFieldValue_alreadyLocked(kName, nullptr, nullptr, restriction, &same));
  // With no query at all the restriction itself comes back, the same object and not a copy, so
  // changing the result would change the caller's list.
  EXPECT_EQ(static_cast<IIDList*>(restriction), static_cast<IIDList*>(same));
  EXPECT_EQ(1, table->readUnlock());
}

// A field every record has a value in has no records without one; the
// count of the sort index's entries tells, and follows adds and deletes.
TEST_F(TableSearchTest, RecordsWithoutAValueFollowAddsAndDeletes) {
  // Both queries are built once and run again after each change, so every answer has to come from
  // the current state of the index.
  CInterfacePtr<IQuery> noName = build(simple({{kQueryOr, kNoName}}));
  CInterfacePtr<IQuery> noNumber = build(simple({{kQueryOr, kNoNumber}}));
  EXPECT_EQ(items({7}), found(noName));
  ASSERT_EQ(kcomSuccess, photos()->deleteRecord(ids[7])) << takeError();
  EXPECT_EQ(std::set<int>{}, found(noName));
  EXPECT_EQ(items({4}), found(noNumber));
  // Has a number but no name, so it may appear in the first query's result only. Its ID is a new
  // one that ids does not hold.
  const int nameless = add(table.get(), {std::nullopt, 1, "kiwi"});
  EXPECT_EQ(std::set<int>{nameless}, found(noName));
  ASSERT_EQ(kcomSuccess, photos()->deleteRecord(ids[4])) << takeError();
  EXPECT_EQ(std::set<int>{}, found(noNumber));
}

TEST_F(TableSearchTest, IntersectCountsCountTheRunsIDsInTheList) {
  CTableIndexFiles files(&database, "Photos", manager());
  ASSERT_EQ(1, files.load(nullptr));
  ASSERT_EQ(1, files.openAllFiles(1)) << takeError();
  // The number index in key order: items 8 (0), 2 (1), 10 (2), 6 (3), 0 (4), ...
  for (const unsigned field : {kNumber, kName}) {
    SCOPED_TRACE(field);
    CIndexFile* file = nullptr;
    int exists = 0;
    ASSERT_EQ(1, files.getIndexFile(field, 1, &file, &exists)) << takeError();
    ASSERT_EQ(1, exists);
    unsigned n = 99;
    ASSERT_EQ(1, getIntersectCount(file, 0, 11, nullptr, &n));
    EXPECT_EQ(11u, n);
    // An empty run has to set the count to 0 and not leave the 11 of the call before.
    ASSERT_EQ(1, getIntersectCount(file, 2, 0, nullptr, &n));
    EXPECT_EQ(0u, n);
    CInterfacePtr<IIDList> list = newList(items({8, 2, 10, 4}));
    ASSERT_EQ(1, getIntersectCount(file, 0, 11, list, &n));
    // All four listed records have a name, but row 4 has no number and so no entry in the number
    // index: 3 there, 4 in the name index.
    EXPECT_EQ(field == kNumber ? 3u : 4u, n);
    // The index file was handed out with a reference that the caller has to give back.
    file->Release();
  }
}

// Relation repair reads every record ID of both end tables.
TEST_F(TableSearchTest, RelationRepairKeepsOnlyThePairsOfRecordsThatExist) {
  CVleTable* albums = newTable("Albums", {{kName, 0, 1}});
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  record->putString(kName, "holiday");
  int album = -1;
  ASSERT_EQ(1, albums->addRecord(record, &album, nullptr)) << takeError();
  ASSERT_EQ(1, master->createTableEntry("Links", 3));
  ASSERT_EQ(1, master->defineRelation("Links", "Photos", "Albums")) << takeError();
  CInterfacePtr<ITempFile> temp;
  ASSERT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
  // The relation is reference counted and goes by ExternalRelease, so the smart pointer must not
  // delete it.
  struct RelationRelease {
    void operator()(CVleIDPairTable* relation) const { relation->ExternalRelease(); }
  };
  std::unique_ptr<CVleIDPairTable, RelationRelease> links(new CVleIDPairTable(&database, &database, manager(), temp));
  ASSERT_EQ(1, links->setName("Links"));
  ASSERT_EQ(1, links->load(nullptr)) << takeError();
  // One pair with both ends present, one whose left record is missing and one whose right record
  // is missing. putPair takes all three, so it is repair that has to sort them out, looking at
  // both sides.
  for (const auto& [left, right] : std::vector<std::pair<int, int>>{{ids[0], album}, {5000, album}, {ids[2], 999}}) {
    ASSERT_EQ(1, links->putPair(left, right)) << takeError();
  }
  // Starts at -1, so that the 0 below proves that repair wrote its answer.
  int canceled = -1;
  ASSERT_EQ(1, links->repair_alreadyLocked(nullptr, &canceled)) << takeError();
  EXPECT_EQ(0, canceled);
  int count = 0, left = 0, right = 0;
  ASSERT_EQ(1, links->countEntries(&count));
  ASSERT_EQ(1, count);
  ASSERT_EQ(1, links->getIndPair(0, &left, &right));
  EXPECT_EQ(std::make_pair(ids[0], album), std::make_pair(left, right));
  EXPECT_EQ(1, links->close());
}

// ---- Record changes by query and the sub-table step of delete

TEST_F(TableSearchTest, RecordsAreUpdatedAndDeletedByQuery) {
  const int reports = database.reports;
  CInterfacePtr<IRecord> changes;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
  changes->putString(kName, "changed");
  ASSERT_EQ(kcomSuccess, photos()->updateRecordsByQuery(build(simple({{kQueryOr, kAtLeast5}})), changes))
      << takeError();
  // The update changes names only, so the set chosen by number is the same before and after it.
  // Row 7, which had no name, is among these records and gains one.
  const std::set<int> changed = expected(simple({{kQueryOr, kAtLeast5}}));
  EXPECT_EQ(changed, found(build(simple({{kQueryOr, nameCondition(kQueryFindEqual, "changed", nullptr)}}))));

  ASSERT_EQ(kcomSuccess, photos()->deleteRecordsByQuery(build(simple({{kQueryOr, kAtMost3}})))) << takeError();
  std::set<int> left = all();
  // Rows 2, 6, 8 and 10 go. Row 4 stays, because a record without a number does not meet "at most
  // 3".
  for (const int id : expected(simple({{kQueryOr, kAtMost3}}))) left.erase(id);
  EXPECT_EQ(left, found(build(simple({}))));
  EXPECT_EQ(reports, database.reports);
}

TEST_F(SubTableSearchTest, DeletingAHostDeletesItsSubTableRecordsAllTheWayDown) {
  const int reports = database.reports;
  // Item 2 takes version 4 with it, and that version takes note 0. Item 0 below takes version 0
  // and with it note 2.
  ASSERT_EQ(kcomSuccess, photos()->deleteRecord(ids[2])) << takeError();
  ASSERT_EQ(kcomSuccess, photos()->deleteRecord(ids[0])) << takeError();
  EXPECT_EQ(reports, database.reports) << "no damage reported";
  const auto recordsOf = [&](CVleTable* sub) {
    CInterfacePtr<IIDList> list = newList();
    EXPECT_EQ(1, sub->searchAll(list)) << takeError();
    return idsOf(list);
  };
  // Version 1 belongs to an item that stays. Versions 2 and 3, without a host or with one that
  // does not exist, are left alone, and so is note 1, which hangs on version 2.
  EXPECT_EQ((std::set<int>{v[1], v[2], v[3]}), recordsOf(versions));
  EXPECT_EQ((std::set<int>{n[1]}), recordsOf(notes));
  std::set<int> left = all();
  left.erase(ids[0]);
  left.erase(ids[2]);
  EXPECT_EQ(left, found(build(simple({}))));
  // The catalog stays sound: its files open without a pending change.
  CTableRecordFiles files(&database, "Photos/Versions", manager());
  EXPECT_EQ(1, files.openAllFiles(1, nullptr));
  EXPECT_EQ(reports, database.reports);
}

}  // namespace
