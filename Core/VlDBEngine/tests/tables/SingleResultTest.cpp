/*
 * Tests how one query condition after another turns into a list of record IDs. The fixtures build
 * a catalog with a small record table in a temporary store, add known records and remember their
 * IDs. A query then runs through CSingleCondition, CSingleResult and the table under its read
 * lock, and the IDs it leaves are compared with a brute-force scan of the same rows or with listed
 * rows. Later fixtures reuse this path for categories, search statistics, similar values,
 * thumbnails and the time limit. Fields are added to the catalog first, then the table is loaded
 * or reloaded, and only then are records added.
 */
#include "tables/SingleResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CPrefs.h"
#include "catalogs/CatalogFakes.h"
#include "tables/CustomIndexer.h"
#include "FieldIdentifiers.h"
#include "IIDListExtension.h"
#include "PrefsTestSupport.h"
#include "tables/QueryTestSupport.h"
#include "tables/RecordTableTestSupport.h"
#include "tables/SingleCondition.h"
#include "StatisticsManager.h"
#include "common/VlDBEngineErrors.h"
#include "schema/VleIDPairTable.h"
#include "comsComponentsFactory.h"
#include "dkwCategoryTree.h"
#include "oiuTime.h"
#include "oslSystemLog.h"

namespace {

// Global because oslInit takes a plain function that cannot carry a test's own state. The test
// that uses it must clear it first.
std::vector<std::string> g_reports;

// A null text is stored as an empty string, so the number of entries still equals the number of
// reports.
void collectReport(unsigned long, const CXString* text) {
  g_reports.push_back(text ? CXString(*text).getCharBuf() : "");
}

// Text fields beside those of the query tests, each with other indexes.
constexpr unsigned kNote = 11;   // contain index
constexpr unsigned kWords = 12;  // word and contain indexes
constexpr unsigned kPlain = 13;  // contain index without word breaks
constexpr unsigned kBare = 14;   // no index

// Both long texts agree in their first 58 characters and part only at "river" and "sea". A lookup
// that compared just the first 48 characters could not tell them apart.
constexpr char kLongRiver[] = "a long text of more than forty-eight characters about the river mouth";
constexpr char kLongSea[] = "a long text of more than forty-eight characters about the sea coast";

// One record as the tests add it and as the brute-force scan reads it; a
// missing value is not stored.
struct tRow {
  std::optional<std::string> text;  // in every text field
  std::optional<int> count;
  std::optional<double> price;
  std::optional<int> flag;
  std::optional<long long> big;
};

// The position of a row here is also its position in the fixture's `ids`. Values repeat on purpose
// for the lookups: count 10 is in rows 1 and 3, price 2.5 in rows 1 and 4, and 1LL << 40, which
// needs more than 32 bits, in rows 0 and 6. Row 6 has count 0 while row 2 has no count, which
// keeps zero and "no value" apart.
const std::vector<tRow> kRows = {
    {"river bank walk", 5, 1.5, 1, 1LL << 40}, {"Riverbank", 10, 2.5, 0, 5},
    {"the river", std::nullopt, 0.5, 1, std::nullopt},
    {std::nullopt, 10, std::nullopt, std::nullopt, 7},
    {kLongRiver, 3, 2.5, 0, 5},
    {kLongSea, 7, 9.0, 1, 2},
    {"Bank of the river", 0, std::nullopt, 0, 1LL << 40},
    {"walk", 100, 4.0, 1, 6}};

std::string upper(std::string text) {
  // The lambda takes an unsigned char because toupper is undefined for negative values other than
  // EOF, which a plain char may hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

bool contains(const std::string& text, const std::string& part) {
  return upper(text).find(upper(part)) != std::string::npos;
}

// Whether `part` occurs in `text` as a run of whole words.
bool containsWords(const std::string& text, const std::string& part) {
  const std::string t = upper(text), p = upper(part);
  // The search goes on one character after a rejected hit. In "RIVERBANK RIVER" the first "RIVER"
  // fails because a "B" follows it, and the second one, at the end of the text, succeeds.
  for (size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + 1)) {
    const size_t end = at + p.size();
    if ((at == 0 || !std::isalnum(static_cast<unsigned char>(t[at - 1]))) &&
        (end == t.size() || !std::isalnum(static_cast<unsigned char>(t[end])))) {
      return true;
    }
  }
  return false;
}

// What a condition tests in one record: no value (nullopt), or whether the
// value matches.
typedef std::function<std::optional<bool>(const tRow&)> tPredicate;

template <class Value, class Test>
tPredicate on(std::optional<Value> tRow::*member, Test test) {
  // Returns nullopt for a missing value instead of false. The negated conditions need this
  // difference: they expect records whose value does not match, but not records without a value.
  return [member, test](const tRow& row) -> std::optional<bool> {
    if (!(row.*member)) return std::nullopt;
    return test(*(row.*member));
  };
}

// One condition together with its expected outcome. `matches` works on the plain row and knows
// nothing of indexes, so it is an independent answer to compare with.
struct tCase {
  const char* name;
  unsigned field;
  tQueryFindOperation operation;
  // The operation that asks for the opposite; kQueryFindSimilar when there
  // is none.
  tQueryFindOperation negation;
  // 0 for operations that take no value; condition() then passes a null pointer instead of the
  // bytes of `value`.
  unsigned itemType;
  std::vector<unsigned char> value;
  tPredicate matches;
};

// The cases pair a field of a certain index kind with an operation that this index can answer. The
// has-value predicates return a plain bool, so for them a record without a value counts as "does
// not match" and never as nullopt.
std::vector<tCase> conditionCases() {
  typedef const std::string& S;
  // Quotes depend on the index. On kWords, 'river' asks for the whole word and finds rows 0, 2, 4
  // and 6 but not "Riverbank"; on kNote the quotes are searched as characters and nothing matches.
  // "TextFromS" compares in upper case, so it finds "the river" and "walk".
  return {
      {"TextBeginsWith", kTitle, kQueryFindBeginsWith, kQueryFindSimilar, "UChr"_4cc, unitsOf("a lo"),
       on(&tRow::text, [](S t) { return t.rfind("a lo", 0) == 0; })},
      {"TextEqual", kTitle, kQueryFindEqual, kQueryFindNotEqual, "UChr"_4cc, unitsOf("the river"),
       on(&tRow::text, [](S t) { return upper(t) == "THE RIVER"; })},
      {"TextFromS", kTitle, kQueryFindGreaterOrEqual, kQueryFindLess, "UChr"_4cc, unitsOf("s"),
       on(&tRow::text, [](S t) { return upper(t) >= "S"; })},
      {"LongTextEqual", kTitle, kQueryFindEqual, kQueryFindNotEqual, "UChr"_4cc, unitsOf(kLongRiver),
       on(&tRow::text, [](S t) { return t == kLongRiver; })},
      {"LongTextBeginsWith", kTitle, kQueryFindBeginsWith, kQueryFindSimilar, "UChr"_4cc,
       unitsOf(std::string(kLongSea).substr(0, 60).c_str()),
       on(&tRow::text, [](S t) { return t.rfind(std::string(kLongSea).substr(0, 60), 0) == 0; })},
      {"Contains", kNote, kQueryFindContains, kQueryFindNotContains, "UChr"_4cc, unitsOf("ank"),
       on(&tRow::text, [](S t) { return contains(t, "ank"); })},
      {"ContainsWords", kNote, kQueryFindContains, kQueryFindNotContains, "UChr"_4cc, unitsOf("river bank"),
       on(&tRow::text, [](S t) { return contains(t, "river bank"); })},
      {"ContainsThreeWords", kNote, kQueryFindContains, kQueryFindNotContains, "UChr"_4cc,
       unitsOf("river bank walk"), on(&tRow::text, [](S t) { return contains(t, "river bank walk"); })},
      {"ContainsWithoutBreaks", kPlain, kQueryFindContains, kQueryFindNotContains, "UChr"_4cc, unitsOf("r ban"),
       on(&tRow::text, [](S t) { return contains(t, "r ban"); })},
      {"WordsOnWordIndex", kWords, kQueryFindContains, kQueryFindNotContains, "UChr"_4cc, unitsOf("the river"),
       on(&tRow::text, [](S t) { return containsWords(t, "the river"); })},
      {"QuotedWord", kWords, kQueryFindContains, kQueryFindNotContains, "UChr"_4cc, unitsOf("'river'"),
       on(&tRow::text, [](S t) { return containsWords(t, "river"); })},
      {"QuotedWithoutWordIndex", kNote, kQueryFindContains, kQueryFindNotContains, "UChr"_4cc, unitsOf("'river'"),
       on(&tRow::text, [](S t) { return contains(t, "'river'"); })},
      {"TextHasValue", kTitle, kQueryFindHasValue, kQueryFindSimilar, 0, {}, [](const tRow& r) { return bool(r.text); }},
      {"TextHasNoValue", kNote, kQueryFindHasNoValue, kQueryFindSimilar, 0, {},
       [](const tRow& r) { return !r.text; }},
      {"IntegerEqual", kCount, kQueryFindEqual, kQueryFindNotEqual, "Long"_4cc, bytesOf(10),
       on(&tRow::count, [](int v) { return v == 10; })},
      {"IntegerAtMost", kCount, kQueryFindLessOrEqual, kQueryFindGreater, "Long"_4cc, bytesOf(5),
       on(&tRow::count, [](int v) { return v <= 5; })},
      {"IntegerAtLeast", kCount, kQueryFindGreaterOrEqual, kQueryFindLess, "Long"_4cc, bytesOf(7),
       on(&tRow::count, [](int v) { return v >= 7; })},
      {"IntegerHasNoValue", kCount, kQueryFindHasNoValue, kQueryFindSimilar, 0, {},
       [](const tRow& r) { return !r.count; }},
      {"IntegerHasValue", kCount, kQueryFindHasValue, kQueryFindSimilar, 0, {},
       [](const tRow& r) { return bool(r.count); }},
      {"RealAtLeast", kPrice, kQueryFindGreaterOrEqual, kQueryFindLess, "Dble"_4cc, bytesOf(2.5),
       on(&tRow::price, [](double v) { return v >= 2.5; })},
      {"RealEqual", kPrice, kQueryFindEqual, kQueryFindNotEqual, "Dble"_4cc, bytesOf(2.5),
       on(&tRow::price, [](double v) { return v == 2.5; })},
      {"BooleanTrue", kFlag, kQueryFindEqual, kQueryFindNotEqual, "Bool"_4cc, {1},
       on(&tRow::flag, [](int v) { return v == 1; })},
      {"Int64Equal", kBig, kQueryFindEqual, kQueryFindNotEqual, "Lo64"_4cc, bytesOf(1LL << 40),
       on(&tRow::big, [](long long v) { return v == 1LL << 40; })},
      {"Int64AtMost", kBig, kQueryFindLessOrEqual, kQueryFindGreater, "Lo64"_4cc, bytesOf(6LL),
       on(&tRow::big, [](long long v) { return v <= 6; })},
      {"Int64HasValue", kBig, kQueryFindHasValue, kQueryFindSimilar, 0, {},
       [](const tRow& r) { return bool(r.big); }},
  };
}

// Base of the fixtures below: a "Photos" table holding kRows, plus helpers that build a query,
// evaluate it and collect the IDs. Fixtures that need another table call newCatalog() themselves
// instead of this SetUp().
class ConditionResultTest : public RecordTableTest {
 protected:
  // The fields and their indexes are declared while no table is loaded. Records come last, in the
  // order of kRows, because scan() pairs rows and IDs by position.
  void SetUp() override {
    newCatalog(catalogVersion(), "Photos");
    defineFields();
    loadTable();
    for (const tRow& row : kRows) ids.push_back(add(row));
  }
  void TearDown() override {
    // The limit is static state that points to a local variable of the test which set it. Clearing
    // it here covers a test that stops early, so the next test cannot meet a dangling pointer.
    CSingleResult::setSearchTimeLimit(nullptr);
    RecordTableTest::TearDown();
  }
  virtual unsigned catalogVersion() const { return 14; }
  // A catalog of format `version` whose only record table is `name`, not
  // loaded yet.
  void newCatalog(unsigned version, const char* name) {
    // Runs the base SetUp itself, so a fixture that calls newCatalog() must not call the base
    // SetUp as well.
    RecordTableTest::SetUp();
    scSetCurrentSessionContext(nullptr);
    // The table that the base fixture opened is closed and dropped before the format version
    // changes; the new entry is created only after that.
    ASSERT_EQ(1, table->close()) << takeError();
    table.reset();
    useVersion(version);
    ASSERT_EQ(1, master->createTableEntry(name, 1));
  }

