// The bytes that make every LOOP of an MNG file run once, as libmng is
// handed the file: the first frame, which is all a decode shows, needs no
// later turn of a loop, while libmng runs the turns of a loop that draws
// nothing inside one display call, calling back nothing that could stop it.

#ifndef MNG_LOOP_PATCHES_H
#define MNG_LOOP_PATCHES_H

#include <vector>

#include "OrvanTypes.h"

class IDataStream;

// Bytes to lay over the file at `offset`.
struct tMngPatch {
  u64 offset;
  std::vector<u8> bytes;
};

// For each LOOP chunk of `stream` whose data hold an iteration count above
// one, the count set to one and the chunk's CRC made anew over its type and
// changed data; the loops before a chunk that does not read are among
// them. Empty for a file without such loops.
std::vector<tMngPatch> mngLoopPatches(IDataStream* stream);

// Lays the patches that fall in [position, position + count) over `buffer`,
// which holds those bytes of the file.
void mngApplyPatches(const std::vector<tMngPatch>& patches, u64 position, u8* buffer, u64 count);

#endif  // MNG_LOOP_PATCHES_H
