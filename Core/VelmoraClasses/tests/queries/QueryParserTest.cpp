// The query text language over a real local catalog: the structure that
// texts give, fields by name, GUID and path, values of every field type,
// categories and thumbnails, each query read back condition by condition.
// Each case runs in a child process with a started library, the installed
// locales and the library's English and German words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCatalog.h"
#include "ChildProcess.h"
#include "queries/ExpressionTestSupport.h"
#include "FieldIdentifiers.h"
#include "queries/QueryTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

struct tParseCase {
  std::string text;
  unsigned options;
  std::string expected;
};

void expectParses(CCatalog* catalog, const std::vector<tParseCase>& cases) {
  for (const tParseCase& c : cases) {
    EXPECT_EQ(c.expected, parseQuery(catalog, c.text.c_str(), c.options)) << "text: " << c.text;
    EXPECT_EQ(0u, takeError()) << "text: " << c.text;
  }
}

std::string nested(unsigned depth) { return std::string(depth, '(') + "Count == 1" + std::string(depth, ')'); }

TEST(QueryText, TermsCombineLeftToRightWithGroupsAsParts) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    expectParses(scope.catalog,
                 {
                     {"Count == 1 && Title == 2 || Count == 3", 0,
                      "or Count == Long:1; and Title == UChr:2; or Count == Long:3"},
                     {"Count == 1 && (Title == 2 || Count == 3)", 0,
                      "[or Count == Long:1 | and Title == UChr:2; or Count == Long:3]"},
                     {"(Count == 1 || Title == 2) && Count == 3", 0,
                      "or Count == Long:1; or Title == UChr:2; and Count == Long:3"},
                     {"Count == 1 || (Title == 2) && (Count == 3)", 0,
                      "[or Count == Long:1 | or Title == UChr:2 | and Count == Long:3]"},
                     {"Count == 1 && ()", 0, "or Count == Long:1"},
                     {"()", 0, "nothing"},
                     {"", 0, "nothing"},
                     {"   ", 0, "nothing"},
                     {"\r\n", 0, "nothing"},
                     {"Count == 1\r\n", 0, "or Count == Long:1"},
                     // Token numbers, and words in any language ignoring case.
                     {"Title 2 foo 17 Count 5 3", 0, "or Title == UChr:foo; and Count < Long:3"},
                     {"Title IS foo UND Count \"kleiner als\" 3", 0, "or Title == UChr:foo; and Count < Long:3"},
                     {"Titel ist foo oder Anzahl >= 3", 0, "or Title == UChr:foo; or Count >= Long:3"},
                     // Quotes, backslashes and single quotes.
                     {"Title == \"a (b)\"", 0, "or Title == UChr:a (b)"},
                     {"Title == a\\ b\\", 0, "or Title == UChr:a b"},
                     {"Title ? 'x y'", 0, "or Title ? UChr:x y"},
                     {"Words ? 'x y'", 0, "or Words ? UChr:'x y'"},
                     {"Words ? 'x y", 0, "or Words ? UChr:'x y"},
                     {nested(40), 0, "or Count == Long:1"},
                 });
  });
}

TEST(QueryText, SyntaxErrorsNameWhereTheTextStops) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    const std::string deep = nested(kqoMaxNesting + 1);
    const struct {
      std::string text;
      std::string expected;
    } cases[] = {
        {"(Count == 1", "error 45215 "},
        {"Count == 1)", "error 45215 "},
        {"Count == 1 maybe Count == 2", "error 45215 maybe"},
        {"Title ~ x", "error 45239 ~"},
        {"Title < x", "error 45239 <"},
        {"Approved == maybe", "error 45236 maybe"},
        {"Status == nothing", "error 45215 nothing"},
        // Values that cannot be used name themselves rather than match 0,
        // false or some other day.
        {"Count ==", "error 45256 Count =="},
        {"Approved != \"\"", "error 45256 Approved !="},
        {"Count == 12abc", "error 45257 12abc"},
        {"Count >= 2147483648", "error 45258 2147483648"},
        {"Big < 99999999999999999999", "error 45258 99999999999999999999"},
        {"Weight < 2.5.1", "error 45257 2.5.1"},
        {"Weight < 1e9", "error 45257 1e9"},
        {"Shot < whenever", "error 45253 whenever"},
        {"Shot < 2024-13-45", "error 45253 2024-13-45"},
        {"Shot < \"2023-02-29 10:00:00\"", "error 45253 2023-02-29 10:00:00"},
        // Nesting beyond the bound fails where it goes too deep.
        {deep, "error 45215 " + deep.substr(kqoMaxNesting + 1)},
        {"Categories == (" + deep + ")", "error 45215 " + deep.substr(kqoMaxNesting) + ")"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, parseQuery(scope.catalog, c.text.c_str())) << c.text;
  });
}