  void defineFields() {
    struct tField {
      unsigned id;
      unsigned type;
      unsigned indexing;
    };
    // The last number holds index bits: 1 is the sort index, 2 the contain index, 4 the word
    // index, and 8 added to 2 gives a contain index without word breaks. So kWords with 6 has word
    // and contain indexes, and kPlain has 10. The middle number is the field type: 0 text, 1
    // boolean, 2 integer, 3 real, 9 64-bit integer.
    const tField fields[] = {{kTitle, 0, 1}, {kNote, 0, 2}, {kWords, 0, 6}, {kPlain, 0, 10}, {kBare, 0, 0},
                             {kCount, 2, 1}, {kPrice, 3, 1}, {kFlag, 1, 1},  {kBig, 9, 1}};
    for (const tField& field : fields) {
      const std::string name = "F" + std::to_string(field.id);
      ASSERT_EQ(1, master->createField("Photos", field.id, name.c_str(), tFieldType{field.type, ""})) << takeError();
      // kBare is left out here, which makes it the text field whose conditions must fail for lack
      // of an index.
      if (field.indexing) {
        ASSERT_EQ(1, master->setSimpleIndexing("Photos", field.id, field.indexing));
      }
    }
  }

  // Leaves a field unset when the row has no value for it. Storing 0 or an empty text instead
  // would make the has-value and has-no-value cases meaningless.
  int add(const tRow& row) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    if (row.text) {
      // The same text goes into five fields that differ only in their indexes, so one predicate on
      // tRow::text can check each index kind.
      for (const unsigned field : {unsigned(kTitle), kNote, kWords, kPlain, kBare}) record->putString(field, row.text->c_str());
    }
    if (row.count) record->putInteger(kCount, *row.count);
    if (row.price) record->putReal(kPrice, *row.price);
    if (row.flag) record->putInteger(kFlag, *row.flag);
    // The cast keeps the bit pattern, so a negative value such as -2 survives the unsigned
    // parameter.
    if (row.big) record->putLongInteger(kBig, static_cast<unsigned long long>(*row.big));
    int id = -1;
    EXPECT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }

