// Execution contexts, the execution loop with its step budget, calls of
// native and script functions, returns and with-blocks.

#include "action/ActionContext.h"

#include "action/Action.h"
#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/ActionObject.h"
#include "action/BuiltinClasses.h"
#include "action/BytecodeAction.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

#include <cstring>

// Runs script code on a chain of contexts, one for each call or with-block in progress.
// ddAction_execute and the entry points for native code make an outermost context, and
// ddActionContext_execute applies the limits and hands it to runLoop. A script call only puts a
// new context in *context, which the loop picks up on its next pass; ddActionContext_return
// removes it and passes the result to the parent's stack. Arguments travel on the caller's stack
// with the first on top. Limits are kept in the player, so that nested runs share them.
void ddActionContext_init(_ddActionContext* context, _ddPlayer* player, _ddActionObject* target) {
  *context = _ddActionContext{};
  context->player = player;
  ddActionLocals_init(&context->locals);
  ddActionStack_init(&context->stack, player->memoryIO);
  context->target = ddActionObject_retain(target);
  context->superObject = ddActionObject_getPrototype(target);
  context->initialTarget = target;
}

_ddActionContext* dd_newActionContext(_ddPlayer* player, _ddActionObject* target) {
  _MemoryIO* io = player->memoryIO;
  auto* context = static_cast<_ddActionContext*>(io->loggedMalloc(sizeof(_ddActionContext), io));
  if (context != nullptr) ddActionContext_init(context, player, target);
  return context;
}

void dd_destroyActionContext(_ddActionContext* context) {
  if (context == nullptr) return;
  // The locals live on the target, so they must be removed before the target's reference is given
  // up.
  ddActionLocals_clear(&context->locals, context->target);
  ddActionStack_clear(&context->stack);
  ddActionObject_release(context->target);
  _MemoryIO* io = context->player->memoryIO;
  io->loggedFree(context, io);
}

// A null action sets both pointers to null, which the loop sees as code that has already reached
// its end.
void ddActionContext_setAction(_ddActionContext* context, _ddAction* action) {
  context->action = action;
  context->pc = action != nullptr ? action->opcodes : nullptr;
  context->end = action != nullptr ? action->opcodes + action->nOpcodes : nullptr;
}

void ddActionContext_pushValueContext(_ddActionContext** context, _ddActionObject* object) {
  _ddActionContext* outer = *context;
  _ddActionContext* inner = dd_newActionContext(outer->player, object);
  // On failure *context stays the outer one, so the caller must not assume that a new context was
  // pushed.
  if (inner == nullptr) return;
  // Only the action and the position are shared: the inner context starts with an empty stack, no
  // locals and no pending skip.
  inner->parent = outer;
  inner->action = outer->action;
  inner->pc = outer->pc;
  inner->end = outer->end;
  *context = inner;
}

void ddActionContext_addLocal(_ddActionContext* context, char* name, _ddActionValue value) {
  ddActionContext_addLocal_flags(context, name, value, 0);
}

void ddActionContext_addLocal_flags(_ddActionContext* context, char* name, _ddActionValue value,
                                    uint32_t flags) {
  // Without a target there is no object to hold the local. The name is freed even so, because this
  // function has taken it over.
  if (context->target == nullptr) {
    if (name != nullptr) context->player->memoryIO->loggedFree(name, context->player->memoryIO);
    return;
  }
  ddActionLocals_addLocal_flags(&context->locals, context->target, name, value, flags);
}

void ddActionContext_pushValue(_ddActionContext* context, _ddActionValue value) {
  ddActionStack_push(&context->stack, value);
}

_ddActionValue ddActionContext_popValue(_ddActionContext* context) {
  return ddActionStack_pop(&context->stack);
}

_ddPlayer* ddContext_getPlayer(const _ddActionContext* context) { return context->player; }

