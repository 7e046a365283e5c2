// The operator vocabulary of the query text language, the form test and
// converter, and the query entry points that need no query text. The word
// cases run in a child process with the library's English and German words
// and the installed locales.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "CAppEnv.h"
#include "CCatalog.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "queries/QueryTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

// Checks the comparison vocabulary, the two forms of query text and the entry points that build
// queries without any. listOf turns the zero-ended list from quGetComparisonIDList into a vector,
// and the vectors below are the lists expected for the kinds of field. The tests that need words,
// a catalog or a session work in a child process, where a QueryLibrary, a QueryCatalog or a
// session double first sets up the state. Several of them also check that no error is left
// pending.
std::vector<unsigned> listOf(const _GUID* field, unsigned type, int interpretation, unsigned indexing, int* ok) {
  // An address that is not null and cannot be read, so the call has to set the list even when it
  // fails; a failure is expected to give null or an empty list.
  const unsigned* list = reinterpret_cast<const unsigned*>(1);
  *ok = quGetComparisonIDList(field, type, interpretation, indexing, &list);
  std::vector<unsigned> ids;
  for (; list && *list; ++list) ids.push_back(*list);
  return ids;
}

// Order counts, as the lists are compared element by element. Numbers and dates differ in two
// places: 1105 and 1108 for numbers, 1109 and 1110 for dates.
const std::vector<unsigned> kNumbers = {1105, 1106, 1102, 1103, 1107, 1108, 1114, 1113};
const std::vector<unsigned> kDates = {1109, 1106, 1102, 1103, 1107, 1110, 1114, 1113};
const std::vector<unsigned> kSort = {1101, 1102, 1103, 1114, 1113};
const std::vector<unsigned> kContent = {1100, 1104, 1114, 1113};
// The sort list and the content list joined, with their shared ending 1114, 1113 just once.
const std::vector<unsigned> kSortContent = {1101, 1102, 1103, 1100, 1104, 1114, 1113};

TEST(QueryVocabulary, EachKindOfFieldAllowsItsComparisons) {
  const _GUID other = {0x11111111, 0, 0, {0}};
  // Known fields are settled by their ID: the categories get their list even with the indexing 99.
  // For another string field the bits decide, so 9 (8 + 1) gives the sort list, 12 (8 + 4) the
  // content list and 7 both, while 16 fails. An empty list can come with ok 1, as for type 1 with
  // indexing 3, or with ok 0, as for type 10.
  const struct {
    const _GUID* field;
    unsigned type;
    int interpretation;
    unsigned indexing;
    int ok;
    std::vector<unsigned> expected;
  } cases[] = {
      {&g_fidCategories, 0, 0, 99, 1, {1102, 1103, 1100, 1104, 1114, 1113}},
      {&g_fidThumbnail, 6, 0, 1, 1, {1111, 1112}},
      {&other, 0, 0, 1024, 1, {1111, 1112}},
      {&g_fidRecordID, 2, 0, 0, 1, kNumbers},
      {&g_fidContainedAssets, 5, 0, 2, 1, kContent},
      {&g_fidContainerAssets, 5, 0, 0, 1, kContent},
      {&other, 7, 9, 0, 1, kNumbers},
      {&g_fidCatalogName, 0, 0, 0, 1, kSortContent},
      {&other, 0, 0, 1, 1, kSort},
      {&other, 0, 0, 9, 1, kSort},
      {&other, 0, 0, 12, 1, kContent},
      {&other, 0, 0, 7, 1, kSortContent},
      {&other, 1, 0, 1, 1, {1102, 1103, 1114, 1113}},
      {&other, 1, 0, 3, 1, {}},
      {&other, 3, 0, 1, 1, kNumbers},
      {&other, 4, 0, 1, 1, kDates},
      {&other, 7, 0, 2, 1, kContent},
      {nullptr, 9, 0, 1, 1, kNumbers},
      {&other, 5, 0, 1, 1, {}},
      {&other, 10, 0, 1, 0, {}},
      {&other, 0, 0, 16, 0, {}},
  };
  for (const auto& c : cases) {
    int ok = -1;
    EXPECT_EQ(c.expected, listOf(c.field, c.type, c.interpretation, c.indexing, &ok))
        << c.type << " " << c.indexing;
    EXPECT_EQ(c.ok, ok) << c.type << " " << c.indexing;
  }
}