  // The local reference is released on return, so the raw pointer is valid only while the table
  // lives. Fetch it again after the table was closed and reloaded.
  ITableBrowsing* browsing() {
    CInterfacePtr<ITableBrowsing> part;
    EXPECT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&part)));
    return part;  // the table holds its own reference
  }
  // Gives a new list in the temporary file, used both for the running result and for the list of
  // all records.
  CInterfacePtr<IIDList> newList() {
    CInterfacePtr<IIDList> list;
    EXPECT_EQ(kcomSuccess, temp()->createIDListFile(&list));
    return list;
  }
  ITempFile* temp() {
    CInterfacePtr<ITempFile> file;
    EXPECT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&file)));
    return file;  // the temporary file holds its own reference
  }

  // Evaluates the query's conditions one by one into `running`, as a search
  // does under the table's read lock; 0 at the first failure, whose error
  // is then in *error.
  int evaluate(IQuery* query, IIDList* running, int* error = nullptr) {
    // EXPECT is used instead of ASSERT because ASSERT cannot return from a function with a result,
    // and because the unlock at the end must be reached on each path.
    EXPECT_EQ(1, table->readLock());
    CInterfacePtr<IIDList> all = newList();
    // The list of all records is taken once, under the same lock as the search, and handed to each
    // condition's result.
    int done = table->findAll_alreadyLocked(all);
    unsigned count = 0;
    query->countConditions(&count);
    // Conditions run in the order they were appended, each joined to what the earlier ones left in
    // `running`. The first one therefore has to use OR: AND with an empty list can only stay
    // empty.
    for (unsigned index = 0; done && index < count; ++index) {
      CSingleCondition condition;
      CSingleResult result;
      // The order of this chain matters. The condition is read from the query, the result is given
      // its lists and files, the table fills it, and only then is it joined to `running`. The &&
      // stops at the first step that fails, so a failed result is never joined.
      done = condition.init(&database, browsing(), temp(), query, int(index)) &&
             result.initialize(all, &catalogName, browsing(), temp()) && table->createResult(condition, &result) &&
             result.addToIDList(condition.boolOperation(), running);
    }
    // The error is taken before the unlock, so it belongs to the step that failed, and it does not
    // stay behind for a later check.
    const int failure = done ? 0 : int(takeError());
    if (error) *error = failure;
    EXPECT_EQ(1, table->readUnlock());
    return done;
  }

  std::set<int> found(IQuery* query, int* error = nullptr) {
    CInterfacePtr<IIDList> running = newList();
    // A failed search gives {-1}, which is no record ID, so it cannot be mistaken for a search
    // that found nothing and gives an empty set.
    if (!evaluate(query, running, error)) return {-1};
    return idsOf(running);
  }

  // Returning a set drops the order and any repeated IDs of the list, so tests that use it check
  // only which records were found.
  static std::set<int> idsOf(IIDList* list) {
    int count = 0, got = 0;
    list->countIDs(&count);
    // At least one element is reserved, since data() of an empty vector may be null. For an empty
    // list `got` stays 0 and the extra element does not reach the set.
    std::vector<int> out(size_t(std::max(count, 1)));
    list->getIDs(0, count, out.data(), &got);
    return std::set<int>(out.begin(), out.begin() + got);
  }

  // The records that `keep` selects, by a scan of the rows.
  std::set<int> scan(const std::function<bool(const tRow&)>& keep) const {
    // Sees only the records that SetUp added for kRows. A record that a test adds later has no row
    // here and must be put into the expected set by hand.
    std::set<int> out;
    for (size_t i = 0; i < kRows.size(); ++i) {
      if (keep(kRows[i])) out.insert(ids[i]);
    }
    return out;
  }

  // Builds a query on "Photos" by calling the given functions in order; that order is also the
  // order of evaluation.
  CInterfacePtr<IQuery> query(std::initializer_list<std::function<void(IQuery*)>> conditions) {
    CInterfacePtr<IQuery> q;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&q));
    EXPECT_EQ(kcomSuccess, q->setTable("Photos"));
    for (const auto& condition : conditions) condition(q);
    return q;
  }
  // Returns a function that appends the condition later, so one description can be used in several
  // queries or with another bool operation.
  static std::function<void(IQuery*)> condition(tQueryBoolOperation boolOp, unsigned field,
                                                tQueryFindOperation findOp, unsigned itemType,
                                                std::vector<unsigned char> value) {
    // The lambda is mutable because a captured vector would otherwise be const and data() would
    // give a pointer to const bytes.
    return [=](IQuery* q) mutable {
      EXPECT_EQ(kcomSuccess, q->appendCondition_Options(boolOp, field, nullptr, findOp, itemType,
                                                        itemType ? value.data() : nullptr, unsigned(value.size()), 0))
          << takeError();
    };
  }

  // IDs in the order the records were added. The category fixtures fill it from `assignments`
  // instead of kRows, so scan() does not apply there.
  std::vector<int> ids;
  // The name has two words and a diacritic on purpose: the tests on catalog names and on the
  // damage report depend on both.
  CXString catalogName = "Bücher Archiv";
};

// A second condition to join with: the records whose count is at least 5.
bool countFromFive(const tRow& row) { return row.count && *row.count >= 5; }

// Catalogs below format version 12 keep integers in sorted arrays and
// address string-index nodes by byte offsets; 12 brings B-trees.
class ConditionResultVersionTest : public ConditionResultTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // SetUp of the base calls this when it creates the catalog, so the same rows and fields are
  // built once for each format version.
  unsigned catalogVersion() const override { return GetParam(); }
};

// 11 is a format before B-trees, 12 the first with them, and 14 the version that the plain fixture
// uses.
INSTANTIATE_TEST_SUITE_P(Versions, ConditionResultVersionTest, ::testing::Values(11u, 12u, 14u));

// Checks a case alone, joined by AND and joined by OR, and then its opposite in the same three
// ways. For "IntegerAtMost" 5 the scan gives rows 0, 4 and 6; joined by AND with count >= 5 only
// row 0 remains, and joined by OR all rows but row 2, which has no count.
TEST_P(ConditionResultVersionTest, EveryConditionFindsWhatAScanFinds) {
  // Appended first in the joined queries, where its OR puts the records with count >= 5 into the
  // empty running list.
  const auto other = condition(kQueryOr, kCount, kQueryFindGreaterOrEqual, "Long"_4cc, bytesOf(5));
  for (const tCase& c : conditionCases()) {
    SCOPED_TRACE(c.name);
    const auto has = [&](const tRow& row) { return c.matches(row).has_value(); };
    const auto yes = [&](const tRow& row) { return c.matches(row).value_or(false); };
    // Not simply the reverse of `yes`: a row without a value is in neither set. For "TextEqual",
    // row 3 has no text and is expected neither from equal nor from not equal.
    const auto no = [&](const tRow& row) { return has(row) && !yes(row); };
    const auto plain = [&](tQueryBoolOperation op) { return condition(op, c.field, c.operation, c.itemType, c.value); };
    EXPECT_EQ(scan(yes), found(query({plain(kQueryOr)})));
    EXPECT_EQ(scan([&](const tRow& r) { return countFromFive(r) && yes(r); }),
              found(query({other, plain(kQueryAnd)})));
    EXPECT_EQ(scan([&](const tRow& r) { return countFromFive(r) || yes(r); }),
              found(query({other, plain(kQueryOr)})));
    // Cases such as begins-with and has-value have no opposite operation to ask for, so they end
    // here.
    if (c.negation == kQueryFindSimilar) continue;
    // A negated condition on an indexed field leaves out the records
    // without a value.
    const auto negated = [&](tQueryBoolOperation op) {
      return condition(op, c.field, c.negation, c.itemType, c.value);
    };
    EXPECT_EQ(scan(no), found(query({negated(kQueryOr)})));
    EXPECT_EQ(scan([&](const tRow& r) { return countFromFive(r) && no(r); }),
              found(query({other, negated(kQueryAnd)})));
    EXPECT_EQ(scan([&](const tRow& r) { return countFromFive(r) || no(r); }),
              found(query({other, negated(kQueryOr)})));
  }
}

// Uses the plain fixture and so format 14. Were the numbers ordered by their unsigned bits, -3
// would sort behind 100 and a search for "at most 0" would miss it.
TEST_F(ConditionResultTest, NegativeValuesComeBeforeZeroFromFormatVersion14) {
  tRow row;
  row.count = -3;
  row.big = -2;
  const int negative = add(row);
  const std::set<int> zero = {ids[6]};  // count 0
  // "At most 0" must reach both the new record with -3 and row 6 with 0. Row 2 has no count and
  // stays out.
  EXPECT_EQ((std::set<int>{negative, ids[6]}),
            found(query({condition(kQueryOr, kCount, kQueryFindLessOrEqual, "Long"_4cc, bytesOf(0))})));
  EXPECT_EQ((std::set<int>{negative}),
            found(query({condition(kQueryOr, kBig, kQueryFindLessOrEqual, "Lo64"_4cc, bytesOf(-1LL))})));
  // Equality with 0 must not pick up the negative neighbour or the records without a count.
  EXPECT_EQ(zero, found(query({condition(kQueryOr, kCount, kQueryFindEqual, "Long"_4cc, bytesOf(0))})));
}

// The record ID is no stored field. The expected set comes from comparing the IDs themselves, so
// it does not depend on how the table numbers its records.
TEST_F(ConditionResultTest, RecordIDsAreFoundInTheTablesOwnList) {
  typedef CSingleCondition C;
  const int middle = ids[3];
  struct tIDCase {
    tQueryFindOperation operation;
    std::function<bool(int)> keep;
  };
  const tIDCase cases[] = {{kQueryFindEqual, [&](int id) { return id == middle; }},
                           {kQueryFindNotEqual, [&](int id) { return id != middle; }},
                           {kQueryFindLessOrEqual, [&](int id) { return id <= middle; }},
                           {kQueryFindGreater, [&](int id) { return id > middle; }},
                           {kQueryFindGreaterOrEqual, [&](int id) { return id >= middle; }}};
  for (const tIDCase& c : cases) {
    SCOPED_TRACE(int(c.operation));
    std::set<int> expected;
    for (const int id : ids) {
      if (c.keep(id)) expected.insert(id);
    }
    EXPECT_EQ(expected,
              found(query({condition(kQueryOr, C::kRecordIDField, c.operation, "Long"_4cc, bytesOf(middle))})));
  }
  // An ID that no record has is a valid question: the result is an empty set and not the {-1} of a
  // failure.
  EXPECT_EQ(std::set<int>{}, found(query({condition(kQueryOr, C::kRecordIDField, kQueryFindEqual, "Long"_4cc,
                                                    bytesOf(ids.back() + 100))})));
}

