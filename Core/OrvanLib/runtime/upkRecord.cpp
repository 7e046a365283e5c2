// Record packs: storing, finding, copying out and deleting items by key
// (upkPack.h). Lookups walk the items from the first, or in a big pack use
// its item index, which an added item extends (upkPackIndex.h).

#include "upkPack.h"

#include <cassert>

#include "uerErrors.h"
#include "upkItems.h"
#include "upkPackIndex.h"

namespace {

// Stores the item, making room before the old item is given up, so that a
// failure leaves the pack as it was. REQUIRES: `data` does not lie in the
// pack.
int putItem(unsigned char** pack, u32 key, u32 type, const void* data, u32 size) {
  upkItem old{};
  const int found = upkFindKey(pack, key, &old);
  if (found < 0) return 0;
  const u32 oldOffset = kupkTypeWordSize + old.offset;
  if (found && old.size == size) {
    upkWriteItem(*pack + oldOffset, true, key, type, data, size);
    return 1;
  }
  // A put may move a locked pack.
  const int wasLocked = ommSetHdlLock(pack, 0);
  const u32 sizeBefore = ommGetHdlSize(pack);
  // An item that moves to the end moves those behind it.
  if (found) upkIndexDrop(pack);
  u32 at = 0;
  const int resized = found ? upkMoveToEndAndResize(pack, oldOffset, old.length, upkItemLength(true, size), &at)
                            : upkMoveToEndAndResize(pack, ommGetHdlSize(pack), 0, upkItemLength(true, size), &at);
  // Most packs are not locked, and are left so.
  if (wasLocked) ommSetHdlLock(pack, wasLocked);
  if (!resized) return 0;
  upkWriteItem(*pack + at, true, key, type, data, size);
  if (!found) {
    upkAddToCount(pack, 1);
    upkIndexNoteAppended(pack, sizeBefore, at - kupkTypeWordSize, key);
  }
  return 1;
}

}  // namespace

int upkRecPutPtr(unsigned char** pack, u32 key, u32 type, const void* data, u32 size) {
  return upkWithStableData(pack, data, size,
                           [&](const void* stable) { return putItem(pack, key, type, stable, size); });
}

int upkRecPutHdl(unsigned char** pack, u32 key, u32 type, unsigned char** data) {
  return upkWithHandleData(pack, data,
                           [&](const void* bytes, u32 size) { return upkRecPutPtr(pack, key, type, bytes, size); });
}

int upkRecPutPack(unsigned char** pack, u32 key, unsigned char** nested) {
  return upkWithHandleData(pack, nested,
                           [&](const void* bytes, u32 size) { return upkRecPutPackPtr(pack, key, bytes, size); });
}

int upkRecPutPackPtr(unsigned char** pack, u32 key, const void* nested, u32 size) {
  return upkWithPackParts(nested, size, [&](u32 type, const void* data, u32 dataSize) {
    return upkRecPutPtr(pack, key, type, data, dataSize);
  });
}

int upkRecHasKey(unsigned char** pack, u32 key, unsigned char* has) {
  upkItem item;
  const int found = upkFindKey(pack, key, &item);
  if (found < 0) return 0;
  *has = u8(found);
  return 1;
}

int upkRecGetIndKey(unsigned char** pack, u32 index, u32* key) {
  upkItem item;
  if (!upkFindIndex(pack, index, true, &item)) return 0;
  *key = item.key;
  return 1;
}

int upkRecGetItemInfo(unsigned char** pack, u32 key, u32* type, u32* size) {
  return upkRecGetItemView(pack, key, type, size, nullptr);
}

int upkRecGetItemView(unsigned char** pack, u32 key, u32* type, u32* size, const unsigned char** data) {
  upkItem item;
  if (!upkFindRequiredKey(pack, key, &item)) return 0;
  if (type) *type = item.type;
  if (size) *size = item.size;
  if (data) *data = item.data;
  return 1;
}

int upkRecGetPtr(unsigned char** pack, u32 key, u32* type, void* destination, u32* size) {
  assert(destination);
  upkItem item;
  if (!upkFindRequiredKey(pack, key, &item)) return 0;
  if (*size < item.size) return upkKeyError(key);
  if (item.size) std::memcpy(destination, item.data, item.size);
  *size = item.size;
  *type = item.type;
  return 1;
}

int upkRecGetHdl(unsigned char** pack, u32 key, u32* type, unsigned char*** out) {
  *out = nullptr;
  upkItem item;
  if (!upkFindRequiredKey(pack, key, &item)) return 0;
  if (type) *type = item.type;
  return upkCopyItemData(pack, item, out);
}

int upkRecGetPack(unsigned char** pack, u32 key, unsigned char*** out) {
  *out = nullptr;
  upkItem item;
  return upkFindRequiredKey(pack, key, &item) && upkCopyItemBlock(pack, item, out);
}

int upkRecDeleteItem(unsigned char** pack, u32 key) {
  upkItem item;
  const int found = upkFindKey(pack, key, &item);
  if (found <= 0) return found == 0;
  return upkRemoveItem(pack, item);
}
