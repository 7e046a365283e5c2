// What the handle helpers of the base library need to know about the
// allocator beneath the handles; not exported.

#ifndef OMM_MEMORY_INTERNAL_H
#define OMM_MEMORY_INTERNAL_H

#include <cstddef>

#include "OrvanTypes.h"

// True when resizing `handle` to `newSize` would leave its capacity step,
// which a locked handle refuses.
bool ommResizeCrossesStep(unsigned char** handle, u32 newSize);

// What a handle may carry besides its bytes (a pack's item index): deleted
// with the handle, and when the handle is resized through ommResizeHdl,
// since its bytes may then hold anything. Whoever attaches it keeps it in
// step with the bytes otherwise. While the handle is locked its bytes may
// change through the pointer it was locked for: the attachment is not
// trusted then, nor afterwards once the lock epoch moved on.
class ommHdlAttachment {
 public:
  virtual ~ommHdlAttachment() = default;
};
ommHdlAttachment* ommGetHdlAttachment(unsigned char** handle);
// Replaces what the handle carries, deleting the earlier attachment; null
// removes it. REQUIRES: no other thread uses the handle.
void ommSetHdlAttachment(unsigned char** handle, ommHdlAttachment* attachment);
// Attaches `attachment` unless the handle carries one already (made by
// another thread reading the same bytes meanwhile): false then, and the
// caller keeps `attachment`. Readers of a handle may call it together.
bool ommAttachIfNone(unsigned char** handle, ommHdlAttachment* attachment);
// ommResizeHdl for the attachment's owner, who keeps it in step: the
// attachment stays.
int ommResizeHdlKeepingAttachment(unsigned char** handle, u32 newSize);
// Moves on with every lock through ommSetHdlLock (wrapping after 32767).
u32 ommGetHdlLockEpoch(unsigned char** handle);
// ommSetHdlLock for a reader that writes nothing: the epoch stays.
int ommLockForReading(unsigned char** handle, int lock);

// ommNewHdl for a caller that writes all `size` bytes at once: they are
// not zeroed first.
int ommNewHdlToFill(u32 size, unsigned char*** out);

// The allocator beneath every block. Tests replace it to make allocations
// fail; null members restore the C library's.
struct ommAllocator {
  void* (*allocateZeroed)(size_t bytes);
  void* (*reallocate)(void* block, size_t bytes);
};
void ommSetAllocator(const ommAllocator& allocator);

#endif  // OMM_MEMORY_INTERNAL_H
