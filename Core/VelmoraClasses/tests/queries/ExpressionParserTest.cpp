// The formula evaluator: formula texts and their values or messages, the
// functions a caller adds, and texts nested beyond the evaluator's bound.
// Run in UTC with a Sunday-first calendar and without a session.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "queries/ExpressionTestSupport.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

// Feeds formula texts to an evaluator and compares the outcome, rendered by describe as a single
// text of kind and payload, with an expected text. The fixture pins zone and locale first and then
// builds an evaluator without caller functions; googletest makes a fresh fixture per test, so
// state can carry over only between formulas of one test. One test builds a second evaluator over
// a caller's table, and two others walk the built-in table itself, one of them calling its
// functions directly and so going round the parser's argument checks. Failures are expected as
// values of the error kind.
class ExpressionParser : public testing::Test {
 protected:
  std::string evaluated(const char* formula) { return describe(evaluator_.evaluate(CXString(formula))); }

  // Members are built in this order, so zone and locale are in place before the evaluator exists
  // and are restored after it is gone. Expected dates rest on both: midnights are multiples of
  // 86400 only in UTC, and with weeks starting on Sunday 1709647629, a Tuesday, goes back to
  // 1709424000, two days before that Tuesday's midnight.
  LocalTimeScope utc_{"UTC", "UTC", "en_US"};
  CExpressionParser evaluator_{nullptr, 0, nullptr};
};

struct Formula {
  const char* text;
  // Must match describe to the letter: "integer 5" and "real 5" differ, and an empty text leaves a
  // trailing space, as in "string ".
  std::string expected;
};