namespace {

// Each pass handles one instruction of whichever context is current. Null is answered when the
// budget runs out or the outermost code returns; otherwise the result is popped from the final
// context's stack.
_ddActionValue runLoop(_ddPlayer* player, _ddActionContext** context) {
  // The implicit return at the end of a called context's code.
  _ddActionOpcode implicitReturn{ddActionReturnCode, 0, nullptr, ddNullValue};
  for (;;) {
    // Skipped instructions and implicit returns cost a step too. From 200000, the pass that brings
    // the counter to 0 stops, so 199999 passes do work. A nested run that uses up the budget also
    // stops the runs around it on their next pass, since the counter is refilled only at depth 0.
    if (--player->actionStepsLeft <= 0) {
      player->memoryIO->warningFunc("action terminated after too many ops!");
      return ddNullValue;
    }
    // Read afresh on each pass, because the previous instruction may have called or returned.
    _ddActionContext* current = *context;
    if (current == nullptr) return ddNullValue;  // the outermost code returned
    if (current->pc < current->end) {
      // Code 0 ends the whole run, even inside a called function. The callers then remain in the
      // chain, and destroyContextChain clears them.
      if (current->pc->op == 0) break;
      // Advanced before the instruction runs, so that a call leaves the caller standing at the
      // instruction to resume with.
      _ddActionOpcode* opcode = current->pc++;
      if (current->skipCount > 0) {
        --current->skipCount;
        continue;
      }
      dd_doBytecodeAction(player, context, opcode);
      continue;
    }
    // The outermost context has no caller to return to, so its result stays on its own stack for
    // the pop below.
    if (current->parent == nullptr) break;
    dd_doBytecodeAction(player, context, &implicitReturn);
  }
  return ddActionStack_pop(&(*context)->stack);
}

}  // namespace

_ddActionValue ddActionContext_execute(_ddPlayer* player, _ddActionContext** context) {
  if (player->actionRunDepth >= ddActionRunNestingLimit) {
    player->memoryIO->warningFunc("action nested too deep!");
    return ddNullValue;
  }
  // Only the outermost run fills the budget; a "toString" started from native code inside it
  // continues with the steps that are left.
  if (player->actionRunDepth == 0) player->actionStepsLeft = ddActionStepBudget;
  ++player->actionRunDepth;
  _ddActionValue result = runLoop(player, context);
  --player->actionRunDepth;
  return result;
}

namespace {

// Destroys a context and the callers above it that a stopped run left.
void destroyContextChain(_ddActionContext* context) {
  while (context != nullptr) {
    _ddActionContext* parent = context->parent;
    dd_destroyActionContext(context);
    context = parent;
  }
}

}  // namespace

void ddAction_execute(_ddPlayer* player, _ddAction* action, _ddActionObject* target) {
  _ddActionContext* context = dd_newActionContext(player, target);
  // A return from the outermost level sets context to null, which ends the loop. When no other run
  // is active, the depth is back at 0 between blocks, so each block starts with a full budget.
  for (_ddAction* block = action; block != nullptr && context != nullptr; block = block->next) {
    context->pc = block->opcodes;
    context->end = block->opcodes + block->nOpcodes;
    context->action = block;
    ddActionValue_release(ddActionContext_execute(player, &context), player->memoryIO);
  }
  destroyContextChain(context);
}