// The catalog name is the same for the whole table, so a condition on it finds either all records
// or none.
TEST_F(ConditionResultTest, CatalogNameMatchesWithoutCaseAndDiacritics) {
  typedef CSingleCondition C;
  const std::set<int> all(ids.begin(), ids.end());
  struct tNameCase {
    tQueryFindOperation operation;
    const char* value;
    bool matches;
  };
  // "bucher" finds "Bücher Archiv" as its beginning but not as its equal, since equality needs the
  // whole name. Not-contains "bucher" matches nothing, because the name does contain it once case
  // and diacritics are ignored.
  const tNameCase cases[] = {{kQueryFindBeginsWith, "bucher", true},  {kQueryFindBeginsWith, "archiv", false},
                             {kQueryFindContains, "ARCHÍV", true},    {kQueryFindEqual, "BUCHER ARCHIV", true},
                             {kQueryFindEqual, "bucher", false},      {kQueryFindNotContains, "bucher", false}};
  for (const tNameCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.matches ? all : std::set<int>{},
              found(query({condition(kQueryOr, C::kCatalogNameField, c.operation, "UChr"_4cc, unitsOf(c.value))})));
  }
}

// The same permission can be filed as "U:{7}:ann" or "U:ann:{7}". A search written in the first
// form has to return the records under both.
TEST_F(ConditionResultTest, ViewPermissionsAreFoundUnderBothKeyForms) {
  typedef CSingleCondition C;
  // Edits the permission index directly through the record files. The table is closed before and
  // loaded again after, so two sets of open files never work on the same table.
  const auto changeIndex = [&](const std::function<void(IStringIndex*)>& change) {
    ASSERT_EQ(1, table->close()) << takeError();
    table.reset();
    {
      CTableRecordFiles files(&database, "Photos", manager());
      CInterfacePtr<IStringIndex> view;
      ASSERT_EQ(1, files.openAllFiles(1, nullptr)) << takeError();
      ASSERT_EQ(1, files.getViewPermissionIndexFile(&view)) << takeError();
      // Called while the files are still open. The enclosing block then releases the index and the
      // files before loadTable() opens them again.
      change(view);
    }
    loadTable();
  };
  changeIndex([&](IStringIndex* view) {
    // A key as release 7.0 filed it, one as later releases do, another user.
    ASSERT_EQ(kcomSuccess, view->addEntry(CXString("U:{7}:ann"), ids[0], nullptr, nullptr));
    ASSERT_EQ(kcomSuccess, view->addEntry(CXString("U:ann:{7}"), ids[1], nullptr, nullptr));
    ASSERT_EQ(kcomSuccess, view->addEntry(CXString("U:bob:{8}"), ids[2], nullptr, nullptr));
  });
  const auto viewers = condition(kQueryOr, C::kViewPermissionField, kQueryFindEqual, "UChr"_4cc, unitsOf("U:{7}:ann"));
  // ids[2] is filed for another user and group number and must stay out.
  EXPECT_EQ((std::set<int>{ids[0], ids[1]}), found(query({viewers})));
  changeIndex([&](IStringIndex* view) {
    ASSERT_EQ(kcomSuccess, view->deleteEntry(CXString("U:{7}:ann"), ids[0], nullptr, nullptr));
  });
  // With the first form deleted, the second is still found, so the lookup does not stop when the
  // key is missing in the form in which it was asked.
  EXPECT_EQ((std::set<int>{ids[1]}), found(query({viewers})));
}

// A condition that cannot be answered must fail with a fixed error instead of giving an empty
// result.
TEST_F(ConditionResultTest, ConditionsThatNoIndexAnswersFail) {
  struct tFailure {
    const char* name;
    unsigned field;
    tQueryFindOperation operation;
    unsigned itemType;
    std::vector<unsigned char> value;
    int error;
  };
  // There are two reasons to fail. kdbeErrNotOffered means the field has no index of the needed
  // kind: kBare has none, and kWords has word and contain indexes but no sort index for
  // begins-with. kdbeErrOutOfRange means the operation does not apply to the value type, such as
  // begins-with on an integer.
  const tFailure cases[] = {
      {"NoIndex", kBare, kQueryFindEqual, "UChr"_4cc, unitsOf("walk"), kdbeErrNotOffered},
      {"BeginsWithOnInteger", kCount, kQueryFindBeginsWith, "Long"_4cc, bytesOf(1), kdbeErrOutOfRange},
      {"ContainsOnReal", kPrice, kQueryFindContains, "Dble"_4cc, bytesOf(1.0), kdbeErrOutOfRange},
      {"ContainsOnBoolean", kFlag, kQueryFindContains, "Bool"_4cc, {1}, kdbeErrOutOfRange},
      {"BeginsWithOnWordIndexOnly", kWords, kQueryFindBeginsWith, "UChr"_4cc, unitsOf("riv"), kdbeErrNotOffered},
  };
  for (const tFailure& c : cases) {
    SCOPED_TRACE(c.name);
    int error = 0;
    // Checks the {-1} as well as the error, so an error left by a search that succeeded would not
    // pass.
    EXPECT_EQ(std::set<int>{-1}, found(query({condition(kQueryOr, c.field, c.operation, c.itemType, c.value)}), &error));
    EXPECT_EQ(c.error, error);
  }
}

// Compares two strings directly, without table or index, under the rules that an index of the
// given kind would apply.
TEST_F(ConditionResultTest, StringsMatchAsTheirIndexKindFindsTexts) {
  struct tMatch {
    const char* search;
    const char* record;
    // The same index bits that defineFields() uses: 1 sort, 2 contain, 4 word, 10 contain without
    // word breaks, 0 no index.
    unsigned kind;
    tQueryFindOperation operation;
    int matches;
  };
  // The kind decides as much as the text. "RIVER" equals "RIVER" under the sort index, yet
  // contains gives 0 there and for kind 0. Under the word index "RIVERBANK RIVER" matches by its
  // second word, while "RIVERBANK" alone and the fragment "IVER" do not.
  const tMatch cases[] = {
      {"VER BA", "RIVER BANK", 2, kQueryFindContains, 1},   {"VER BA", "RIVER BANK", 10, kQueryFindContains, 1},
      {"RIVER", "RIVERBANK", 1, kQueryFindBeginsWith, 1},   {"BANK", "RIVERBANK", 1, kQueryFindBeginsWith, 0},
      {"RIVER", "RIVER", 1, kQueryFindEqual, 1},            {"RIVER", "RIVERBANK", 1, kQueryFindEqual, 0},
      {"RIVER", "RIVER", 1, kQueryFindContains, 0},         {"RIVER", "THE RIVER", 4, kQueryFindContains, 1},
      {"RIVER", "RIVERBANK RIVER", 4, kQueryFindContains, 1}, {"RIVER", "RIVERBANK", 4, kQueryFindContains, 0},
      {"IVER", "THE RIVER", 4, kQueryFindContains, 0},      {"RIVER", "RIVER", 0, kQueryFindContains, 0},
  };
  for (const tMatch& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " in " + c.record);
    EXPECT_EQ(c.matches, CSingleResult::stringsMatch(c.search, c.record, c.kind, c.operation));
  }
}

// Overwrites the integer index behind the table's back, then searches it. The search must fail,
// keep its own error code and write just one report.
TEST_F(ConditionResultTest, ADamagedIndexIsReportedOnceAndItsErrorStays) {
  ASSERT_EQ(1, table->close()) << takeError();
  table.reset();
  {
    CTableIndexFiles files(&database, "Photos", manager());
    CInterfacePtr<IIntegerIndex> counts;
    CInterfacePtr<ILogicalFile> file;
    int has = 0, pageSize = 0;
    unsigned pages = 0;
    // The index files are loaded before they are opened, and all of this happens while the table
    // is closed.
    ASSERT_EQ(1, files.load(nullptr));
    ASSERT_EQ(1, files.openAllFiles(1)) << takeError();
    ASSERT_EQ(1, files.getIntegerIndexFile(kCount, &counts, &has)) << takeError();
    ASSERT_EQ(kcomSuccess, counts->getILogicalFile(&file));
    ASSERT_EQ(kcomSuccess, file->getPageSize(&pageSize));
    ASSERT_EQ(kcomSuccess, file->getSize(&pages));
    // Every node behind the tree's header node (the first 2048 bytes)
    // holds garbage.
    constexpr int kHeaderNode = 2048;
    // The size is that of the whole file less the header node, so the garbage runs exactly to the
    // end of the file without making it longer. Keeping the header limits the damage to the nodes
    // that a search descends into.
    const std::vector<unsigned char> garbage(size_t(pages) * size_t(pageSize) - kHeaderNode, 0xA5);
    ASSERT_EQ(kcomSuccess, file->writeBytes(garbage.data(), kHeaderNode, int(garbage.size())));
  }
  loadTable();
  g_reports.clear();
  // Installed only after the table is loaded again, so the reports counted are those made from
  // here on.
  oslInit(collectReport);
  CInterfacePtr<IIDList> running = newList();
  int error = 0;
  // Calls evaluate() instead of found() to see the return value 0 itself.
  EXPECT_EQ(0, evaluate(query({condition(kQueryOr, kCount, kQueryFindEqual, "Long"_4cc, bytesOf(10))}), running,
                        &error));
  // Removes the callback before the checks, so it is gone even if one of them ends the test.
  oslInit(nullptr);
  EXPECT_EQ(kdbeErrDamaged, error);
  // ASSERT, because the next check reads g_reports[0].
  ASSERT_EQ(1u, g_reports.size());
  // The field has no external name: the report names it by its ID.
  EXPECT_EQ(0u, g_reports[0].find("Index damaged: Catalog \"Bücher Archiv\", Field \"2\", Sort Index, File "))
      << g_reports[0];
}

