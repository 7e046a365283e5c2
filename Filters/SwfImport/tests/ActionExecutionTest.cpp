// Running hand-built blocks of decoded instructions: the step budget, calls
// of script and native functions, constructors, returns that end a chain,
// with-blocks, locals, variable paths and event-handler lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionEngineFixture.h"
#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/ActionVariables.h"
#include "action/EventHandler.h"

namespace {

// kJump and kIf count whole instructions from the one that follows them: -1 lands on the branch
// itself and 2 skips a say. kWith takes the number of following instructions that form its block.
enum : uint32_t {
  kEnd = 0x00,
  kToggleQuality = 0x08,
  kPop = 0x17,
  kGetVariable = 0x1C,
  kSetVariable = 0x1D,
  kTrace = 0x26,
  kDefineLocal = 0x3C,
  kCallFunction = 0x3D,
  kReturn = 0x3E,
  kStrictEquals = 0x66,
  kWith = 0x94,
  kJump = 0x99,
  kIf = 0x9D,
  kPushValue = 0xC1,
};

class ActionExecutionTest : public ActionEngineTest {
 protected:
  void push(_ddAction* block, const char* s) { add(block, kPushValue, string(s)); }
  // A literal 0 selects this overload: it is an exact match for int, while the pointer overload
  // would need a conversion.
  void push(_ddAction* block, int32_t n) { add(block, kPushValue, dd_newActionValue_int(n)); }
  // Pushes the text s and traces it.
  void say(_ddAction* block, const char* s) {
    push(block, s);
    add(block, kTrace);
  }
  // Traces the variable name.
  void sayVariable(_ddAction* block, const char* name) {
    push(block, name);
    add(block, kGetVariable);
    add(block, kTrace);
  }
  void setText(_ddActionObject* object, const char* name, const char* value) {
    _ddActionValue v = string(value);
    ddActionHash_setValue(object->properties, text(name), v);
    ddActionValue_release(v, io);
  }
  std::string textAt(_ddActionObject* object, const char* name) {
    return textOf(ddActionHash_findValue(object->properties, name));
  }
  void run(_ddAction* action, _ddActionObject* target) {
    ddAction_execute(&player, action, target);
    dd_destroyAction(action, io);
  }
};

// A jump of -1 spins on one instruction, so nothing but the budget can end the run. The text
// before the loop is traced, the one behind it is not, and one warning is logged.
TEST_F(ActionExecutionTest, ARunawayLoopStopsAtTheStepBudget) {
  _ddAction* block = dd_newAction(io);
  say(block, "before");
  add(block, kJump, dd_newActionValue_int(-1));  // jumps to itself
  say(block, "after");
  run(block, player.globalObject);
  EXPECT_EQ(traced, std::vector<std::string>{"before"});
  EXPECT_EQ(warnings(), std::vector<std::string>{"action terminated after too many ops!"});

  // The budget counts steps: 199999 of them run.
  _ddActionContext* context = dd_newActionContext(&player, nullptr);
  _ddAction* counting = dd_newAction(io);
  add(counting, kJump, dd_newActionValue_int(-1));
  ddActionContext_setAction(context, counting);
  // The context goes in by address because a call replaces it with the context of the called
  // function and the return puts the caller's back.
  _ddActionValue result = ddActionContext_execute(&player, &context);
  EXPECT_EQ(result.type, ACTIONVAL_NULL);
  EXPECT_EQ(context->pc, counting->opcodes);  // left where it stood
  dd_destroyActionContext(context);
  dd_destroyAction(counting, io);
}

// Parameters are properties of the target while a call runs. The budget ends this call in the
// middle of its body, so a would still be on self if only a normal return removed it.
TEST_F(ActionExecutionTest, AnInterruptedCallLeavesNoLocalsBehind) {
  _ddActionObject* self = newObject();
  _ddAction* body = dd_newAction(io);
  add(body, kJump, dd_newActionValue_int(-1));
  define(self, "spin", script(body, {"a"}));
  _ddAction* block = dd_newAction(io);
  push(block, "argument");
  push(block, 1);
  push(block, "spin");
  add(block, kCallFunction);
  run(block, self);
  EXPECT_EQ(warnings(), std::vector<std::string>{"action terminated after too many ops!"});
  // The called context and the frame's were both torn down.
  EXPECT_EQ(ddActionHash_findValue(self->properties, "a").type, ACTIONVAL_UNDEF);
  EXPECT_EQ(self->refCount, 1);
  ddActionObject_release(self);
}

// The toString started by the trace uses up the shared budget and warns, and its object falls back
// to the default text. The outer run then warns as well, before "after" is traced, which makes two
// warnings.
TEST_F(ActionExecutionTest, RunsStartedByConversionsShareTheBudget) {
  _ddActionObject* self = newObject();
  _ddAction* spin = dd_newAction(io);
  add(spin, kJump, dd_newActionValue_int(-1));
  define(self, "toString", script(spin, {}));
  _ddAction* block = dd_newAction(io);
  sayVariable(block, "this");  // converting self runs its toString
  say(block, "after");
  run(block, self);
  EXPECT_EQ(traced, std::vector<std::string>{"[type Object]"});
  EXPECT_EQ(warnings(), std::vector<std::string>(2, "action terminated after too many ops!"));
  ddActionObject_release(self);
}

// With a limit of N, the block and the toString runs nested in it make N runs, and each traces the
// default text once. Only the innermost conversion is refused, hence the single warning. The
// block's own "after" makes N + 1 entries.
TEST_F(ActionExecutionTest, ConversionsCallingThemselvesStopAtTheNestingLimit) {
  _ddActionObject* self = newObject();
  _ddAction* body = dd_newAction(io);
  sayVariable(body, "this");  // converts this again, from within its own toString
  define(self, "toString", script(body, {}));
  _ddAction* block = dd_newAction(io);
  sayVariable(block, "this");
  say(block, "after");
  run(block, self);
  ASSERT_EQ(traced.size(), static_cast<size_t>(ddActionRunNestingLimit) + 1);
  for (size_t i = 0; i + 1 < traced.size(); ++i) EXPECT_EQ(traced[i], "[type Object]");
  EXPECT_EQ(traced.back(), "after");
  EXPECT_EQ(warnings(), std::vector<std::string>{"action nested too deep!"});
  EXPECT_EQ(self->properties->count, 1);
  ddActionObject_release(self);
}

// f returns 7, which the next instruction looks up as a variable named "7" and finds undefined.
// The with-block covers the three instructions that store x on self and leaves that undefined on
// the stack for the last trace.
TEST_F(ActionExecutionTest, EveryAllocationOfARunMayFail) {
  _ddActionObject* self = newObject();
  _ddAction* body = dd_newAction(io);
  sayVariable(body, "a");
  push(body, "local");
  push(body, 7);
  add(body, kDefineLocal);
  push(body, "local");
  add(body, kGetVariable);
  add(body, kReturn);
  define(self, "f", script(body, {"a"}));
  auto program = [&] {
    _ddAction* block = dd_newAction(io);
    push(block, "argument");
    push(block, 1);
    push(block, "f");
    add(block, kCallFunction);
    add(block, kGetVariable);  // a number as a name: its text is made
    push(block, "this");
    add(block, kGetVariable);
    add(block, kWith, dd_newActionValue_int(3));
    push(block, "x");
    push(block, "y");
    add(block, kSetVariable);
    add(block, kTrace);
    return block;
  };
  // Fail each allocation of the run in turn: the run goes on or stops, but
  // never touches memory it does not hold (the sanitizers watch).
  for (unsigned n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    _ddAction* block = program();
    // failMallocAt is an absolute count, so n is added to the allocations made so far. The block
    // is built before this is set, which keeps its own allocations out of the failing range.
    playerMemoryLedger().failMallocAt = playerMemoryLedger().mallocs + n;
    ddAction_execute(&player, block, self);
    playerMemoryLedger().failMallocAt = 0;
    dd_destroyAction(block, io);
  }
  traced.clear();
  run(program(), self);
  EXPECT_EQ(traced, (std::vector<std::string>{"argument", "undefined"}));
  // This holds for the failed runs too, since they all used the same self.
  EXPECT_EQ(ddActionHash_findValue(self->properties, "local").type, ACTIONVAL_UNDEF);
  ddActionObject_release(self);
}

// The skipped push leaves the trace to print the 3 placed on the stack by hand. The unimplemented
// instruction only warns, and End stops the block before "never".
TEST_F(ActionExecutionTest, EndSkipsAndUnknownInstructions) {
  _ddAction* block = dd_newAction(io);
  say(block, "one");
  add(block, kToggleQuality);
  add(block, kEnd);
  say(block, "never");
  _ddActionContext* context = dd_newActionContext(&player, player.globalObject);
  ddActionContext_setAction(context, block);
  context->skipCount = 1;  // skips the push: the trace prints what is below
  push(block, "unused");  // appended after End; moves the instructions
  // The context points into the block's instruction array, which the append may have moved, so it
  // has to be set to the block again.
  ddActionContext_setAction(context, block);
  context->skipCount = 1;
  ddActionStack_push(&context->stack, dd_newActionValue_int(3));
  ddActionValue_release(ddActionContext_execute(&player, &context), io);
  EXPECT_EQ(traced, std::vector<std::string>{"3"});
  EXPECT_EQ(warnings(), std::vector<std::string>{"ToggleQuality action not implemented"});
  EXPECT_EQ(context->pc->op, kEnd);
  dd_destroyActionContext(context);
  dd_destroyAction(block, io);
}

// Three arguments are given for one parameter. They are pushed last first, so "first" is on top
// and becomes a; the other two have to go as well, or the trace after the result would print one
// of them instead of the sentinel.
TEST_F(ActionExecutionTest, AScriptFunctionTakesExactlyItsArguments) {
  _ddActionObject* self = newObject();
  setText(self, "a", "property a");
  _ddAction* body = dd_newAction(io);
  sayVariable(body, "a");
  push(body, "a");
  add(body, kGetVariable);
  add(body, kReturn);
  define(self, "f", script(body, {"a"}));

  _ddAction* block = dd_newAction(io);
  push(block, "sentinel");
  for (const char* argument : {"third", "second", "first"}) push(block, argument);
  push(block, 3);
  push(block, "f");
  add(block, kCallFunction);
  add(block, kTrace);       // the function's result
  add(block, kTrace);       // what lies beneath it on the caller's stack
  sayVariable(block, "a");  // the local went with the call
  run(block, self);
  EXPECT_EQ(traced,
            (std::vector<std::string>{"first", "first", "sentinel", "property a"}));
  // These are a and f: the local neither replaced the property nor stayed beside it.
  EXPECT_EQ(self->properties->count, 2);
  ddActionObject_release(self);
}

// A local defined inside f can be read there and is gone after the call, while the same
// instruction in the outermost block leaves a lasting property on the target.
TEST_F(ActionExecutionTest, DefineLocalOnlyLastsInACalledContext) {
  _ddActionObject* self = newObject();
  _ddAction* body = dd_newAction(io);
  push(body, "inner");
  push(body, "local");
  add(body, kDefineLocal);
  sayVariable(body, "inner");
  define(self, "f", script(body, {}));
  _ddAction* block = dd_newAction(io);
  push(block, "outer");
  push(block, "property");
  add(block, kDefineLocal);  // the outermost level has no locals: a property
  push(block, 0);
  push(block, "f");
  add(block, kCallFunction);
  add(block, kPop);
  sayVariable(block, "inner");
  run(block, self);
  EXPECT_EQ(traced, (std::vector<std::string>{"local", "undefined"}));
  EXPECT_EQ(textAt(self, "outer"), "property");
  ddActionObject_release(self);
}

// One argument is given for two parameters. The parameter without an argument gets no local at
// all, rather than one that is undefined, so the lookup of b goes on past the target to the global
// object.
TEST_F(ActionExecutionTest, MissingParametersFallThroughToTheTargetAndGlobals) {
  _ddActionObject* self = newObject();
  setText(player.globalObject, "b", "global b");
  _ddAction* body = dd_newAction(io);
  sayVariable(body, "a");
  sayVariable(body, "b");
  define(self, "f", script(body, {"a", "b"}));
  _ddAction* block = dd_newAction(io);
  push(block, "only");
  push(block, 1);
  push(block, "f");
  add(block, kCallFunction);
  add(block, kTrace);  // an implicit return yields null
  run(block, self);
  EXPECT_EQ(traced, (std::vector<std::string>{"only", "global b", "null"}));
  ddActionObject_release(self);
}

// Types popped by recordTwo, in order. This is a global because a native function is a plain
// function pointer and can capture nothing; each case clears it first.
std::vector<ddActionValueType> g_seen;

// Pops exactly the two arguments it is registered with, the first argument first, and answers the
// count it was passed. The popped values are its own to release.
_ddActionValue recordTwo(_ddActionObject*, _ddActionContext* context, int32_t nArgs) {
  for (int i = 0; i < 2; ++i) {
    _ddActionValue v = ddActionContext_popValue(context);
    g_seen.push_back(v.type);
    ddActionValue_release(v, context->player->memoryIO);
  }
  return dd_newActionValue_int(nArgs);
}

// The call brings the stack to the declared count. With 1 given, the native pops the integer and
// then an undefined added by the call; with 4 it pops the first two and never meets the nulls.
TEST_F(ActionExecutionTest, NativesSeeTheirDeclaredArgumentCount) {
  _ddActionFunction* native = dd_newActionNativeFunction(recordTwo, 2, classes(), io);
  _ddActionContext* context = dd_newActionContext(&player, nullptr);
  ddActionStack_push(&context->stack, string("beneath"));
  struct Case {
    int32_t given;
    std::vector<ddActionValueType> seen;
  };
  const Case cases[] = {
      {0, {ACTIONVAL_UNDEF, ACTIONVAL_UNDEF}},
      {1, {ACTIONVAL_INTEGER, ACTIONVAL_UNDEF}},
      {2, {ACTIONVAL_INTEGER, ACTIONVAL_BOOLEAN}},
      {4, {ACTIONVAL_INTEGER, ACTIONVAL_BOOLEAN}},  // the surplus two are dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const _ddActionValue arguments[] = {dd_newActionValue_int(1), ddTrueValue, ddNullValue,
                                        ddNullValue};
    // Counts down so that argument 0 is pushed last and lies on top.
    for (int32_t i = c.given; i-- > 0;) ddActionStack_push(&context->stack, arguments[i]);
    g_seen.clear();
    ddActionFunction_call(native, nullptr, &context, nullptr, c.given, false);
    EXPECT_EQ(g_seen, c.seen);
    ASSERT_EQ(context->stack.count, 2);
    _ddActionValue result = ddActionStack_pop(&context->stack);
    // nArgs is the number given, 0, 1, 2 or 4, and not the declared 2.
    EXPECT_EQ(result.data.intValue, c.given);
  }
  EXPECT_EQ(textOf(ddActionStack_top(&context->stack)), "beneath");
  ddActionValue_release(ddActionStack_pop(&context->stack), io);