namespace {

void dropValues(_ddActionStack* stack, int32_t count) {
  for (int32_t i = 0; i < count; ++i) ddActionValue_release(ddActionStack_pop(stack), stack->memoryIO);
}

// Missing trailing arguments of a native read as undefined: the padding goes
// beneath the arguments, whose first one stays on top.
void padArguments(_ddActionStack* stack, int32_t nArgs, int32_t declared) {
  int32_t missing = declared - nArgs;
  int32_t padded = stack->count + missing;
  for (int32_t i = 0; i < missing; ++i) ddActionStack_push(stack, ddUndefValue);
  if (stack->count != padded) return;  // the stack could not grow
  // Points at the lowest of the declared slots. With three declared and the arguments a, b given,
  // the stack from the bottom is b, a, undefined; the move makes it b, b, a and the fill makes it
  // undefined, b, a.
  _ddActionValue* arguments = stack->values + stack->count - declared;
  std::memmove(arguments + missing, arguments, static_cast<size_t>(nArgs) * sizeof(_ddActionValue));
  for (int32_t i = 0; i < missing; ++i) arguments[i] = ddUndefValue;
}

// A declared count of -1 turns off both the padding and the dropping, so such a native must take
// exactly nArgs values off the stack itself.
void callNative(_ddActionFunction* function, _ddActionObject* self, _ddActionContext* caller,
                int32_t nArgs) {
  _MemoryIO* io = caller->player->memoryIO;
  if (function->code.native == nullptr) {
    io->warningFunc("Empty native function!");
    dropValues(&caller->stack, nArgs);
    ddActionStack_push(&caller->stack, ddNullValue);
    return;
  }
  int32_t declared = function->nArgs;
  if (declared != -1 && nArgs < declared) padArguments(&caller->stack, nArgs, declared);
  // Receives the count the script gave, not the padded one, so a native can tell a missing
  // argument from one passed as undefined.
  _ddActionValue result = function->code.native(self, caller, nArgs);
  // The extra arguments lie beneath the declared ones: with one declared and three given, the
  // native takes the first and two are dropped here. This must come before the result is pushed,
  // or the result would be dropped instead.
  if (declared != -1 && nArgs > declared) dropValues(&caller->stack, nArgs - declared);
  ddActionStack_pushOwned(&caller->stack, result);
}

// Only prepares the callee: binds the parameters and makes it current. Its code runs when the loop
// next reads *context.
void callScript(_ddActionFunction* function, _ddActionObject* self, _ddActionContext** context,
                _ddActionObject* superObject, int32_t nArgs, bool isConstructor) {
  _ddActionContext* caller = *context;
  _ddPlayer* player = caller->player;
  _MemoryIO* io = player->memoryIO;
  _ddActionContext* callee = dd_newActionContext(player, self);
  if (callee == nullptr) {
    dropValues(&caller->stack, nArgs);
    ddActionStack_push(&caller->stack, ddNullValue);
    return;
  }
  ddActionContext_setAction(callee, function->code.action);
  callee->parent = caller;
  // Replaces the prototype set by ddActionContext_init. It is null except for super calls, and
  // callSuper then falls back to the target's prototype.
  callee->superObject = superObject;
  callee->isConstructor = isConstructor ? 1 : 0;
  *context = callee;

  _ddActionArray* arguments =
      function->needsArguments != 0 ? dd_newActionArray_size(nArgs, player) : nullptr;
  // Pops all arguments, the first one first, so i is also the parameter index. For two parameters
  // and three arguments the third reaches only the arguments array; a parameter without an
  // argument gets no local.
  for (int32_t i = 0; i < nArgs; ++i) {
    _ddActionValue argument = ddActionStack_pop(&caller->stack);
    if (arguments != nullptr) ddActionArray_setMember(arguments, i, argument);
    if (i < function->nArgs && function->paramNames[i] != nullptr)
      ddActionContext_addLocal(callee, io->loggedStrdup(function->paramNames[i], io), argument);
    ddActionValue_release(argument, io);
  }
  if (arguments != nullptr) {
    _ddActionClasses* classes = player->actionClasses;
    // Gives the code a way to call itself through arguments.callee, even when the function has no
    // name.
    ddActionObject_setProperty(callee, &arguments->head, io->loggedStrdup("callee", io),
                               dd_newActionValue_function(function), classes);
    ddActionContext_addLocal_flags(callee, io->loggedStrdup("arguments", io),
                                   dd_newActionValue_object(&arguments->head), ACTIONHASH_HIDDEN);
    // The local keeps its own copy of the value, so the reference from creation is given up here.
    ddActionObject_release(&arguments->head);
  }
}

}  // namespace

