// The item index of a big pack (upkPackIndex.h).

#include "upkPackIndex.h"

#include <new>
#include <vector>

#include "CupkKeyPositions.h"
#include "ommMemoryInternal.h"

namespace {

class CupkPackIndex : public ommHdlAttachment {
 public:
  // The pack as the index last saw it.
  u32 size = 0;
  u32 type = 0;
  u32 count = 0;
  u32 lockEpoch = 0;
  // Body offsets and (record packs) keys of the items, by position.
  std::vector<u32> offsets;
  std::vector<u32> keys;
  // Record packs: the position of the first item under each key.
  CupkKeyPositions firstByKey;

  bool sameShapeAs(unsigned char** pack) const {
    return ommGetHdlSize(pack) == size && upkLoadWord(*pack) == type &&
           upkLoadWord(*pack + kupkTypeWordSize) == count;
  }
};

bool isRecord(u32 type) { return type == kupkRecordType; }

// Whether the items lie where the index places them, under the same keys:
// a walk of all of them.
bool matchesItems(unsigned char** pack, const CupkPackIndex& index) {
  const bool record = isRecord(index.type);
  upkItemWalker walker(*pack + kupkTypeWordSize, index.size - kupkTypeWordSize, record);
  upkItem item;
  for (u32 i = 0; i < index.count; ++i) {
    if (!walker.next(&item) || item.offset != index.offsets[i] || (record && item.key != index.keys[i])) return false;
  }
  return true;
}

// Walks every item; null when one does not lie within the pack or memory
// runs out.
CupkPackIndex* build(unsigned char** pack) {
  const u32 size = ommGetHdlSize(pack);
  const u32 type = upkLoadWord(*pack);
  const bool record = isRecord(type);
  upkItemWalker walker(*pack + kupkTypeWordSize, size - kupkTypeWordSize, record);
  // A count the bytes cannot hold is damage, and no size to reserve.
  if (walker.count() > (size - kupkPackHeaderSize) / upkItemHeaderSize(record)) return nullptr;
  try {
    auto* index = new CupkPackIndex;
    index->size = size;
    index->type = type;
    index->count = walker.count();
    index->lockEpoch = ommGetHdlLockEpoch(pack);
    index->offsets.reserve(index->count);
    if (record) {
      index->keys.reserve(index->count);
      index->firstByKey.reserve(index->count);
    }
    upkItem item;
    for (u32 i = 0; i < index->count; ++i) {
      if (!walker.next(&item)) {
        delete index;
        return nullptr;
      }
      index->offsets.push_back(item.offset);
      if (record) {
        index->keys.push_back(item.key);
        index->firstByKey.addFirst(item.key, i);
      }
    }
    return index;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The pack's index, made when it has none or its index is out of step;
// null for a small or damaged pack, and for a locked one, whose bytes may
// change through the pointer it was locked for.
CupkPackIndex* indexOf(unsigned char** pack) {
  if (ommGetHdlSize(pack) < kupkPackHeaderSize || upkLoadWord(*pack + kupkTypeWordSize) < kupkIndexedItems ||
      ommGetHdlLock(pack)) {
    return nullptr;
  }
  auto* index = static_cast<CupkPackIndex*>(ommGetHdlAttachment(pack));
  if (index && index->sameShapeAs(pack)) {
    const u32 epoch = ommGetHdlLockEpoch(pack);
    if (__atomic_load_n(&index->lockEpoch, __ATOMIC_ACQUIRE) == epoch) return index;
    // Locked since, for reading as a rule: an index that still matches
    // serves on, also to other threads reading the pack meanwhile.
    if (matchesItems(pack, *index)) {
      __atomic_store_n(&index->lockEpoch, epoch, __ATOMIC_RELEASE);
      return index;
    }
  }
  CupkPackIndex* const built = build(pack);
  if (index || !built) {
    // Out of step, the bytes changed: whoever changed them has the pack
    // to itself.
    ommSetHdlAttachment(pack, built);
    return built;
  }
  // Threads that only read the pack may make its first index together: the
  // first one attached serves them all.
  if (ommAttachIfNone(pack, built)) return built;
  delete built;
  return static_cast<CupkPackIndex*>(ommGetHdlAttachment(pack));
}

// The item at `position` as the index places it; false (the index dropped)
// when it does not lie within the pack.
bool itemAt(unsigned char** pack, const CupkPackIndex& index, u32 position, upkItem* item) {
  upkItemWalker walker(*pack + kupkTypeWordSize, index.size - kupkTypeWordSize, isRecord(index.type));
  if (walker.seek(index.offsets[position]) && walker.next(item)) return true;
  upkIndexDrop(pack);
  return false;
}

}  // namespace

int upkIndexFindKey(unsigned char** pack, u32 key, upkItem* item) {
  const CupkPackIndex* index = indexOf(pack);
  if (!index) return -1;
  u32 position = 0;
  if (!index->firstByKey.find(key, &position)) return 0;
  if (!itemAt(pack, *index, position, item)) return -1;
  if (item->key == key) return 1;
  upkIndexDrop(pack);
  return -1;
}

int upkIndexFindPosition(unsigned char** pack, u32 index, bool record, upkItem* item) {
  const CupkPackIndex* known = indexOf(pack);
  if (!known || isRecord(known->type) != record || index >= known->count) return -1;
  return itemAt(pack, *known, index, item) ? 1 : -1;
}

void upkIndexNoteAppended(unsigned char** pack, u32 sizeBefore, u32 offset, u32 key) {
  auto* index = static_cast<CupkPackIndex*>(ommGetHdlAttachment(pack));
  if (!index) return;
  const u32 count = upkLoadWord(*pack + kupkTypeWordSize);
  if (index->size != sizeBefore || index->count + 1 != count || upkLoadWord(*pack) != index->type ||
      index->lockEpoch != ommGetHdlLockEpoch(pack)) {
    upkIndexDrop(pack);
    return;
  }
  try {
    index->offsets.push_back(offset);
    if (isRecord(index->type)) {
      index->keys.push_back(key);
      index->firstByKey.addFirst(key, index->count);
    }
  } catch (const std::bad_alloc&) {
    upkIndexDrop(pack);
    return;
  }
  index->size = ommGetHdlSize(pack);
  index->count = count;
}

void upkIndexDrop(unsigned char** pack) { ommSetHdlAttachment(pack, nullptr); }