  // Nothing to call: the arguments go and null comes back.
  ddActionStack_push(&context->stack, dd_newActionValue_int(1));
  ddActionStack_push(&context->stack, dd_newActionValue_int(2));
  ddActionFunction_call(nullptr, nullptr, &context, nullptr, 2, false);
  ASSERT_EQ(context->stack.count, 1);
  EXPECT_EQ(ddActionStack_top(&context->stack).type, ACTIONVAL_NULL);
  ddActionStack_pop(&context->stack);

  _ddActionFunction* empty = dd_newActionNativeFunction(nullptr, 0, classes(), io);
  ddActionFunction_call(empty, nullptr, &context, nullptr, 0, false);
  EXPECT_EQ(warnings(), std::vector<std::string>{"Empty native function!"});
  EXPECT_EQ(ddActionStack_top(&context->stack).type, ACTIONVAL_NULL);
  ddActionObject_release(&empty->head);
  ddActionObject_release(&native->head);
  dd_destroyActionContext(context);
}

// A call that finds nothing still leaves a result, so the block goes on and the trace has a value
// to take.
TEST_F(ActionExecutionTest, CallingAMissingFunctionWarnsAndYieldsNull) {
  _ddAction* block = dd_newAction(io);
  push(block, "argument");
  push(block, 1);
  push(block, "nowhere");
  add(block, kCallFunction);
  add(block, kTrace);
  run(block, player.globalObject);
  EXPECT_EQ(traced, std::vector<std::string>{"null"});
  EXPECT_EQ(warnings(), std::vector<std::string>{"Couldn't find function \"nowhere\""});
}

