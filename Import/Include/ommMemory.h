// Memory handles and pointer blocks: the base library's own allocations.
//
// A handle is the address of a master pointer that holds the address of the
// data, so its owner keeps a stable identity while the data moves on a
// resize. The data is preceded by a 32-bit size word: bits 0-30 the logical
// size, bit 31 the lock bit. A locked handle must not move (someone holds a
// raw pointer into it); it is a marker, not a thread lock. Capacity grows in
// steps of 256 bytes, and beyond 1 KiB of a quarter of the largest power of
// two below the size, so a resize within a step never moves the data and a
// handle grown piece by piece moves only a logarithmic number of times.
// Every byte a handle gains, on creation or on growth, reads as zero.
//
// A pointer block is one zero-filled allocation with the same size word in
// front of the address handed out.
//
// Functions that can fail return 1 on success and 0 on failure, recording
// error 1000 (too large, out of memory) or 1004 (a locked handle would have
// to move) in the calling thread's error state.
//
// Handles carry no thread lock: one thread uses a handle at a time.

#ifndef OMM_MEMORY_H
#define OMM_MEMORY_H

#include "OrvanTypes.h"

// Largest logical size of a handle and of a pointer block.
constexpr u32 kommMaxHandleSize = 0xFFFFFF00u;
constexpr u32 kommMaxPtrSize = 0xFFFFFFFBu;

// Asked to free memory before an allocation is given up: called with the
// size wanted, the handle being resized (null for a new block) and the
// reference value given at installation. Returns non-zero when memory was
// freed and the allocation should be tried again. Called on whatever thread
// allocates.
typedef int (*ommPurgeProc)(u32 size, unsigned char** handle, void* refCon);

extern "C" {

// Creates a zero-filled handle of `size` bytes. `kind` is accepted for
// compatibility and has no effect. On failure *out is null.
int ommNewHdl(u32 size, int kind, unsigned char*** out);
void ommDisposeHdl(unsigned char** handle);
u32 ommGetHdlSize(unsigned char** handle);

// Grows or shrinks the handle. Growth zero-fills the new bytes, also bytes
// left over from an earlier shrink within the same capacity step. A locked
// handle can only be resized within its current capacity step (256 bytes up
// to 1 KiB). On failure the handle is unchanged.
int ommResizeHdl(unsigned char** handle, u32 newSize);

// Sets (low byte of `lock` non-zero) or clears the lock bit; returns the
// previous state, 0 or 1, for the caller to restore.
int ommSetHdlLock(unsigned char** handle, int lock);
int ommGetHdlLock(unsigned char** handle);

int ommNewPtr(u32 size, void** out);
void ommDisposePtr(void* block);
u32 ommGetPtrSize(const void* block);

// One process-wide purge slot; a later install replaces the earlier one.
void ommInstallPurgeProc(ommPurgeProc proc, void* refCon);
void ommRemovePurgeProc(ommPurgeProc proc = nullptr, void* refCon = nullptr);

// Fixed answers; callers rely on nothing more than a positive number.
u32 ommMaxBlock();
u32 ommFreeMem();

int ommInit();
void ommExit();

}  // extern "C"

// Locks a handle while its data is read or written through a raw pointer,
// then restores the lock state the handle had.
class CommHdlLock {
 public:
  explicit CommHdlLock(unsigned char** handle) : handle_(handle), wasLocked_(ommSetHdlLock(handle, 1)) {}
  ~CommHdlLock() { ommSetHdlLock(handle_, wasLocked_); }
  CommHdlLock(const CommHdlLock&) = delete;
  CommHdlLock& operator=(const CommHdlLock&) = delete;

  unsigned char* data() const { return *handle_; }

 private:
  unsigned char** handle_;
  int wasLocked_;
};

#endif  // OMM_MEMORY_H
