// Running script code. A context holds a value stack, a target (the "this"
// of the code and the object its locals live on), the position in the code
// and the context it returns to; calls push a context, returns pop one, so
// the chain through `parent` mirrors the calls in progress. A context's
// position is inside [pc, end) with instructions to run, at an instruction
// with code 0 (the run ends), or at end (an implicit return, or the end of
// the run for the outermost context).
#pragma once

#include "action/ActionLocals.h"
#include "action/ActionStack.h"
#include "action/ActionValue.h"

#include <cstdint>

struct _ddAction;
struct _ddActionOpcode;

struct _ddActionContext {
  _ddActionContext* parent;  // null for the outermost
  _ddPlayer* player;
  _ddActionLocals locals;
  _ddActionStack stack;
  _ddActionObject* target;  // one reference; may be null
  // Where a "super" call starts: the target's prototype, replaced by the
  // caller's super object on calls.
  _ddActionObject* superObject;
  _ddActionObject* initialTarget;  // no reference
  _ddAction* action;
  _ddActionOpcode* pc;   // the next instruction
  _ddActionOpcode* end;  // one past the last instruction this context runs
  int32_t isConstructor;  // a "new" call: the return value is the target
  int32_t skipCount;      // instructions still to be skipped
};

// Every run stops after this many steps, nested calls and the runs native
// code starts within it included.
inline constexpr int32_t ddActionStepBudget = 200000;
// Runs started within runs (a "toString" that converts an object, which
// calls its "toString" again) nest at most this deep, so that script cannot
// exhaust the C stack.
inline constexpr int32_t ddActionRunNestingLimit = 64;

// Runs the chain of blocks for target in one context: the stack and locals
// carry over from block to block; a return from the outermost level ends the
// chain.
void ddAction_execute(_ddPlayer* player, _ddAction* action, _ddActionObject* target);

_ddActionContext* dd_newActionContext(_ddPlayer* player, _ddActionObject* target);
void ddActionContext_init(_ddActionContext* context, _ddPlayer* player, _ddActionObject* target);
// Removes the context's locals from its target, clears the stack, releases
// the target, frees the record. Null: nothing.
void dd_destroyActionContext(_ddActionContext* context);
// The action, pc at its first instruction, end after its last.
void ddActionContext_setAction(_ddActionContext* context, _ddAction* action);
// A context for object (a with-block) whose parent is the current one, with
// its action and position; *context becomes the new one.
void ddActionContext_pushValueContext(_ddActionContext** context, _ddActionObject* object);
// A local (name taken over, a copy of value) on the context's target.
void ddActionContext_addLocal(_ddActionContext* context, char* name, _ddActionValue value);
void ddActionContext_addLocal_flags(_ddActionContext* context, char* name, _ddActionValue value,
                                    uint32_t flags);
void ddActionContext_pushValue(_ddActionContext* context, _ddActionValue value);
_ddActionValue ddActionContext_popValue(_ddActionContext* context);
_ddPlayer* ddContext_getPlayer(const _ddActionContext* context);

// Runs until the code ends or the step budget is used up (which answers
// null with a warning); a run nested too deep answers null with a warning
// at once. *context follows calls and returns; it is null when
// the outermost code returned. The result (owned) is the top of the final
// context's stack, or null.
_ddActionValue ddActionContext_execute(_ddPlayer* player, _ddActionContext** context);

// Calls function with the caller's stack holding nArgs arguments, the first
// on top; exactly nArgs values are taken. A script function continues in a
// new current context whose return pushes the result on the caller's stack;
// a native's result is pushed at once. No function: the arguments are
// dropped and null is pushed.
void ddActionFunction_call(_ddActionFunction* function, _ddActionObject* self,
                           _ddActionContext** context, _ddActionObject* superObject,
                           int32_t nArgs, bool isConstructor);
// The return of the current context: its result goes to the parent's stack
// for a function call, and is dropped at the end of a with-block.
void ddActionContext_return(_ddActionContext** context);
// Runs object's method name from native code with the arguments given
// (first to last) and answers its result, owned by the caller; null when
// the name is no function.
// Calls function on object as a constructor without arguments, in a context
// of its own run to its end; the result is dropped.
void ddActionObject_construct(_ddPlayer* player, _ddActionFunction* function, _ddActionObject* object);
_ddActionValue ddActionObject_runMethod(_ddPlayer* player, _ddActionObject* object,
                                        const char* name, int32_t nArgs,
                                        const _ddActionValue* arguments);