// The constructor's own return value, here 5, is thrown away and the object it was run on is
// answered instead.
TEST_F(ActionExecutionTest, AConstructorReturnsItsTarget) {
  _ddAction* body = dd_newAction(io);
  push(body, 5);
  add(body, kReturn);
  _ddActionFunction* constructor = script(body, {});
  _ddActionObject* made = newObject();
  _ddActionContext* context = dd_newActionContext(&player, nullptr);
  ddActionFunction_call(constructor, made, &context, nullptr, 0, true);
  // Calling a script function only opens a child context. Its body runs in the execute below,
  // which also brings context back to the parent.
  ASSERT_NE(context->parent, nullptr);
  EXPECT_EQ(context->isConstructor, 1);
  _ddActionValue result = ddActionContext_execute(&player, &context);
  ASSERT_EQ(result.type, ACTIONVAL_OBJECT);
  EXPECT_EQ(result.data.objectValue, made);
  EXPECT_EQ(context->parent, nullptr);
  ddActionValue_release(result, io);
  EXPECT_EQ(made->refCount, 1);
  dd_destroyActionContext(context);
  ddActionObject_release(made);
  ddActionObject_release(&constructor->head);
}

// The constructor is taken from two steps up: self has parent as its prototype, and parent has
// grand. It runs with self as its target, so "made" lands on self. The name is accepted in upper
// as well as lower case.
TEST_F(ActionExecutionTest, SuperCallsTheConstructorAboveTheTargetsPrototype) {
  _ddActionObject* grand = newObject();
  _ddActionObject* parent = newObject();
  _ddActionObject* self = newObject();
  ddActionObject_setPrototype(parent, grand);
  ddActionObject_setPrototype(self, parent);
  _ddAction* body = dd_newAction(io);
  push(body, "made");
  push(body, "by super");
  add(body, kSetVariable);
  push(body, "ignored");
  add(body, kReturn);
  define(grand, "constructor", script(body, {}));

  _ddAction* block = dd_newAction(io);
  push(block, 0);
  push(block, "SUPER");
  add(block, kCallFunction);
  push(block, "this");
  add(block, kGetVariable);
  add(block, kStrictEquals);  // the call answered the target itself
  add(block, kTrace);
  run(block, self);
  EXPECT_EQ(traced, std::vector<std::string>{"true"});
  EXPECT_EQ(textAt(self, "made"), "by super");

  // Without a prototype above, the call yields null.
  traced.clear();
  _ddActionObject* lone = newObject();
  ddActionObject_setPrototype(lone, nullptr);
  _ddAction* orphan = dd_newAction(io);
  push(orphan, 0);
  push(orphan, "super");
  add(orphan, kCallFunction);
  add(orphan, kTrace);
  run(orphan, lone);
  EXPECT_EQ(traced, std::vector<std::string>{"null"});
  ddActionObject_release(lone);
  ddActionObject_release(self);
  ddActionObject_release(parent);
  ddActionObject_release(grand);
}

