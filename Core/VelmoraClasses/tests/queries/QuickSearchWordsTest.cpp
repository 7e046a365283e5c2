// The catalog-free steps of the quick-search conversion: how words become
// query text once each field's comparison is known, and how the
// replacement setting is read and applied. The text that a word gives must
// read back, through the query text language, as that word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QueryUtils.h"
#include "queries/QuickSearchQueryUtils.h"
#include "TestStrings.h"

namespace {

std::string converted(const char* words, tQueryBoolOperation operation, const std::vector<tQuickSearchField>& fields) {
  return utf8Of(quQuickSearchWordsToText(CXString(words), operation, fields));
}

TEST(QuickSearchWords, WordsBecomeGroupsJoinedByTheirOperator) {
  const std::vector<tQuickSearchField> f = {{CXString("F"), true}};
  const struct {
    const char* words;
    tQueryBoolOperation operation;
    const char* expected;
  } cases[] = {
      {"cat", kQueryAnd, R"((F ? "cat"))"},
      {"cat dog", kQueryAnd, R"((F ? "cat") && (F ? "dog"))"},
      {"cat dog", kQueryOr, R"((F ? "cat") || (F ? "dog"))"},
      {"cat ||dog", kQueryAnd, R"((F ? "cat") || (F ? "dog"))"},
      {"cat &&  dog", kQueryOr, R"((F ? "cat") && (F ? "dog"))"},
      // The operator of the first word that gives text is not written.
      {"|| cat dog", kQueryAnd, R"((F ? "cat") && (F ? "dog"))"},
      {"cat ||", kQueryAnd, R"((F ? "cat"))"},
      {"-cat", kQueryAnd, R"(((F !? "cat" || F !* )))"},
      {"cat || -dog", kQueryAnd, R"((F ? "cat") || ((F !? "dog" || F !* )))"},
      // A "-" before a blank, or alone, is a word of its own.
      {"- cat", kQueryAnd, R"((F ? "-") && (F ? "cat"))"},
      {"-", kQueryAnd, R"((F ? "-"))"},
      {"\"big cat\" dog", kQueryAnd, R"((F ? "big cat") && (F ? "dog"))"},
      {"a\"b c\"d", kQueryAnd, R"((F ? "ab c") && (F ? "d"))"},
      // A quote without its partner is an ordinary character.
      {"a\"b", kQueryAnd, R"((F ? "a\"b"))"},
      {"\"a b", kQueryAnd, R"((F ? "\"a") && (F ? "b"))"},
      {"a\\\"b", kQueryAnd, R"((F ? "a\"b"))"},
      {"a\\b\\", kQueryAnd, R"((F ? "a\\b\\"))"},
      {"\"  \"", kQueryAnd, R"((F ? "  "))"},
      {"", kQueryAnd, ""},
      {"\"\"", kQueryAnd, ""},
      {"   ", kQueryAnd, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, converted(c.words, c.operation, f)) << "words: " << c.words;
}

TEST(QuickSearchWords, EachFieldUsesItsComparison) {
  const std::vector<tQuickSearchField> fields = {{CXString("F"), true}, {CXString("A/E"), false}};
  EXPECT_EQ(R"((F ? "cat" || A/E == "cat"))", converted("cat", kQueryAnd, fields));
  EXPECT_EQ(R"(((F !? "cat" || F !* ) && (A/E != "cat" || A/E !* )))", converted("-cat", kQueryAnd, fields));
  EXPECT_EQ("", converted("cat dog", kQueryAnd, {}));
}

TEST(QuickSearchWords, EscapedWordsKeepQuotesAndBackslashes) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"cat", "\"cat\""}, {"a\"b", "\"a\\\"b\""}, {"C:\\dir\\", "\"C:\\\\dir\\\\\""}, {"", "\"\""}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, utf8Of(escapeString(CXString(c.text)))) << c.text;
}

std::string replacements(const char* setting, int* stored = nullptr) {
  tQuickSearchReplacements table;
  const int result = quParseQuickSearchReplacements(CXString(setting), &table);
  if (stored) *stored = result;
  tQuickSearchReplacements::CIterator it;
  table.iterator(&it);
  std::string text;
  CXString key;
  CXString value;
  while (it.next(&key, &value)) text += utf8Of(key) + "=" + utf8Of(value) + ";";
  return text;
}

TEST(QuickSearchReplacements, EntriesAreKeyColonValueSeparatedByBlanks) {
  const struct {
    const char* setting;
    const char* expected;
  } cases[] = {
      {"colour:color", "colour=color;"},
      {"a:b  c:d ", "a=b;c=d;"},
      {"a:b a:c", "a=c;"},
      {"a\\:b:c\\ d", "a:b=c d;"},
      {"a\\\\:b", "a\\=b;"},
      {"a:b:c", "a=bc;"},
      {":b a: c", ""},
      {"a:b\\", "a=b;"},
      {"", ""},
  };
  for (const auto& c : cases) {
    int stored = 0;
    EXPECT_EQ(c.expected, replacements(c.setting, &stored)) << "setting: " << c.setting;
    EXPECT_EQ(1, stored);
  }
}

TEST(QuickSearchReplacements, KeysApplyInKeyOrderEachToTheWholeText) {
  tQuickSearchReplacements table;
  ASSERT_EQ(1, quParseQuickSearchReplacements(CXString("ab:x a:y colour:color"), &table));
  CXString words("colours ab a");
  quApplyQuickSearchReplacements(table, &words);
  // "a" comes before "ab", so no "ab" is left when its turn comes.
  EXPECT_EQ("colors yb y", utf8Of(words));
  // A value holding its key is not replaced again.
  ASSERT_EQ(1, quParseQuickSearchReplacements(CXString("o:oo"), &table));
  words = CXString("foo");
  quApplyQuickSearchReplacements(table, &words);
  EXPECT_EQ("foooo", utf8Of(words));
}

}  // namespace
