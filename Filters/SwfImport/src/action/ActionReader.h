// The action records of a movie (frame actions, init actions, button
// conditions, clip events, function bodies) decoded once into the blocks
// the script engine runs. Records are read through the reader's bounded
// bytes: no record can read past its declared payload or the block, a
// record cut by the block's end is read as far as it goes, and a branch
// that lands on no record start falls through.
#pragma once

#include <cstdint>

struct _ddReader;
struct _ddAction;
struct _ddActionOpcodeList;

// The next length bytes of the reader as one block; null when length is
// below 1 or memory runs out.
_ddAction* readAction(_ddReader* reader, int64_t length);
// The length bytes at data as one block (the reader's position and bytes
// are kept); null when memory runs out.
_ddAction* readActionBlock(_ddReader* reader, const unsigned char* data, uint64_t length);
// Decodes the record at the reader's position into list and moves past it;
// false when memory runs out.
bool readActionOp(_ddReader* reader, _ddActionOpcodeList* list);
