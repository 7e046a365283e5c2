// The dispatch of one decoded instruction, and the instructions of the
// stack, control flow and variables. The families of arithmetic, literal
// fusions, calls, members and clips each answer for their own codes; what
// no family takes is either a known instruction this player does not
// perform, reported by name, or an unknown code.

#include "action/BytecodeAction.h"

#include "action/ActionCompare.h"
#include "action/ActionObject.h"
#include "action/ActionVariables.h"
#include "action/InstructionSupport.h"

#include <cstring>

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
  opDefineLocal2 = 0x41,
  opLess2 = 0x48,
  opEquals2 = 0x49,
  opPushDuplicate = 0x4C,
  opStackSwap = 0x4D,
  opStrictEquals = 0x66,
  opGreater = 0x67,
  opWith = 0x94,
  opJump = 0x99,
  opIf = 0x9D,
  opGetVariableNamed = 0xA0,
  opSetVariableNamed = 0xA1,
  opDefineLocal2Named = 0xA5,
  opDefineLocalNamed = 0xA6,
  opPushValue = 0xC1,
  opBranchIfFalse = 0xC3,
};

// Moves pc by an offset counted from the next instruction, kept within the
// context's code so that a bad offset from a damaged movie ends the block
// instead of leaving it.
void branch(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _ddActionOpcode* start = context->action != nullptr ? context->action->opcodes : context->pc;
  int64_t target = (context->pc - start) + ddActionValue_getIntValue(opcode->value);
  int64_t last = context->end - start;
  context->pc = start + (target < 0 ? 0 : target > last ? last : target);
}

void branchIf(_ddActionContext* context, const _ddActionOpcode* opcode, bool when) {
  _ddActionValue condition = ddActionContext_popValue(context);
  if (ddActionValue_getBooleanValue(condition) == when) branch(context, opcode);
  ddActionValue_release(condition, ddInstruction_memory(context));
}