// The first block leaves two texts; its end pops the upper one, and the trace in the second block
// prints the other. A return with no caller to go back to ends the whole chain, so "two" is not
// traced.
TEST_F(ActionExecutionTest, BlocksOfAChainShareTheStackUntilAnOuterReturn) {
  _ddAction* first = dd_newAction(io);
  push(first, "carried");
  push(first, "the first block's result");  // popped when the block ends
  first->next = dd_newAction(io);
  add(first->next, kTrace);
  run(first, player.globalObject);
  EXPECT_EQ(traced, std::vector<std::string>{"carried"});

  traced.clear();
  _ddAction* returning = dd_newAction(io);
  say(returning, "one");
  add(returning, kReturn);
  say(returning, "skipped");
  returning->next = dd_newAction(io);
  say(returning->next, "two");
  run(returning, player.globalObject);
  EXPECT_EQ(traced, std::vector<std::string>{"one"});
}

// The with-block covers 3 + 3 + 3 = 9 instructions, so the last two reads run after it, on self
// again. The local defined in the block goes when the block ends and stays on neither inner nor
// self.
TEST_F(ActionExecutionTest, WithMakesAnObjectTheTargetOfItsBlock) {
  _ddActionObject* self = newObject();
  _ddActionObject* inner = newObject();
  setText(self, "x", "self x");
  setText(inner, "x", "inner x");
  setText(player.globalObject, "g", "global g");
  ddActionHash_addValue(self->properties, text("inner"), dd_newActionValue_object(inner));

  _ddAction* block = dd_newAction(io);
  push(block, "inner");
  add(block, kGetVariable);
  add(block, kWith, dd_newActionValue_int(9));
  sayVariable(block, "x");   // 3 instructions
  sayVariable(block, "g");   // 3: the global object is read after the target
  push(block, "local");      // 3: a local of the block's context, on inner
  push(block, "defined");
  add(block, kDefineLocal);
  sayVariable(block, "x");
  sayVariable(block, "local");
  run(block, self);
  EXPECT_EQ(traced, (std::vector<std::string>{"inner x", "global g", "self x", "undefined"}));
  EXPECT_EQ(ddActionHash_findValue(inner->properties, "local").type, ACTIONVAL_UNDEF);
  // One reference is the test's and one is behind self's property; the context of the with-block
  // has let go of its own.
  EXPECT_EQ(inner->refCount, 2);
  ddActionObject_release(inner);
  ddActionObject_release(self);
}