TEST(QueryText, TheTabFormReadsOneFlatQueryLineByLine) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    expectParses(scope.catalog,
                 {
                     {"Title\t==\tx\r&&\tCount\t<\t3", 0, "or Title == UChr:x; and Count < Long:3"},
                     {"\tTitle\t==\tx y\r\nund\tCount\t*\r\n||\tCount\t!*\t\r", 0,
                      "or Title == UChr:x y; and Count * -; or Count !* -"},
                 });
    EXPECT_EQ("error 45215 \tCount\t<\t3", parseQuery(scope.catalog, "Title\t==\tx\n&&\tCount\t<\t3"));
    // Blanks belong to the items of the tab form.
    EXPECT_EQ("error 45217 Title ", parseQuery(scope.catalog, "Title \t==\tx"));
  });
}

TEST(QueryText, FieldsAreFoundByNameGUIDOrPath) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    const std::string recordName = utf8Of(CXString(g_fidRecordName));
    expectParses(scope.catalog,
                 {
                     {"TITLE == x", 0, "or Title == UChr:x"},
                     {"Titel == x", 0, "or Title == UChr:x"},
                     {"AssetRecords/Title == x", 0, "or Title == UChr:x"},
                     {recordName + " == n", 0, "or Record name == UChr:n"},
                     // A field named by GUID first, then one by name.
                     {recordName + " == n && Title == x", 0, "or Record name == UChr:n; and Title == UChr:x"},
                     {"Title == x || " + recordName + " == n", 0, "or Title == UChr:x; or Record name == UChr:n"},
                     {"{00000000-0000-0000-0000-000000000000}:Title == x", 0, "or Title == UChr:x"},
                     {"Unknown == 1", kqoUnknownFieldFindsNothing, "nothing"},
                     {"Count == 1 || Unknown == 1", kqoUnknownFieldFindsNothing, "nothing"},
                     {"Unknown == 1", kqoUnknownFieldAsRecordID, "or Record id !* -"},
                     {"Unknown != 1", kqoUnknownFieldAsRecordID, "or Record id * -"},
                     {"Unknown ^ 1 && Count == 2", kqoUnknownFieldAsRecordID, "or Record id !* -; and Count == Long:2"},
                 });
    const struct {
      const char* text;
      unsigned options;
      const char* expected;
    } errors[] = {
        {"Unknown == 1", 0, "error 45217 Unknown"},
        {"Unknown == 1", kqoUnknownFieldMask, "error 45217 Unknown"},
        {"Hidden == x", 0, "error 45217 Hidden"},
        {"{00000000-0000-0000-0000-000000000000} == x", 0, "error 45217 {00000000-0000-0000-0000-000000000000}"},
        {"Title//x == 1", 0, "error 45217 Title//x"},
    };
    for (const auto& c : errors) EXPECT_EQ(c.expected, parseQuery(scope.catalog, c.text, c.options)) << c.text;
  });
}

