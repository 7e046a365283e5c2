// Reading a run of positions from a list kept in blocks of 4096 positions,
// as the item collections keep their item IDs and the multi-catalog
// collections their item identifiers: which blocks the run covers and which
// part of each it takes. A block shorter than 4096 holds the end of the
// list, so no block after it is read; a run beyond the last position ends
// there.
//
// CPositionBlocks keeps the blocks a collection fetched until its list
// changes. Its owner's lock guards it, and a missing block is fetched with
// that lock let go: the fetch asks a component, whose answer may need a
// thread that meanwhile waits for the lock (a transport thread delivering a
// notice of a change to the list, which forgets the blocks under it). A
// block fetched across such a change serves the read that fetched it and
// is not kept.

#ifndef C_POSITION_BLOCKS_H
#define C_POSITION_BLOCKS_H

#include <algorithm>
#include <climits>
#include <memory>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CStdMap.h"
#include "CStdSupport.h"
#include "CStdVector.h"

constexpr unsigned kPositionBlockSize = 4096;

// Appends to `out` the entries at the positions `start` to
// `start + count - 1` that exist. `block(number, &entries)` hands out the
// entries of the block `number` (positions number × 4096 on), which stay
// its own until the next call of `block` or the end of the read; 0 when it
// fails, and then the read stops with 0.
template <class T, class Block>
int readPositionBlocks(unsigned start, unsigned count, Block block, CStdVector<T>* out) {
  if (count == 0) return 1;
  const unsigned last = count - 1 > UINT_MAX - start ? UINT_MAX : start + (count - 1);
  const unsigned firstBlock = start / kPositionBlockSize;
  const unsigned lastBlock = last / kPositionBlockSize;
  for (unsigned number = firstBlock; number <= lastBlock; ++number) {
    const CStdVector<T>* entries = nullptr;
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

template <class T>
class CPositionBlocks {
 public:
  typedef std::shared_ptr<const CStdVector<T>> tBlock;

  CPositionBlocks() = default;
  CPositionBlocks(const CPositionBlocks&) = delete;
  CPositionBlocks& operator=(const CPositionBlocks&) = delete;

  // Forgets every block; one being fetched meanwhile is not kept.
  // REQUIRES: the owner's lock is held.
  void clear_locked() {
    m_blocks.clear();
    ++m_clears;
  }

  // The block `number` when it is kept, else null.
  // REQUIRES: the owner's lock is held.
  tBlock find_locked(unsigned number) const {
    tBlock block;
    return m_blocks.get(number, &block) ? block : nullptr;
  }

  // Whether a kept block holds `entry`, and the position it holds it at.
  // REQUIRES: the owner's lock is held.
  bool position_locked(const T& entry, unsigned* position) const {
    typename CStdMap<unsigned, tBlock>::CIterator it;
    m_blocks.iterator(&it);
    unsigned number = 0;
    tBlock block;
    while (it.next(&number, &block)) {
      int index = -1;
      if (block->indexOf(entry, &index) && index >= 0) {
        *position = number * kPositionBlockSize + unsigned(index);
        return true;
      }
    }
    return false;
  }

  // The block `number`: the one kept, or one that `fetch(first, &entries)`
  // fills with the entries from position `first` on (its 1, or 0 when it
  // fails), called with `lock` let go and kept unless the blocks were
  // forgotten meanwhile. 1, or 0 with the fetch's error (1002 when no
  // memory was left for the block).
  // REQUIRES: `lock` guards these blocks and is not held by this thread.
  template <class Fetch>
  int block(CCthRecursiveLock& lock, unsigned number, Fetch fetch, tBlock* out) {
    unsigned clears = 0;
    {
      CCthLockGuard<CCthRecursiveLock> guard(lock);
      if (!guard.locked()) return 0;
      if (m_blocks.get(number, out)) return 1;
      clears = m_clears;
    }
    std::shared_ptr<CStdVector<T>> fetched;
    if (!stdGuarded([&] {
          fetched = std::make_shared<CStdVector<T>>();
          return 1;
        }) ||
        !fetch(number * kPositionBlockSize, fetched.get())) {
      return 0;
    }
    *out = fetched;
    CCthLockGuard<CCthRecursiveLock> guard(lock);
    // A block that cannot be kept still answers this read.
    if (guard.locked() && clears == m_clears && !m_blocks.contains(number)) m_blocks.put(number, *out);
    return 1;
  }

  // readPositionBlocks over these blocks, each as block() hands it out.
  // REQUIRES: as block().
  template <class Fetch>
  int read(CCthRecursiveLock& lock, unsigned start, unsigned count, Fetch fetch, CStdVector<T>* out) {
    tBlock held;
    return readPositionBlocks(
        start, count,
        [&](unsigned number, const CStdVector<T>** entries) {
          if (!block(lock, number, fetch, &held)) return 0;
          *entries = held.get();
          return 1;
        },
        out);
  }

 private:
  CStdMap<unsigned, tBlock> m_blocks;
  // How often the blocks were forgotten.
  unsigned m_clears = 0;
};

#endif  // C_POSITION_BLOCKS_H
