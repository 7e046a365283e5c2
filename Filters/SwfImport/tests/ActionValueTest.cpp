// Script values: conversions between types as tables of cases, number
// formatting, type names, stepping and the ownership of copies.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "ActionEngineFixture.h"
#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/NativeMethod.h"

namespace {

using ValueConversionTest = ActionEngineTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Text is read by separate rules for each target type. "-2.75e1x" is -27.5 as a double, but the
// integer stops at the point and gives -2. The boolean looks only at whether there is any text, so
// "0" is true although its number is 0.
TEST_F(ValueConversionTest, TextToNumbers) {
  struct Case {
    const char* text;
    double number;
    int32_t integer;
    bool boolean;
  };
  const Case cases[] = {
      {"abc", 1, 0, true},      // no number starts: 1 as a number, 0 as an integer
      {"", 1, 0, false},        // empty: false
      {"0x1A", 26, 26, true},   // hexadecimal both ways
      {"012", 12, 10, true},    // a leading 0 is octal only for the integer
      {" 7", 7, 7, true},       // leading blanks
      {"-2.75e1x", -27.5, -2, true},  // trailing characters ignored
      {"0", 0, 0, true},        // any non-empty text is true
      {"99999999999", 99999999999.0, INT32_MAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    _ddActionValue value = string(c.text);
    EXPECT_DOUBLE_EQ(ddActionValue_getDoubleValue(value), c.number);
    EXPECT_EQ(ddActionValue_getIntValue(value), c.integer);
    EXPECT_EQ(ddActionValue_getBooleanValue(value), c.boolean);
    // Text converts to itself unchanged, whatever number it was read as.
    EXPECT_EQ(textOf(value), c.text);
    ddActionValue_release(value, io);
  }
}

// Doubles are written with six decimals, then lose trailing zeros and a bare point: 2.50 goes from
// "2.500000" to "2.5", and 100 keeps the zeros before its point. So 0.0000001 prints as "0" yet is
// true, since the boolean tests the number and not its text.
TEST_F(ValueConversionTest, NumbersAndConstantsToEveryType) {
  _ddActionObject* object = newObject();
  struct Case {
    const char* name;
    _ddActionValue value;
    double number;
    int32_t integer;
    bool boolean;
    const char* text;
  };
  // A tag outside the known types has to fall through to defaults in every conversion, without its
  // data being read.
  _ddActionValue unknown{static_cast<ddActionValueType>(99), {}};
  const Case cases[] = {
      {"null", ddNullValue, 0, 0, false, "null"},
      {"undefined", ddUndefValue, 0, 0, false, "undefined"},
      {"true", ddTrueValue, 1, 1, true, "true"},
      {"false", ddFalseValue, 0, 0, false, "false"},
      {"int -5", dd_newActionValue_int(-5), -5, -5, true, "-5"},
      {"int 0", dd_newActionValue_int(0), 0, 0, false, "0"},
      {"2.50", dd_newActionValue_double(2.50), 2.5, 2, true, "2.5"},
      {"-3.0", dd_newActionValue_double(-3.0), -3, -3, true, "-3"},
      {"-1.5 floors", dd_newActionValue_double(-1.5), -1.5, -2, true, "-1.5"},
      {"100", dd_newActionValue_double(100), 100, 100, true, "100"},
      {"1e-7", dd_newActionValue_double(0.0000001), 0.0000001, 0, true, "0"},
      {"-0", dd_newActionValue_double(-0.0), -0.0, 0, false, "-0"},
      {"0.1234567", dd_newActionValue_double(0.1234567), 0.1234567, 0, true, "0.123457"},
      {"object", dd_newActionValue_object(object), 1, 0, true, "[type Object]"},
      {"unknown tag", unknown, 0, 0, false, "[type unknown]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This comparison treats -0.0 and 0.0 as equal, so only the text "-0" shows that the sign was
    // kept.
    EXPECT_DOUBLE_EQ(ddActionValue_getDoubleValue(c.value), c.number);
    // Doubles are floored, so -1.5 becomes -2, whereas the text "-2.75e1x" above is cut off to -2.
    EXPECT_EQ(ddActionValue_getIntValue(c.value), c.integer);
    EXPECT_EQ(ddActionValue_getBooleanValue(c.value), c.boolean);
    EXPECT_EQ(textOf(c.value), c.text);
  }
  // The table's object value holds no reference of its own, so the object may go only after the
  // loop.
  ddActionObject_release(object);
}

// Both infinities print without a sign, and NaN counts as true because the boolean only rules out
// zero.
TEST_F(ValueConversionTest, NonFiniteAndHugeDoubles) {
  struct Case {
    double number;
    const char* text;
    bool boolean;
  };
  const Case cases[] = {{kNaN, "NaN", true}, {kInfinity, "Infinity", true}, {-kInfinity, "Infinity", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    _ddActionValue value = dd_newActionValue_double(c.number);
    EXPECT_EQ(textOf(value), c.text);
    EXPECT_EQ(ddActionValue_getBooleanValue(value), c.boolean);
  }
  // NaN has no integer and gives 0, while a double out of range is held at the nearest limit, so
  // -1e20 becomes INT32_MIN.
  EXPECT_EQ(ddActionValue_getIntValue(dd_newActionValue_double(kNaN)), 0);
  EXPECT_EQ(ddActionValue_getIntValue(dd_newActionValue_double(-1e20)), INT32_MIN);
  // The longest "%f" form of a double: 309 digits, a sign, no fraction left.
  std::string longest = textOf(dd_newActionValue_double(-std::numeric_limits<double>::max()));
  // Before its zeros are stripped this text has 1 + 309 + 7 = 317 characters, and a terminator
  // after them. Any buffer used for formatting has to hold that much.
  EXPECT_EQ(longest.size(), 310u);
  EXPECT_EQ(longest.find('.'), std::string::npos);
}

// Integers and doubles share the name "number", so scripts cannot tell them apart. A type without
// a name of its own, such as ACTIONVAL_TEXTFIELD, gives "unknown type".
TEST_F(ValueConversionTest, TypeNames) {
  _ddActionFunction* function =
      dd_newActionNativeFunction(ddActionNative_doesNothing<0>, 0, classes(), io);
  _ddActionValue text = string("x");
  struct Case {
    _ddActionValue value;
    const char* name;
  };
  const Case cases[] = {{ddNullValue, "null"},
                        {ddUndefValue, "undefined"},
                        {dd_newActionValue_int(1), "number"},
                        {dd_newActionValue_double(1), "number"},
                        {ddTrueValue, "boolean"},
                        {text, "string"},
                        {dd_newActionValue_object(player.globalObject), "object"},
                        {dd_newActionValue_function(function), "function"},
                        {_ddActionValue{ACTIONVAL_TEXTFIELD, {}}, "unknown type"}};
  for (const Case& c : cases) EXPECT_STREQ(ddActionValue_getTypeName(c.value), c.name);
  EXPECT_EQ(textOf(dd_newActionValue_function(function)), "[type Function]");
  ddActionValue_release(text, io);
  // A function is reference counted through the object at its head, so it is released as an
  // object. The values in the table held no references to it.
  ddActionObject_release(&function->head);
}

// An integer stays an integer and wraps at its limits. Every other type here is first converted to
// a double, so the text "5" becomes 6.0, and "x", which counts as 1, goes to 2 or 0.
TEST_F(ValueConversionTest, IncrementAndDecrement) {
  struct Case {
    const char* name;
    _ddActionValue value;
    // Only the sign matters: it picks increment or decrement.
    int step;
    _ddActionValue expected;
  };
  _ddActionValue x = string("x");
  _ddActionValue five = string("5");
  const Case cases[] = {
      {"max int wraps", dd_newActionValue_int(INT32_MAX), 1, dd_newActionValue_int(INT32_MIN)},
      {"min int wraps", dd_newActionValue_int(INT32_MIN), -1, dd_newActionValue_int(INT32_MAX)},
      {"text x up", x, 1, dd_newActionValue_double(2)},
      {"text x down", x, -1, dd_newActionValue_double(0)},
      {"text 5 up", five, 1, dd_newActionValue_double(6)},
      {"null up", ddNullValue, 1, dd_newActionValue_double(1)},
      {"double down", dd_newActionValue_double(0.5), -1, dd_newActionValue_double(-0.5)},
      {"true up", ddTrueValue, 1, dd_newActionValue_double(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _ddActionValue result =
        c.step > 0 ? ddActionValue_increment(c.value) : ddActionValue_decrement(c.value);
    // This has to be an ASSERT, because the type decides which member of data is compared next; a
    // mismatch would read the wrong one.
    ASSERT_EQ(result.type, c.expected.type);
    if (result.type == ACTIONVAL_INTEGER)
      EXPECT_EQ(result.data.intValue, c.expected.data.intValue);
    else
      EXPECT_DOUBLE_EQ(result.data.doubleValue, c.expected.data.doubleValue);
  }
  ddActionValue_release(x, io);
  ddActionValue_release(five, io);
}

// Copying duplicates a text but only adds a reference to an object.
// ddActionValue_getStringValue_release consumes its value in both cases and leaves the caller with
// one text to free.
TEST_F(ValueConversionTest, CopiesOwnTheirTextAndReferences) {
  unsigned before = liveBlocks();
  _ddActionValue original = string("abc");
  _ddActionValue copy = ddActionValue_copy(original, io);
  EXPECT_NE(copy.data.stringValue, original.data.stringValue);
  EXPECT_STREQ(copy.data.stringValue, "abc");
  ddActionValue_release(original, io);
  EXPECT_STREQ(copy.data.stringValue, "abc");
  // The release hands over the string's own text; other values are released.
  char* handed = ddActionValue_getStringValue_release(nullptr, copy, io);
  // The same pointer comes back, so the text now belongs to the caller. It is freed once through
  // handed, and copy must not be released as well.
  EXPECT_EQ(handed, copy.data.stringValue);
  io->loggedFree(handed, io);

  _ddActionObject* object = newObject();
  _ddActionValue held = ddActionValue_copy(dd_newActionValue_object(object), io);
  EXPECT_EQ(object->refCount, 2);
  // An object has no text to hand over, so a new one is made and the reference in held is dropped,
  // taking the count from 2 to 1.
  char* described = ddActionValue_getStringValue_release(nullptr, held, io);
  EXPECT_STREQ(described, "[type Object]");
  EXPECT_EQ(object->refCount, 1);
  io->loggedFree(described, io);
  ddActionObject_release(object);
  EXPECT_EQ(liveBlocks(), before);
}

// The getters return a new reference that the caller must release, or nullptr when the value is of
// another kind. A function passes as an object through its head, but a plain object does not pass
// as a function.
TEST_F(ValueConversionTest, ObjectAndFunctionValues) {
  _ddActionObject* object = newObject();
  EXPECT_EQ(dd_newActionValue_object(nullptr).type, ACTIONVAL_NULL);
  _ddActionObject* same = ddActionValue_getObjectValue(dd_newActionValue_object(object), &player);
  EXPECT_EQ(same, object);
  EXPECT_EQ(object->refCount, 2);
  ddActionObject_release(same);
  EXPECT_EQ(ddActionValue_getObjectValue(dd_newActionValue_int(3), &player), nullptr);
  EXPECT_EQ(ddActionValue_getFunctionValue(dd_newActionValue_object(object)), nullptr);

  _ddActionFunction* function =
      dd_newActionNativeFunction(ddActionNative_doesNothing<0>, 0, classes(), io);
  _ddActionFunction* found = ddActionValue_getFunctionValue(dd_newActionValue_function(function));
  EXPECT_EQ(found, function);
  EXPECT_EQ(function->head.refCount, 2);
  _ddActionObject* asObject =
      ddActionValue_getObjectValue(dd_newActionValue_function(function), &player);
  EXPECT_EQ(asObject, &function->head);
  // The function has three references by now: the test's own, found and asObject. All three count
  // on the same head, so three releases are needed.
  ddActionObject_release(asObject);
  ddActionObject_release(&found->head);
  ddActionObject_release(&function->head);
  ddActionObject_release(object);
}

// The text is allocated with the player's memory functions, and the returned value owns it.
_ddActionValue answerText(_ddActionObject*, _ddActionContext* context, int32_t) {
  return dd_newActionValue_string("described", context->player->memoryIO);
}

// Stands for a toString whose answer is not a text.
_ddActionValue answerNumber(_ddActionObject*, _ddActionContext*, int32_t) {
  return dd_newActionValue_int(42);
}

// With a context the conversion calls the object's toString, but uses the answer only if it is a
// string. The 42 from answerNumber is not turned into "42"; the text falls back to "[type
// Object]".
TEST_F(ValueConversionTest, ObjectTextAsksToStringWithAContext) {
  struct Case {
    ddActionNativeCode method;
    const char* expected;
  };
  const Case cases[] = {{answerText, "described"}, {answerNumber, "[type Object]"}};
  for (const Case& c : cases) {
    _ddActionObject* object = newObject();
    ddActionObject_addNativeMethod(object, text("toString"), c.method, 0, classes(), io);
    _ddActionContext* context = dd_newActionContext(&player, object);
    char* described = ddActionValue_getStringValue(context, dd_newActionValue_object(object), io);
    EXPECT_STREQ(described, c.expected);
    // The caller owns the text whether it came from the method or from the fallback.
    io->loggedFree(described, io);
    // Without a context the method is not asked.
    EXPECT_EQ(textOf(dd_newActionValue_object(object)), "[type Object]");
    // The context was made for this object, so it is destroyed before the test gives up its own
    // reference.
    dd_destroyActionContext(context);
    ddActionObject_release(object);
  }
}

}  // namespace
