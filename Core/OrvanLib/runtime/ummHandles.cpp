// Handle helpers (ummHandles.h). Each resizes before it copies, so a failed
// resize leaves the contents as they were.

#include "ummHandles.h"

#include <cstring>

#include "ommMemory.h"
#include "ommMemoryInternal.h"
#include "uerErrors.h"

int ummNewHdlFromPtr(const void* source, u32 size, unsigned char*** out) {
  if (!ommNewHdlToFill(size, out)) return 0;
  if (size) std::memcpy(**out, source, size);
  return 1;
}

int ummNewHdlFromHdl(unsigned char** source, unsigned char*** out) {
  CommHdlLock lock(source);
  return ummNewHdlFromPtr(*source, ommGetHdlSize(source), out);
}

int ummCopyHandle(unsigned char** source, unsigned char** destination) {
  if (source == destination) return 1;
  const u32 size = ommGetHdlSize(source);
  if (!ommResizeHdl(destination, size)) return 0;
  CommHdlLock lockSource(source), lockDestination(destination);
  if (size) std::memcpy(*destination, *source, size);
  return 1;
}

int ummFillHdlFromPtr(const void* source, u32 size, unsigned char** handle) {
  if (!ommResizeHdl(handle, size)) return 0;
  CommHdlLock lock(handle);
  if (size) std::memmove(*handle, source, size);
  return 1;
}

int ummAppendPtrToHdl(const void* source, u32 size, unsigned char** handle) {
  return ummInsertBytesIntoHandle(handle, ommGetHdlSize(handle), size, source);
}

int ummAppendHdlToHdl(unsigned char** source, unsigned char** destination) {
  const u32 size = ommGetHdlSize(source);
  if (size == 0) return 1;
  const u32 oldSize = ommGetHdlSize(destination);
  if (u64(oldSize) + size > kommMaxHandleSize) return uerNoError(1000);
  if (!ommResizeHdl(destination, oldSize + size)) return 0;
  // Read the source only after the resize: it may be the destination itself.
  CommHdlLock lockSource(source), lockDestination(destination);
  std::memcpy(*destination + oldSize, *source, size);
  return 1;
}

int ummInsertBytesIntoHandle(unsigned char** handle, u32 offset, u32 count, const void* source) {
  if (count == 0) return 1;
  const u32 oldSize = ommGetHdlSize(handle);
  if (offset > oldSize) return uerNoError(1003);
  if (u64(oldSize) + count > kommMaxHandleSize) return uerNoError(1000);
  if (!ommResizeHdl(handle, oldSize + count)) return 0;
  CommHdlLock lock(handle);
  std::memmove(*handle + offset + count, *handle + offset, oldSize - offset);
  std::memcpy(*handle + offset, source, count);
  return 1;
}

int ummDeleteBytesFromHandle(unsigned char** handle, int offset, u32 count) {
  const u32 size = ommGetHdlSize(handle);
  if (offset < 0 || u32(offset) >= size || count == 0) return 1;
  const u32 start = u32(offset);
  if (count > size - start) count = size - start;
  const u32 newSize = size - count;
  // Try the shrink before moving anything, so a refusal changes nothing. A
  // shrink within the capacity step keeps the block, also when locked.
  if (ommGetHdlLock(handle) && ommResizeCrossesStep(handle, newSize)) return uerNoError(1004);
  {
    CommHdlLock lock(handle);
    std::memmove(*handle + start, *handle + start + count, size - start - count);
  }
  return ommResizeHdl(handle, newSize);
}

int ummEqualHandle(unsigned char** first, unsigned char** second) {
  if (first == second) return 1;
  if (!first || !second) return 0;
  const u32 size = ommGetHdlSize(first);
  if (size != ommGetHdlSize(second)) return 0;
  return size == 0 || std::memcmp(*first, *second, size) == 0;
}
