// The item index of a big pack: where each item starts and, in a record
// pack, the position of the first item under each key, carried by the
// pack's handle (ommMemoryInternal.h) so that finding an item by key or by
// position costs the same whatever the pack's size, and building or
// reading a whole pack costs time in proportion to its items. The bytes
// are not changed by it. Not exported.
//
// Only packs of at least kupkIndexedItems items get one; smaller packs are
// walked. The pack functions keep it in step: an append extends it, other
// changes of the items drop it, and so does a resize by anyone else. It is
// not used while the pack is locked, and after a lock (ommSetHdlLock) it
// is checked by a walk against the items before it serves again. Before
// each use it is checked against the pack's size, type word and count, and
// the item it names against the key asked for; a mismatch drops it and the
// caller walks the items. The index is made by a walk of all items, so a
// pack whose items do not all lie within it never gets one: its damage is
// reported by the walk of the caller as before. Threads that only read a
// pack may use its index together, as they may read its bytes together.

#ifndef UPK_PACK_INDEX_H
#define UPK_PACK_INDEX_H

#include "upkItems.h"

constexpr u32 kupkIndexedItems = 64;

// The first item under `key` of a record pack: 1 found, 0 absent, -1 when
// the pack has no usable index (the caller walks). REQUIRES: a record pack.
int upkIndexFindKey(unsigned char** pack, u32 key, upkItem* item);
// The item at `index` (below the count) of a record or list pack: 1, or -1
// when the pack has no usable index. REQUIRES: a pack of that kind.
int upkIndexFindPosition(unsigned char** pack, u32 index, bool record, upkItem* item);
// After an item was appended at body offset `offset` (its count already
// raised), by a pack whose size before was `sizeBefore`: the index follows.
void upkIndexNoteAppended(unsigned char** pack, u32 sizeBefore, u32 offset, u32 key);
// After any other change of the items: the index goes.
void upkIndexDrop(unsigned char** pack);

#endif  // UPK_PACK_INDEX_H
