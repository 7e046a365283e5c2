// The instructions this engine performs: the stack, branch, comparison,
// variable, call, return, with and trace instructions. Every other code is reported as not
// implemented and does nothing else.

#include "action/BytecodeAction.h"

#include "action/Action.h"
#include "action/ActionCompare.h"
#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/ActionObject.h"
#include "action/ActionVariables.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

#include <cstring>
#include <strings.h>

namespace {

enum : uint32_t {
  opEquals = 0x0E,
  opLess = 0x0F,
  opStringEquals = 0x13,
  opPop = 0x17,
  opGetVariable = 0x1C,
  opSetVariable = 0x1D,
  opTrace = 0x26,
  opStringLess = 0x29,
  opDefineLocal = 0x3C,
  opCallFunction = 0x3D,
  opLess2 = 0x48,
  opEquals2 = 0x49,
  opStrictEquals = 0x66,
  opGreater = 0x67,
  opWith = 0x94,
  opJump = 0x99,
  opIf = 0x9D,
  opPushValue = 0xC1,
};

_MemoryIO* memoryOf(const _ddPlayer* player) { return player->memoryIO; }

// The text of the popped value; null when the memory list could not hold
// it, which every user reads as no name at all.
char* popText(_ddActionContext* context) {
  return ddActionValue_getStringValue_release(context, ddActionContext_popValue(context),
                                              memoryOf(context->player));
}

void freeText(_MemoryIO* io, char* text) {
  if (text != nullptr) io->loggedFree(text, io);
}

// Moves pc by an offset counted from the next instruction, kept within the
// context's code so that a bad offset from a damaged movie ends the block
// instead of leaving it.
void branch(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _ddActionOpcode* start = context->action != nullptr ? context->action->opcodes : context->pc;
  int64_t target = (context->pc - start) + ddActionValue_getIntValue(opcode->value);
  int64_t last = context->end - start;
  context->pc = start + (target < 0 ? 0 : target > last ? last : target);
}

void with(_ddActionContext** context, const _ddActionOpcode* opcode) {
  _ddActionContext* outer = *context;
  _ddActionValue popped = ddActionContext_popValue(outer);
  _ddActionObject* object = ddActionValue_getObjectValue(popped, outer->player);
  ddActionValue_release(popped, memoryOf(outer->player));
  _ddActionOpcode* blockStart = outer->pc;
  int64_t length = ddActionValue_getIntValue(opcode->value);
  int64_t left = outer->end - blockStart;
  _ddActionOpcode* blockEnd = blockStart + (length < 0 ? 0 : length > left ? left : length);
  outer->pc = blockEnd;
  ddActionContext_pushValueContext(context, object);
  ddActionObject_release(object);  // the block's context holds its own
  if (*context == outer) return;
  (*context)->pc = blockStart;
  (*context)->end = blockEnd;
}

// DefineLocal and SetVariable: pop A (the value) and B (the name). A local
// goes to the context's locals when the context was called (the outermost
// level has none); a variable name holding '/' or ':' is a path. Any other
// name is set on the target.
void storeVariable(_ddActionContext* context, bool asLocal) {
  _ddActionValue value = ddActionContext_popValue(context);
  char* name = popText(context);
  if (asLocal && context->parent != nullptr)
    ddActionContext_addLocal(context, name, value);
  else if (!asLocal && name != nullptr && std::strpbrk(name, "/:") != nullptr)
    setSlashPath(context, name, value);
  else
    ddActionObject_setProperty(context, context->target, name, value,
                               context->player->actionClasses);
  ddActionValue_release(value, memoryOf(context->player));
}

void getVariable(_ddActionContext* context) {
  _MemoryIO* io = memoryOf(context->player);
  char* name = popText(context);
  ddActionStack_pushOwned(&context->stack,
                          ddActionValue_copy(ddActionContext_getVariable(context, name), io));
  freeText(io, name);
}

void callSuper(_ddActionContext** context, int32_t nArgs) {
  _ddActionContext* caller = *context;
  _ddActionObject* start =
      caller->superObject != nullptr ? caller->superObject : ddActionObject_getPrototype(caller->target);
  _ddActionObject* proto = ddActionObject_getPrototype(start);
  if (proto == nullptr) {
    ddActionFunction_call(nullptr, nullptr, context, nullptr, nArgs, false);
    return;
  }
  _ddActionValue constructor = ddActionHash_findValue(proto->properties, "constructor");
  _ddActionFunction* function = ddActionValue_getFunctionValue(constructor);
  ddActionFunction_call(function, caller->target, context, proto, nArgs, true);
  if (function != nullptr) ddActionObject_release(&function->head);
}

void callFunction(_ddActionContext** context) {
  _ddActionContext* caller = *context;
  _MemoryIO* io = memoryOf(caller->player);
  char* name = popText(caller);
  _ddActionValue count = ddActionContext_popValue(caller);
  int32_t nArgs = ddActionValue_getIntValue(count);
  ddActionValue_release(count, io);
  if (nArgs < 0) nArgs = 0;
  if (name != nullptr && strcasecmp(name, "super") == 0) {
    callSuper(context, nArgs);
  } else {
    _ddActionFunction* function = ddActionObject_getFunctionNamed(caller->target, name,
                                                                  caller->player->actionClasses);
    if (function == nullptr)
      io->warningFunc("Couldn't find function \"%s\"", name != nullptr ? name : "");
    ddActionFunction_call(function, caller->target, context, nullptr, nArgs, false);
    if (function != nullptr) ddActionObject_release(&function->head);
  }
  freeText(io, name);
}

// Pops A, then B, and pushes compare(A, B).
template <typename Compare>
void compareTop(_ddActionContext* context, Compare compare) {
  _MemoryIO* io = memoryOf(context->player);
  _ddActionValue a = ddActionContext_popValue(context);
  _ddActionValue b = ddActionContext_popValue(context);
  _ddActionValue result = compare(context, a, b);
  ddActionValue_release(a, io);
  ddActionValue_release(b, io);
  ddActionStack_pushOwned(&context->stack, result);
}

_ddActionValue booleanValue(bool value) { return value ? ddTrueValue : ddFalseValue; }

// The comparison instructions; false when op is none of them.
bool compareInstruction(_ddActionContext* context, uint32_t op) {
  using Context = _ddActionContext*;
  using Value = _ddActionValue;
  switch (op) {
    case opEquals:
      compareTop(context, [](Context, Value a, Value b) {
        return booleanValue(ddActionValue_numberEquals(a, b));
      });
      return true;
    case opLess:
      compareTop(context, [](Context, Value a, Value b) {
        return booleanValue(ddActionValue_numberLess(a, b));
      });
      return true;
    case opStringEquals:
      compareTop(context, [](Context c, Value a, Value b) {
        return booleanValue(ddActionValue_textEquals(c, a, b));
      });
      return true;
    case opStringLess:
      compareTop(context, [](Context c, Value a, Value b) {
        return booleanValue(ddActionValue_textLess(c, a, b));
      });
      return true;
    case opLess2:
      compareTop(context, action_newLessThan);
      return true;
    case opGreater:
      compareTop(context, action_newGreaterThan);
      return true;
    case opEquals2:
      compareTop(context, action_newEqual);
      return true;
    case opStrictEquals:
      compareTop(context, [](Context, Value a, Value b) {
        return booleanValue(ddActionValue_strictEquals(a, b));
      });
      return true;
    default:
      return false;
  }
}

void trace(_ddActionContext* context) {
  _ddPlayer* player = context->player;
  char* text = popText(context);
  if (player->traceFunc != nullptr && text != nullptr) player->traceFunc(text, player->traceData);
  freeText(memoryOf(player), text);
}

}  // namespace