// The number 5 leaves the six instructions of the block, three to read x and three to store y,
// without a target. The read then goes straight to the global object, and the store is dropped.
TEST_F(ActionExecutionTest, WithOnANonObjectRunsWithoutATarget) {
  _ddActionObject* self = newObject();
  setText(self, "x", "self x");
  setText(player.globalObject, "x", "global x");
  _ddAction* block = dd_newAction(io);
  push(block, 5);
  add(block, kWith, dd_newActionValue_int(6));
  sayVariable(block, "x");
  push(block, "y");
  push(block, "lost");
  add(block, kSetVariable);
  sayVariable(block, "x");
  run(block, self);
  EXPECT_EQ(traced, (std::vector<std::string>{"global x", "self x"}));
  EXPECT_EQ(ddActionHash_findValue(self->properties, "y").type, ACTIONVAL_UNDEF);
  EXPECT_EQ(ddActionHash_findValue(player.globalObject->properties, "y").type, ACTIONVAL_UNDEF);
  ddActionObject_release(self);
}

// A say is two instructions, so an offset of 2 skips one. Offsets that lead out of the block are
// cut off at its ends: too far forward finishes it, too far back starts it again.
TEST_F(ActionExecutionTest, BranchesStayInsideTheirBlock) {
  _ddAction* block = dd_newAction(io);
  push(block, 1);
  add(block, kIf, dd_newActionValue_int(2));  // taken: skips the next say
  say(block, "skipped");
  push(block, 0);
  add(block, kIf, dd_newActionValue_int(2));  // not taken
  say(block, "kept");
  add(block, kJump, dd_newActionValue_int(1000));  // past the end: the block ends
  say(block, "beyond");
  run(block, player.globalObject);
  EXPECT_EQ(traced, std::vector<std::string>{"kept"});

  traced.clear();
  _ddAction* backwards = dd_newAction(io);
  say(backwards, "once");
  add(backwards, kPop);  // pops nothing
  add(backwards, kJump, dd_newActionValue_int(-1000));  // before the start: from the top
  run(backwards, player.globalObject);
  // Four steps a round, until the budget ends it after 199999 steps.
  EXPECT_EQ(traced.size(), 50000u);
}