void with(_ddActionContext** context, const _ddActionOpcode* opcode) {
  _ddActionContext* outer = *context;
  _ddActionValue popped = ddActionContext_popValue(outer);
  _ddActionObject* object = ddActionValue_getObjectValue(popped, outer->player);
  ddActionValue_release(popped, ddInstruction_memory(outer));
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

// A copy of the instruction's text, or null.
char* literalName(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _MemoryIO* io = ddInstruction_memory(context);
  return opcode->str != nullptr ? io->loggedStrdup(opcode->str, io) : nullptr;
}

// DefineLocal and SetVariable of name (taken over) to value (borrowed). A
// local goes to the context's locals when the context was called (the
// outermost level has none); a variable name holding '/' or ':' is a path.
// Any other name is set on the target.
void storeVariable(_ddActionContext* context, char* name, _ddActionValue value, bool asLocal) {
  if (asLocal && context->parent != nullptr)
    ddActionContext_addLocal(context, name, value);
  else if (!asLocal && name != nullptr && std::strpbrk(name, "/:") != nullptr)
    setSlashPath(context, name, value);
  else
    ddActionObject_setProperty(context, context->target, name, value, context->player->actionClasses);
}

void storePopped(_ddActionContext* context, bool asLocal) {
  _ddActionValue value = ddActionContext_popValue(context);
  storeVariable(context, ddInstruction_popText(context), value, asLocal);
  ddActionValue_release(value, ddInstruction_memory(context));
}

// Takes name over.
void getVariable(_ddActionContext* context, char* name) {
  _MemoryIO* io = ddInstruction_memory(context);
  ddInstruction_push(context, ddActionValue_copy(ddActionContext_getVariable(context, name), io));
  ddInstruction_freeText(io, name);
}

// Pops A, then B, and pushes compare(A, B).
template <typename Compare>
void compareTop(_ddActionContext* context, Compare compare) {
  _MemoryIO* io = ddInstruction_memory(context);
  _ddActionValue a = ddActionContext_popValue(context);
  _ddActionValue b = ddActionContext_popValue(context);
  _ddActionValue result = compare(context, a, b);
  ddActionValue_release(a, io);
  ddActionValue_release(b, io);
  ddInstruction_push(context, result);
}

bool compareInstruction(_ddActionContext* context, uint32_t op) {
  using Context = _ddActionContext*;
  using Value = _ddActionValue;
  switch (op) {
    case opEquals:
      compareTop(context,
                 [](Context, Value a, Value b) { return ddInstruction_boolean(ddActionValue_numberEquals(a, b)); });
      return true;
    case opLess:
      compareTop(context,
                 [](Context, Value a, Value b) { return ddInstruction_boolean(ddActionValue_numberLess(a, b)); });
      return true;
    case opStringEquals:
      compareTop(context,
                 [](Context c, Value a, Value b) { return ddInstruction_boolean(ddActionValue_textEquals(c, a, b)); });
      return true;
    case opStringLess:
      compareTop(context,
                 [](Context c, Value a, Value b) { return ddInstruction_boolean(ddActionValue_textLess(c, a, b)); });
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
      compareTop(context,
                 [](Context, Value a, Value b) { return ddInstruction_boolean(ddActionValue_strictEquals(a, b)); });
      return true;
    default:
      return false;
  }
}

void trace(_ddActionContext* context) {
  _ddPlayer* player = context->player;
  char* text = ddInstruction_popText(context);
  if (player->traceFunc != nullptr && text != nullptr) player->traceFunc(text, player->traceData);
  ddInstruction_freeText(player->memoryIO, text);
}

void stackSwap(_ddActionContext* context) {
  _ddActionValue a = ddActionContext_popValue(context);
  _ddActionValue b = ddActionContext_popValue(context);
  ddInstruction_push(context, a);
  ddInstruction_push(context, b);
}

bool stackInstruction(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _MemoryIO* io = ddInstruction_memory(context);
  switch (opcode->op) {
    case opPushValue:
      ddInstruction_push(context, ddActionValue_copy(opcode->value, io));
      return true;
    case opPop:
      ddActionValue_release(ddActionContext_popValue(context), io);
      return true;
    case opPushDuplicate:
      ddInstruction_push(context, ddActionValue_copy(ddActionStack_top(&context->stack), io));
      return true;
    case opStackSwap:
      stackSwap(context);
      return true;
    case opJump:
      branch(context, opcode);
      return true;
    case opIf:
      branchIf(context, opcode, true);
      return true;
    case opBranchIfFalse:
      branchIf(context, opcode, false);
      return true;
    case opTrace:
      trace(context);
      return true;
    default:
      return false;
  }
}

bool variableInstruction(_ddActionContext* context, const _ddActionOpcode* opcode) {
  switch (opcode->op) {
    case opGetVariable:
      getVariable(context, ddInstruction_popText(context));
      return true;
    case opGetVariableNamed:
      getVariable(context, literalName(context, opcode));
      return true;
    case opSetVariable:
      storePopped(context, false);
      return true;
    case opSetVariableNamed:
      storeVariable(context, literalName(context, opcode), opcode->value, false);
      return true;
    case opDefineLocal:
      storePopped(context, true);
      return true;
    case opDefineLocalNamed:
      storeVariable(context, literalName(context, opcode), opcode->value, true);
      return true;
    case opDefineLocal2:
      storeVariable(context, ddInstruction_popText(context), ddUndefValue, true);
      return true;
    case opDefineLocal2Named:
      storeVariable(context, literalName(context, opcode), ddUndefValue, true);
      return true;
    default:
      return false;
  }
}

// Known instructions this player does not perform, by the name its
// warning gives.
const char* unperformed(uint32_t op) {
  switch (op) {
    case 0x2A:
      return "action ACTION_THROW not implemented";
    case 0x2B:
      return "action ACTION_CAST not implemented";
    case 0x2C:
      return "action ACTION_IMPLEMENTS not implemented";
    case 0x31:
      return "mbLength ation not implemented";
    case 0x35:
      return "mbSubstring action not implemented";
    case 0x36:
      return "mbOrd action not implemented";
    case 0x37:
      return "mbChr action not implemented";
    case 0x54:
      return "action ACTION_INSTANCEOF not implemented";
    case 0x68:
      return "action ACTION_STRINGGREATER not implemented";
    case 0x69:
      return "action ACTION_EXTENDS not implemented";
    case 0x88:
      return "unexpected declarenames op at runtime";
    case 0x8E:
      return "action ACTION_DEFINEFUNCTION2 not implemented";
    case 0x8F:
      return "action ACTION_TRY not implemented";
    case 0x96:
      return "unexpected PUSHDATA op at runtime";
    default:
      return nullptr;
  }
}

}  // namespace

void dd_doBytecodeAction(_ddPlayer* player, _ddActionContext** context, _ddActionOpcode* opcode) {
  _ddActionContext* current = *context;
  switch (opcode->op) {
    case 0x00:  // End: the loop ends the run before it gets here
      return;
    case ddActionReturnCode:
      ddActionContext_return(context);
      return;
    case opWith:
      with(context, opcode);
      return;
    default:
      break;
  }
  if (stackInstruction(current, opcode) || variableInstruction(current, opcode) ||
      compareInstruction(current, opcode->op) || ddInstruction_arithmetic(current, opcode) ||
      ddInstruction_fusedLiteral(current, opcode) || ddInstruction_member(current, opcode) ||
      ddInstruction_clip(current, opcode) || ddInstruction_call(context, opcode))
    return;
  if (const char* message = unperformed(opcode->op); message != nullptr)
    player->memoryIO->warningFunc("%s", message);
  else
    player->memoryIO->warningFunc("unknown byte action: %02x", opcode->op);
}
