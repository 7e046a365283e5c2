// Reading a run of positions from a list kept in blocks of 4096 positions,
// as the item collections keep their item IDs and the multi-catalog
// collections their item identifiers: which blocks the run covers and which
// part of each it takes. A block shorter than 4096 holds the end of the
// list, so no block after it is read; a run beyond the last position ends
// there.

#ifndef POSITION_BLOCKS_H
#define POSITION_BLOCKS_H

#include <algorithm>
#include <climits>

#include "CStdVector.h"

constexpr unsigned kPositionBlockSize = 4096;

// Appends to `out` the entries at the positions `start` to
// `start + count - 1` that exist. `block(number, &entries)` hands out the
// entries of the block `number` (positions number × 4096 on), which stay
// its own; 0 when it fails, and then the read stops with 0.
template <class T, class Block>
int readPositionBlocks(unsigned start, unsigned count, Block block, CStdVector<T>* out) {
  if (count == 0) return 1;
  const unsigned last = count - 1 > UINT_MAX - start ? UINT_MAX : start + (count - 1);
  const unsigned firstBlock = start / kPositionBlockSize;
  const unsigned lastBlock = last / kPositionBlockSize;
  for (unsigned number = firstBlock; number <= lastBlock; ++number) {
    CStdVector<T>* entries = nullptr;
    if (!block(number, &entries)) return 0;
    const unsigned size = entries->size();
    const unsigned from = number == firstBlock ? start % kPositionBlockSize : 0;
    const unsigned end = number == lastBlock ? last % kPositionBlockSize + 1 : kPositionBlockSize;
    const unsigned offset = std::min(from, size);
    if (!out->addAll(*entries, offset, std::min(end, size) - offset)) return 0;
    if (size < kPositionBlockSize) break;
  }
  return 1;
}

#endif  // POSITION_BLOCKS_H
