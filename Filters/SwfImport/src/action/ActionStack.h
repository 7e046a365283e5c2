// The value stack of an execution context. The stack owns what it holds: a
// pushed object or function is retained, a pushed string's text moves in.
#pragma once

#include "action/ActionValue.h"

#include <cstdint>

struct _ddActionStack {
  int32_t count;
  int32_t capacity;
  _ddActionValue* values;
  _MemoryIO* memoryIO;
};

void ddActionStack_init(_ddActionStack* stack, _MemoryIO* io);
// Grows a full stack by 16 values. An object or function is retained; a
// string's text moves into the stack.
void ddActionStack_push(_ddActionStack* stack, _ddActionValue value);
// Hands a value the caller owns to the stack, object reference included.
void ddActionStack_pushOwned(_ddActionStack* stack, _ddActionValue value);
// The top value with the stack's ownership; the null value when empty.
_ddActionValue ddActionStack_pop(_ddActionStack* stack);
// The top value, borrowed; the null value when empty.
_ddActionValue ddActionStack_top(const _ddActionStack* stack);
// Frees the array; values still on it are not released (the memory list
// reclaims them with the player).
void ddActionStack_clear(_ddActionStack* stack);
