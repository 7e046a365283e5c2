// The built-in classes and objects as scripts reach them: methods called
// through CallMethod and NewObject on hand-built blocks, their results
// described as the stack they leave, bottom first.

#include "ActionProgramFixture.h"

#include "action/ActionObject.h"

// Inside the fixture's namespace, so that its names come before those of
// the files the unity batch puts next to this one.
namespace action_program::builtin_class_test {

enum : uint32_t {
  kCallMethod = 0x52,
  kNewObjectNamed = 0xA7,
  kGetMemberNamed = 0xA2,
};

// object.name(arguments...): the arguments go last first, then the count,
// the object and the name.
std::vector<Step> method(std::vector<Step> object, const char* name, std::vector<Literal> arguments) {
  std::vector<Step> steps;
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) steps.push_back(push(*it));
  steps.push_back(push(I(static_cast<int32_t>(arguments.size()))));
  steps.insert(steps.end(), object.begin(), object.end());
  steps.push_back(push(S(name)));
  steps.push_back({kCallMethod});
  return steps;
}

std::vector<Step> onText(const char* text, const char* name, std::vector<Literal> arguments) {
  return method({push(S(text))}, name, std::move(arguments));
}

// new name(arguments...)
std::vector<Step> construct(const char* name, std::vector<Literal> arguments) {
  std::vector<Step> steps;
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) steps.push_back(push(*it));
  steps.push_back(push(I(static_cast<int32_t>(arguments.size()))));
  steps.push_back({kNewObjectNamed, {}, name});
  return steps;
}

