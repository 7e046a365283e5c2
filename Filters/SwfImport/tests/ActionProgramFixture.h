// Programs of decoded instructions written as tables: literals by kind,
// steps, and a fixture that runs them on a target object and describes the
// stack they leave, bottom first.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ActionEngineFixture.h"
#include "PlayerMemory.h"
#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/BuiltinClasses.h"

namespace action_program {

inline const double kInfinity = std::numeric_limits<double>::infinity();
inline const double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// A literal as a table names it; made into a value by the fixture.
struct Literal {
  enum Kind { none, integer, real, text, undefined, null, boolean } kind = none;
  double number = 0;
  const char* s = nullptr;
};

inline Literal I(int32_t n) { return {Literal::integer, static_cast<double>(n), nullptr}; }
inline Literal D(double x) { return {Literal::real, x, nullptr}; }
inline Literal S(const char* s) { return {Literal::text, 0, s}; }
inline const Literal kUndefined{Literal::undefined, 0, nullptr};
inline const Literal kNull{Literal::null, 0, nullptr};
inline const Literal kTrue{Literal::boolean, 1, nullptr};
inline const Literal kFalse{Literal::boolean, 0, nullptr};

struct Case {
  const char* name;
  std::vector<Literal> pushes;  // pushed in order: the last is A
  uint32_t op;
  std::vector<std::string> expected;  // the stack after, bottom first
  Literal literal = {};               // the instruction's value
  const char* str = nullptr;          // the instruction's text
  uint8_t byteArg = 0;
};

// One instruction of a program.
struct Step {
  uint32_t op;
  Literal literal = {};
  const char* str = nullptr;
  uint8_t byteArg = 0;
};

enum : uint32_t {
  kGetVariable = 0x1C,
  kSetVariable = 0x1D,
  kTrace = 0x26,
  kReturn = 0x3E,
  kGetMember = 0x4E,
  kSetMember = 0x4F,
  kPushValue = 0xC1,
  kGetVariableNamed = 0xA0,
};

inline Step push(Literal literal) { return {kPushValue, literal}; }
inline Step variable(const char* name) { return {kGetVariableNamed, {}, name}; }

// A value as the tables of the script tests write it: "int 3", "double 2.5",
// "'text'", "object" ...
inline std::string describeValue(_ddActionValue v) {
  char text[64];
  switch (v.type) {
    case ACTIONVAL_NULL:
      return "null";
    case ACTIONVAL_UNDEF:
      return "undefined";
    case ACTIONVAL_INTEGER:
      return "int " + std::to_string(v.data.intValue);
    case ACTIONVAL_DOUBLE:
      if (std::isnan(v.data.doubleValue)) return "double nan";  // of either sign
      std::snprintf(text, sizeof text, "double %g", v.data.doubleValue);
      return text;
    case ACTIONVAL_BOOLEAN:
      return v.data.booleanValue != 0 ? "true" : "false";
    case ACTIONVAL_STRING:
      return std::string("'") + v.data.stringValue + "'";
    case ACTIONVAL_OBJECT:
      return "object";
    case ACTIONVAL_FUNCTION:
      return "function";
    default:
      return "other";
  }
}

class ActionProgramTest : public ActionEngineTest {
 protected:
  void SetUp() override {
    ActionEngineTest::SetUp();
    target = newObject();
  }
  void TearDown() override {
    ddActionObject_release(target);
    ActionEngineTest::TearDown();
  }

  _ddActionValue valueOf(const Literal& literal) {
    switch (literal.kind) {
      case Literal::integer:
        return dd_newActionValue_int(static_cast<int32_t>(literal.number));
      case Literal::real:
        return dd_newActionValue_double(literal.number);
      case Literal::text:
        return string(literal.s);
      case Literal::undefined:
        return ddUndefValue;
      case Literal::boolean:
        return literal.number != 0 ? ddTrueValue : ddFalseValue;
      default:
        return ddNullValue;
    }
  }

  static std::string describe(_ddActionValue v) { return describeValue(v); }

  void pushAll(_ddAction* block, const std::vector<Literal>& pushes) {
    for (const Literal& literal : pushes) add(block, 0xC1, valueOf(literal));
  }

  // Runs block in a fresh outermost context on the target and answers the
  // stack it leaves, bottom first; the block is destroyed. An End after the
  // code stops the run before the implicit return takes the context away,
  // and a marker above the stack is what the run hands back.
  std::vector<std::string> runForStack(_ddAction* block, _ddActionObject* on) {
    add(block, 0xC1, string("marker"));
    add(block, 0x00);
    _ddActionContext* context = dd_newActionContext(&player, on);
    ddActionContext_setAction(context, block);
    _ddActionValue result = ddActionContext_execute(&player, &context);
    std::vector<std::string> stack;
    if (describe(result) != "'marker'") stack.push_back("run ended early");
    ddActionValue_release(result, io);
    if (context != nullptr) {
      for (int32_t i = 0; i < context->stack.count; ++i) stack.push_back(describe(context->stack.values[i]));
      while (context->stack.count > 0) ddActionValue_release(ddActionContext_popValue(context), io);
      dd_destroyActionContext(context);
    }
    dd_destroyAction(block, io);
    return stack;
  }

  std::vector<std::string> run(const Case& c) {
    _ddAction* block = dd_newAction(io);
    pushAll(block, c.pushes);
    _ddActionOpcode* opcode = add(block, c.op, valueOf(c.literal), c.str);
    opcode->byteArg = c.byteArg;
    return runForStack(block, target);
  }

  // Runs a whole program of steps on on (the target when null).
  std::vector<std::string> runSteps(const std::vector<Step>& steps, _ddActionObject* on = nullptr) {
    _ddAction* block = dd_newAction(io);
    for (const Step& step : steps) add(block, step.op, valueOf(step.literal), step.str)->byteArg = step.byteArg;
    return runForStack(block, on != nullptr ? on : target);
  }
  // A block made of steps, for a function body.
  _ddAction* blockOf(const std::vector<Step>& steps) {
    _ddAction* block = dd_newAction(io);
    for (const Step& step : steps) add(block, step.op, valueOf(step.literal), step.str)->byteArg = step.byteArg;
    return block;
  }

  void check(const std::vector<Case>& cases) {
    unsigned before = liveBlocks();
    for (const Case& c : cases) {
      EXPECT_EQ(run(c), c.expected) << c.name;
      EXPECT_EQ(liveBlocks(), before) << c.name << ": memory left behind";
    }
  }

  void setValue(_ddActionObject* object, const char* name, _ddActionValue value) {
    ddActionHash_setValue(object->properties, text(name), value);
    ddActionValue_release(value, io);
  }
  std::string valueAt(_ddActionObject* object, const char* name) {
    return describe(ddActionHash_findValue(object->properties, name));
  }

  _ddActionObject* target = nullptr;
};

}  // namespace action_program