// The argument stays the caller's, which releases it after the call, and so does the result. Both
// are gone before the blocks are counted, so a difference could only come from the call.
TEST_F(ActionExecutionTest, RunMethodAnswersTheMethodsResult) {
  _ddActionObject* object = newObject();
  _ddAction* body = dd_newAction(io);
  say(body, "ran");
  push(body, "a");
  add(body, kGetVariable);
  add(body, kReturn);
  define(object, "m", script(body, {"a"}));
  unsigned before = liveBlocks();
  _ddActionValue argument = string("given");
  _ddActionValue result = ddActionObject_runMethod(&player, object, "m", 1, &argument);
  EXPECT_EQ(textOf(result), "given");
  ddActionValue_release(result, io);
  ddActionValue_release(argument, io);
  EXPECT_EQ(traced, std::vector<std::string>{"ran"});
  EXPECT_EQ(liveBlocks(), before);  // contexts and locals gone
  EXPECT_EQ(ddActionObject_runMethod(&player, object, "none", 0, nullptr).type, ACTIONVAL_NULL);
  ddActionObject_release(object);
}

// A path is walked from the context's target through the parts between slashes, and the text after
// a colon names a property of the object reached. So "a/b:c" goes self, a, b and reads c there,
// while "zz/c" finds no zz, stays on self and reads "self c".
TEST_F(ActionExecutionTest, SlashPathsWalkNamedObjects) {
  _ddActionObject* self = newObject();
  _ddActionObject* a = newObject();
  _ddActionObject* b = newObject();
  ddActionHash_addValue(self->properties, text("a"), dd_newActionValue_object(a));
  ddActionHash_addValue(a->properties, text("b"), dd_newActionValue_object(b));
  setText(self, "c", "self c");
  setText(self, "n", "self n");
  setText(a, "c", "a c");
  setText(b, "c", "b c");
  _ddActionContext* context = dd_newActionContext(&player, self);
  struct Case {
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {"a/b:c", "b c"}, {"a:c", "a c"},     {":c", "self c"}, {"a/b/", "[type Object]"},
      {"a/c", "a c"},   {"n:c", "self n"},  // n is no object: its own value
      {"a/zz:c", "undefined"},              // a missing owner gives its own value
      {"zz/c", "self c"},                   // a missing part leaves the last object current
      {"", "[type Object]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char* path = text(c.path);
    EXPECT_EQ(textOf(getSlashPath(context, path)), c.expected);
    EXPECT_STREQ(path, c.path);  // restored after the read
    io->loggedFree(path, io);
  }
  _ddActionValue value = string("set");
  // Storing needs a colon to tell the owner from the property: the first three paths have one, the
  // last only warns and stores nothing. The value is lent to all four calls and released once.
  setSlashPath(context, text("a/b:x"), value);
  setSlashPath(context, text("a:y"), value);
  setSlashPath(context, text(":z"), value);
  setSlashPath(context, text("a/w"), value);
  ddActionValue_release(value, io);
  EXPECT_EQ(textAt(b, "x"), "set");
  EXPECT_EQ(textAt(a, "y"), "set");
  EXPECT_EQ(textAt(self, "z"), "set");
  EXPECT_EQ(textAt(a, "w"), "undefined");
  EXPECT_EQ(warnings(), std::vector<std::string>{"setSlashPath found no :"});
  dd_destroyActionContext(context);
  ddActionObject_release(b);
  ddActionObject_release(a);
  ddActionObject_release(self);
}

// A new handler goes to the front of the list, so running order is the reverse of adding, whatever
// the targets. Each handler runs on the target it was added with, which the traced name shows.
TEST_F(ActionExecutionTest, HandlersRunNewestFirstAndGoOneAtATime) {
  _ddActionObject* clip = newObject();
  _ddActionObject* other = newObject();
  setText(clip, "name", "clip");
  setText(other, "name", "other");
  auto handler = [&](const char* tag) {
    _ddAction* action = dd_newAction(io);
    say(action, tag);
    sayVariable(action, "name");
    return action;
  };
  _ddAction* older = handler("older");
  _ddAction* newer = handler("newer");
  _ddAction* others = handler("others");
  _ddEventHandler** list = &player.eventHandlers.mouseDownHandlers;
  ddEventHandler_addHandler(list, clip, older, io);
  ddEventHandler_addHandler(list, other, others, io);
  ddEventHandler_addHandler(list, clip, newer, io);
  ddEventHandler_doActions(&player, *list);
  EXPECT_EQ(traced, (std::vector<std::string>{"newer", "clip", "others", "other", "older", "clip"}));

  traced.clear();
  // Takes out one handler for clip, the newest; the older one goes on running.
  ddEventHandler_removeHandler(list, clip, io);
  ddEventHandler_doActions(&player, *list);
  EXPECT_EQ(traced, (std::vector<std::string>{"others", "other", "older", "clip"}));
  // The list does not own the actions: newer is destroyed here although its handler is already
  // gone, and the other two while their handlers are still listed.
  for (_ddAction* action : {older, newer, others}) dd_destroyAction(action, io);
  ddActionObject_release(other);
  ddActionObject_release(clip);
}

}  // namespace
