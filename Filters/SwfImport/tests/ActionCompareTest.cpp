// Equality and ordering of script values across types, as tables of cases
// (A the right-hand operand, popped first; B the left-hand one), and the
// comparison instructions' use of the stack.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ActionEngineFixture.h"
#include "action/ActionCompare.h"
#include "action/ActionContext.h"

namespace {

// Gives each test a context and two distinct objects on top of the base fixture. Everything made
// here is released before the base TearDown, since it was made with the base's player and io.
class ActionCompareTest : public ActionEngineTest {
 protected:
  void SetUp() override {
    ActionEngineTest::SetUp();
    context = dd_newActionContext(&player, nullptr);
    first = newObject();
    second = newObject();
  }
  void TearDown() override {
    for (_ddActionValue v : held) ddActionValue_release(v, io);
    ddActionObject_release(first);
    ddActionObject_release(second);
    dd_destroyActionContext(context);
    ActionEngineTest::TearDown();
  }
  // A string value released with the fixture.
  _ddActionValue s(const char* text) {
    // The caller gets a copy of the value, so table rows stay usable when held grows and moves its
    // elements. The text itself belongs to held, which releases it once in TearDown; tests must
    // not release it themselves.
    held.push_back(string(text));
    return held.back();
  }
  // Keeps undefined apart from false, because ordering against NaN must answer undefined, and
  // names any other type so that a wrong result shows up in the failure text.
  static std::string answer(_ddActionValue v) {
    if (v.type == ACTIONVAL_UNDEF) return "undefined";
    if (v.type != ACTIONVAL_BOOLEAN) return "not a boolean";
    return v.data.booleanValue != 0 ? "true" : "false";
  }