// In each case the nArgs arguments are replaced by one result, at once or when the callee returns.
// The super object and the constructor flag matter only to script functions.
void ddActionFunction_call(_ddActionFunction* function, _ddActionObject* self,
                           _ddActionContext** context, _ddActionObject* superObject,
                           int32_t nArgs, bool isConstructor) {
  _ddActionContext* caller = *context;
  if (function == nullptr) {
    dropValues(&caller->stack, nArgs);
    ddActionStack_push(&caller->stack, ddNullValue);
  } else if (function->kind == ACTIONFUNC_BYTECODE) {
    callScript(function, self, context, superObject, nArgs, isConstructor);
  } else {
    callNative(function, self, caller, nArgs);
  }
}

// A constructor's result is its target, whatever the code left on the stack. When the outermost
// context returns, *context becomes null and the result is released.
void ddActionContext_return(_ddActionContext** context) {
  _ddActionContext* returning = *context;
  _ddActionValue result = returning->isConstructor != 0
                              ? dd_newActionValue_object(ddActionObject_retain(returning->target))
                              : ddActionStack_pop(&returning->stack);
  _ddActionContext* parent = returning->parent;
  *context = parent;
  // A with-block's context ends where its parent already stands; only a
  // function call hands its result back.
  if (parent != nullptr && returning->pc != parent->pc)
    ddActionStack_pushOwned(&parent->stack, result);
  else
    ddActionValue_release(result, returning->player->memoryIO);
  // Comes last, because destroying the context clears its stack and releases the target that the
  // result was taken from.
  dd_destroyActionContext(returning);
}

namespace {

// Calls function with its arguments on context's stack and runs it to its
// end; the contexts made go, the result (owned) is handed back.
_ddActionValue callToEnd(_ddPlayer* player, _ddActionFunction* function, _ddActionObject* self,
                         _ddActionContext* context, int32_t nArgs, bool isConstructor) {
  // Works on the local copy of the pointer. After a script function returns, the original context
  // is current again with the result on its stack; it has no code of its own, so the loop ends
  // there and pops that result.
  ddActionFunction_call(function, self, &context, nullptr, nArgs, isConstructor);
  _ddActionValue result = function->kind == ACTIONFUNC_BYTECODE ? ddActionContext_execute(player, &context)
                                                                : ddActionStack_pop(&context->stack);
  // This includes the context passed in, so callers must not use or destroy it afterwards.
  destroyContextChain(context);
  return result;
}

}  // namespace

// The function is borrowed; a context that cannot be made leaves the object as it was.
void ddActionObject_construct(_ddPlayer* player, _ddActionFunction* function, _ddActionObject* object) {
  _ddActionContext* context = dd_newActionContext(player, object);
  if (context == nullptr) return;
  ddActionValue_release(callToEnd(player, function, object, context, 0, true), player->memoryIO);
}

_ddActionValue ddActionObject_runMethod(_ddPlayer* player, _ddActionObject* object,
                                        const char* name, int32_t nArgs,
                                        const _ddActionValue* arguments) {
  _ddActionContext* context = dd_newActionContext(player, object);
  if (context == nullptr) return ddNullValue;
  _ddActionFunction* function = ddActionValue_getFunctionValue(
      ddActionObject_getProperty(context, object, name, player->actionClasses));
  if (function == nullptr) {
    // callToEnd is not reached on this path, so the context has to be destroyed here.
    dd_destroyActionContext(context);
    return ddNullValue;
  }
  _MemoryIO* io = player->memoryIO;
  // Pushed from last to first so that the first argument ends on top. Copies are needed because
  // the call consumes its arguments while the caller keeps its own.
  for (int32_t i = nArgs; i-- > 0;)
    ddActionStack_pushOwned(&context->stack, ddActionValue_copy(arguments[i], io));
  _ddActionValue result = callToEnd(player, function, object, context, nArgs, false);
  ddActionObject_release(&function->head);
  return result;
}
