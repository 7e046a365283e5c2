// Memory handles (ommMemory.h) as the writers meet them: the size of a
// handle that may be null, and a handle owned for the length of a scope.

#ifndef PIXELRECAST_SCOPED_HANDLE_H
#define PIXELRECAST_SCOPED_HANDLE_H

#include "OrvanTypes.h"
#include "ommMemory.h"

// The bytes of `handle`; 0 for a null handle or one without memory.
inline u32 handleBytes(unsigned char** handle) { return handle && *handle ? ommGetHdlSize(handle) : 0; }

// A handle made by the owner (through out()) and disposed of at the end of
// the scope.
class CScopedHandle {
 public:
  CScopedHandle() = default;
  ~CScopedHandle() {
    if (m_handle) ommDisposeHdl(m_handle);
  }
  CScopedHandle(const CScopedHandle&) = delete;
  CScopedHandle& operator=(const CScopedHandle&) = delete;

  unsigned char*** out() { return &m_handle; }
  unsigned char** get() const { return m_handle; }

 private:
  unsigned char** m_handle = nullptr;
};

#endif  // PIXELRECAST_SCOPED_HANDLE_H