// ---- Category conditions

// A category tree: 1 above 2 above 3, and under 2 the alias 4 of 8.
class CategoryTree : public FakeCategories {
 public:
  tResultCode addAllCategoriesAbove(int id, CStdVector<int>* above) override {
    // Walks up until parentOf gives 0 and leaves out the category itself: for 3 it adds 2, then 1.
    for (int parent = parentOf(id); parent; parent = parentOf(parent)) above->add(parent);
    return kcomSuccess;
  }
  // Only category 1 has kids to report; for other IDs the set is left as it is and the call still
  // succeeds. The mode is noted before that check, so calls that add nothing are noted too.
  tResultCode addAllKids(int id, unsigned char mode, CStdSet<int>* kids) override {
    modes.push_back(mode);
    if (id != 1) return kcomSuccess;
    kids->add(2);
    kids->add(3);
    // With originals asked for, the alias 4 is represented by its original 8. In other modes
    // neither 4 nor 8 is added.
    if (mode == kdkwAliasOriginal) kids->add(8);
    return kcomSuccess;
  }
  tResultCode getOriginalCategory(int id, int* original) override {
    *original = id == 4 ? 8 : id;
    return kcomSuccess;
  }
  // 0 means no parent and ends the walk upwards.
  static int parentOf(int id) { return id == 3 ? 2 : id == 2 ? 1 : 0; }

  // The modes of the addAllKids calls in call order, so a test can tell how aliases were asked
  // for.
  std::vector<unsigned char> modes;
};

// "AssetRecords" of a catalog of the parameter's format version, with
// the records' categories kept as pairs below 12 and indexed from 12.
class CategoryResultTest : public ConditionResultTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // Replaces the base setup completely, because it needs another table. The format version decides
  // where categories live, so the pair table is made below 12 and the category index from 12,
  // before the record table is loaded.
  void SetUp() override {
    newCatalog(GetParam(), "AssetRecords");
    ASSERT_EQ(1, master->createField("AssetRecords", kTitle, "Title", tFieldType{0, ""}));
    if (GetParam() < 12) {
      ASSERT_EQ(1, master->createTableEntry("RecordCategoryRelations", 3));
      pairs.reset(new CVleIDPairTable(&database, &database, manager(), temp()));
      ASSERT_EQ(1, pairs->setName("RecordCategoryRelations"));
      ASSERT_EQ(1, pairs->load(nullptr)) << takeError();
      CInterfacePtr<IIDPairTable> part;
      ASSERT_EQ(kcomSuccess, pairs->ExternalQueryInterface(IID_IIDPairTable, reinterpret_cast<void**>(&part)));
      database.relations["RecordCategoryRelations"] = part;  // the relation holds its own reference
    } else {
      ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", CSingleCondition::kCategoriesField, 1));
    }
    // The tree is a member of the fixture, so TearDown takes this pointer away again before the
    // fixture goes.
    database.categories = &tree;
    CInterfacePtr<ITempFile> file;
    ASSERT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&file)));
    table.reset(new CVleTable(&database, &database, manager(), file));
    ASSERT_EQ(1, table->setName("AssetRecords"));
    int flag = 0;
    ASSERT_EQ(1, table->load(&flag)) << takeError();
    // Fills `ids` in the order of `assignments`; records() depends on that. A derived fixture must
    // change `assignments` before it calls this SetUp.
    for (const std::vector<int>& categories : assignments) ids.push_back(addWithCategories(categories));
  }
  // The database first forgets the tree and the pair table. The pair table itself is closed then,
  // but it lives until the reset at the end through the fixture's own reference.
  void TearDown() override {
    database.categories = nullptr;
    database.relations.clear();
    if (pairs && !pairs->close()) takeError();
    ConditionResultTest::TearDown();
    pairs.reset();
  }

  int addWithCategories(const std::vector<int>& categories) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putString(kTitle, "T");
    std::vector<unsigned char> bytes;
    for (const int id : categories) {
      // Stores each ID as four bytes with the highest first, so 3 becomes 0, 0, 0, 3 and the list
      // {2, 3} takes eight bytes.
      for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<unsigned char>(unsigned(id) >> shift));
    }
    // Without categories the field is not set at all, so the record counts as having no value.
    if (!bytes.empty()) record->putBinary(CSingleCondition::kCategoriesField, bytes.data(), int(bytes.size()));
    int id = -1;
    EXPECT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  std::function<void(IQuery*)> categories(std::vector<int> wanted, unsigned flags,
                                          tQueryFindOperation operation = kQueryFindEqual) {
    return [=](IQuery* q) {
      CStdSet<int> set;
      for (const int id : wanted) set.add(id);
      EXPECT_EQ(kcomSuccess, q->appendCategoryCondition(kQueryOr, "AssetRecords", "Categories",
                                                        "RecordCategoryRelations", operation, set, nullptr, flags))
          << takeError();
    };
  }
  // Turns positions in `assignments` into record IDs, so expectations can be written as row
  // numbers.
  std::set<int> records(std::initializer_list<int> rows) const {
    std::set<int> out;
    for (const int row : rows) out.insert(ids[size_t(row)]);
    return out;
  }

  // Row 4 is the only record with two categories and so tells "both" from "either". Row 5 has
  // none, and row 6 has category 5, which the tree does not know.
  std::vector<std::vector<int>> assignments = {{1}, {2}, {3}, {8}, {2, 3}, {}, {5}};
  CategoryTree tree;
  // The pair table counts its references and the database may hold one too, so the fixture
  // releases its share instead of deleting the object.
  struct PairsRelease {
    void operator()(CVleIDPairTable* relation) const { relation->ExternalRelease(); }
  };
  // Stays null from format 12 on, which is why TearDown checks it before closing.
  std::unique_ptr<CVleIDPairTable, PairsRelease> pairs;
};

INSTANTIATE_TEST_SUITE_P(Formats, CategoryResultTest, ::testing::Values(11u, 12u));

// Runs the same conditions on both ways of keeping categories and lists what each of them must
// find.
TEST_P(CategoryResultTest, CategoriesFindTheirRecordsAsTheFlagsAsk) {
  typedef CSingleCondition C;
  struct tCategoryCase {
    const char* name;
    std::vector<int> categories;
    unsigned flags;
    std::set<int> pairs;  // below format 12
    std::set<int> index;  // from 12
  };
  // The storages differ only in the first case: for {2, 3} without flags the pairs need both
  // categories and give row 4, while the index gives rows 1, 2 and 4. In "Above", 3 brings in 2
  // and 1. "BelowWithOriginals" adds 8 and with it row 3. Category 0 stands for all records, even
  // row 5, which has no category.
  const tCategoryCase cases[] = {
      {"BothWithoutFlag16", {2, 3}, 0, records({4}), records({1, 2, 4})},
      {"EitherWithFlag16", {2, 3}, C::kFlagFromSubQuery, records({1, 2, 4}), records({1, 2, 4})},
      {"Above", {3}, C::kFlagCategoriesAbove, records({0, 1, 2, 4}), records({0, 1, 2, 4})},
      {"BelowSkippingAliases", {1}, C::kFlagCategoriesBelow, records({0, 1, 2, 4}), records({0, 1, 2, 4})},
      {"BelowWithOriginals", {1}, C::kFlagCategoriesBelow | C::kFlagRelatedAsOriginals, records({0, 1, 2, 3, 4}),
       records({0, 1, 2, 3, 4})},
      {"AliasAsItsOriginal", {4}, 0, records({3}), records({3})},
      {"AllRecords", {0}, 0, records({0, 1, 2, 3, 4, 5, 6}), records({0, 1, 2, 3, 4, 5, 6})},
      {"Unassigned", {6}, 0, {}, {}},
  };
  for (const tCategoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetParam() < 12 ? c.pairs : c.index, found(query({categories(c.categories, c.flags)})));
  }
  // Only the two "Below" cases ask the tree for kids, and each asks once, first skipping aliases
  // and then wanting their originals. More calls or another order would fail here.
  EXPECT_EQ((std::vector<unsigned char>{kdkwSkipAliases, kdkwAliasOriginal}), tree.modes);
}