std::vector<Step> then(std::vector<Step> steps, std::vector<Step> more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

Step member(const char* name) { return {kGetMemberNamed, {}, name}; }

struct Program {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> expected;
};

class BuiltinClassTest : public ActionProgramTest {
 protected:
  void checkPrograms(const std::vector<Program>& programs) {
    for (const Program& p : programs) EXPECT_EQ(runSteps(p.steps), p.expected) << p.name;
  }
};

TEST_F(BuiltinClassTest, EngineStartMakesTheGlobalNames) {
  for (const char* name : {"Object", "Function", "Array", "String", "Color", "Date"})
    EXPECT_EQ(valueAt(player.globalObject, name), "function") << name;
  for (const char* name : {"Math", "Key"}) EXPECT_EQ(valueAt(player.globalObject, name), "object") << name;
  EXPECT_NE(classes()->arrayClass, nullptr);
  EXPECT_NE(classes()->stringClass, nullptr);
  EXPECT_NE(classes()->dateClass, nullptr);
  EXPECT_NE(classes()->colorClass, nullptr);
}

TEST_F(BuiltinClassTest, ColorNeedsAClipObject) {
  setValue(target, "o", dd_newActionValue_object(newObject()));
  checkPrograms({
      {"a name the target lacks", then({push(S("below"))}, construct("Color", {S("missing")})), {"'below'", "null"}},
      {"a plain object", construct("Color", {S("o")}), {"null"}},
      {"no argument", construct("Color", {}), {"null"}},
      {"methods on another object", method({variable("o")}, "getRGB", {}), {"null"}},
  });
  // o.setRGB = Color.prototype.setRGB: on no Color it answers undefined and
  // still takes its argument.
  EXPECT_EQ(
      runSteps({variable("o"), push(S("setRGB")), variable("Color"), member("prototype"), member("setRGB"), {0x4F}}),
      std::vector<std::string>{});
  checkPrograms({
      {"setRGB on no Color",
       then({push(S("below"))}, method({variable("o")}, "setRGB", {I(0xFF8000)})),
       {"'below'", "undefined"}},
  });
}

TEST_F(BuiltinClassTest, StringPositionsAndPieces) {
  checkPrograms({
      {"substr(-2)", onText("abc", "substr", {I(-2)}), {"'bc'"}},
      {"substr(-9) starts at 0", onText("abc", "substr", {I(-9)}), {"'abc'"}},
      {"substr(1, 5)", onText("abc", "substr", {I(1), I(5)}), {"'bc'"}},
      {"substr(3)", onText("abc", "substr", {I(3)}), {"null"}},
      {"substr(0, 0)", onText("abc", "substr", {I(0), I(0)}), {"null"}},
      {"substr()", onText("abc", "substr", {}), {"null"}},
      {"substring(4, 1) swaps", onText("abcdef", "substring", {I(4), I(1)}), {"'bcd'"}},
      {"substring(-3, 2)", onText("abcdef", "substring", {I(-3), I(2)}), {"'ab'"}},
      {"substring(2, -1) reads nothing before the text", onText("abcdef", "substring", {I(2), I(-1)}), {"'ab'"}},
      {"substring(9)", onText("abc", "substring", {I(9)}), {"''"}},
      {"slice(1)", onText("abc", "slice", {I(1)}), {"'bc'"}},
      {"slice(0, -1)", onText("abc", "slice", {I(0), I(-1)}), {"'ab'"}},
      {"slice(2, 1)", onText("abc", "slice", {I(2), I(1)}), {"null"}},
      {"slice(-5, 2) reads nothing before the text", onText("abc", "slice", {I(-5), I(2)}), {"'ab'"}},
      {"slice with surplus arguments",
       then({push(S("below"))}, onText("abc", "slice", {I(1), I(2), I(3)})),
       {"'below'", "'b'"}},
      {"charAt(1)", onText("abc", "charAt", {I(1)}), {"'b'"}},
      {"charAt(3)", onText("abc", "charAt", {I(3)}), {"null"}},
      {"charAt(-1)", onText("abc", "charAt", {I(-1)}), {"null"}},
      {"charCodeAt of 0xE9", onText("\xE9", "charCodeAt", {I(0)}), {"int -23"}},
      {"concat", onText("ab", "concat", {S("c"), I(1)}), {"'abc1'"}},
      {"toUpperCase", onText("aB1", "toUpperCase", {}), {"'AB1'"}},
      {"toLowerCase", onText("aB1", "toLowerCase", {}), {"'ab1'"}},
      {"toString", onText("ab", "toString", {}), {"'ab'"}},
      {"length", {push(S("abcd")), member("LENGTH")}, {"int 4"}},
      {"fromCharCode", method({variable("String")}, "fromCharCode", {I(0x141)}), {"'A'"}},
      {"new String", then(construct("String", {D(2.5)}), {member("length")}), {"int 3"}},
      {"StringLength of a String object", then(construct("String", {S("hello")}), {{0x14}}), {"int 5"}},
  });
}

TEST_F(BuiltinClassTest, StringSearches) {
  checkPrograms({
      {"indexOf longer", onText("ab", "indexOf", {S("abcd")}), {"int -1"}},
      {"lastIndexOf longer", onText("ab", "lastIndexOf", {S("abcd")}), {"int -1"}},
      {"indexOf", onText("abab", "indexOf", {S("ba")}), {"int 1"}},
      {"lastIndexOf", onText("abab", "lastIndexOf", {S("ab")}), {"int 2"}},
      {"indexOf of empty", onText("abab", "indexOf", {S("")}), {"int 0"}},
      {"indexOf missing", onText("abab", "indexOf", {S("x")}), {"int -1"}},
  });
}

TEST_F(BuiltinClassTest, StringSplitMakesArrays) {
  checkPrograms({
      {"a,b,,c has four", then(onText("a,b,,c", "split", {S(",")}), {member("length")}), {"int 4"}},
      {"the third is empty", then(onText("a,b,,c", "split", {S(",")}), {member("2")}), {"''"}},
      {"the last is the rest", then(onText("a,b,,c", "split", {S(",")}), {member("3")}), {"'c'"}},
      {"comma without arguments", then(onText("x,y", "split", {}), {member("1")}), {"'y'"}},
      {"no separator found", then(onText("abc", "split", {S("x")}), {member("length")}), {"int 1"}},
      {"separator at the end", then(onText("a--", "split", {S("--")}), {member("length")}), {"int 2"}},
      {"empty separator ends", then(onText("abc", "split", {S("")}), {member("length")}), {"int 3"}},
      {"joined back", then(onText("a,b,,c", "split", {S(",")}), {{0x4B}}), {"'a,b,,c'"}},
  });
}

TEST_F(BuiltinClassTest, StringMethodsOnOtherObjectsAnswerUndefined) {
  setValue(target, "o", dd_newActionValue_object(newObject()));
  // o.charAt = "abc".charAt; o.charAt(0) still takes its argument.
  EXPECT_EQ(runSteps({variable("o"), push(S("charAt")), push(S("abc")), member("charAt"), {kSetMember}}),
            std::vector<std::string>{});
  checkPrograms({
      {"charAt on a plain object",
       then({push(S("below"))}, method({variable("o")}, "charAt", {I(0)})),
       {"'below'", "undefined"}},
  });
}

// A plain object whose prototype a script set to a built-in class's
// prototype inherits its methods and hooks, but is not the class's kind of
// record: they answer as on any other object, never reading it as one.
TEST_F(BuiltinClassTest, ObjectsThatOnlyInheritFromABuiltinClassAreNotReadAsOne) {
  for (const char* name : {"s", "a", "c"}) setValue(target, name, dd_newActionValue_object(newObject()));
  const struct {
    const char* object;
    const char* builtin;
  } inherits[] = {{"s", "String"}, {"a", "Array"}, {"c", "Color"}};
  for (const auto& i : inherits) {
    EXPECT_EQ(runSteps({variable(i.object), push(S("__proto__")), variable(i.builtin), member("prototype"), {kSetMember}}),
              std::vector<std::string>{})
        << i.builtin;
  }
  checkPrograms({
      {"length of a String's heir", {variable("s"), member("length")}, {"undefined"}},
      {"charAt of a String's heir", method({variable("s")}, "charAt", {I(0)}), {"undefined"}},
      {"length of an Array's heir", {variable("a"), member("length")}, {"undefined"}},
      {"getRGB of a Color's heir", method({variable("c")}, "getRGB", {}), {"undefined"}},
      {"length of the String class", {variable("String"), member("prototype"), member("length")}, {"undefined"}},
  });
}

TEST_F(BuiltinClassTest, Arrays) {
  auto list = [](std::vector<Literal> elements) { return construct("Array", std::move(elements)); };
  checkPrograms({
      {"new Array(3) length", then(list({I(3)}), {member("length")}), {"int 3"}},
      {"new Array(3) has no element 1", then(list({I(3)}), {member("1")}), {"undefined"}},
      {"elements", then(list({S("a"), S("b")}), {member("1")}), {"'b'"}},
      {"toString", then(list({I(1), S("x"), kUndefined}), {{0x4B}}), {"'1,x,undefined'"}},
      {"toString of an empty array", then(list({}), {{0x4B}}), {"''"}},
      {"literal arrays are Arrays", {push(S("b")), push(S("a")), push(I(2)), {0x42}, {0x4B}}, {"'a,b'"}},
  });
  // Methods change an array kept in a variable.
  auto kept = [](const char* name, std::vector<Literal> arguments) {
    return then(method({variable("kept")}, name, std::move(arguments)), {{0x17}});
  };
  auto reset = [&](std::vector<Literal> elements) {
    EXPECT_EQ(runSteps(then({push(S("kept"))}, then(list(std::move(elements)), {{0x1D}}))), std::vector<std::string>{});
  };
  auto keptArray = [&] {
    return reinterpret_cast<_ddActionArray*>(
        ddActionValue_peekObject(ddActionHash_findValue(target->properties, "kept")));
  };
  reset({S("a"), S("b")});
  EXPECT_EQ(runSteps(kept("pop", {})), std::vector<std::string>{});
  EXPECT_EQ(keptArray()->length, 2);  // pop keeps the length
  EXPECT_EQ(describe(ddActionArray_getMember(keptArray(), 1)), "undefined");
  EXPECT_EQ(describe(ddActionArray_getMember(keptArray(), 2)), "null");
  EXPECT_EQ(runSteps(kept("push", {S("c"), S("d")})), std::vector<std::string>{});
  EXPECT_EQ(runSteps({variable("kept"), {0x4B}}), std::vector<std::string>{"'a,undefined,c,d'"});
  EXPECT_EQ(runSteps(kept("reverse", {})), std::vector<std::string>{});
  EXPECT_EQ(runSteps({variable("kept"), {0x4B}}), std::vector<std::string>{"'d,c,undefined,a'"});
  // Enumeration gives the index names as texts.
  reset({I(7), I(8)});
  std::vector<std::string> names = runSteps({push(S("kept")), {0x46}});
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"null", "'0'", "'1'"}));
  // A huge array without elements: toString joins a bounded number of them,
  // reverse leaves it alone.
  reset({I(2000000000)});
  EXPECT_EQ(runSteps(kept("reverse", {})), std::vector<std::string>{});
  EXPECT_EQ(keptArray()->length, 2000000000);
  std::vector<std::string> joined = runSteps({variable("kept"), {0x4B}, {0x14}});
  EXPECT_EQ(joined, std::vector<std::string>{"int " + std::to_string(65536 * 10 - 1)});
  // Methods that do nothing still take their arguments.
  EXPECT_EQ(runSteps(then({push(S("below"))}, method({variable("kept")}, "splice", {I(0), I(1), I(2)}))),
            (std::vector<std::string>{"'below'", "null"}));
}