TEST(QueryVocabulary, ComparisonsAreMatchedWithinTheFieldsList) {
  inChildProcess([] {
    QueryLibrary library;
    int ok = 0;
    const std::vector<unsigned> numbers = listOf(nullptr, 2, 0, 1, &ok);
    const std::vector<unsigned> dates = listOf(nullptr, 4, 0, 1, &ok);
    const std::vector<unsigned> strings = listOf(nullptr, 0, 0, 3, &ok);
    // The same symbol names different IDs by field: < is 1109 among the dates and 1105 among the
    // numbers. A plain number is the ID less 1100, so 9 means 1109. Words match in English or
    // German and without regard to case.
    const struct {
      const char* text;
      const std::vector<unsigned>* list;
      unsigned expected;
    } cases[] = {
        {"<", &dates, 1109},          {"<", &numbers, 1105},        {">", &dates, 1110},
        {"9", &dates, 1109},          {"5", &numbers, 1105},        {"2", &strings, 1102},
        {"BEFORE", &dates, 1109},     {"vor", &dates, 1109},        {"Kleiner Als", &numbers, 1105},
        {"starts with", &strings, 1101}, {"enthält nicht", &strings, 1104},
    };
    for (const auto& c : cases) {
      std::vector<unsigned> list = *c.list;
      // The list passed in has to end with a zero, which listOf left out of its result.
      list.push_back(0);
      unsigned id = 0;
      EXPECT_EQ(1, quGetComparisonIDFromString(CXString(c.text), list.data(), &id)) << c.text << takeError();
      EXPECT_EQ(c.expected, id) << c.text;
    }
    // Both IDs lead to the same operation, so the difference between before and less than is lost
    // once an ID has become an operation.
    tQueryFindOperation before = kQueryFindEqual, less = kQueryFindEqual;
    EXPECT_EQ(1, quGetComparisonFromID(1109, &before));
    EXPECT_EQ(1, quGetComparisonFromID(1105, &less));
    EXPECT_EQ(kQueryFindLess, before);
    EXPECT_EQ(kQueryFindLess, less);

    std::vector<unsigned> list = strings;
    list.push_back(0);
    // 02x is refused although 2 alone gives 1102 in this list, so a number has to make up the
    // whole text.
    for (const char* text : {"~", "< ", "before", "02x", ""}) {
      unsigned id = 0;
      EXPECT_EQ(0, quGetComparisonIDFromString(CXString(text), list.data(), &id)) << text;
      // Both sides carry the text only to show in a failure which one it was. Taking the error
      // here also clears it for the next round.
      EXPECT_EQ("45239 " + std::string(text), std::to_string(takeError()) + " " + text);
    }
  });
}