// A table none of whose records has a category: its category index is
// empty, which an index lookup reports as position 0 on both sides.
class UnassignedCategoryResultTest : public CategoryResultTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, which adds one record for each entry.
    assignments = {{}, {}};
    CategoryResultTest::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(Formats, UnassignedCategoryResultTest, ::testing::Values(11u, 12u));

TEST_P(UnassignedCategoryResultTest, CategoriesFindNoRecordAndNoErrorInATableWithoutAssignments) {
  for (const unsigned flags : {0u, unsigned(CSingleCondition::kFlagCategoriesBelow)}) {
    int error = 0;
    // The empty set shows that the search succeeded; a failure would have given {-1}.
    EXPECT_TRUE(found(query({categories({2, 3}, flags)}), &error).empty());
    EXPECT_EQ(0, error);
  }
  // Both records lack a category, so the opposite question must return the whole table.
  EXPECT_EQ(records({0, 1}), found(query({categories({}, 0, kQueryFindHasNoValue)})));
}

TEST_P(CategoryResultTest, AnyOrNoCategoryFindsTheAssignedOrTheOtherRecords) {
  // Row 6 counts as assigned although the tree does not know its category 5: what matters is
  // whether the record has a value.
  EXPECT_EQ(records({0, 1, 2, 3, 4, 6}), found(query({categories({}, 0, kQueryFindHasValue)})));
  EXPECT_EQ(records({5}), found(query({categories({}, 0, kQueryFindHasNoValue)})));
}

// Category names and category sub-queries are searched on a real
// "Categories" table whose records are the categories: 1 "Animals",
// 2 "Cats", 3 "Big cats", 8 "Dogs".
TEST_P(CategoryResultTest, CategoriesNamedByTextOrFoundByASubQuery) {
  constexpr unsigned kCategoryName = 1;
  ASSERT_EQ(1, master->createTableEntry("Categories", 1));
  ASSERT_EQ(1, master->createField("Categories", kCategoryName, "Name", tFieldType{0, ""}));
  // The by-name conditions below do not pass the ID of the name field. This global ID is what
  // marks the field as the category name.
  ASSERT_EQ(1, master->setGlobalID("Categories", kCategoryName, g_fidCategoryName));
  ASSERT_EQ(1, master->setSimpleIndexing("Categories", kCategoryName, 1));
  std::unique_ptr<CVleTable, TableRelease> named(new CVleTable(&database, &database, manager(), temp()));
  ASSERT_EQ(1, named->setName("Categories"));
  int flag = 0;
  ASSERT_EQ(1, named->load(&flag)) << takeError();
  for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
           {1, "Animals"}, {2, "Cats"}, {3, "Big cats"}, {8, "Dogs"}}) {
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putString(kCategoryName, name);
    // This call sets the record ID itself instead of having one assigned, because the ID of a
    // category record must equal the category ID used in `assignments`.
    ASSERT_EQ(1, named->addRecord(record, id, 0)) << takeError();
  }
  CInterfacePtr<ITable> part;
  ASSERT_EQ(kcomSuccess, named->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&part)));
  database.tables["Categories"] = part;

  // Passes an empty set and a text, so the categories have to be looked up by name.
  const auto byName = [](tQueryFindOperation operation, const char* text) {
    return [=](IQuery* q) {
      const CXString value = text;
      EXPECT_EQ(kcomSuccess, q->appendCategoryCondition(kQueryOr, "AssetRecords", "Categories",
                                                        "RecordCategoryRelations", operation, CStdSet<int>(), &value,
                                                        0));
    };
  };
  // "Cat" is the beginning of "Cats" but not of "Big cats", so only category 2 counts and rows 1
  // and 4 are found. "Dog" leads to 8 and row 3. A name that does not exist gives an empty result,
  // not an error.
  EXPECT_EQ(records({1, 4}), found(query({byName(kQueryFindBeginsWith, "Cat")})));
  EXPECT_EQ(records({3}), found(query({byName(kQueryFindBeginsWith, "Dog")})));
  EXPECT_EQ(std::set<int>{}, found(query({byName(kQueryFindBeginsWith, "Fish")})));

  // A sub-query finds "Cats" and "Big cats"; its categories count each.
  CInterfacePtr<IQuery> subQuery;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&subQuery));
  ASSERT_EQ(kcomSuccess, subQuery->setTable("Categories"));
  ASSERT_EQ(kcomSuccess, subQuery->appendCondition(kQueryOr, kCategoryName, nullptr, kQueryFindBeginsWith,
                                                   CXString("Cat")));
  ASSERT_EQ(kcomSuccess, subQuery->appendCondition(kQueryOr, kCategoryName, nullptr, kQueryFindBeginsWith,
                                                   CXString("Big")));
  const auto fromSubQuery = [&](IQuery* q) {
    EXPECT_EQ(kcomSuccess, q->appendCategoryCondition(kQueryOr, "AssetRecords", "Categories",
                                                      "RecordCategoryRelations", kQueryFindEqual, subQuery, 0));
  };
  // Though no flag is passed, the categories 2 and 3 count separately in both formats. If both
  // were required, as for the listed {2, 3} on pairs, only row 4 would remain.
  EXPECT_EQ(records({1, 2, 4}), found(query({fromSubQuery})));

  // The database forgets the table and the local reference is dropped before the close, so no
  // later search can reach a closed table.
  database.tables.erase("Categories");
  part = nullptr;
  EXPECT_EQ(1, named->close());
}

// ---- Search statistics

// A string list whose entries exist in language 0 only, so that a lookup
// in the module's language finds nothing first.
class LanguageZeroList : public FakeStringList {
 public:
  tResultCode getEntryByID(int id, unsigned language, CXString* text, int* inLanguage) override {
    // Entry IDs start at 1, so ID 2 is "lighthouse". Any other language, 0 or an ID beyond the
    // list fails without touching the output.
    if (language != 0 || id < 1 || id > int(entries.size())) return kcomFailure;
    *text = entries[size_t(id - 1)].c_str();
    *inLanguage = 1;
    return kcomSuccess;
  }
};

// Adds a keyword field and a fake statistics catalog, so a test can read which search terms a
// query leaves behind.
class SearchStatisticsTest : public ConditionResultTest {
 protected:
  static constexpr unsigned kTerms = 1, kKeyword = 21;