TEST_F(BuiltinClassTest, ScriptFunctionsGetAnArgumentsArray) {
  _ddActionFunction* count = script(blockOf({variable("arguments"), member("length"), {0x3E}}), {});
  ddActionFunction_setNeedsArgumentsArray(count);
  define(target, "count", count);
  _ddActionFunction* second = script(blockOf({variable("arguments"), member("1"), {0x3E}}), {"a"});
  ddActionFunction_setNeedsArgumentsArray(second);
  define(target, "second", second);
  _ddActionFunction* callee = script(blockOf({variable("arguments"), member("callee"), {0x44}, {0x3E}}), {});
  ddActionFunction_setNeedsArgumentsArray(callee);
  define(target, "callee", callee);
  checkPrograms({
      {"length", {push(I(9)), push(I(8)), push(I(7)), push(I(3)), {0xBE, {}, "count"}}, {"int 3"}},
      {"beyond the parameters", {push(I(9)), push(I(8)), push(I(7)), push(I(3)), {0xBE, {}, "second"}}, {"int 8"}},
      {"callee", {push(I(0)), {0xBE, {}, "callee"}}, {"'function'"}},
  });
  EXPECT_EQ(valueAt(target, "arguments"), "undefined");  // a local, gone with the call
}

TEST_F(BuiltinClassTest, MathMethods) {
  auto math = [](const char* name, std::vector<Literal> arguments) {
    return method({variable("Math")}, name, std::move(arguments));
  };
  checkPrograms({
      {"max()", math("max", {}), {"null"}},
      {"max(1, NaN, 3)", math("max", {I(1), D(kNotANumber), I(3)}), {"double 3"}},
      {"max(NaN, 1)", math("max", {D(kNotANumber), I(1)}), {"double nan"}},
      {"min(3, 1, 2)", math("min", {I(3), I(1), I(2)}), {"double 1"}},
      {"round(-2.5)", math("round", {D(-2.5)}), {"double -2"}},
      {"round(2.5)", math("round", {D(2.5)}), {"double 3"}},
      {"pow(2, 10)", math("pow", {I(2), I(10)}), {"double 1024"}},
      {"atan2 takes y first", math("atan2", {I(1), I(0)}), {"double 1.5708"}},
      {"abs of a text", math("abs", {S("-3")}), {"double 3"}},
      {"sqrt", math("sqrt", {I(9)}), {"double 3"}},
      {"floor", math("floor", {D(-1.5)}), {"double -2"}},
      {"surplus arguments are dropped",
       then({push(S("below"))}, math("abs", {I(-1), I(2), I(3)})),
       {"'below'", "double 1"}},
      // undefined is 0 as a number: pow(2, 0)
      {"missing arguments are undefined", then({push(S("below"))}, math("pow", {I(2)})), {"'below'", "double 1"}},
      {"PI", {variable("Math"), member("PI")}, {"double 3.14159"}},
      {"SQRT1_2", {variable("Math"), member("SQRT1_2")}, {"double 0.707107"}},
  });
  // A constant is an ordinary property.
  EXPECT_EQ(runSteps({variable("Math"), push(S("PI")), push(I(3)), {kSetMember}, variable("Math"), member("PI")}),
            std::vector<std::string>{"int 3"});
  for (int i = 0; i < 200; ++i) {
    std::vector<std::string> r = runSteps(math("random", {}));
    ASSERT_EQ(r.size(), 1u);
    double x = std::stod(r[0].substr(7));
    EXPECT_TRUE(x >= 0 && x < 1) << r[0];
  }
}

