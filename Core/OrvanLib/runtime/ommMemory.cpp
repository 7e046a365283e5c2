// Memory handles and pointer blocks (ommMemory.h).
//
// Every block starts with a 16-byte header so that the data keeps malloc's
// alignment; the size word is the header's last field, right in front of the
// data. A handle's lock flag lives in its own header field rather than in the
// size word's top bit, so that sizes up to kommMaxHandleSize keep all 32 bits.
//
// Sizes are computed in 64 bits: a size near the limit plus the header and
// the rounding up to its capacity step cannot wrap.

#include "ommMemory.h"
#include "ommMemoryInternal.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "uerErrors.h"

namespace {

struct BlockHeader {
  ommHdlAttachment* attachment;  // handles only; deleted with the handle
  u16 kind;
  u16 lockState;  // bit 0: locked; above it the lock epoch
  u32 size;       // logical size; lies directly in front of the data
};

constexpr u16 kLocked = 1;
constexpr u16 kEpochStep = 2;
static_assert(sizeof(BlockHeader) == 16, "the header keeps the data 16-byte aligned");

constexpr u64 kSmallestCapacityStep = 256;

std::atomic<ommPurgeProc> gPurgeProc{nullptr};
std::atomic<void*> gPurgeRefCon{nullptr};
std::atomic<bool> gInitialised{false};

void* callocBytes(size_t bytes) { return std::calloc(1, bytes); }
void* reallocBytes(void* block, size_t bytes) { return std::realloc(block, bytes); }
ommAllocator gAllocator{callocBytes, reallocBytes};

BlockHeader* headerOf(const void* data) {
  return reinterpret_cast<BlockHeader*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(data)) -
                                        sizeof(BlockHeader));
}

unsigned char* dataOf(BlockHeader* header) { return reinterpret_cast<unsigned char*>(header) + sizeof(BlockHeader); }

// The bytes of a block that holds `capacity` bytes behind its header: one
// at least, so that the data pointer of an empty block points into it
// rather than one past its end, where a leak checker takes it for lost.
u64 blockBytes(u64 capacity) { return sizeof(BlockHeader) + std::max<u64>(capacity, 1); }

// Bytes reserved behind the header for a handle of `size` bytes: the size
// rounded up to a step that grows with it, a quarter of the largest power
// of two below it. A handle grown a little at a time (a pack item by item)
// then moves a number of times logarithmic in its size, each move copying
// it, so the copies together cost time in proportion to the final size; at
// most a fifth of the capacity lies unused.
u64 capacityFor(u32 size) {
  const u64 step = size > 1 ? std::max(kSmallestCapacityStep, u64(std::bit_floor(size - 1)) / 4) : kSmallestCapacityStep;
  return (u64(size) + step - 1) / step * step;
}

// Asks the purge procedure to free memory for `size` bytes; true when the
// allocation should be tried again.
bool purgeAndRetry(u32 size, unsigned char** handle) {
  ommPurgeProc proc = gPurgeProc.load();
  return proc && proc(size, handle, gPurgeRefCon.load()) != 0;
}

// calloc that consults the purge procedure before giving up.
void* allocateZeroed(u64 bytes, u32 size) {
  for (;;) {
    if (void* block = gAllocator.allocateZeroed(bytes)) return block;
    if (!purgeAndRetry(size, nullptr)) return nullptr;
  }
}

// A block whose bytes behind the header the caller fills at once: the C
// library's allocator leaves them as they are, saving calloc's pass over
// them (most of the cost of copying a large pack). A replaced allocator is
// asked for a zeroed block as usual, so that tests making allocations fail
// fail these too.
void* allocateForFilling(u64 bytes, u32 size) {
  if (gAllocator.allocateZeroed != callocBytes) return allocateZeroed(bytes, size);
  for (;;) {
    if (void* block = std::malloc(bytes)) return block;
    if (!purgeAndRetry(size, nullptr)) return nullptr;
  }
}

// A new handle of `size` bytes, zeroed unless the caller fills them.
int newHandle(u32 size, int kind, bool zeroed, unsigned char*** out) {
  *out = nullptr;
  if (size > kommMaxHandleSize) return uerNoError(1000);

  auto* master = static_cast<unsigned char**>(allocateZeroed(sizeof(unsigned char*), size));
  if (!master) return uerNoError(1000);
  const u64 bytes = blockBytes(capacityFor(size));
  auto* header = static_cast<BlockHeader*>(zeroed ? allocateZeroed(bytes, size) : allocateForFilling(bytes, size));
  if (!header) {
    std::free(master);
    return uerNoError(1000);
  }
  *header = BlockHeader{nullptr, u16(kind), 0, size};
  *master = dataOf(header);
  *out = master;
  return 1;
}

}  // namespace

