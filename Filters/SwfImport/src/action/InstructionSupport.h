// What the instruction families share: popping operands as values, texts
// and integers, pushing results the instruction owns, and the families'
// entry points. Each family answers whether the code was one of its own.
#pragma once

#include "action/Action.h"
#include "action/ActionContext.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

inline _MemoryIO* ddInstruction_memory(const _ddActionContext* context) { return context->player->memoryIO; }

// The text of the popped value; null when the memory list could not hold
// it, which every user reads as no name at all.
inline char* ddInstruction_popText(_ddActionContext* context) {
  return ddActionValue_getStringValue_release(context, ddActionContext_popValue(context),
                                              ddInstruction_memory(context));
}

inline int32_t ddInstruction_popInt(_ddActionContext* context) {
  _ddActionValue value = ddActionContext_popValue(context);
  int32_t n = ddActionValue_getIntValue(value);
  ddActionValue_release(value, ddInstruction_memory(context));
  return n;
}

inline void ddInstruction_freeText(_MemoryIO* io, char* text) {
  if (text != nullptr) io->loggedFree(text, io);
}

inline void ddInstruction_push(_ddActionContext* context, _ddActionValue owned) {
  ddActionStack_pushOwned(&context->stack, owned);
}

inline _ddActionValue ddInstruction_boolean(bool value) { return value ? ddTrueValue : ddFalseValue; }

// A count of values to take from the stack: never negative, never more than
// the stack holds (what lies below the stack reads as null anyway, and a
// damaged count must not spin for two thousand million steps).
inline int32_t ddInstruction_boundedCount(const _ddActionContext* context, int32_t n) {
  return n < 0 ? 0 : n > context->stack.count ? context->stack.count : n;
}

// The C remainder; a zero divisor, and the one quotient that does not fit
// in 32 bits, give 0.
inline int32_t ddInstruction_remainder(int32_t dividend, int32_t divisor) {
  return divisor == 0 || divisor == -1 ? 0 : dividend % divisor;
}

bool ddInstruction_arithmetic(_ddActionContext* context, const _ddActionOpcode* opcode);
bool ddInstruction_fusedLiteral(_ddActionContext* context, const _ddActionOpcode* opcode);
bool ddInstruction_call(_ddActionContext** context, const _ddActionOpcode* opcode);
bool ddInstruction_member(_ddActionContext* context, const _ddActionOpcode* opcode);
bool ddInstruction_clip(_ddActionContext* context, const _ddActionOpcode* opcode);