TEST_F(BuiltinClassTest, KeyReportsNoKeys) {
  auto key = [](const char* name, std::vector<Literal> arguments) {
    return method({variable("Key")}, name, std::move(arguments));
  };
  checkPrograms({
      {"SPACE", {variable("Key"), member("SPACE")}, {"int 32"}},
      {"DELETEKEY", {variable("Key"), member("DELETEKEY")}, {"int 46"}},
      {"isDown(Key.SPACE)", key("isDown", {I(32)}), {"false"}},
      {"isToggled", key("isToggled", {I(20)}), {"false"}},
      {"getCode without its argument", then({push(S("below"))}, key("getCode", {})), {"'below'", "int 0"}},
      {"getAscii", key("getAscii", {I(1)}), {"int 0"}},
      {"addListener", key("addListener", {S("x")}), {"null"}},
  });
}

TEST_F(BuiltinClassTest, DatesArePlainObjectsWithoutATimeSource) {
  checkPrograms({
      {"new Date is a plain object", then(construct("Date", {I(2000), I(1)}), {{0x44}}), {"'object'"}},
      {"a date does not reach the methods", method(construct("Date", {}), "getTime", {}), {"null"}},
      {"the methods sit on the prototype",
       method({variable("Date"), member("prototype")}, "getFullYear", {}),
       {"null"}},
  });
  EXPECT_EQ(warnings(), std::vector<std::string>{"Couldn't find method \"getTime\""});
}

}  // namespace action_program::builtin_class_test