TEST(QueryVocabulary, IDsTokensWordsAndSymbols) {
  inChildProcess([] {
    QueryLibrary library;
    tQueryFindOperation operation = kQueryFindEqual;
    EXPECT_EQ(0, quGetComparisonFromID(0, &operation));
    EXPECT_EQ(0, quGetComparisonFromID(1115, &operation));
    EXPECT_EQ(1, quGetComparisonFromID(1113, &operation));
    EXPECT_EQ(kQueryFindHasNoValue, operation);
    // The refused IDs above leave no error pending, unlike a text that quGetComparisonIDFromString
    // refuses.
    EXPECT_EQ(0u, takeError());

    CXString word;
    EXPECT_EQ(1, quGetComparisonIDString(1109, kGerman, &word));
    EXPECT_EQ("vor", utf8Of(word));
    EXPECT_EQ(1, quGetComparisonIDString(1109, kEnglish, &word));
    EXPECT_EQ("before", utf8Of(word));

    // Words are looked up in the given language, in any case of letters. A number stands for its
    // ID, so 13 means 1113 and gives !*.
    const struct {
      const char* text;
      unsigned language;
      const char* symbol;
    } symbols[] = {{"does NOT contain", kEnglish, "!?"}, {"enthält nicht", kGerman, "!?"}, {"13", kEnglish, "!*"},
                   {"~", kGerman, "~"}};
    for (const auto& c : symbols) {
      CXString symbol;
      EXPECT_EQ(1, quComparisonFromString(CXString(c.text), c.language, &symbol)) << c.text;
      EXPECT_EQ(c.symbol, utf8Of(symbol)) << c.text;
    }
    CXString symbol;
    // The same words gave !? with kGerman above, so it is the language that makes this fail.
    EXPECT_EQ(0, quComparisonFromString(CXString("enthält nicht"), kEnglish, &symbol));
    EXPECT_EQ(1003u, takeError());

    // Token numbers reach past the comparisons: 17 is && and 18 the word for or, while 19 is
    // refused. Leading zeros are accepted, but a number too large for 32 bits must not wrap round
    // to 17.
    const struct {
      const char* text;
      int ok;
      unsigned token;
    } tokens[] = {{"17", 1, 17}, {"&&", 1, 17}, {"ODER", 1, 18}, {"<", 1, 5}, {"after", 1, 10},
                  {"true", 0, 0}, {"19", 0, 0},  {"-2", 0, 0},
                  // 2^32 + 17 names no token.
                  {"4294967313", 0, 0}, {"00017", 1, 17}};
    for (const auto& c : tokens) {
      unsigned token = 0;
      EXPECT_EQ(c.ok, quGetTokenNumCodeFromString(CXString(c.text), &token)) << c.text;
      if (c.ok) {
        EXPECT_EQ(c.token, token) << c.text;
      }
    }
    EXPECT_EQ(0u, takeError());
  });
}

TEST(QueryTextForms, TheFormIsToldByTheTabsOfEachLine) {
  // free is the expected answer of quIsComplexQuery, 0 for the tab form. There a first line
  // usually has two tabs and a following one three, whether CR, LF or CR LF ends the line; a
  // following line with one tab, or a first line with four, makes the text free. Title and == on
  // lines of their own still count as tab form, and so does empty text.
  const struct {
    std::u16string text;
    int free;
  } cases[] = {
      {u"Title\t==\tx", 0},
      {u"Title == x", 1},
      {u"Title\t==\tx\r&&\tCount\t<\t3", 0},
      {u"Title\t==\tx\r\n&&\tCount\t<\t3\r", 0},
      {u"Title\t==\tx\n&&\tCount\t<\t3", 0},
      {u"Title\t==\tx\r&&\tCount", 1},
      {u"Title\n&&\tCount\t<\t3", 1},
      {u"Title\t==\tx\t\ty", 1},
      {u"Title\r==\r", 0},
      {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.free, quIsComplexQuery(textOf(c.text))) << utf8Of(textOf(c.text));
}

TEST(QueryTextForms, TheTabFormIsConvertedIntoQuotedPieces) {
  // The blank in x y stays inside one piece, while the tab in front and the one before the last
  // break give no empty pieces. The text is converted in place.
  CXString text = textOf(u"\tTitle\t==\tx y\r\n&&\tCount\t*\t\r");
  EXPECT_EQ(1, quConvertToComplexQuery(text));
  EXPECT_EQ("\"Title\" \"==\" \"x y\" \"&&\" \"Count\" \"*\"", utf8Of(text));
  CXString empty;
  EXPECT_EQ(1, quConvertToComplexQuery(empty));
  EXPECT_EQ("", utf8Of(empty));
}

TEST(QueryEntryPoints, SpecialAndCategoryQueries) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    CInterfacePtr<IQuery> all, none, categories;
    ASSERT_EQ(1, quCreateFindAllQuery(CXString("Categories"), &all));
    ASSERT_EQ(1, quCreateFindNothingQuery(CXString("AssetRecords"), &none));
    EXPECT_EQ("all", describeQuery(scope.catalog, all));
    EXPECT_EQ("nothing", describeQuery(scope.catalog, none));
    CXString table;
    EXPECT_EQ(kcomSuccess, all->getTable(&table));
    EXPECT_EQ("Categories", utf8Of(table));

    CStdSet<int> ids;
    ids.add(4);
    ids.add(9);
    ASSERT_EQ(1, quFromCategories(nullptr, &ids, 6, &categories));
    EXPECT_EQ("or categories == {4,9} '' flags 6", describeQuery(scope.catalog, categories));
    CXString categoryTable, relationTable;
    EXPECT_EQ(kcomSuccess, categories->getCategoryCondition(0, nullptr, &table, &categoryTable, &relationTable, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("AssetRecords Categories RecordCategoryRelations",
              utf8Of(table) + " " + utf8Of(categoryTable) + " " + utf8Of(relationTable));

    // Without an environment the flags stay as they were.
    unsigned flags = 0x100003;
    EXPECT_EQ(1, quGetCategorySearchUserSearchFlags(nullptr, &flags));
    EXPECT_EQ(0x100003u, flags);
    ASSERT_EQ(1, quFromCategories(nullptr, &ids, 0x100003, &categories));
    // The description prints flags in decimal: 0x100003 is 1048576 + 3.
    EXPECT_EQ("or categories == {4,9} '' flags 1048579", describeQuery(scope.catalog, categories));
    EXPECT_EQ(0u, takeError());

    CXString masters;
    EXPECT_EQ(1, quGetMastersOnlyQuery(&masters));
    const std::string container = utf8Of(CXString(g_fidContainerAssets));
    // Only the two ends of the text are checked: it starts with the container condition and closes
    // with the one for no value. What stands between the braces is left open.
    EXPECT_EQ(0u, utf8Of(masters).find(container + " !? {"));
    const std::string tail = " || " + container + " !*";
    EXPECT_EQ(utf8Of(masters).size() - tail.size(), utf8Of(masters).rfind(tail));
  });
}

