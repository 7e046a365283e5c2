// Helpers that build and edit memory handles (ommMemory.h).
//
// Every helper leaves the lock state of each handle it touches as it found
// it. Those that can fail return 1 or 0 and record the error of the failing
// resize (1000 or 1004); a failure leaves the contents unchanged.

#ifndef UMM_HANDLES_H
#define UMM_HANDLES_H

#include "OrvanTypes.h"

extern "C" {

// New handle holding a copy of `size` bytes (size 0 gives an empty handle).
int ummNewHdlFromPtr(const void* source, u32 size, unsigned char*** out);
// New handle holding a copy of `source`.
int ummNewHdlFromHdl(unsigned char** source, unsigned char*** out);
// Makes `destination` a copy of `source`.
int ummCopyHandle(unsigned char** source, unsigned char** destination);
// Makes `handle` hold exactly the `size` bytes at `source`.
int ummFillHdlFromPtr(const void* source, u32 size, unsigned char** handle);
int ummAppendPtrToHdl(const void* source, u32 size, unsigned char** handle);
int ummAppendHdlToHdl(unsigned char** source, unsigned char** destination);

// Inserts `count` bytes from `source` at `offset`, moving the tail up. An
// offset equal to the size appends; beyond it fails with error 1003.
int ummInsertBytesIntoHandle(unsigned char** handle, u32 offset, u32 count, const void* source);
// Removes `count` bytes at `offset`, clipped at the end. An offset that is
// negative or not below the size deletes nothing and succeeds.
int ummDeleteBytesFromHandle(unsigned char** handle, int offset, u32 count);

// 1 when both are the same handle, or both exist with equal bytes.
int ummEqualHandle(unsigned char** first, unsigned char** second);

}  // extern "C"

#endif  // UMM_HANDLES_H
