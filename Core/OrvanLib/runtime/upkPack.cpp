// Packs: creating and inspecting whole packs, and the item walk, lookups and
// resizing that every pack function shares (upkItems.h). Lookups in a big
// pack go through its item index (upkPackIndex.h). The layout is described
// in doc/pack_format.md.

#include "upkPack.h"

#include <algorithm>

#include "CXString.h"
#include "ommMemoryInternal.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkItems.h"
#include "upkPackIndex.h"

bool upkSizeRuleHolds(u32 type, u32 size) {
  const upkTypeRule* rule = upkFindTypeRule(type);
  return !rule || upkSizeRuleHolds(*rule, size);
}

int upkKeyError(u32 key) {
  CXString text;
  upkKeyText(key, &text);
  return uerNoErrorParam(1003, &text);
}

bool upkIsPack(unsigned char** pack, u32 type) {
  if (ommGetHdlSize(pack) < kupkPackHeaderSize || upkLoadWord(*pack) != type) return uerNoError(1003);
  return true;
}

int upkFindKey(unsigned char** pack, u32 key, upkItem* item) {
  // Every lookup of a record's value starts here: the handle's size is read
  // once, for the pack's check (upkIsPack) and the walk alike.
  const u32 size = ommGetHdlSize(pack);
  if (size < kupkPackHeaderSize || upkLoadWord(*pack) != kupkRecordType) {
    uerNoError(1003);
    return -1;
  }
  upkItemWalker walker(*pack + kupkTypeWordSize, size - kupkTypeWordSize, true);
  // A pack too small for an item index is walked without asking for one:
  // most records are, and are looked up many times each.
  if (walker.count() >= kupkIndexedItems) {
    const int indexed = upkIndexFindKey(pack, key, item);
    if (indexed >= 0) return indexed;
  }
  const int found = walker.findKey(key, walker.count(), item);
  if (found < 0) upkKeyError(key);
  return found;
}

int upkFindRequiredKey(unsigned char** pack, u32 key, upkItem* item) {
  const int found = upkFindKey(pack, key, item);
  if (found == 0) return upkKeyError(key);
  return found > 0;
}

int upkFindIndex(unsigned char** pack, u32 index, bool record, upkItem* item) {
  if (!upkIsPack(pack, record ? kupkRecordType : kupkListType)) return 0;
  upkItemWalker walker(*pack + kupkTypeWordSize, ommGetHdlSize(pack) - kupkTypeWordSize, record);
  if (index >= walker.count()) return uerNoError(1003);
  if (upkIndexFindPosition(pack, index, record, item) > 0) return 1;
  for (u32 i = 0; i <= index; ++i) {
    if (!walker.next(item)) return uerNoError(1003);
  }
  return 1;
}

int upkMoveToEndAndResize(unsigned char** handle, u32 offset, u32 length, u64 newLength, u32* movedTo) {
  const u32 size = ommGetHdlSize(handle);
  const u64 newSize = u64(size) - length + newLength;
  if (newSize > kommMaxHandleSize) return uerNoError(1000);
  std::rotate(*handle + offset, *handle + offset + length, *handle + size);
  if (!ommResizeHdlKeepingAttachment(handle, u32(newSize))) {
    std::rotate(*handle + offset, *handle + size - length, *handle + size);
    return 0;
  }
  *movedTo = size - length;
  return 1;
}

namespace {

// Locks a pack while an item's bytes are copied out of it, as CommHdlLock
// does, but through ommLockForReading: nothing is written, so the pack's
// index stays in step.
class CReadLock {
 public:
  explicit CReadLock(unsigned char** pack) : pack_(pack), wasLocked_(ommLockForReading(pack, 1)) {}
  ~CReadLock() { ommLockForReading(pack_, wasLocked_); }
  CReadLock(const CReadLock&) = delete;
  CReadLock& operator=(const CReadLock&) = delete;

 private:
  unsigned char** pack_;
  int wasLocked_;
};

}  // namespace

int upkCopyItemData(unsigned char** pack, const upkItem& item, unsigned char*** out) {
  CReadLock lock(pack);
  return ummNewHdlFromPtr(item.data, item.size, out);
}