  _ddActionContext* context = nullptr;
  _ddActionObject* first = nullptr;
  _ddActionObject* second = nullptr;
  std::vector<_ddActionValue> held;
};

_ddActionValue integerOf(int32_t n) { return dd_newActionValue_int(n); }
_ddActionValue doubleOf(double x) { return dd_newActionValue_double(x); }
const double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Rows read left to right as the script would write them, b then a, while the functions under test
// take a first. Swapping the two in a call would reverse each ordering.
struct Case {
  const char* name;
  _ddActionValue b;  // left
  _ddActionValue a;  // right
  const char* expected;
};

TEST_F(ActionCompareTest, LooseEquality) {
  const Case cases[] = {
      {"undefined, undefined", ddUndefValue, ddUndefValue, "true"},
      {"null, null", ddNullValue, ddNullValue, "true"},
      {"undefined, null", ddUndefValue, ddNullValue, "false"},
      {"null, undefined", ddNullValue, ddUndefValue, "false"},
      {"5, text 5", integerOf(5), s("5"), "true"},
      {"5.5, text 5.5", doubleOf(5.5), s("5.5"), "true"},
      {"1, 1.0", integerOf(1), doubleOf(1.0), "true"},
      {"text 1.0, 1", s("1.0"), integerOf(1), "false"},  // texts "1.0" and "1"
      {"NaN, NaN", doubleOf(kNotANumber), doubleOf(kNotANumber), "false"},
      {"text undefined, undefined", s("undefined"), ddUndefValue, "true"},
      {"true, text true", ddTrueValue, s("true"), "true"},
      {"true, 1", ddTrueValue, integerOf(1), "false"},  // texts "true" and "1"
      {"two objects", dd_newActionValue_object(first), dd_newActionValue_object(second), "true"},
      {"object, null", dd_newActionValue_object(first), ddNullValue, "false"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(answer(action_newEqual(context, c.a, c.b)), c.expected) << c.name;
}

// Here the type counts, so the text 1 and the number 1 differ, yet an integer and a double of the
// same value are still equal. Texts compare by content and case, and objects by identity, unlike
// the loose table.
TEST_F(ActionCompareTest, StrictEquality) {
  const Case cases[] = {
      {"null, null", ddNullValue, ddNullValue, "true"},
      {"undefined, undefined", ddUndefValue, ddUndefValue, "true"},
      {"undefined, null", ddUndefValue, ddNullValue, "false"},
      {"1, 1.0", integerOf(1), doubleOf(1.0), "true"},
      {"text 1, 1", s("1"), integerOf(1), "false"},
      {"texts", s("abc"), s("abc"), "true"},
      {"texts by case", s("abc"), s("ABC"), "false"},
      {"true, true", ddTrueValue, ddTrueValue, "true"},
      {"true, 1", ddTrueValue, integerOf(1), "false"},
      {"NaN, NaN", doubleOf(kNotANumber), doubleOf(kNotANumber), "false"},
      {"same object", dd_newActionValue_object(first), dd_newActionValue_object(first), "true"},
      {"two objects", dd_newActionValue_object(first), dd_newActionValue_object(second), "false"},
  };
  for (const Case& c : cases) {
    bool equal = ddActionValue_strictEquals(c.a, c.b);
    // The std::string makes this a comparison of contents; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(equal ? "true" : "false", std::string(c.expected)) << c.name;
  }
}

// Two texts are ordered by character, so 10 comes before 9 because '1' is below '9'. As soon as
// one side is a number both are read as numbers, and 10 against the text 9 turns round.
TEST_F(ActionCompareTest, Ordering) {
  struct OrderCase {
    const char* name;
    _ddActionValue b;
    _ddActionValue a;
    const char* less;     // B < A
    const char* greater;  // B > A
  };
  const OrderCase cases[] = {
      {"1, 2", integerOf(1), integerOf(2), "true", "false"},
      {"texts a, b", s("a"), s("b"), "true", "false"},
      {"texts 10, 9", s("10"), s("9"), "true", "false"},  // by strcmp
      {"10, text 9", integerOf(10), s("9"), "false", "true"},     // as numbers
      {"text abc, 2", s("abc"), integerOf(2), "true", "false"},   // abc reads as 1
      {"undefined, 1", ddUndefValue, integerOf(1), "true", "false"},
      {"equal", doubleOf(2.5), doubleOf(2.5), "false", "false"},
      {"NaN left", doubleOf(kNotANumber), integerOf(1), "undefined", "undefined"},
      {"NaN right", integerOf(1), doubleOf(kNotANumber), "undefined", "undefined"},
  };
  // Both directions are checked since neither is the negation of the other: equal operands answer
  // false twice, and NaN on either side answers undefined twice.
  for (const OrderCase& c : cases) {
    EXPECT_EQ(answer(action_newLessThan(context, c.a, c.b)), c.less) << c.name;
    EXPECT_EQ(answer(action_newGreaterThan(context, c.a, c.b)), c.greater) << c.name;
  }
}

TEST_F(ActionCompareTest, NumberAndTextComparisons) {
  // Less compares in single precision: these two doubles are one float.
  EXPECT_FALSE(ddActionValue_numberLess(doubleOf(1.00000002), doubleOf(1.00000001)));
  // The right operand is the first argument, so this asks whether 1 < 2. In the check above,
  // floats near 1 lie about 0.0000001 apart, so both doubles round to 1 and neither is less.
  EXPECT_TRUE(ddActionValue_numberLess(integerOf(2), integerOf(1)));
  // Text that is no number reads as 1 here, the same rule that puts abc below 2 in the ordering
  // table.
  EXPECT_TRUE(ddActionValue_numberEquals(s("abc"), integerOf(1)));
  EXPECT_FALSE(ddActionValue_numberEquals(doubleOf(kNotANumber), doubleOf(kNotANumber)));
  EXPECT_TRUE(ddActionValue_textEquals(context, s("5"), integerOf(5)));
  EXPECT_TRUE(ddActionValue_textLess(context, s("b"), s("a")));
  EXPECT_FALSE(ddActionValue_textLess(context, s("a"), s("b")));
}

// Runs each comparison as a small program and reads the outcome from the trace, which shows the
// operand order as well as what is left on the stack.
TEST_F(ActionCompareTest, InstructionsPopTheRightOperandFirst) {
  struct Program {
    uint32_t op;
    _ddActionValue b;
    _ddActionValue a;
    std::vector<std::string> traced;
  };
  const Program programs[] = {
      {0x48, integerOf(1), integerOf(2), {"true"}},             // Less2: 1 < 2
      {0x67, integerOf(1), integerOf(2), {"false"}},            // Greater
      {0x29, s("a"), s("b"), {"true"}},         // StringLess
      {0x0F, integerOf(1), integerOf(2), {"true"}},             // Less
      {0x49, ddUndefValue, ddNullValue, {"false"}},
      {0x66, integerOf(1), doubleOf(1.0), {"true"}},
      {0x48, doubleOf(kNotANumber), integerOf(1), {"undefined", "null"}},  // exactly one value left
  };
  for (const Program& p : programs) {
    // The fixture's trace collects across runs, so it is emptied for each program; p.traced is the
    // expected output, not this one.
    traced.clear();
    _ddAction* block = dd_newAction(io);
    // The left operand is pushed first, which leaves the right one on top to be popped first. For
    // 1 and 2 under 0x48, 2 comes off as the right side, then 1, and 1 < 2 traces true. The block
    // gets copies, so the strings in the table remain for held to release.
    add(block, 0xC1, ddActionValue_copy(p.b, io));
    add(block, 0xC1, ddActionValue_copy(p.a, io));
    add(block, p.op);
    add(block, 0x26);
    add(block, 0x26);  // traces what is beneath: null for an empty stack
    ddAction_execute(&player, block, nullptr);
    dd_destroyAction(block, io);
    std::vector<std::string> expected = p.traced;
    // Rows that list only the result expect null from the second trace. Anything else there would
    // mean that an operand was left behind or more than one result was pushed.
    if (expected.size() == 1) expected.push_back("null");
    EXPECT_EQ(traced, expected) << std::hex << p.op;
  }
}

}  // namespace
