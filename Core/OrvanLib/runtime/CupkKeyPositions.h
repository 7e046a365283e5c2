// The position of the first item under each key of a record pack, for its
// item index (upkPackIndex.h): one flat table probed from a slot the key
// picks, so that adding a key costs no allocation of its own and the whole
// table is copied only when it doubles. Not exported.

#ifndef CUPK_KEY_POSITIONS_H
#define CUPK_KEY_POSITIONS_H

#include <cstddef>
#include <vector>

#include "OrvanTypes.h"

class CupkKeyPositions {
 public:
  // Room for `count` keys without growing. Throws std::bad_alloc.
  void reserve(u32 count);
  // Records `position` for `key` unless the key has a position already: the
  // first item under a key is the one found. Throws std::bad_alloc, leaving
  // the table as it was.
  void addFirst(u32 key, u32 position);
  // The position recorded for `key`; false when it has none.
  bool find(u32 key, u32* position) const;

 private:
  struct tSlot {
    u32 key;
    u32 position;  // kEmpty in a free slot
  };
  static constexpr u32 kEmpty = 0xFFFFFFFFu;

  // The slot holding `key`, or the free slot where it belongs.
  size_t slotFor(u32 key) const;
  // Moves every key into a table of `slotCount` slots (a power of two).
  void rehash(size_t slotCount);

  std::vector<tSlot> slots_;
  u32 used_ = 0;
};

#endif  // CUPK_KEY_POSITIONS_H