int ommNewHdl(u32 size, int kind, unsigned char*** out) { return newHandle(size, kind, true, out); }

int ommNewHdlToFill(u32 size, unsigned char*** out) { return newHandle(size, 0, false, out); }

void ommDisposeHdl(unsigned char** handle) {
  if (!handle) return;
  delete headerOf(*handle)->attachment;
  std::free(headerOf(*handle));
  std::free(handle);
}

u32 ommGetHdlSize(unsigned char** handle) { return headerOf(*handle)->size; }

bool ommResizeCrossesStep(unsigned char** handle, u32 newSize) {
  return capacityFor(newSize) != capacityFor(headerOf(*handle)->size);
}

int ommResizeHdl(unsigned char** handle, u32 newSize) {
  // Resized by someone other than the attachment's owner, the bytes may
  // hold anything afterwards.
  const int resized = ommResizeHdlKeepingAttachment(handle, newSize);
  if (resized) ommSetHdlAttachment(handle, nullptr);
  return resized;
}

int ommResizeHdlKeepingAttachment(unsigned char** handle, u32 newSize) {
  if (newSize > kommMaxHandleSize) return uerNoError(1000);

  BlockHeader* header = headerOf(*handle);
  const u32 oldSize = header->size;
  if (ommResizeCrossesStep(handle, newSize)) {
    if (header->lockState & kLocked) return uerNoError(1004);
    const u64 newCapacity = capacityFor(newSize);
    void* moved;
    while (!(moved = gAllocator.reallocate(header, blockBytes(newCapacity)))) {
      if (!purgeAndRetry(newSize, handle)) return uerNoError(1000);
    }
    header = static_cast<BlockHeader*>(moved);
    *handle = dataOf(header);
  }
  // Also clears bytes left behind by an earlier shrink within this step.
  if (newSize > oldSize) std::memset(*handle + oldSize, 0, newSize - oldSize);
  header->size = newSize;
  return 1;
}

int ommSetHdlLock(unsigned char** handle, int lock) {
  // A handle is locked to hand out a pointer to its bytes: a new epoch
  // tells an attachment that they may have changed.
  if (lock & 0xFF) headerOf(*handle)->lockState += kEpochStep;
  return ommLockForReading(handle, lock);
}

int ommLockForReading(unsigned char** handle, int lock) {
  BlockHeader* header = headerOf(*handle);
  const int previous = header->lockState & kLocked;
  header->lockState = u16((header->lockState & ~kLocked) | ((lock & 0xFF) ? kLocked : 0));
  return previous;
}

u32 ommGetHdlLockEpoch(unsigned char** handle) { return headerOf(*handle)->lockState / kEpochStep; }

ommHdlAttachment* ommGetHdlAttachment(unsigned char** handle) {
  return __atomic_load_n(&headerOf(*handle)->attachment, __ATOMIC_ACQUIRE);
}

void ommSetHdlAttachment(unsigned char** handle, ommHdlAttachment* attachment) {
  ommHdlAttachment* const old = __atomic_exchange_n(&headerOf(*handle)->attachment, attachment, __ATOMIC_ACQ_REL);
  if (old != attachment) delete old;
}

bool ommAttachIfNone(unsigned char** handle, ommHdlAttachment* attachment) {
  ommHdlAttachment* none = nullptr;
  return __atomic_compare_exchange_n(&headerOf(*handle)->attachment, &none, attachment, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE);
}

int ommGetHdlLock(unsigned char** handle) { return headerOf(*handle)->lockState & kLocked; }

int ommNewPtr(u32 size, void** out) {
  *out = nullptr;
  if (size > kommMaxPtrSize) return uerNoError(1000);
  auto* header = static_cast<BlockHeader*>(allocateZeroed(blockBytes(size), size));
  if (!header) return uerNoError(1000);
  header->size = size;
  *out = dataOf(header);
  return 1;
}

void ommDisposePtr(void* block) {
  if (block) std::free(headerOf(block));
}

u32 ommGetPtrSize(const void* block) { return headerOf(block)->size; }

void ommSetAllocator(const ommAllocator& allocator) {
  gAllocator.allocateZeroed = allocator.allocateZeroed ? allocator.allocateZeroed : callocBytes;
  gAllocator.reallocate = allocator.reallocate ? allocator.reallocate : reallocBytes;
}

void ommInstallPurgeProc(ommPurgeProc proc, void* refCon) {
  gPurgeRefCon.store(refCon);
  gPurgeProc.store(proc);
}

void ommRemovePurgeProc(ommPurgeProc, void*) { gPurgeProc.store(nullptr); }

u32 ommMaxBlock() { return 10000000; }

u32 ommFreeMem() { return 5000000; }

int ommInit() {
  gInitialised.store(true);
  return 1;
}

void ommExit() { gInitialised.store(false); }