// Grouping shows in the numbers: 7 % 4 * 2 is 3 * 2 = 6, where grouping to the right would give 7
// % 8 = 7. An error value counts as false in logic, so 1 && 1 / 0 is 0, while an unknown function
// name ends the whole formula even in a branch that is not chosen. Some literals are written in
// two pieces, as "a\x07" "b", because a C++ hex escape takes in the hex digits that follow and
// would swallow the b.
TEST_F(ExpressionParser, EvaluatesFormulaTexts) {
  const Formula cases[] = {
      // Precedence and grouping.
      {"1 + 2 * 3", "integer 7"},
      {"(1 + 2) * 3", "integer 9"},
      {"7 - 2 - 1", "integer 4"},
      {"8 / 2 / 2", "integer 2"},
      {"7 % 4 * 2", "integer 6"},
      {"2 + 3 > 4", "integer 1"},
      {"1 <= 1", "integer 1"},
      {"2 >= 3", "integer 0"},
      {"1 == 1.0", "integer 1"},
      {"'a' != 'a'", "integer 0"},
      {"1 < 1 / 0", "error zero divide"},
      {"1 < 2 < 3", "error unexpected character: <"},
      // Conditionals group to the right; both branches are evaluated.
      {"1 ? 'a' : 'b'", "string a"},
      {"0 ? 1 : 2 ? 3 : 4", "integer 3"},
      {"1 ? 2", "error Expected ':'"},
      {"1 ? 2 : 3 : 4", "error unexpected character: :"},
      {"1 ? 2 : foo(1)", "error unexpected text: foo"},
      // Logic keeps the left value unless the right one decides; nothing
      // short-circuits.
      {"5 && 3", "integer 5"},
      {"0 && 1", "integer 0"},
      {"5 || 0", "integer 5"},
      {"0 || 0", "integer 0"},
      {"'' || 'x'", "integer 1"},
      {"1 && 1 / 0", "integer 0"},
      {"0 && foo(1)", "error unexpected text: foo"},
      {"!0", "integer 1"},
      {"!''", "integer 1"},
      {"!null", "integer 1"},
      {"!(1 / 0)", "integer 1"},
      {"!1 && 1", "integer 0"},
      {"!!7", "integer 1"},
      // A sign directly before a digit is part of a literal, unless a
      // literal comes before it.
      {"-5", "integer -5"},
      {"+5", "integer 5"},
      {"2-5", "integer -3"},
      {"2 -5", "integer -3"},
      {"2 - -5", "integer 7"},
      {"-(5)", "error Expecting number, letter, or '('"},
      {"(1)-1", "error unexpected character: -"},
      {"-2.5", "real -2.5"},
      // Number literals.
      {"0x1F", "integer 31"},
      {"0x0102", "integer 258"},
      {"0XfF", "integer 255"},
      {"0x1", "integer 0"},
      {"0x", "integer 0"},
      {"0xFFFFFFFFFFFFFFFF", "integer -1"},
      {"-0x10", "integer 16"},
      {"12.5", "real 12.5"},
      {"5.", "real 5"},
      {"0.000000000000000000001", "real 9.9999999999999991e-22"},
      {"9223372036854775807", "integer 9223372036854775807"},
      {"9223372036854775808", "real 9.2233720368547758e+18"},
      {"1e5", "error unexpected text: e5"},
      // Text literals.
      {"'it\\'s'", "string it's"},
      {"'a\\tb'",
       "string a\x07"
       "b"},
      {"'a\\nb'", "string a\rb"},
      {"\"say 'x'\"", "string say 'x'"},
      {"'abc", "error Missing closing quote ' for string abc"},
      {"\"ab\\", "error Missing closing quote \" for string ab"},
      // Characters the language does not know.
      {"1 & 2", "error Illegal character: '&'"},
      {"1 | 2", "error Illegal character: '|'"},
      {"1 = 2", "error Illegal character: '='"},
      {"1 # 2", "error Illegal character: '#'"},
      {"1 \xE2\x82\xAC 2", "error Illegal character: '\xE2\x82\xAC'"},
      {"now_x()", "error Illegal character: '_'"},
      // Keywords, calls and their errors.
      {"TRUE + 1", "integer 2"},
      {"False", "integer 0"},
      {"null", "null"},
      {"LENGTH('abc')", "integer 3"},
      {"foo(1)", "error unexpected text: foo"},
      {"now", "error Missing \"(\" for function now"},
      {"integer(1.9)", "integer 1"},
      {"integer(1, 2)", "integer 1"},
      {"integer(1, 2, 3)", "error unexpected character: 3"},
      {"sum(1)", "error Too few arguments to function sum"},
      {"sum(1, 2", "error Missing \")\" for function sum"},
      {"(1", "error Missing ')'"},
      {"1)", "error unexpected character: )"},
      {"1 2", "error unexpected character: 2"},
      {"", "error Expecting number, letter, or '('"},
      // Built-in functions.
      {"sum(1, 2, 3)", "integer 6"},
      {"sum(1, 'a')", "string 1a"},
      {"max(3, 7, 5)", "integer 7"},
      {"min('b', 'a')", "string a"},
      {"max(1, null)", "integer 1"},
      {"min(1, 1 / 0)", "error zero divide"},
      {"substring('hello', 1, 3)", "string ell"},
      {"substring('hello', 2)", "string llo"},
      {"substring('hello', 9)", "string "},
      {"indexof('banana', 'an')", "integer 1"},
      {"indexof('banana', 'an', 2)", "integer 3"},
      {"indexof('banana', 'an', -5)", "integer 1"},
      {"indexof('abc', 'x')", "integer -1"},
      {"lastindexof('banana', 'an')", "integer 3"},
      {"lastindexof('banana', 'an', 4)", "integer 1"},
      {"length('hello')", "integer 5"},
      {"length(12.5)", "integer 4"},
      {"length(null)", "integer 0"},
      {"replace('a-b-c', '-', '+')", "string a+b+c"},
      {"toupper('abc')", "string ABC"},
      {"tolower('\xC3\x84"
       "B')",
       "string \xC3\xA4"
       "b"},
      {"days(2)", "timespan 2D"},
      {"hours('3')", "timespan 3h"},
      {"weeks(1) * 2", "timespan 2W"},
      {"seconds(null)", "error cannot convert null to integer"},
      {"days(2) + now()", "null"},
      {"date('2024-03-05 14:07:09')", "date 1709647629"},
      {"dateonly('2024-3-5') + 1", "dateonly 2024-3-6"},
      {"integer('12abc')", "integer 12"},
      {"startofminute(date(1709647629))", "date 1709647620"},
      {"startofhour(date(1709647629))", "date 1709647200"},
      {"startofday(date(1709647629))", "date 1709596800"},
      {"startofweek(date(1709647629))", "date 1709424000"},
      {"startofmonth(date(1709647629))", "date 1709251200"},
      {"startofyear(date(1709647629))", "date 1704067200"},
      {"startofday('never')", "error cannot convert \"never\" to date"},
      // "string" with patterns: one conversion that suits the value.
      {"string(2.5)", "string 2.5"},
      {"string(42, '%05d')", "string 00042"},
      {"string(2.5, '%.1f')", "string 2.5"},
      {"string(2.5, '%lf')", "string 2.500000"},
      {"string('ab', '[%-4s]')", "string [ab  ]"},
      {"string(1, '100%% %+d')", "string 100% +1"},
      {"string(4294967297, '%d')", "string 1"},
      {"string(1, '%s')", "error error in function string()"},
      {"string(1, 5)", "error illegal type of format parameter, expected string"},
      {"string(1, 'none')", "error error in function string()"},
      {"string(1, '%d%d')", "error error in function string()"},
      {"string(1, '%n')", "error error in function string()"},
      {"string(1, '%*d')", "error error in function string()"},
      {"string(1, '%.*d')", "error error in function string()"},
      {"string(1, '%ld')", "error error in function string()"},
      {"string(2.5, '%Lf')", "error error in function string()"},
      {"string('a', '%ls')", "error error in function string()"},
      {"string(1, '%99999d')", "error error in function string()"},
      {"string(1, '%d%')", "error error in function string()"},
      {"string(days(2), '%d')", "string 2D"},
      // Dates take tokens, broken down in the machine's local time.
      {"string(date(1709647629), 'YYYY-MM-DD hh:mm:ss')", "string 2024-03-05 14:07:09"},
      {"string(date(1709647629), 'D.M.YY h AM/PM')", "string 5.3.24 2 PM"},
      {"string(date(1709596800), 'h am/pm')", "string 12 am"},
      {"string(date(1709647629), 'Seconds')", "string Second9"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports all wrong rows; the formula is
  // printed because they share this line.
  for (const Formula& formula : cases) EXPECT_EQ(formula.expected, evaluated(formula.text)) << formula.text;
}

// The same evaluator serves all four formulas, and two of them stop halfway, so whatever the
// parser remembers of a text has to be reset when the next one starts.
TEST_F(ExpressionParser, EvaluatesOneTextAfterAnother) {
  EXPECT_EQ("error Illegal character: '&'", evaluated("1 & 2"));
  // The sign makes this the telling case: a minus joins the literal only if no literal precedes
  // it. If the 1 of the failed formula were still remembered, the minus would be taken as an
  // operator.
  EXPECT_EQ("integer -5", evaluated("-5"));
  EXPECT_EQ("error Expected ':'", evaluated("1 ? 2"));
  EXPECT_EQ("integer 3", evaluated("1 + 2"));
}

// A failed formula reports through its returned value alone; a caller that looks at the thread's
// error afterwards must find nothing there.
TEST_F(ExpressionParser, FailuresAreValuesNotThreadErrors) {
  // Clears what earlier tests on this thread may have recorded, which would otherwise be blamed on
  // these formulas.
  uerResetError();
  for (const char* formula : {"date('no date')", "1 / 0", "seconds(null)", "1 & 2", "foo(1)"}) {
    EXPECT_EQ(V::kError, evaluator_.evaluate(CXString(formula)).getType()) << formula;
  }
  unsigned number = 0;
  uerGetError(&number);
  EXPECT_EQ(0u, number);
}

// The clock moves on during the test, so results are held between two readings instead of being
// compared with one; equality would fail whenever a second passes.
TEST_F(ExpressionParser, DatesOfNow) {
  const unsigned before = oiuCurrentTime();
  const V now = evaluator_.evaluate(CXString("NOW()"));
  const V later = evaluator_.evaluate(CXString("now() + days(2)"));
  const unsigned after = oiuCurrentTime();
  // ASSERT, because getDate answers 0 for other kinds and the range checks below would then fail
  // without telling why.
  ASSERT_EQ(V::kDate, now.getType());
  EXPECT_GE(now.getDate(), before);
  EXPECT_LE(now.getDate(), after);
  // Two days are 2 * 86400 = 172800 seconds, added to both ends of the bracket.
  EXPECT_GE(later.getDate(), before + 172800);
  EXPECT_LE(later.getDate(), after + 172800);

  EXPECT_EQ(0u, evaluator_.evaluate(CXString("startofminute(now())")).getDate() % 60);
  EXPECT_EQ(0u, evaluator_.evaluate(CXString("startofhour()")).getDate() % 3600);
  const unsigned today = evaluator_.evaluate(CXString("startofday(now())")).getDate();
  EXPECT_EQ(0u, today % 86400);  // UTC
  EXPECT_LE(today, after);
  // A midnight one day or more before the first reading fails here, which rules out yesterday's.
  EXPECT_GT(today + 86400, before);
}

// A caller's table: "sum" in place of the built-in one, "pick" that takes at
// most one required and one optional argument, "fail" that throws.
struct CallerData {
  // Counts the calls that reach callerSum and pick, so that a rejected call can be told from one
  // that ran.
  int calls = 0;
};

// Answers with the number of arguments, a text the built-in "sum" would not give: for sum(1, 2, 3)
// that one yields 6, so the result shows which of the two was called.
void callerSum(V* result, const std::vector<V>& arguments, void* userData) {
  // The cast is unchecked: the evaluator using this row must have been given a pointer to a live
  // CallerData.
  ++static_cast<CallerData*>(userData)->calls;
  result->setString(CXString(("caller sum of " + std::to_string(arguments.size())).c_str()));
}

// Returns the last argument, so an optional second one wins over the first: pick(7, 'optional')
// gives the text. The test for an empty list guards back(), which is undefined on an empty vector.
void pick(V* result, const std::vector<V>& arguments, void* userData) {
  ++static_cast<CallerData*>(userData)->calls;
  *result = arguments.empty() ? V() : arguments.back();
}

// Leaves the result untouched; the evaluator has to catch the exception and put its own general
// message in place of this one.
void fail(V*, const std::vector<V>&, void*) { throw std::runtime_error("field unreadable"); }

// The second number is one less than the most arguments a call may have: "pick" says 1 and takes
// two, but not three.
const tExpressionFunction kCallerFunctions[] = {
    {"sum", 0, 5, callerSum},
    {"pick", 1, 1, pick},
    {"fail", 0, 0, fail},
};

TEST_F(ExpressionParser, CallerFunctionsComeFirstAndGetTheCallersData) {
  CallerData data;
  // The count must equal the number of rows in the table. The evaluator hands the data pointer on
  // at each call, so data is declared first and outlives it.
  CExpressionParser evaluator(kCallerFunctions, 3, &data);
  const Formula cases[] = {
      {"sum(1, 2, 3)", "string caller sum of 3"},
      {"SUM()", "string caller sum of 0"},
      {"pick(7)", "integer 7"},
      {"pick(7, 'optional')", "string optional"},
      {"pick(7, 8, 9)", "error unexpected character: 9"},
      {"pick()", "error Too few arguments to function pick"},
      {"max(pick(1), 2)", "integer 2"},
      {"0 && pick(1)", "integer 0"},
      {"fail()", "error exception occurred while evaluating expression"},
  };
  for (const Formula& formula : cases) {
    EXPECT_EQ(formula.expected, describe(evaluator.evaluate(CXString(formula.text)))) << formula.text;
  }
  // Six calls got through: two of "sum", then pick(7), pick(7, 'optional'), the one inside max and
  // the one after 0 &&, which runs although the left side has decided. The two calls with a wrong
  // number of arguments were turned down before pick ran, and fail does not count.
  EXPECT_EQ(6, data.calls);
}

TEST_F(ExpressionParser, ARowAcceptsUpToItsMaximumPlusOneArguments) {
  for (const tExpressionFunction* row = g_builtInFunctions; row < g_builtInFunctions + g_builtInFunctionCount; ++row) {
    std::string call = std::string(row->name) + "(";
    // Counts from 0 up to and including the maximum, giving one argument more than it: a maximum
    // of 1 makes "name(1, 1".
    for (int i = 0; i <= row->maxArguments; ++i) call += i ? ", 1" : "1";
    const std::string tooMany = call + ", 1)";
    EXPECT_EQ(V::kError, evaluator_.evaluate(CXString(tooMany.c_str())).getType()) << tooMany;
    call += ")";
    const std::string result = evaluated(call.c_str());
    // An accepted call may still fail over its values, as string(1, 1) does because its pattern is
    // no text. So only a message about arguments, such as "Too few arguments to function sum", is
    // ruled out.
    EXPECT_EQ(std::string::npos, result.find("arguments")) << call << ": " << result;
  }
  // Adding or removing a built-in function means changing this number too.
  EXPECT_EQ(28, g_builtInFunctionCount);
}

// The parser turns down too short a list before the function runs, so the functions' own check can
// be reached only by calling them directly.
TEST_F(ExpressionParser, BuiltInsCalledWithoutTheirArgumentsSayWhichFunctionFailed) {
  // First the name as the table has it, in lower case, then the spelling used in the message,
  // which may have capitals.
  const std::pair<const char*, const char*> cases[] = {
      {"sum", "sum"},
      {"min", "min"},
      {"integer", "integer"},
      {"date", "date"},
      {"dateonly", "dateOnly"},
      {"months", "months"},
      {"string", "string"},
      {"length", "length"},
      {"substring", "subString"},
      {"indexof", "indexOf"},
      {"lastindexof", "lastIndexOf"},
      {"replace", "replace"},
      {"toupper", "toUpper"},
      {"tolower", "toLower"},
  };
  for (const auto& [name, spelled] : cases) {
    // The search below has no end test, so a name listed in cases has to be in the table exactly
    // as written.
    const tExpressionFunction* row = g_builtInFunctions;
    while (std::string(row->name) != name) ++row;
    V result;
    // The empty braces are the argument list. The evaluator itself goes in as the last argument,
    // where a caller's function would get its own data.
    row->function(&result, {}, &evaluator_);
    EXPECT_EQ(std::string("error error in function ") + spelled + "()", describe(result));
  }
}

// Covers the ways a formula can nest: parentheses, negations, conditionals, calls and a mixture.
// All must end in the same error value however long the text is.
TEST_F(ExpressionParser, NestingBeyondTheBoundIsAnErrorValue) {
  const int deep = 100000;
  const std::string opened(deep, '(');
  const std::string closed(deep, ')');
  std::string branches;
  // Conditionals group to the right, so each one becomes the last branch of the one before it and
  // the depth grows without any parenthesis.
  for (int i = 0; i < deep; ++i) branches += "1 ? 1 : ";
  std::string calls;
  // These calls are not closed, so the depth has to be noticed on the way in, before the missing
  // parenthesis could be reported.
  for (int i = 0; i < deep; ++i) calls += "sum(1, ";
  const std::string texts[] = {
      opened + "1" + closed,
      std::string(deep, '!') + "1",
      branches + "1",
      calls + "1",
      "(" + std::string(deep, '!') + "(1 + (2",
  };
  for (const std::string& formula : texts) {
    // The longest text has 800000 characters, so only its first 20 are printed.
    EXPECT_EQ("error expression nested too deeply", evaluated(formula.c_str())) << formula.substr(0, 20);
  }

  const int allowed = CExpressionParser::kMaxNesting - 1;
  EXPECT_EQ("integer 1", evaluated((std::string(allowed, '(') + "1" + std::string(allowed, ')')).c_str()));
  // The expected 0 depends on an odd number of negations, hence on an even kMaxNesting; an odd
  // bound would turn the result into 1.
  EXPECT_EQ("integer 0", evaluated((std::string(allowed, '!') + "1").c_str()));
}

}  // namespace
