// Blocks of decoded instructions and their ownership.

#include "action/Action.h"

#include "player/MemoryIO.h"

_ddAction* dd_newAction(_MemoryIO* io) {
  auto* action = static_cast<_ddAction*>(io->loggedMalloc(sizeof(_ddAction), io));
  if (action != nullptr) *action = _ddAction{};
  return action;
}

_ddActionOpcode* ddAction_newOpcode(_ddAction* action, _MemoryIO* io) {
  if (action == nullptr || io == nullptr) return nullptr;
  void* opcodes = io->loggedRealloc(
      action->opcodes, static_cast<unsigned>(action->nOpcodes + 1) * sizeof(_ddActionOpcode), io);
  if (opcodes == nullptr) return nullptr;
  action->opcodes = static_cast<_ddActionOpcode*>(opcodes);
  _ddActionOpcode* opcode = &action->opcodes[action->nOpcodes++];
  *opcode = _ddActionOpcode{0, 0, nullptr, ddNullValue};
  return opcode;
}

void dd_destroyActionOpcode(_ddActionOpcode* opcode, _MemoryIO* io) {
  if (opcode->str != nullptr) io->loggedFree(opcode->str, io);
  opcode->str = nullptr;
  ddActionValue_release(opcode->value, io);
  opcode->value = ddNullValue;
}

void dd_destroyAction(_ddAction* action, _MemoryIO* io) {
  // Iterative, so that a long chain of blocks cannot exhaust the C stack.
  while (action != nullptr) {
    _ddAction* next = action->next;
    for (int32_t i = 0; i < action->nOpcodes; ++i) dd_destroyActionOpcode(&action->opcodes[i], io);
    if (action->opcodes != nullptr) io->loggedFree(action->opcodes, io);
    for (int32_t i = 0; i < action->nConstants; ++i) io->loggedFree(action->constants[i], io);
    if (action->constants != nullptr) io->loggedFree(action->constants, io);
    io->loggedFree(action, io);
    action = next;
  }
}
