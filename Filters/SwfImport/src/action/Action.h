// Decoded script code: a block is an array of instruction records, and the
// blocks of one frame are chained. Branch and block offsets are counted in
// instructions, relative to the instruction after the one that holds them.
#pragma once

#include "action/ActionValue.h"

#include <cstdint>

struct _ddActionOpcode {
  uint32_t op;      // 0 ends the block
  uint8_t byteArg;  // register, skip count or play flag, by instruction
  char* str;        // text operand, owned, may be null
  _ddActionValue value;  // literal operand, owned
};

struct _ddAction {
  _ddAction* next;  // the block that runs after this one; owned
  _ddActionOpcode* opcodes;  // owned
  int32_t nOpcodes;
  char** constants;  // the constant pool the block was resolved with
  int32_t nConstants;
};

// An empty block, or null.
_ddAction* dd_newAction(_MemoryIO* io);
// Appends a zeroed instruction and answers it. Null action or memory list,
// or no memory: null. Earlier instruction pointers may move.
_ddActionOpcode* ddAction_newOpcode(_ddAction* action, _MemoryIO* io);
// Destroys the block and every block chained behind it: instructions,
// constant pool and record. Null: nothing.
void dd_destroyAction(_ddAction* action, _MemoryIO* io);
void dd_destroyActionOpcode(_ddActionOpcode* opcode, _MemoryIO* io);
