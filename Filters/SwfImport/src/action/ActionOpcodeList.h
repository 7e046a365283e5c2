// The reader's working form of one action block: the records of the block
// decoded one by one, with their byte offsets, before branches are
// resolved and the records are recoded into the instructions the engine
// runs.
#pragma once

#include <cstdint>

#include "action/ActionValue.h"

struct _MemoryIO;
struct _ddAction;

struct _ddActionRecord {
  uint32_t op;  // the action code; 0xC1 and 0xC2 for the items of a Push
  uint8_t byteArg;
  char* str;             // owned, may be null
  _ddActionValue value;  // owned
  uint64_t offset;       // where the record starts; a Push's items count up from it
  bool isTarget;         // some branch lands here
  // The list index a branch lands on (the record count for the block's
  // end), or -1 when its target is no record start.
  int32_t target;
};

struct _ddActionOpcodeList {
  _ddActionRecord* records;  // logged
  int32_t count;
  // The strings of the last constant pool met, borrowed from the reader,
  // which frees them; shared with nested function bodies.
  char** pool;
  int32_t poolCount;
  uint64_t end;         // the offset just past the block
  bool usesArguments;   // a pushed string is "arguments", case ignored
  int depth;            // of function bodies around the block
};

// Appends a zeroed record (no target) and answers it; null when memory
// runs out. Earlier record pointers may move.
_ddActionRecord* addOpcode(_ddActionOpcodeList* list, _MemoryIO* io);
// Frees what the records still own and the record array.
void ddActionOpcodeList_clear(_ddActionOpcodeList* list, _MemoryIO* io);

// Resolves the byte offsets of Jump, If, With and BranchIfFalse records to
// list indices, marking the records they land on; a branch to the block's
// end offset resolves to the end.
void fixJumps(_ddActionOpcodeList* list);
// The instructions of the list, with pushes fused into the instructions
// that consume them and branches counted in instructions; the records give
// up what they owned. Null when memory runs out.
_ddAction* recodeAction(_ddActionOpcodeList* list, _MemoryIO* io);