// A table field "Versions" of the records whose sub-table has the field
// "In/Out", each sort-indexed.
TEST(QueryText, SubTableFieldsAreReachedByPath) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    const _GUID versions = {0x5EA4C5F0, 0x1234, 0x4567, {0}};
    const _GUID note = {0x5EA4C5F1, 0x1234, 0x4567, {0}};
    const CXString subTable = CXString("AssetRecords/") + CXString(versions);
    CInterfacePtr<ITable> rows;
    ASSERT_EQ(kcomSuccess, engineDatabase(scope.client)->createTableWithFieldProperties(subTable, &rows)) << takeError();
    unsigned noteID = 0;
    ASSERT_EQ(kcomSuccess, rows->makeNewFieldID(&noteID));
    ASSERT_EQ(kcomSuccess, rows->createField(noteID, CXString("In/Out"), tFieldType{0u, ""})) << takeError();
    EXPECT_EQ(kcomSuccess, rows->setIndexing(noteID, 1));
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, rows->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    EXPECT_EQ(kcomSuccess, properties->setGlobalID(noteID, note));
    unsigned versionsID = 0;
    ASSERT_EQ(kcomSuccess, scope.records->makeNewFieldID(&versionsID));
    ASSERT_EQ(kcomSuccess, scope.records->createField(versionsID, CXString("Versions"), tFieldType{10u, subTable}))
        << takeError();
    properties = nullptr;
    ASSERT_EQ(kcomSuccess, scope.records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    EXPECT_EQ(kcomSuccess, properties->setGlobalID(versionsID, versions));
    const std::string path = utf8Of(CXString(versions));
    expectParses(scope.catalog, {
                                    {path + "/In//Out == x", 0, "or In/Out == UChr:x"},
                                    {"AssetRecords/Versions/in//out ^ x", 0, "or In/Out ^ UChr:x"},
                                });
    EXPECT_EQ("error 45217 Versions", parseQuery(scope.catalog, "Versions == x"));
    EXPECT_EQ("error 45217 Versions/In/Out", parseQuery(scope.catalog, "Versions/In/Out == x"));
  });
}

TEST(QueryText, ValuesAreConvertedByFieldType) {
  inChildProcess([] {
    LocalTimeScope zone("<+03>-3", "Etc/GMT-3");
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    CXString masters;
    ASSERT_EQ(1, quGetMastersOnlyQuery(&masters));
    const std::string container = "Container assets";
    expectParses(scope.catalog,
                 {
                     {"Approved == 15", 0, "or Approved == Bool:1"},
                     {"Approved != FALSE", 0, "or Approved != Bool:0"},
                     {"Approved == wahr", 0, "or Approved == Bool:1"},
                     {"Count == -12", 0, "or Count == Long:-12"},
                     {"Weight >= 2.5", 0, "or Weight >= Dble:2.500000"},
                     {"Weight >= -2,5", 0, "or Weight >= Dble:-2.500000"},
                     {"Big > -5", 0, "or Big > Lo64:-5"},
                     {"Shot < \"2024-01-02 10:00:00\"", 0, "or Shot < Long:1704178800 options 1"},
                     {"Shot < 2024-01-02", 0, "or Shot < Long:1704142800"},
                     {"Shot < 2024-01-02T10:00:00", 0, "or Shot < Long:1704178800 options 1"},
                     {"Shot < \"${today()}\"", 0, "or Shot < UChr:${today()}"},
                     {"Title ==", 0, "or Title == UChr:"},
                     {"Status == Draft", 0, "or Status == Long:7"},
                     {"Status == fertig", 0, "or Status == Long:9"},
                     {"Status == 0xff", 0, "or Status == Long:12"},
                     {"Status == 9", 0, "or Status == Long:9"},
                     {"Status == x:7", 0, "or Status == Long:7"},
                     {"Status == x:Final", 0, "or Status == Long:9"},
                     {"Status == nothing", kqoUnknownEnumMatchesNothing, "or Status == Long:-1"},
                 });
    const std::string parsed = parseQuery(scope.catalog, masters.getCharBuf());
    EXPECT_EQ(4u, std::count(parsed.begin(), parsed.end(), ';') + 1u) << parsed;
    EXPECT_NE(std::string::npos, parsed.find("and")) << parsed;
  });
}