  void SetUp() override {
    ConditionResultTest::SetUp();
    keywords.entries = {"harbour", "lighthouse"};
    // The string list is registered before the field whose type names "Keywords" is created.
    database.stringLists["Keywords"] = &keywords;
    ASSERT_EQ(1, master->createField("Photos", kKeyword, "Keyword", tFieldType{7, "Keywords"})) << takeError();
    ASSERT_EQ(1, master->setSimpleIndexing("Photos", kKeyword, 1));
    // The table finds an enumeration field's type through its global ID.
    const _GUID keywordID = {0x4B455957, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
    ASSERT_EQ(1, master->setGlobalID("Photos", kKeyword, keywordID)) << takeError();
    // The table is loaded again so that it works with the new field, its index and its global ID.
    ASSERT_EQ(1, table->close()) << takeError();
    table.reset();
    loadTable();
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putInteger(kKeyword, 2);
    int id = -1;
    ASSERT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
    statisticsTable.addField(kTerms, g_fidSearchTerms, 0, "Terms");
    statisticsCatalog.tables["AssetRecords"] = &statisticsTable;
    // The manager is one shared instance that now refers to the fixture's fake catalog, so
    // TearDown closes it before that catalog goes.
    manager.initialize(&statisticsCatalog);
    ASSERT_EQ(1, manager.isActive(nullptr));
  }
  void TearDown() override {
    manager.close();
    ConditionResultTest::TearDown();
  }

  // The search terms that a search of `query` leaves in the statistics, or
  // "-" when it writes none.
  std::string termsOf(IQuery* query) {
    // The number of records before the search decides whether this query wrote any; otherwise the
    // terms of an earlier case would be read.
    const size_t before = statisticsTable.added.size();
    {
      // The logger must exist while the search runs, since terms are collected only with a logger
      // on the thread. The block ends it, so the next query starts with a new one.
      CSearchStatisticsLogger logger;
      logger.addCatalogName(CXString("Photos"));
      found(query);
      // Logging succeeds also when there are no terms and no record is written.
      EXPECT_EQ(1, logger.log());
    }
    if (statisticsTable.added.size() == before) return "-";
    CXString text;
    EXPECT_EQ(kcomSuccess, statisticsTable.added.back()->getString(kTerms, &text));
    return text.getCharBuf();
  }

  // Within this fixture the name hides the manager() that other fixtures pass to their tables.
  CStatisticsManager& manager = *CStatisticsManager::getInstance();
  FakeCatalog statisticsCatalog;
  FakeTable statisticsTable;
  LanguageZeroList keywords;
};

TEST_F(SearchStatisticsTest, TextsAndEnumerationEntriesBecomeSearchTerms) {
  typedef CSingleCondition C;
  struct tTermCase {
    const char* name;
    unsigned field;
    tQueryFindOperation operation;
    unsigned itemType;
    std::vector<unsigned char> value;
    const char* terms;
  };
  // Texts are logged as they were typed, and an enumeration value as the text of its entry: 2
  // becomes "lighthouse". Entry 9 does not exist, plain numbers have no text, and a failed
  // condition leaves nothing, so all of these give "-".
  const tTermCase cases[] = {
      {"Text", kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf("the river"), "the river"},
      // The whole value, not its words one by one.
      {"SeveralWords", kNote, kQueryFindContains, "UChr"_4cc, unitsOf("river bank"), "river bank"},
      {"LongText", kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf(kLongSea), kLongSea},
      {"CatalogName", C::kCatalogNameField, kQueryFindBeginsWith, "UChr"_4cc, unitsOf("bucher"), "bucher"},
      {"EnumerationEntry", kKeyword, kQueryFindEqual, "Long"_4cc, bytesOf(2), "lighthouse"},
      {"UnknownEntry", kKeyword, kQueryFindEqual, "Long"_4cc, bytesOf(9), "-"},
      {"PlainInteger", kCount, kQueryFindEqual, "Long"_4cc, bytesOf(10), "-"},
      {"Real", kPrice, kQueryFindEqual, "Dble"_4cc, bytesOf(2.5), "-"},
      {"FailedCondition", kBare, kQueryFindEqual, "UChr"_4cc, unitsOf("walk"), "-"},
  };
  // The second round repeats the cases with statistics switched off, where each must give "-".
  for (const int enabled : {1, 0}) {
    database.statisticsEnabled = enabled;
    for (const tTermCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (enabled ? " on" : " off"));
      EXPECT_EQ(enabled ? c.terms : "-",
                termsOf(query({condition(kQueryOr, c.field, c.operation, c.itemType, c.value)})));
    }
  }
  // Without a logger on the thread nothing is collected, and the search
  // is unchanged.
  database.statisticsEnabled = 1;
  // found() is called directly here, without the logger that termsOf() creates.
  EXPECT_EQ(scan([](const tRow& r) { return r.text && upper(*r.text) == "THE RIVER"; }),
            found(query({condition(kQueryOr, kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf("the river"))})));
}

// ---- Similar values

constexpr _GUID kSimilarField = {0x53494D49, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// Finds, for any query, the records it is given, and notes the queries.
class SimilarIndexer : public CCustomIndexer {
 public:
  // Copies the hits when the indexer is created, so later changes to the factory's list reach only
  // indexers made after that. The query log stays with the factory, which must outlive the
  // indexer.
  SimilarIndexer(std::vector<int> hits, std::vector<std::string>* queries)
      : m_hits(std::move(hits)), m_queries(queries) {}
  int search(const void* query, unsigned size, unsigned* count) override {
    // The query is raw bytes with a size and need not end in a zero, so the size is used to build
    // the string.
    m_queries->push_back(std::string(static_cast<const char*>(query), size));
    *count = unsigned(m_hits.size());
    return 1;
  }
  // Gives the hits one by one; the index must be below the count that search() reported, since
  // at() throws otherwise. The last output is left unset.
  int getPartialSearchResult(unsigned index, int* id, int*) override {
    *id = m_hits.at(index);
    return 1;
  }

 private:
  std::vector<int> m_hits;
  std::vector<std::string>* m_queries;
};

class SimilarFactory : public CCustomIndexerFactory {
 public:
  // Offers no sort index types. The global ID alone ties this factory to the field that carries
  // the same ID.
  int getFactoryInfo(_GUID* guid, unsigned* count, const tSortIndexType** types) override {
    *guid = kSimilarField;
    *count = 0;
    *types = nullptr;
    return 1;
  }
  // Each call creates a new indexer and the factory does not keep it.
  int createIndexer(CCustomIndexer** indexer) override {
    *indexer = new SimilarIndexer(hits, &queries);
    return 1;
  }
  std::vector<int> hits;
  std::vector<std::string> queries;
};

// Adds two binary fields that differ in one point: kPicture has the global ID of the factory,
// kBlob has none and so gets no indexer.
class SimilarValuesTest : public ConditionResultTest {
 protected:
  static constexpr unsigned kPicture = 22, kBlob = 23;

  void SetUp() override {
    ConditionResultTest::SetUp();
    ASSERT_EQ(1, master->createField("Photos", kPicture, "Picture", tFieldType{5, ""})) << takeError();
    ASSERT_EQ(1, master->setGlobalID("Photos", kPicture, kSimilarField)) << takeError();
    ASSERT_EQ(1, master->createField("Photos", kBlob, "Blob", tFieldType{5, ""})) << takeError();
    ASSERT_EQ(1, table->close()) << takeError();
    table.reset();
    loadTable();
  }
  // The closing zero is not included, so "sunset" is six bytes and comes back from the indexer's
  // log as the same text.
  static std::vector<unsigned char> bytes(const char* text) {
    return std::vector<unsigned char>(text, text + std::char_traits<char>::length(text));
  }

  SimilarFactory factory;
};

TEST_F(SimilarValuesTest, TheFieldsIndexerFindsTheSimilarRecords) {
  // The hits are deliberately not in ascending order of their rows; the result must still contain
  // all three.
  factory.hits = {ids[6], ids[1], ids[4]};
  const auto similar = [&](tQueryBoolOperation op) {
    return condition(op, kPicture, kQueryFindSimilar, "Byte"_4cc, bytes("sunset"));
  };
  EXPECT_EQ((std::set<int>{ids[1], ids[4], ids[6]}), found(query({similar(kQueryOr)})));
  // One search leads to exactly one query, with the bytes unchanged. The same hits joined with
  // count >= 5 leave only row 1, because rows 4 and 6 have the counts 3 and 0.
  EXPECT_EQ((std::vector<std::string>{"sunset"}), factory.queries);
  // Joined with the records whose count is at least 5.
  EXPECT_EQ(
      scan([&](const tRow& r) { return countFromFive(r) && (&r == &kRows[1] || &r == &kRows[4] || &r == &kRows[6]); }),
      found(
          query({condition(kQueryOr, kCount, kQueryFindGreaterOrEqual, "Long"_4cc, bytesOf(5)), similar(kQueryAnd)})));
  // An indexer that finds nothing gives an empty result and no error.
  factory.hits = {};
  EXPECT_EQ(std::set<int>{}, found(query({similar(kQueryOr)})));

  struct tFailure {
    const char* name;
    unsigned field;
    unsigned itemType;
    std::vector<unsigned char> value;
    int error;
  };
  // The two refusals come from different stages: a text value does not fit the binary field, while
  // bytes fit kBlob but no indexer can answer for it.
  const tFailure failures[] = {
      // The condition already refuses a text for a binary field.
      {"TextValue", kPicture, "UChr"_4cc, unitsOf("sunset"), kdbeErrConditionMismatch},
      {"NoIndexer", kBlob, "Byte"_4cc, bytes("sunset"), kdbeErrNotOffered},
  };
  for (const tFailure& c : failures) {
    SCOPED_TRACE(c.name);
    int error = 0;
    EXPECT_EQ(std::set<int>{-1},
              found(query({condition(kQueryOr, c.field, kQueryFindSimilar, c.itemType, c.value)}), &error));
    EXPECT_EQ(c.error, error);
  }
}

// ---- Thumbnail similarity

class ThumbnailResultTest : public ConditionResultTest {
 protected:
  static constexpr unsigned kMean = 26, kDeviation = 27, kLoose = 28;

  void SetUp() override {
    ConditionResultTest::SetUp();
    for (const unsigned field : {kMean, kDeviation, kLoose}) {
      const std::string name = "T" + std::to_string(field);
      ASSERT_EQ(1, master->createField("Photos", field, name.c_str(), tFieldType{2, ""})) << takeError();
      // kLoose gets no index, so a condition that uses it for the deviation can be tested for
      // failure.
      if (field != kLoose) {
        ASSERT_EQ(1, master->setSimpleIndexing("Photos", field, 1));
      }
    }
    ASSERT_EQ(1, table->close()) << takeError();
    table.reset();
    loadTable();
    // Mean and deviation of the pictures a, b, c and d.
    const int values[][2] = {{100, 20}, {104, 30}, {90, 21}, {5, 1}};
    for (const auto& value : values) {
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      record->putInteger(kMean, value[0]);
      record->putInteger(kDeviation, value[1]);
      int id = -1;
      ASSERT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
      pictures.push_back(id);
    }
  }

  // Compares with a mean and deviation given in the condition. `meanRange` and `deviationRange`
  // set how far a record may lie from them.
  static std::function<void(IQuery*)> own(tQueryFindOperation op, int mean, int deviation, int meanRange,
                                          int deviationRange, unsigned deviationField = kDeviation) {
    return [=](IQuery* q) {
      EXPECT_EQ(kcomSuccess, q->appendThumbnailCondition(kQueryOr, kMean, deviationField, "Photos", op, mean, deviation,
                                                         meanRange, deviationRange, 0));
    };
  }
  // Takes the values to compare with from the record of this ID. The null text and the 0 after it
  // mean that no record is looked up by name.
  static std::function<void(IQuery*)> like(int reference, int meanRange, int deviationRange) {
    return [=](IQuery* q) {
      EXPECT_EQ(kcomSuccess,
                q->appendThumbnailCondition_RecordReference(kQueryOr, kMean, kDeviation, "Photos", kQueryFindSimilar,
                                                            reference, nullptr, 0, meanRange, deviationRange, 0));
    };
  }

  std::vector<int> pictures;
};

TEST_F(ThumbnailResultTest, BothValuesMustLieInTheirRanges) {
  const int a = pictures[0], b = pictures[1], c = pictures[2], d = pictures[3];
  struct tThumbnailCase {
    const char* name;
    std::function<void(IQuery*)> condition;
    std::set<int> found;
  };
  // Both values must fit. In "Narrow" c is left out by its mean, 90 against 100, and comes in when
  // the mean range grows to 30. b has mean 104 but deviation 30 against 20, so it is found only
  // once the deviation is widened too. A reference record always finds itself.
  const tThumbnailCase cases[] = {
      {"Narrow", own(kQueryFindSimilar, 100, 20, 10, 4), {a}},
      {"WideMean", own(kQueryFindSimilar, 100, 20, 30, 4), {a, c}},
      {"WideBoth", own(kQueryFindSimilar, 100, 25, 30, 12), {a, b, c}},
      // The mean range is cut at 0.
      {"NearZero", own(kQueryFindSimilar, 2, 1, 10, 2), {d}},
      {"NoMeanInRange", own(kQueryFindSimilar, 50, 20, 10, 4), {}},
      {"NoDeviationInRange", own(kQueryFindSimilar, 100, 60, 10, 4), {}},
      // Every record with a mean but those found.
      {"NotSimilar", own(kQueryFindNotSimilar, 100, 20, 10, 4), {b, c, d}},
      {"ReferenceRecord", like(a, 10, 4), {a}},
      {"WiderAroundReference", like(c, 30, 4), {a, c}},
  };
  for (const tThumbnailCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.found, found(query({c.condition})));
  }
  int error = 0;
  // The mean field has an index here, but one field without is enough to make the whole condition
  // fail.
  EXPECT_EQ(std::set<int>{-1}, found(query({own(kQueryFindSimilar, 100, 20, 10, 4, kLoose)}), &error));
  EXPECT_EQ(kdbeErrNotOffered, error);
}

