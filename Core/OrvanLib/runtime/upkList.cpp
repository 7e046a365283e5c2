// List packs: appending, inserting, reading and deleting items by position
// (upkPack.h). An item at index n is reached by walking n items, or in a
// big pack through its item index, which an appended item extends
// (upkPackIndex.h).

#include "upkPack.h"

#include <algorithm>

#include "CXString.h"
#include "uerErrors.h"
#include "uisString.h"
#include "upkItems.h"
#include "upkPackIndex.h"

namespace {

// The count of a list pack. 0 after error 1003.
int countOf(unsigned char** pack, u32* count) {
  if (!upkIsPack(pack, kupkListType)) return 0;
  *count = upkLoadWord(*pack + kupkTypeWordSize);
  return 1;
}

// REQUIRES: `data` does not lie in the pack.
int insertItem(unsigned char** pack, u32 index, u32 type, const void* data, u32 size) {
  u32 count = 0;
  if (!countOf(pack, &count)) return 0;
  if (count > 0 && index > count) return uerNoError(1003);
  const u32 end = ommGetHdlSize(pack);
  u32 offset = end;
  if (index < count) {
    upkItem before;
    if (!upkFindIndex(pack, index, false, &before)) return 0;
    offset = kupkTypeWordSize + before.offset;
  }
  // Make room behind everything, then turn the new bytes into place.
  u32 at = 0;
  if (!upkMoveToEndAndResize(pack, end, 0, upkItemLength(false, size), &at)) return 0;
  std::rotate(*pack + offset, *pack + at, *pack + ommGetHdlSize(pack));
  upkWriteItem(*pack + offset, false, 0, type, data, size);
  upkAddToCount(pack, 1);
  if (offset == end) {
    upkIndexNoteAppended(pack, end, offset - kupkTypeWordSize, 0);
  } else {
    upkIndexDrop(pack);
  }
  return 1;
}

}  // namespace

int upkListInsertPtr(unsigned char** pack, u32 index, u32 type, const void* data, u32 size) {
  return upkWithStableData(pack, data, size,
                           [&](const void* stable) { return insertItem(pack, index, type, stable, size); });
}

int upkListAppendPtr(unsigned char** pack, u32 type, const void* data, u32 size) {
  u32 count = 0;
  return countOf(pack, &count) && upkListInsertPtr(pack, count, type, data, size);
}

int upkListAppendHdl(unsigned char** pack, u32 type, unsigned char** data) {
  return upkWithHandleData(pack, data,
                           [&](const void* bytes, u32 size) { return upkListAppendPtr(pack, type, bytes, size); });
}

int upkListInsertPackPtr(unsigned char** pack, u32 index, const void* nested, u32 size) {
  return upkWithPackParts(nested, size, [&](u32 type, const void* data, u32 dataSize) {
    return upkListInsertPtr(pack, index, type, data, dataSize);
  });
}

int upkListAppendPackPtr(unsigned char** pack, const void* nested, u32 size) {
  u32 count = 0;
  return countOf(pack, &count) && upkListInsertPackPtr(pack, count, nested, size);
}

int upkListInsertPack(unsigned char** pack, u32 index, unsigned char** nested) {
  return upkWithHandleData(pack, nested,
                           [&](const void* bytes, u32 size) { return upkListInsertPackPtr(pack, index, bytes, size); });
}

int upkListAppendPack(unsigned char** pack, unsigned char** nested) {
  u32 count = 0;
  return countOf(pack, &count) && upkListInsertPack(pack, count, nested);
}

int upkListInsertString(unsigned char** pack, u32 index, const CXString& text) {
  u32 count = 0;
  const u16* units = text.getUCharPtrReadOnly(&count);
  if (!units) return uerNoError(1003);
  if (u64(count) * sizeof(u16) > kommMaxHandleSize) return uerNoError(1000);
  return upkListInsertPtr(pack, index, kupkUnicodeType, units, count * u32(sizeof(u16)));
}

int upkListAppendString(unsigned char** pack, const CXString& text) {
  u32 count = 0;
  return countOf(pack, &count) && upkListInsertString(pack, count, text);
}

int upkListAppendIsoStringList(unsigned char** pack, const uisString255* const* strings, u32 count) {
  if (!upkIsPack(pack, kupkListType)) return 0;
  u64 length = 0;
  for (u32 i = 0; i < count && length <= kommMaxHandleSize; ++i) {
    length += upkItemLength(false, u32(std::min<u64>(u64(strings[i]->count) * sizeof(u16), UINT32_MAX)));
  }
  u32 at = 0;
  if (!upkMoveToEndAndResize(pack, ommGetHdlSize(pack), 0, length, &at)) return 0;
  for (u32 i = 0; i < count; ++i) {
    const u32 size = strings[i]->count * u32(sizeof(u16));
    upkWriteItem(*pack + at, false, 0, kupkUnicodeType, strings[i]->units, size);
    at += u32(upkItemLength(false, size));
  }
  upkAddToCount(pack, int(count));
  upkIndexDrop(pack);
  return 1;
}

int upkListGetIndPtr(unsigned char** pack, u32 index, u32* type, void* destination, u32* size) {
  upkItem item;
  if (!upkFindIndex(pack, index, false, &item)) return 0;
  if (destination) {
    if (*size < item.size) return uerNoError(1003);
    if (item.size) std::memcpy(destination, item.data, item.size);
  }
  *type = item.type;
  *size = item.size;
  return 1;
}

int upkListGetIndHdl(unsigned char** pack, u32 index, u32* type, unsigned char*** out) {
  *out = nullptr;
  upkItem item;
  if (!upkFindIndex(pack, index, false, &item)) return 0;
  *type = item.type;
  return upkCopyItemData(pack, item, out);
}

int upkListGetIndPack(unsigned char** pack, u32 index, unsigned char*** out) {
  *out = nullptr;
  upkItem item;
  return upkFindIndex(pack, index, false, &item) && upkCopyItemBlock(pack, item, out);
}

int upkListDeleteItem(unsigned char** pack, u32 index) {
  upkItem item;
  return upkFindIndex(pack, index, false, &item) && upkRemoveItem(pack, item);
}