TEST(QueryText, DateValuesCountFromTheLocalDay) {
  inChildProcess([] {
    LocalTimeScope zone("<+03>-3", "Etc/GMT-3");
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    const unsigned now = unsigned(time(nullptr));
    const unsigned midnight = now - (now + 3 * 3600) % 86400;
    const std::string weekAgo = "or Shot > Long:" + std::to_string(midnight - 7 * 86400);
    EXPECT_EQ(weekAgo, parseQuery(scope.catalog, "Shot > $today-7d"));
    const unsigned start = unsigned(time(nullptr));
    const std::string twoAndAHalfHoursAgo = parseQuery(scope.catalog, "Shot > $now-2h30m");
    const unsigned end = unsigned(time(nullptr));
    EXPECT_TRUE(twoAndAHalfHoursAgo == "or Shot > Long:" + std::to_string(start - 9000) + " options 1" ||
                twoAndAHalfHoursAgo == "or Shot > Long:" + std::to_string(end - 9000) + " options 1")
        << twoAndAHalfHoursAgo;
    EXPECT_EQ("error 45253 $today-7h", parseQuery(scope.catalog, "Shot > $today-7h"));
    // A placeholder is left to the engine, which evaluates it when it
    // searches.
    EXPECT_EQ("or Shot < UChr:${today() - 1}", parseQuery(scope.catalog, "Shot < \"${today() - 1}\""));
  });
}

TEST(QueryText, CategoriesAndThumbnailConditions) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    int id = 0;
    scope.catalog->getID(&id);
    const std::string own = std::to_string(id);
    const std::string other = std::to_string(id + 1);
    const std::string categoryName = utf8Of(CXString(g_fidCategoryName));
    expectParses(scope.catalog,
                 {
                     {"Categories == :AC" + own + ",12C" + other + ",13:", 0, "or categories == {12} '' flags 2"},
                     {"19 != :bROx9:", 0, "or categories != {9} '' flags 28"},
                     // Digits of other scripts are skipped as options.
                     {"19 == :a\u0663" "7:", 0, "or categories == {7} '' flags 2"},
                     {"Categories ? holiday", 3, "or categories ? {} 'holiday' flags 3"},
                     {"Categories *", 0, "or categories * {} '*' flags 0"},
                     {"Categories ? (" + categoryName + " == x)", 1, "or categories ? (or Category name == UChr:x) flags 1"},
                     {"Thumbnail ~ :120:45", 0, "or thumbnail ~ 120:45 ranges 10:30"},
                     {utf8Of(CXString(g_fidThumbnail)) + " ~ :120:45", 0, "or thumbnail ~ 120:45 ranges 10:30"},
                     {"Thumbnail !~ :-1:2 || Count == 1", 0, "or thumbnail !~ -1:2 ranges 10:30; or Count == Long:1"},
                 });
    EXPECT_EQ("error 45215 x", parseQuery(scope.catalog, "Categories == :x"));
    EXPECT_EQ("error 45215 ", parseQuery(scope.catalog, ("Categories ? (" + categoryName + " == x").c_str()));
  });
}

TEST(QueryText, AFieldNamedByGUIDIsFoundOnlyWhileIndexed) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    const std::string recordName = utf8Of(CXString(g_fidRecordName));
    EXPECT_EQ(kcomSuccess, scope.records->setIndexing(scope.shortIDOf(g_fidRecordName), 0)) << takeError();
    EXPECT_EQ("error 45217 " + recordName, parseQuery(scope.catalog, (recordName + " == n").c_str()));
    EXPECT_EQ("nothing", parseQuery(scope.catalog, (recordName + " == n").c_str(), kqoUnknownFieldFindsNothing));
  });
}

TEST(QueryText, TheThumbnailIsSearchableOnlyWithBothValueFieldsIndexed) {
  inChildProcess([] {
    QueryCatalog scope;
    ASSERT_TRUE(scope.catalog);
    EXPECT_EQ(kcomSuccess, scope.records->setIndexing(scope.shortIDOf(g_fidThumbnailStdDevValue), 0)) << takeError();
    EXPECT_EQ("error 45217 Thumbnail", parseQuery(scope.catalog, "Thumbnail ~ :120:45"));
  });
}

}  // namespace
