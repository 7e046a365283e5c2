// The instruction set on small hand-built blocks: each case pushes its
// operands, runs one instruction (with its literal, text or byte operand)
// and compares the whole stack left behind, bottom first, with the values
// named in the table.

#include "ActionProgramFixture.h"

// Inside the fixture's namespace, so that its names come before those of
// the files the unity batch puts next to this one.
namespace action_program::action_instruction_test {
using ActionInstructionTest = ActionProgramTest;

// Operands are listed in the order pushed, so the last one is on top and is the right-hand side:
// 10, 4 gives 10 - 4. Add, Subtract, Multiply and Divide answer doubles even for integer operands.
TEST_F(ActionInstructionTest, NumberArithmetic) {
  // Text that is no number counts as 1, so "abc" + 1 is 2. Modulo keeps the sign of the left side
  // and answers 0 where a processor may fault, for a zero divisor and for INT32_MIN by -1.
  // ToInteger rounds down, which takes -2.5 to -3.
  check({
      {"Add of texts", {S("2"), S("3")}, 0x0A, {"double 5"}},
      {"Subtract B - A", {I(10), I(4)}, 0x0B, {"double 6"}},
      {"Multiply", {D(1.5), I(4)}, 0x0C, {"double 6"}},
      {"Divide", {I(7), I(2)}, 0x0D, {"double 3.5"}},
      {"Divide by zero", {I(1), I(0)}, 0x0D, {"double inf"}},
      {"Divide zero by zero", {I(0), I(0)}, 0x0D, {"double nan"}},
      {"non-numeric text is 1", {S("abc"), I(1)}, 0x0A, {"double 2"}},
      {"Modulo", {I(7), I(3)}, 0x3F, {"int 1"}},
      {"Modulo negative", {I(-7), I(3)}, 0x3F, {"int -1"}},
      {"Modulo by zero does not fault", {I(7), I(0)}, 0x3F, {"int 0"}},
      {"Modulo of the least integer by -1", {I(INT32_MIN), I(-1)}, 0x3F, {"int 0"}},
      {"Increment integer wraps", {I(INT32_MAX)}, 0x50, {"int -2147483648"}},
      {"Decrement text", {S("2.5")}, 0x51, {"double 1.5"}},
      {"RandomNumber of 0", {I(0)}, 0x30, {"int 0"}},
      {"RandomNumber of 1", {I(1)}, 0x30, {"int 0"}},
      {"GetTime", {}, 0x34, {"double 0"}},
      {"ToInteger", {D(-2.5)}, 0x18, {"int -3"}},
      {"ToNumber keeps integers", {I(4)}, 0x4A, {"int 4"}},
      {"ToNumber of text", {S("0x10")}, 0x4A, {"double 16"}},
      {"ToString", {D(2.5)}, 0x4B, {"'2.5'"}},
  });
}

// Undefined is dealt with first: the other operand comes back unchanged, an integer still an
// integer. After that, one text is enough to join both operands as texts, where null reads "null".
// The remaining pairs are added as doubles, so true + true is 2.
TEST_F(ActionInstructionTest, Add2JoinsTextsAndSkipsUndefined) {
  check({
      {"two numbers", {I(1), D(2.5)}, 0x47, {"double 3.5"}},
      {"text and number", {S("a"), I(1)}, 0x47, {"'a1'"}},
      {"number and text", {I(1), S("a")}, 0x47, {"'1a'"}},
      {"undefined left gives the right", {kUndefined, I(5)}, 0x47, {"int 5"}},
      {"undefined right gives the left", {S("x"), kUndefined}, 0x47, {"'x'"}},
      {"booleans add as numbers", {kTrue, kTrue}, 0x47, {"double 2"}},
      {"null and text", {kNull, S("!")}, 0x47, {"'null!'"}},
  });
}

// Shift counts use their low five bits: 33 leaves 1, and 1 shifted by 1 is 2. The unsigned right
// shift answers a double because its result may not fit a signed integer: -1 shifted by 0 is
// 4294967295, shown as 4.29497e+09.
TEST_F(ActionInstructionTest, BitOperations) {
  check({
      {"And", {I(0xF0F), I(0x0FF)}, 0x60, {"int 15"}},
      {"Or", {I(0xF00), I(0x00F)}, 0x61, {"int 3855"}},
      {"Xor", {I(5), I(3)}, 0x62, {"int 6"}},
      {"LShift into the sign", {I(1), I(31)}, 0x63, {"int -2147483648"}},
      {"LShift counts mod 32", {I(1), I(33)}, 0x63, {"int 2"}},
      {"RShift fills the sign", {I(-1), I(28)}, 0x64, {"int -1"}},
      {"URShift of -1 by 28", {I(-1), I(28)}, 0x65, {"double 15"}},
      {"URShift by 0 is unsigned", {I(-1), I(0)}, 0x65, {"double 4.29497e+09"}},
  });
}

// The strict comparison takes 1 and 1.0 as equal but not text 1 and 1, while Equals2 does match a
// number with its text yet keeps undefined apart from null. NaN makes Equals false but Less2
// undefined.
TEST_F(ActionInstructionTest, LogicAndComparisons) {
  check({
      {"Less 1 < 2", {I(1), I(2)}, 0x0F, {"true"}},
      {"Less in single precision", {D(1.0000000001), D(1.0)}, 0x0F, {"false"}},
      {"Equals of numbers", {S("5"), I(5)}, 0x0E, {"true"}},
      {"Equals NaN", {D(kNotANumber), D(kNotANumber)}, 0x0E, {"false"}},
      {"StringLess a < b", {S("a"), S("b")}, 0x29, {"true"}},
      {"StringEquals", {I(10), S("10")}, 0x13, {"true"}},
      {"Less2 with NaN leaves one undefined", {D(kNotANumber), I(1)}, 0x48, {"undefined"}},
      {"StrictEquals null null", {kNull, kNull}, 0x66, {"true"}},
      {"StrictEquals 1 and 1.0", {I(1), D(1.0)}, 0x66, {"true"}},
      {"StrictEquals text 1 and 1", {S("1"), I(1)}, 0x66, {"false"}},
      {"Equals2 undefined null", {kUndefined, kNull}, 0x49, {"false"}},
      {"Equals2 5 and text 5", {I(5), S("5")}, 0x49, {"true"}},
      {"Equals2 5.5 and text 5.5", {D(5.5), S("5.5")}, 0x49, {"true"}},
      {"Greater", {I(3), I(2)}, 0x67, {"true"}},
      {"And converts both", {S("x"), I(0)}, 0x10, {"false"}},
      {"Or", {I(0), S("x")}, 0x11, {"true"}},
      {"Not of empty text", {S("")}, 0x12, {"true"}},
  });
}

// Indexes count from 0: in "hello" index 1 with count 3 gives "ell", and a count past the end is
// cut to what is there. An index at the length, a negative index or a count of 0 gives null, not
// an empty text. Bytes are read unsigned, so \xE9 is 233 and not -23, and 0x141 keeps only 0x41,
// which is "A".
TEST_F(ActionInstructionTest, TextInstructions) {
  check({
      {"StringLength", {S("hello")}, 0x14, {"int 5"}},
      {"StringLength of a number", {D(2.5)}, 0x14, {"int 3"}},
      {"StringAdd", {I(1), S("b")}, 0x21, {"'1b'"}},
      {"StringExtract 1, 3", {S("hello"), I(1), I(3)}, 0x15, {"'ell'"}},
      {"StringExtract past the end", {S("hello"), I(3), I(10)}, 0x15, {"'lo'"}},
      {"StringExtract at the length", {S("hello"), I(5), I(1)}, 0x15, {"null"}},
      {"StringExtract count 0", {S("hello"), I(1), I(0)}, 0x15, {"null"}},
      {"StringExtract negative index", {S("hello"), I(-2), I(3)}, 0x15, {"null"}},
      {"CharToAscii", {S("A")}, 0x32, {"int 65"}},
      {"CharToAscii high byte unsigned", {S("\xE9")}, 0x32, {"int 233"}},
      {"CharToAscii of empty text", {S("")}, 0x32, {"int 0"}},
      {"AsciiToChar 65", {I(65)}, 0x33, {"'A'"}},
      {"AsciiToChar keeps the low byte", {I(0x141)}, 0x33, {"'A'"}},
      {"AsciiToChar 0", {I(0)}, 0x33, {"''"}},
      {"TypeOf number", {D(1)}, 0x44, {"'number'"}},
      {"TypeOf null", {kNull}, 0x44, {"'null'"}},
      {"TypeOf undefined", {kUndefined}, 0x44, {"'undefined'"}},
  });
}

// Taking from an empty stack is allowed: Pop leaves it empty, and the two operands Add does not
// find count as 0, so a result is still pushed.
TEST_F(ActionInstructionTest, StackInstructions) {
  check({
      {"PushDuplicate", {I(1), S("a")}, 0x4C, {"int 1", "'a'", "'a'"}},
      {"StackSwap", {I(1), I(2)}, 0x4D, {"int 2", "int 1"}},
      {"Pop", {I(1), I(2)}, 0x17, {"int 1"}},
      {"Pop of an empty stack", {}, 0x17, {}},
      {"Add on an empty stack", {}, 0x0A, {"double 0"}},
  });
}

// The left operand comes from the stack, the right one is the literal in the last column. Two
// integers wrap: 0x10000 * 0x10000 is 2 to the 32nd and leaves 0. Division answers an integer only
// when the result is exact and fits: 8 / 2 is 4, but 7 / 2, 8 / 0 and INT32_MIN / -1, which is
// 2147483648, become doubles.
TEST_F(ActionInstructionTest, FusedLiteralOperations) {
  // An undefined left side gives back the literal, as it does in Add2. The shift count 35 counts
  // as 3, and -8 shifted right by 3 with the sign filled in is -1.
  check({
      {"add 1 to a text", {S("ab")}, 0xB1, {"'ab1'"}, I(1)},
      {"add 1 wraps", {I(INT32_MAX)}, 0xB1, {"int -2147483648"}, I(1)},
      {"add 1 to a double", {D(0.5)}, 0xB1, {"double 1.5"}, I(1)},
      {"add 1 to undefined", {kUndefined}, 0xB1, {"int 1"}, I(1)},
      {"add a double", {I(1)}, 0xB2, {"double 1.5"}, D(0.5)},
      {"add a text", {I(1)}, 0xB3, {"'1x'"}, S("x")},
      {"add a text to undefined", {kUndefined}, 0xB3, {"'x'"}, S("x")},
      {"subtract integer", {I(INT32_MIN)}, 0xB4, {"int 2147483647"}, I(1)},
      {"subtract integer from text", {S("5")}, 0xB4, {"double 4"}, I(1)},
      {"subtract double", {I(5)}, 0xB5, {"double 4.5"}, D(0.5)},
      {"multiply integer wraps", {I(0x10000)}, 0xB6, {"int 0"}, I(0x10000)},
      {"multiply double", {I(3)}, 0xB7, {"double 1.5"}, D(0.5)},
      {"divide 7 by 2", {I(7)}, 0xB8, {"double 3.5"}, I(2)},
      {"divide 8 by 2", {I(8)}, 0xB8, {"int 4"}, I(2)},
      {"divide 8 by 0", {I(8)}, 0xB8, {"double inf"}, I(0)},
      {"divide least by -1", {I(INT32_MIN)}, 0xB8, {"double 2.14748e+09"}, I(-1)},
      {"divide double", {I(1)}, 0xB9, {"double 0.25"}, D(4)},
      {"modulo", {I(-7)}, 0xBA, {"int -1"}, I(3)},
      {"modulo by 0", {I(7)}, 0xBA, {"int 0"}, I(0)},
      {"left shift", {I(3)}, 0xBB, {"int 12"}, I(2)},
      {"right shift signs", {I(-8)}, 0xBC, {"int -1"}, I(35)},
  });
}

// A text literal is compared as a number with a number and as text with a text, so 3 is less than
// "10" while "3" is not. Null equals neither the literal 0 nor the text "null", whereas true does
// equal "true".
TEST_F(ActionInstructionTest, FusedLiteralComparisons) {
  check({
      {"equals integer", {S("3")}, 0xA8, {"true"}, I(3)},
      {"equals integer of null", {kNull}, 0xA8, {"false"}, I(0)},
      {"equals double of undefined", {kUndefined}, 0xA9, {"false"}, D(0)},
      {"equals string of a number", {D(5.5)}, 0xAA, {"true"}, S("5.5")},
      {"equals string of a text", {S("abc")}, 0xAA, {"true"}, S("abc")},
      {"equals string of a boolean", {kTrue}, 0xAA, {"true"}, S("true")},
      {"equals string of null", {kNull}, 0xAA, {"false"}, S("null")},
      {"less integer", {I(1)}, 0xAB, {"true"}, I(2)},
      {"less double of NaN", {D(kNotANumber)}, 0xAC, {"undefined"}, D(1)},
      {"less string of a number", {I(3)}, 0xAD, {"true"}, S("10")},
      {"less string of a text", {S("3")}, 0xAD, {"false"}, S("10")},
      {"less string of a boolean", {kFalse}, 0xAD, {"false"}, S("z")},
      {"greater integer", {I(3)}, 0xAE, {"true"}, I(2)},
      {"greater double of text", {S("abc")}, 0xAF, {"true"}, D(0)},  // "abc" is 1, not NaN
      {"greater string", {S("b")}, 0xB0, {"true"}, S("a")},
  });
}

// Each row logs its message and neither takes nor pushes a value, which the 7 on the stack shows.
// The messages are matched whole, so a change of wording or spelling in the engine has to be made
// here too.
TEST_F(ActionInstructionTest, UnperformedAndUnknownCodesLeaveTheStack) {
  struct Warned {
    uint32_t op;
    const char* warning;
  };
  const Warned cases[] = {
      {0x08, "ToggleQuality action not implemented"},
      {0x09, "StopSounds action not implemented"},
      {0x2A, "action ACTION_THROW not implemented"},
      {0x31, "mbLength ation not implemented"},
      {0x54, "action ACTION_INSTANCEOF not implemented"},
      {0x68, "action ACTION_STRINGGREATER not implemented"},
      {0x69, "action ACTION_EXTENDS not implemented"},
      {0x88, "unexpected declarenames op at runtime"},
      {0x8D, "waitForFrameExpression action not implemented"},
      {0x8E, "action ACTION_DEFINEFUNCTION2 not implemented"},
      {0x8F, "action ACTION_TRY not implemented"},
      {0x96, "unexpected PUSHDATA op at runtime"},
      {0xA4, "delete action not implemented"},
      {0x01, "unknown byte action: 01"},
      {0x45, "unknown byte action: 45"},
      {0x9C, "unknown byte action: 9c"},
      {0xC4, "unknown byte action: c4"},
      {0xFF, "unknown byte action: ff"},
  };
  for (const Warned& c : cases) {
    // The ledger collects warnings until it is cleared, and each row expects exactly one.
    playerMemoryLedger().warnings.clear();
    EXPECT_EQ(run({"", {I(7)}, c.op, {}}), std::vector<std::string>{"int 7"}) << c.warning;
    EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
  }
  playerMemoryLedger().warnings.clear();
  // This code logs the same warning as 0xA4 but does take an operand, the x above the 7.
  EXPECT_EQ(run({"", {I(7), S("x")}, 0x3B, {}}), std::vector<std::string>{"int 7"});
  EXPECT_EQ(warnings(), std::vector<std::string>{"delete action not implemented"});
}

// The first form carries the window as the instruction's value and the address as its text. The
// second takes both from the stack, where the window was pushed last.
TEST_F(ActionInstructionTest, GetUrlWarnsWithBothTexts) {
  EXPECT_EQ(run({"", {}, 0x83, {}, S("_blank"), "http://a/"}), std::vector<std::string>{});
  EXPECT_EQ(run({"", {S("http://b/"), S("_top")}, 0x9A, {}}), std::vector<std::string>{});
  EXPECT_EQ(warnings(), (std::vector<std::string>{"GetURL action (\"http://a/\", \"_blank\") not implemented",
                                                  "getURL2 action (\"http://b/\", \"_top\") not implemented"}));
}

// Member and variable access run against a target that holds an object "o"
// with a = 1.
class ActionObjectInstructionTest : public ActionInstructionTest {
 protected:
  void SetUp() override {
    ActionProgramTest::SetUp();
    member = newObject();
    setValue(member, "a", dd_newActionValue_int(1));
    // The retain is for the property. The test keeps a reference of its own in member, which stays
    // valid when a test overwrites "o".
    setValue(target, "o", dd_newActionValue_object(ddActionObject_retain(member)));
  }
  void TearDown() override {
    ddActionObject_release(member);
    ActionProgramTest::TearDown();
  }
  // The pointer is borrowed from the property, so callers do not release it; it is null when the
  // value there is no object.
  _ddActionObject* objectAt(_ddActionObject* object, const char* name) {
    return ddActionValue_peekObject(ddActionHash_findValue(object->properties, name));
  }
  _ddActionObject* member = nullptr;
};

// The rows share one target and run in order, so what a row stores is still there for later rows
// and for the checks at the end. A colon in a name leads through an object: o:b is stored on
// member, not on the target.
TEST_F(ActionObjectInstructionTest, VariablesByNameAndLiteral) {
  setValue(player.globalObject, "g", dd_newActionValue_int(9));
  struct Program {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const Program programs[] = {
      {"set then get", {push(S("x")), push(I(5)), {kSetVariable}, push(S("x")), {kGetVariable}}, {"int 5"}},
      {"fused set then get", {{0xA1, I(7), "y"}, variable("y")}, {"int 7"}},
      {"global after the target", {variable("g")}, {"int 9"}},
      {"missing is undefined", {variable("nothing")}, {"undefined"}},
      {"path to a member", {push(S("o:a")), {kGetVariable}}, {"int 1"}},
      {"set through a path", {{0xA1, I(3), "o:b"}, variable("o"), push(S("b")), {kGetMember}}, {"int 3"}},
      {"outermost DefineLocal sets the target", {{0xA6, I(4), "z"}, variable("z")}, {"int 4"}},
      {"outermost DefineLocal2 is undefined", {push(S("w")), {0x41}, push(S("w")), {0x1C}}, {"undefined"}},
  };
  for (const Program& p : programs) EXPECT_EQ(runSteps(p.steps), p.expected) << p.name;
  EXPECT_EQ(valueAt(target, "z"), "int 4");
  EXPECT_EQ(valueAt(member, "b"), "int 3");
}

// A read from something that is no object gives null; a name missing from a real object gives
// undefined. A store takes the object, the name and the value and pushes nothing, even when the
// object is a number and there is nowhere to store.
TEST_F(ActionObjectInstructionTest, MembersReadAndSet) {
  struct Program {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const Program programs[] = {
      {"GetMember", {variable("o"), push(S("a")), {kGetMember}}, {"int 1"}},
      {"GetMember of null", {push(kNull), push(S("a")), {kGetMember}}, {"null"}},
      {"GetMember of a number", {push(I(3)), push(S("a")), {kGetMember}}, {"null"}},
      {"GetMember missing", {variable("o"), push(S("q")), {kGetMember}}, {"undefined"}},
      {"fused GetMember", {variable("o"), {0xA2, {}, "a"}}, {"int 1"}},
      {"SetMember", {variable("o"), push(S("b")), push(S("two")), {kSetMember}}, {}},
      {"fused SetMember", {variable("o"), {0xA3, D(2.5), "c"}}, {}},
      {"SetMember on a number", {push(I(1)), push(S("b")), push(I(5)), {kSetMember}}, {}},
      {"TypeOf an object", {variable("o"), {0x44}}, {"'object'"}},
  };
  for (const Program& p : programs) EXPECT_EQ(runSteps(p.steps), p.expected) << p.name;
  EXPECT_EQ(valueAt(member, "b"), "'two'");
  EXPECT_EQ(valueAt(member, "c"), "double 2.5");
}

// The count on top is taken first. With k, 1, m, v and 2 on the stack, the first pair popped is v
// under the name m and the second is 1 under k. "made" stays below for SetVariable, which stores
// the new object under it.
TEST_F(ActionObjectInstructionTest, InitObjectAndInitArray) {
  // Pairs are popped value first, then name.
  EXPECT_EQ(
      runSteps(
          {push(S("made")), push(S("k")), push(I(1)), push(S("m")), push(S("v")), push(I(2)), {0x43}, {kSetVariable}}),
      std::vector<std::string>{});
  _ddActionObject* made = objectAt(target, "made");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(valueAt(made, "k"), "int 1");
  EXPECT_EQ(valueAt(made, "m"), "'v'");
  EXPECT_EQ(made->proto, &classes()->objectClass->head);

  // A count larger than the stack takes what is there and no more.
  EXPECT_EQ(runSteps({push(S("k")), push(I(1)), push(I(1000000000)), {0x43}}), std::vector<std::string>{"object"});

  // Element i is the i-th value popped: a was on top.
  EXPECT_EQ(runSteps({push(S("list")), push(S("c")), push(S("b")), push(S("a")), push(I(3)), {0x42}, {kSetVariable}}),
            std::vector<std::string>{});
  _ddActionObject* list = objectAt(target, "list");
  ASSERT_NE(list, nullptr);
  // The cast holds only because the value was made by the array instruction; length is read here
  // as a field of the array.
  EXPECT_EQ(reinterpret_cast<_ddActionArray*>(list)->length, 3);
  EXPECT_EQ(valueAt(list, "0"), "'a'");
  EXPECT_EQ(valueAt(list, "2"), "'c'");
}

TEST_F(ActionObjectInstructionTest, EnumerationPushesNamesAboveNull) {
  setValue(member, "b", dd_newActionValue_int(2));
  ddActionHash_addValue_flags(member->properties, text("hidden"), ddNullValue, ACTIONHASH_HIDDEN);
  // Sorted so that the test does not depend on the order in which the table gives out its names.
  // The null pushed first stays at the bottom, outside the sort, and the stack must hold at least
  // that one entry.
  auto names = [](std::vector<std::string> stack) {
    std::sort(stack.begin() + 1, stack.end());
    return stack;
  };
  const std::vector<std::string> expected{"null", "'a'", "'b'"};
  // 0x46 takes the name of a variable and 0x55 takes the object itself; the names pushed are the
  // same.
  EXPECT_EQ(names(runSteps({push(S("o")), {0x46}})), expected);
  EXPECT_EQ(names(runSteps({variable("o"), {0x55}})), expected);
  EXPECT_EQ(runSteps({push(S("a")), {0x46}}), std::vector<std::string>{"null"});  // not an object
  EXPECT_EQ(runSteps({push(I(3)), {0x55}}), std::vector<std::string>{"null"});
  // Enumerate looks at the target only, never the global object.
  setValue(player.globalObject, "onlyGlobal", dd_newActionValue_object(ddActionObject_retain(member)));
  EXPECT_EQ(runSteps({push(S("onlyGlobal")), {0x46}}), std::vector<std::string>{"null"});
}

// Storing copies the top of the stack into the register given by the byte operand and leaves the
// stack as it was. The 42 stored by the first program is read by the second, and a register not
// yet stored to reads as null.
TEST_F(ActionObjectInstructionTest, RegistersKeepTheStackAndOutliveRuns) {
  EXPECT_EQ(runSteps({push(I(42)), {0x87, {}, nullptr, 3}}), std::vector<std::string>{"int 42"});
  EXPECT_EQ(runSteps({{0xC2, {}, nullptr, 3}}), std::vector<std::string>{"int 42"});
  EXPECT_EQ(runSteps({{0xC2, {}, nullptr, 4}}), std::vector<std::string>{"null"});
  // An overwritten register lets its old value go; an object kept in a
  // register lives until the engine stops.
  EXPECT_EQ(runSteps({push(S("text")), {0x87, {}, nullptr, 3}, {0x17}}), std::vector<std::string>{});
  EXPECT_EQ(runSteps({variable("o"), {0x87, {}, nullptr, 255}, {0x17}}), std::vector<std::string>{});
  EXPECT_EQ(runSteps({{0xC2, {}, nullptr, 3}, {0xC2, {}, nullptr, 255}}),
            (std::vector<std::string>{"'text'", "object"}));
  // At this point the test, the property and register 255 each hold the object. Clearing the
  // property has to take away exactly one reference and leave the register's.
  int32_t countWithRegister = member->refCount;
  setValue(target, "o", ddNullValue);
  EXPECT_EQ(member->refCount, countWithRegister - 1);
}

// An offset of 1 skips a single push. BranchIfFalse jumps on a false value and If on a true one,
// where the text "x" counts as true. In the last row the jump is cut off at the start, which is
// the jump itself, so it loops until the step budget ends the run and "first" is never pushed.
TEST_F(ActionObjectInstructionTest, BranchesAndTrace) {
  struct Program {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const Program programs[] = {
      {"BranchIfFalse taken", {push(kFalse), {0xC3, I(1)}, push(S("skipped")), push(S("after"))}, {"'after'"}},
      {"BranchIfFalse not taken", {push(I(1)), {0xC3, I(1)}, push(S("kept")), push(S("after"))}, {"'kept'", "'after'"}},
      {"If taken", {push(S("x")), {0x9D, I(1)}, push(S("skipped")), push(S("after"))}, {"'after'"}},
      {"Jump back past the start stops at it", {{0x99, I(-100)}, push(S("first"))}, {"run ended early"}},
  };
  for (const Program& p : programs) EXPECT_EQ(runSteps(p.steps), p.expected) << p.name;
  traced.clear();
  player.traceFunc = nullptr;
  // Without a trace function the instruction still takes its operand.
  EXPECT_EQ(runSteps({push(S("gone")), {kTrace}}), std::vector<std::string>{});
  EXPECT_TRUE(traced.empty());
}

// Calls: f(a, b) = a - b on the target; the arguments go on the stack last
// first, then the count, then the name.
class ActionCallInstructionTest : public ActionObjectInstructionTest {
 protected:
  void SetUp() override {
    ActionObjectInstructionTest::SetUp();
    // The tests push 1, then 10, then the count 2, so a is 10, b is 1 and the result is 9; swapped
    // arguments would show as -9.
    define(target, "f", script(blockOf({variable("a"), variable("b"), {0x0B}, {kReturn}}), {"a", "b"}));
    // m() = this.a, a method of "o"
    define(member, "m", script(blockOf({variable("this"), {0xA2, {}, "a"}, {kReturn}}), {}));
    // Point(v) sets this.x; a constructor. (Its parameter is a local on the
    // new object, so it must not be called x.)
    point = script(blockOf({variable("this"), push(S("x")), variable("v"), {kSetMember}}), {"v"});
    // The constructor test compares the prototype of the objects it makes with
    // point->prototypeObject, so the prototype is asked for before the first of them exists.
    ddActionFunction_getPrototype(point, classes(), io);
    define(target, "Point", point);  // the target keeps it alive
    // define gives up one reference each time it is called, so the second call needs another.
    ddActionObject_retain(&point->head);
    define(member, "Maker", point);
  }
  _ddActionFunction* point = nullptr;
};

// Plain calls look for the name on the target and not on the global object; methods are looked up
// on the object given. A call that finds nothing still takes its arguments and count and pushes
// null. The fused forms carry the name, or the name and the count, in the instruction instead of
// on the stack.
TEST_F(ActionCallInstructionTest, FunctionsAndMethods) {
  struct Program {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    const char* warning;
  };
  const Program programs[] = {
      {"CallFunction", {push(I(1)), push(I(10)), push(I(2)), push(S("f")), {0x3D}}, {"double 9"}, nullptr},
      {"fused by name", {push(I(1)), push(I(10)), push(I(2)), {0xBE, {}, "f"}}, {"double 9"}, nullptr},
      {"fused by name and count", {push(I(1)), push(I(10)), {0xBF, I(2), "f"}}, {"double 9"}, nullptr},
      {"CallFunction of a global-only name",
       {push(S("below")), push(I(1)), push(I(1)), push(S("trace")), {0x3D}},
       {"'below'", "null"},
       "Couldn't find function \"trace\""},
      {"CallMethod", {push(I(0)), variable("o"), push(S("m")), {0x52}}, {"int 1"}, nullptr},
      {"fused CallMethod", {push(I(0)), variable("o"), {0xC0, {}, "m"}}, {"int 1"}, nullptr},
      {"CallMethod missing",
       {push(S("arg")), push(I(1)), variable("o"), push(S("nope")), {0x52}},
       {"null"},
       "Couldn't find method \"nope\""},
      {"CallMethod on a number", {push(I(0)), push(I(5)), {0xC0, {}, "m"}}, {"null"}, "Couldn't find method \"m\""},
  };
  // Defined on the global object only: not found by CallFunction.
  define(player.globalObject, "trace", script(blockOf({push(S("wrong"))}), {}));
  for (const Program& p : programs) {
    playerMemoryLedger().warnings.clear();
    EXPECT_EQ(runSteps(p.steps), p.expected) << p.name;
    EXPECT_EQ(warnings(), p.warning != nullptr ? std::vector<std::string>{p.warning} : std::vector<std::string>{})
        << p.name;
  }
}

// Each row makes an object with x = 5 and stores it as p: the new object lies above the text "p"
// when SetVariable runs. Point has no return of its own, yet the new object and not null is what
// the instruction leaves.
TEST_F(ActionCallInstructionTest, ConstructorsMakeObjectsOfTheirPrototype) {
  struct Program {
    const char* name;
    std::vector<Step> steps;
  };
  const Program programs[] = {
      {"NewObject", {push(S("p")), push(I(5)), push(I(1)), push(S("Point")), {0x40}, {kSetVariable}}},
      {"fused NewObject", {push(S("p")), push(I(5)), push(I(1)), {0xA7, {}, "Point"}, {kSetVariable}}},
      {"NewMethod by name",
       {push(S("p")), push(I(5)), push(I(1)), variable("o"), push(S("Maker")), {0x53}, {kSetVariable}}},
      {"NewMethod of the function itself",
       {push(S("p")), push(I(5)), push(I(1)), variable("Point"), push(S("")), {0x53}, {kSetVariable}}},
  };
  for (const Program& p : programs) {
    // Reset so that the object of the row before cannot pass for this one's.
    setValue(target, "p", ddNullValue);
    EXPECT_EQ(runSteps(p.steps), std::vector<std::string>{}) << p.name;
    _ddActionObject* made = objectAt(target, "p");
    ASSERT_NE(made, nullptr) << p.name;
    EXPECT_EQ(valueAt(made, "x"), "int 5") << p.name;
    // Whichever way point was reached, the object has to get the very same prototype object, not a
    // copy of it.
    EXPECT_EQ(made->proto, point->prototypeObject) << p.name;
  }
  // Found on the global object when the target has no such name.
  ddActionObject_retain(&point->head);
  define(player.globalObject, "Global", point);
  EXPECT_EQ(runSteps({push(I(6)), push(I(1)), {0xA7, {}, "Global"}, {0x44}}), std::vector<std::string>{"'object'"});
  // Not a function: the arguments are dropped and null pushed.
  EXPECT_EQ(runSteps({push(S("below")), push(I(5)), push(I(1)), {0xA7, {}, "nothing"}}),
            (std::vector<std::string>{"'below'", "null"}));
  // o.a is the number 1, so the name is found but cannot be called.
  EXPECT_EQ(runSteps({push(S("below")), push(I(0)), variable("o"), push(S("a")), {0x53}}),
            (std::vector<std::string>{"'below'", "null"}));
}

// The function to store is the value of the instruction itself. The first run has none; the second
// stores g, calls it with the count 0 in the same block and gets its text back.
TEST_F(ActionCallInstructionTest, DefineFunctionStoresOnTheTargetOnly) {
  _ddActionFunction* g = script(blockOf({push(S("from g")), {kReturn}}), {});
  // The value carries g's reference on to the instruction below, so g is not released here.
  _ddActionValue function = dd_newActionValue_function(g);
  EXPECT_EQ(runSteps({{0x9B, {}, "g"}}), std::vector<std::string>{});  // no value: nothing callable
  _ddAction* block = dd_newAction(io);
  add(block, 0x9B, function, "g");
  add(block, 0xC1, dd_newActionValue_int(0));
  add(block, 0xBE, ddNullValue, "g");
  EXPECT_EQ(runForStack(block, target), std::vector<std::string>{"'from g'"});
  EXPECT_EQ(valueAt(target, "g"), "function");
  EXPECT_EQ(valueAt(player.globalObject, "g"), "undefined");
}

// After a name that leads nowhere, reads still go to the starting target, since that is the object
// that has "o". SetTarget takes the name from the instruction and SetTarget2 from the stack.
TEST_F(ActionObjectInstructionTest, SetTargetChangesWhereNamesAreRead) {
  struct Program {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const Program programs[] = {
      {"SetTarget", {{0x8B, {}, "o"}, variable("a")}, {"int 1"}},
      {"SetTarget back", {{0x8B, {}, "o"}, {0x8B, {}, ""}, variable("o")}, {"object"}},
      {"SetTarget to nothing", {{0x8B, {}, "missing"}, variable("o")}, {"object"}},
      {"SetTarget2", {push(S("o")), {0x20}, variable("a")}, {"int 1"}},
      {"SetTarget2 to nothing", {push(S("missing")), {0x20}, variable("o")}, {"object"}},
  };
  for (const Program& p : programs) EXPECT_EQ(runSteps(p.steps), p.expected) << p.name;
}

TEST_F(ActionObjectInstructionTest, ClipInstructionsOnPlainObjectsOnlyTakeTheirOperands) {
  // On an object that is no clip object each of these must read no clip
  // field, push only what it pushes for a non-clip, and take exactly its
  // operands (the "below" marker stays).
  playerMemoryLedger().errors.clear();
  // From the bottom up, StartDrag's operands are the bounds, the flag that says whether there are
  // bounds, a second flag and the object's name. The four bounds are taken only when the first
  // flag is true, so the last row has seven operands above the marker and the row before it three.
  // GetProperty is the one instruction here that pushes a value.
  check({
      {"NextFrame", {S("below")}, 0x04, {"'below'"}},
      {"PrevFrame", {S("below")}, 0x05, {"'below'"}},
      {"Play", {S("below")}, 0x06, {"'below'"}},
      {"Stop", {S("below")}, 0x07, {"'below'"}},
      {"GotoFrame", {S("below")}, 0x81, {"'below'"}, I(3)},
      {"GoToLabel", {S("below")}, 0x8C, {"'below'"}, {}, "label"},
      {"GotoFrame2", {S("below"), S("2")}, 0x9F, {"'below'"}, {}, nullptr, 1},
      {"GotoFrame2 of null", {S("below"), kNull}, 0x9F, {"'below'"}},
      {"WaitForFrame", {S("below")}, 0x8A, {"'below'"}, I(5), nullptr, 1},
      {"Call", {S("below"), S("frame")}, 0x9E, {"'below'"}},
      {"Call with a path", {S("below"), S("o:frame")}, 0x9E, {"'below'"}},
      {"fused Call", {S("below")}, 0xBD, {"'below'"}, {}, "o:2"},
      {"GetProperty", {S("below"), S("o"), I(0)}, 0x22, {"'below'", "null"}},
      {"GetProperty of the target", {S("below"), S(""), I(12)}, 0x22, {"'below'", "null"}},
      {"SetProperty", {S("below"), S("o"), I(0), I(10)}, 0x23, {"'below'"}},
      {"CloneSprite", {S("below"), S("o"), S("copy"), I(3)}, 0x24, {"'below'"}},
      {"RemoveSprite", {S("below"), S("o")}, 0x25, {"'below'"}},
      {"StartDrag", {S("below"), kFalse, kTrue, S("o")}, 0x27, {"'below'"}},
      {"StartDrag constrained", {S("below"), I(0), I(0), I(10), I(10), kTrue, kFalse, S("o")}, 0x27, {"'below'"}},
  });
  // Unlike the codes that are not performed, these say nothing: on a plain object they neither
  // warn nor log an error.
  EXPECT_EQ(warnings(), std::vector<std::string>{});
  EXPECT_EQ(playerMemoryLedger().errors, std::vector<std::string>{});
  EXPECT_NE(objectAt(target, "o"), nullptr);  // RemoveSprite left a plain object alone
}

}  // namespace action_program::action_instruction_test