TEST(QueryEntryPoints, TheUsersCategoryFlagsComeFromTheOptionsOfTheDefaultEnvironment) {
  inChildProcess([] {
    // One shared asset-handling set, the default.
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString("Standard"));
    set->putLong("IDEF"_4cc, 1);
    CInterfacePtr<IPack> sets = newList();
    sets->appendPack(set);
    CInterfacePtr<IPack> shared = newRec();
    shared->putPack("AHST"_4cc, sets);
    CInterfacePtr<IPack> root = newRec();
    root->putPack("SSET"_4cc, shared);
    SessionWithEnvironments environments(root);
    ASSERT_TRUE(environments.session);

    // What the options wrapper answers for the option queryOptionsID.
    const _GUID queryOptionsID = {0xC50D5C3F, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
    CInterfacePtr<CAppEnv> env;
    ASSERT_EQ(1, environments.session->getAppEnv(CXString(), CXString(), 1, 0, nullptr, &env)) << takeError();
    int answered = 0;
    ASSERT_EQ(kcomSuccess, env->options->getOptionIntegerValue(queryOptionsID, &answered));
    // flags starts at 3 below, so an answer of 3 would let that check pass even if the call
    // changed nothing.
    ASSERT_NE(3, answered);

    unsigned flags = 3;
    EXPECT_EQ(1, quGetCategorySearchUserSearchFlags(environments.session, &flags));
    EXPECT_EQ(unsigned(answered), flags);
    CStdSet<int> ids;
    ids.add(5);
    CInterfacePtr<IQuery> query;
    // The flags handed in give way to the user's options here, whereas the same call without a
    // session keeps the flags it is given.
    ASSERT_EQ(1, quFromCategories(environments.session, &ids, 0x100001, &query));
    CStdSet<int> read;
    unsigned options = 0;
    EXPECT_EQ(kcomSuccess, query->getCategoryCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &read,
                                                      nullptr, &options));
    EXPECT_EQ(unsigned(answered), options);
    EXPECT_EQ(1, read.contains(5));
  });
}

}  // namespace
