// The quick-search conversion over the catalogs of a multi-catalog
// collection: which fields are searched and how, as all their catalogs
// index them, the configured replacements and default operator, and the
// replacement table's life until quExit. Each case runs in a child process
// with a started library and its own registry.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "CPrefs.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "queries/MultiCatalogQueryTestSupport.h"
#include "support/PackObjects.h"
#include "PrefsTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "quQuery.h"

namespace {

const _GUID kTitle = testFieldID(1);
const _GUID kCode = testFieldID(2);
const _GUID kKind = testFieldID(3);
const _GUID kMixed = testFieldID(4);
const _GUID kWords = testFieldID(5);
const _GUID kPartial = testFieldID(6);
const _GUID kNote = testFieldID(7);

// Title: content index in both catalogs; Code: sort index in both; Kind:
// an enumeration; Mixed: sort index in one, content index in the other;
// Words: word index in both; Partial: only in catalog 3; Note: a field of
// the versions' rows, content-indexed.
std::vector<tCatalogFields> twoCatalogs() {
  return {{3,
           {{kTitle, "Title", 0, 2},
            {kCode, "Code", 0, 1},
            {kKind, "Kind", 7, 1, 0, false, "Status"},
            {kMixed, "Mixed", 0, 1},
            {kWords, "Words", 0, 4},
            {kPartial, "Partial", 0, 2}},
           {{kNote, "Note", 0, 2}}},
          {5,
           {{kTitle, "Title", 0, 3},
            {kCode, "Code", 0, 1},
            {kKind, "Kind", 7, 2, 0, false, "Status"},
            {kMixed, "Mixed", 0, 2},
            {kWords, "Words", 0, 5}}}};
}

std::string subTableEntry() { return fieldText(kVersionsField) + "/" + fieldText(kNote); }

CStdSet<CXString> fieldList(const std::vector<std::string>& entries) {
  CStdSet<CXString> fields;
  for (const std::string& entry : entries) fields.add(CXString(entry.c_str()));
  return fields;
}

// The conversion's text, or "failed"; a conversion never leaves an error.
std::string convert(QueryCatalogs& scope, const char* words, const std::vector<std::string>& entries) {
  const CStdSet<CXString> fields = fieldList(entries);
  CXString text;
  const int result = quConvertQuickSearchForFieldList(CXString(words), &fields, scope.collection, 1, &text);
  EXPECT_EQ(0u, takeError()) << words;
  return result ? utf8Of(text) : "failed";
}

void setPreference(const char* name, const char* value) {
  setProduct("VelmoraClassesTest");
  const char* key = nullptr;
  ASSERT_EQ(1, CPrefs::getConfigInfo(name, &key, nullptr, nullptr));
  ASSERT_EQ(1, CPrefs().setPrefString(key, CXString(value)));
}

TEST(QuickSearch, FieldsAreSearchedAsAllTheirCatalogsIndexThem) {
  inChildProcess([] {
    QueryCatalogs scope(twoCatalogs());
    ASSERT_TRUE(scope.collection);
    const std::string T = fieldText(kTitle);
    const std::string C = fieldText(kCode);
    const std::string W = fieldText(kWords);
    const std::string P = fieldText(kPartial);
    const std::string every = convert(scope, "cat", {T, C, fieldText(kKind), fieldText(kMixed), W, P, subTableEntry()});
    EXPECT_EQ("(" + T + " ? \"cat\" || " + C + " == \"cat\" || " + W + " ? \"cat\" || " + P + " ? \"cat\" || " +
                  subTableEntry() + " ? \"cat\")",
              every);
    EXPECT_EQ("((" + T + " !? \"cat\" || " + T + " !* ) && (" + C + " != \"cat\" || " + C + " !* ))",
              convert(scope, "-cat", {T, C}));
    // Only skipped fields, or no words, give no text.
    EXPECT_EQ("failed", convert(scope, "cat", {fieldText(kKind), fieldText(kMixed)}));
    EXPECT_EQ("failed", convert(scope, "", {T}));
    EXPECT_EQ("(" + T + " ? \"   \")", convert(scope, "   ", {T}));
    // An entry that is no field ID fails the conversion.
    EXPECT_EQ("failed", convert(scope, "cat", {T, "Title"}));
  });
}

TEST(QuickSearch, TheTextParsesInEveryCatalogToTheWordsAsTyped) {
  inChildProcess([] {
    QueryCatalogs scope(twoCatalogs());
    ASSERT_TRUE(scope.collection);
    const std::string T = fieldText(kTitle);
    const std::string C = fieldText(kCode);
    const std::string text = convert(scope, "a\"b -C:\\dir\\", {T, C});
    CStdPtrMap<int, IQuery*> queries;
    ASSERT_EQ(1, quMultiQueryFromString(CXString(text.c_str()), CXString("en_US"), scope.collection, 0, &queries))
        << takeError();
    const std::string perCatalog =
        "[or Title ? UChr:a\"b; or Code == UChr:a\"b | "
        "[and Title !? UChr:C:\\dir\\; or Title !* - | and Code != UChr:C:\\dir\\; or Code !* -]]";
    EXPECT_EQ("3: " + perCatalog + "\n5: " + perCatalog, scope.describe(queries));
  });
}

TEST(QuickSearch, ReplacementsAndTheDefaultOperatorComeFromTheConfiguration) {
  inChildProcess([] {
    QueryCatalogs scope(twoCatalogs());
    ASSERT_TRUE(scope.collection);
    const std::string T = fieldText(kTitle);
    setPreference("QuickSearchReplacements", "colour:color gray:grey\\ stone");
    EXPECT_EQ("(" + T + " ? \"color\") && (" + T + " ? \"grey\") && (" + T + " ? \"stone\")",
              convert(scope, "colour gray", {T}));
    setPreference("QuickSearchDefaultCombineOperator", "AnD");
    EXPECT_EQ("(" + T + " ? \"a\") && (" + T + " ? \"b\")", convert(scope, "a b", {T}));
    setPreference("QuickSearchDefaultCombineOperator", "either");
    EXPECT_EQ("(" + T + " ? \"a\") || (" + T + " ? \"b\") && (" + T + " ? \"c\")", convert(scope, "a b &&c", {T}));
    // The table is read once: a changed setting counts after quExit.
    setPreference("QuickSearchReplacements", "colour:colr");
    EXPECT_EQ("(" + T + " ? \"color\")", convert(scope, "colour", {T}));
    quExit();
    EXPECT_EQ("(" + T + " ? \"colr\")", convert(scope, "colour", {T}));
  });
}

// A user who never chose quick-search fields has the default ones.
TEST(QuickSearch, TheApplicationPreferencesNameTheFields) {
  inChildProcess([] {
    QueryCatalogs scope(twoCatalogs());
    ASSERT_TRUE(scope.collection);
    ServedAssetStoreMgr managers;
    CInterfacePtr<IPack> sets = newList();
    CInterfacePtr<IPack> standard = newRec();
    standard->putString("SNam"_4cc, CXString("Standard"));
    standard->putLong("IDEF"_4cc, 1);
    sets->appendPack(standard);
    scope.library.localOptions.tree = newRec();
    CUtils::setOptionsPackByPath(scope.library.localOptions.tree, CXString("/SSET/AHST"), sets);
    CXString text;
    EXPECT_EQ(1, quConvertQuickSearch(CXString("cat"), scope.collection, &text));
    EXPECT_EQ(0u, takeError());
    std::vector<std::string> defaults;
    for (const _GUID* field : {&g_fidRecordName, &g_fidNotes, &g_fidCategories, &g_fidKeywords, &g_fidDocumentText}) {
      defaults.push_back(fieldText(*field));
    }
    EXPECT_EQ(convert(scope, "cat", defaults), utf8Of(text));
    EXPECT_NE(std::string::npos, utf8Of(text).find(fieldText(g_fidRecordName)));
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, scope.collection->getVelmoraSession(&session));
    session->clearAllAppEnvs();
  });
}

// Conversions while other threads empty the table: every conversion sees
// the table either loaded or reloaded, never half of it.
TEST(QuickSearch, ConversionsAndExitOnSeveralThreadsAtOnce) {
  inChildProcess([] {
    QueryCatalogs scope(twoCatalogs());
    ASSERT_TRUE(scope.collection);
    const std::string T = fieldText(kTitle);
    setPreference("QuickSearchReplacements", "a:x b:y c:z");
    const CStdSet<CXString> fields = fieldList({T});
    const std::string expected = "(" + T + " ? \"xyz\")";
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 40; ++round) {
          if (t % 3 == 0) {
            quExit();
            continue;
          }
          CXString text;
          if (!quConvertQuickSearchForFieldList(CXString("abc"), &fields, scope.collection, 1, &text) ||
              utf8Of(text) != expected) {
            ++wrong;
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, wrong.load());
  });
}

}  // namespace