void dd_doBytecodeAction(_ddPlayer* player, _ddActionContext** context, _ddActionOpcode* opcode) {
  _ddActionContext* current = *context;
  _MemoryIO* io = memoryOf(player);
  switch (opcode->op) {
    case ddActionReturnCode:
      ddActionContext_return(context);
      break;
    case opWith:
      with(context, opcode);
      break;
    case opPushValue:
      ddActionStack_pushOwned(&current->stack, ddActionValue_copy(opcode->value, io));
      break;
    case opPop:
      ddActionValue_release(ddActionContext_popValue(current), io);
      break;
    case opJump:
      branch(current, opcode);
      break;
    case opIf: {
      _ddActionValue condition = ddActionContext_popValue(current);
      if (ddActionValue_getBooleanValue(condition)) branch(current, opcode);
      ddActionValue_release(condition, io);
      break;
    }
    case opGetVariable:
      getVariable(current);
      break;
    case opSetVariable:
      storeVariable(current, false);
      break;
    case opDefineLocal:
      storeVariable(current, true);
      break;
    case opCallFunction:
      callFunction(context);
      break;
    case opTrace:
      trace(current);
      break;
    default:
      if (!compareInstruction(current, opcode->op))
        io->warningFunc("byte action %02x not implemented", opcode->op);
      break;
  }
}
