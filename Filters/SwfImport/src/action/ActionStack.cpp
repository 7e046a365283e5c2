// The value stack of an execution context, grown in steps of 16 values.

#include "action/ActionStack.h"

#include "player/MemoryIO.h"

namespace {

constexpr int32_t growthStep = 16;

}  // namespace

void ddActionStack_init(_ddActionStack* stack, _MemoryIO* io) {
  *stack = _ddActionStack{0, 0, nullptr, io};
}

void ddActionStack_push(_ddActionStack* stack, _ddActionValue value) {
  ddActionValue_retain(value);
  ddActionStack_pushOwned(stack, value);
}

void ddActionStack_pushOwned(_ddActionStack* stack, _ddActionValue value) {
  if (stack->count == stack->capacity) {
    _MemoryIO* io = stack->memoryIO;
    int32_t capacity = stack->capacity + growthStep;
    void* values = io->loggedRealloc(
        stack->values, static_cast<unsigned>(capacity) * sizeof(_ddActionValue), io);
    if (values == nullptr) {
      // The stack cannot take the value, so it cannot hold its ownership.
      ddActionValue_release(value, io);
      return;
    }
    stack->values = static_cast<_ddActionValue*>(values);
    stack->capacity = capacity;
  }
  stack->values[stack->count++] = value;
}

_ddActionValue ddActionStack_pop(_ddActionStack* stack) {
  if (stack->count == 0) return ddNullValue;
  return stack->values[--stack->count];
}

_ddActionValue ddActionStack_top(const _ddActionStack* stack) {
  if (stack->count == 0) return ddNullValue;
  return stack->values[stack->count - 1];
}

void ddActionStack_clear(_ddActionStack* stack) {
  if (stack->values != nullptr) stack->memoryIO->loggedFree(stack->values, stack->memoryIO);
  stack->values = nullptr;
  stack->count = 0;
  stack->capacity = 0;
}