int upkCopyItemBlock(unsigned char** pack, const upkItem& item, unsigned char*** out) {
  CReadLock lock(pack);
  return upkNewFromPtr(item.type, item.data, item.size, out);
}

int upkRemoveItem(unsigned char** pack, const upkItem& item) {
  upkIndexDrop(pack);
  u32 movedTo = 0;
  if (!upkMoveToEndAndResize(pack, kupkTypeWordSize + item.offset, item.length, 0, &movedTo)) return 0;
  upkAddToCount(pack, -1);
  return 1;
}

void upkWriteItem(unsigned char* at, bool record, u32 key, u32 type, const void* data, u32 size) {
  const u32 header = upkItemHeaderSize(record);
  upkStoreWord(at, size);
  if (record) upkStoreWord(at + 4, key);
  upkStoreWord(at + header - 4, type);
  if (size) std::memmove(at + header, data, size);
  std::memset(at + header + size, 0, upkItemLength(record, size) - header - size);
}

void upkKeyText(u32 key, CXString* out) {
  static const char kHex[] = "0123456789abcdef";
  unsigned short units[18];
  u32 count = 0;
  units[count++] = '\'';
  for (int shift = 24; shift >= 0; shift -= 8) {
    const u8 byte = u8(key >> shift);
    if (byte < 32) {
      units[count++] = '\\';
      units[count++] = 'x';
      units[count++] = kHex[byte >> 4];
      units[count++] = kHex[byte & 15];
    } else {
      units[count++] = byte;
    }
  }
  units[count++] = '\'';
  out->setUChars(units, count, 0);
}

int upkNewRec(unsigned char*** out) {
  const u32 noItems = 0;
  return upkNewFromPtr(kupkRecordType, &noItems, sizeof noItems, out);
}

int upkNewList(unsigned char*** out) {
  const u32 noItems = 0;
  return upkNewFromPtr(kupkListType, &noItems, sizeof noItems, out);
}

int upkNewFromPtr(u32 type, const void* data, u32 size, unsigned char*** out) {
  if (u64(size) + kupkTypeWordSize > kommMaxHandleSize) {
    *out = nullptr;
    return uerNoError(1000);
  }
  if (!ommNewHdl(kupkTypeWordSize + size, 0, out)) return 0;
  upkStoreWord(**out, type);
  if (size) std::memcpy(**out + kupkTypeWordSize, data, size);
  return 1;
}

int upkNewFromHdl(u32 type, unsigned char** data, unsigned char*** out) {
  CommHdlLock lock(data);
  return upkNewFromPtr(type, *data, ommGetHdlSize(data), out);
}

int upkDispose(unsigned char** pack) {
  ommDisposeHdl(pack);
  return 1;
}

int upkGetType(unsigned char** pack, u32* type) {
  if (ommGetHdlSize(pack) < kupkTypeWordSize) return uerNoError(1003);
  *type = upkLoadWord(*pack);
  return 1;
}

int upkGetSize(unsigned char** pack, u32* size) {
  *size = ommGetHdlSize(pack);
  if (*size < kupkTypeWordSize) return uerNoError(1003);
  *size -= kupkTypeWordSize;
  return 1;
}

int upkGetPtr(unsigned char** pack, u32* type, void* destination, u32* size) {
  u32 dataSize = 0;
  if (!upkGetSize(pack, &dataSize)) return 0;
  if (*size < dataSize) return uerNoError(1003);
  if (dataSize) std::memcpy(destination, *pack + kupkTypeWordSize, dataSize);
  *size = dataSize;
  *type = upkLoadWord(*pack);
  return 1;
}

int upkGetHdl(unsigned char** pack, u32* type, unsigned char*** out) {
  *out = nullptr;
  if (!upkGetType(pack, type)) return 0;
  CommHdlLock lock(pack);
  return ummNewHdlFromPtr(*pack + kupkTypeWordSize, ommGetHdlSize(pack) - kupkTypeWordSize, out);
}

int upkCountItems(unsigned char** pack, u32* count) {
  if (ommGetHdlSize(pack) < kupkPackHeaderSize || !upkIsPackType(upkLoadWord(*pack))) return uerNoError(1003);
  *count = upkLoadWord(*pack + kupkTypeWordSize);
  return 1;
}