// The new record has the same mean 104 and deviation 30 as picture b, so a search around it must
// find both of them and none of the others.
TEST_F(ThumbnailResultTest, AReferenceRecordNamedByTextLendsItsValues) {
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  record->putString(kTitle, "Reference");
  record->putInteger(kMean, 104);
  record->putInteger(kDeviation, 30);
  int reference = -1;
  ASSERT_EQ(1, table->addRecord(record, &reference, nullptr)) << takeError();
  const auto named = [](const char* name) {
    return [=](IQuery* q) {
      const CXString text = name;
      // The record ID is 0 and a text is given together with the field to look it up in, so the
      // reference is found by its title.
      EXPECT_EQ(kcomSuccess, q->appendThumbnailCondition_RecordReference(kQueryOr, kMean, kDeviation, "Photos",
                                                                         kQueryFindSimilar, 0, &text, kTitle, 10, 4,
                                                                         0));
    };
  };
  EXPECT_EQ((std::set<int>{pictures[1], reference}), found(query({named("Reference")})));
  // No record of that name: nothing is similar.
  EXPECT_EQ(std::set<int>{}, found(query({named("Nobody")})));
}

// ---- The search time limit

class SearchTimeLimitTest : public ConditionResultTest {
 protected:
  // Finds the key of the setting by name and stores the new value under it. The product is set
  // before the value is written.
  void setMaxSearchTime(u32 seconds) {
    const tPredefinedPref* row = CPrefs::findPredefined("MaxSearchTime");
    ASSERT_NE(nullptr, row);
    setProduct("SearchTest");
    ASSERT_EQ(1, CPrefs().setPrefInteger(row->key, seconds));
  }

  PrefsRegistry registry;
};

// 0 and 2147483647, the largest signed 32-bit number, both mean "no limit". Only a value between
// them produces a deadline.
TEST_F(SearchTimeLimitTest, OnlyALimitBetweenTheExtremesSetsADeadline) {
  for (const u32 seconds : {0u, 2147483647u}) {
    setMaxSearchTime(seconds);
    // -1 is a mark that no deadline would have; it must still be there after the call.
    double deadline = -1;
    EXPECT_EQ(1, CSingleResult::setSearchTimeLimit(&deadline));
    EXPECT_EQ(-1, deadline) << seconds;
  }
  setMaxSearchTime(30);
  double deadline = 0;
  // Taking the time before and after the call encloses the deadline between two bounds, so the
  // test does not depend on how long the call takes.
  const double before = oiuCurrentPreciseTime();
  EXPECT_EQ(1, CSingleResult::setSearchTimeLimit(&deadline));
  EXPECT_GE(deadline, before + 30);
  EXPECT_LE(deadline, oiuCurrentPreciseTime() + 30);
  EXPECT_EQ(1, CSingleResult::checkTimeLimit());
}

TEST_F(SearchTimeLimitTest, APassedDeadlineStopsAMultiWordSearchUntilCleared) {
  setMaxSearchTime(1);
  double deadline = 0;
  ASSERT_EQ(1, CSingleResult::setSearchTimeLimit(&deadline));
  // The search reads the deadline through the pointer it was given, so changing the variable makes
  // the time run out without waiting.
  deadline = oiuCurrentPreciseTime() - 1;  // the second has run out
  const auto words = condition(kQueryOr, kNote, kQueryFindContains, "UChr"_4cc, unitsOf("river bank walk"));
  int error = 0;
  EXPECT_EQ(std::set<int>{-1}, found(query({words}), &error));
  EXPECT_EQ(kdbeErrSearchNotCompleted, error);
  // AND with an empty list does not evaluate the condition, so it cannot
  // run out of time.
  CInterfacePtr<IIDList> empty = newList();
  // The deadline has still passed here, so the success shows that the condition was skipped.
  EXPECT_EQ(1, evaluate(query({condition(kQueryAnd, kNote, kQueryFindContains, "UChr"_4cc, unitsOf("river"))}),
                        empty));

  EXPECT_EQ(1, CSingleResult::setSearchTimeLimit(nullptr));
  EXPECT_EQ(1, CSingleResult::checkTimeLimit());
  // After the limit is cleared the same query runs to its end and finds row 0, the only text with
  // these three words in a row.
  EXPECT_EQ(scan([](const tRow& r) { return r.text && contains(*r.text, "river bank walk"); }),
            found(query({words})));
}

}  // namespace
