// CIPCMemory: a named shared-memory segment. The segment of key K is
// "VlMem_K" (K in lower-case hexadecimal without leading zeros), created
// owner-only (mode 0600), readable and writable, and mapped shared.
//
// All operations return 1 for success and 0 for failure and record nothing
// in the thread's error state.

#ifndef C_IPC_MEMORY_H
#define C_IPC_MEMORY_H

#include "OrvanTypes.h"

class CIPCMemory {
 public:
  // No descriptor, key 0, size 0, not mapped.
  CIPCMemory();
  // Closes (see close); the segment's name stays.
  ~CIPCMemory();
  CIPCMemory(const CIPCMemory&) = delete;
  CIPCMemory& operator=(const CIPCMemory&) = delete;

  // Creates a segment of `size` bytes under a new random key, maps it and
  // hands out its address; a segment that cannot be sized or mapped is
  // destroyed again.
  int initialize(unsigned size, char** address);
  // Opens the existing segment of `key`, maps `size` bytes of it and hands
  // out their address; when mapping fails it is closed. A segment smaller
  // than `size` is not mapped.
  int initialize(unsigned key, unsigned size, char** address);

  // Creates the segment of the current key; it must not exist yet.
  int create();
  // Up to 20 attempts, each with a new random key, to create.
  int createKey();
  // Opens the existing segment of the current key for reading and writing.
  int open();
  // Maps the size's bytes, readable, writable and shared.
  int map(char** address);
  int unmap();
  // Removes the segment's name.
  int unlink();
  // Removes the mapping when there is one and closes the descriptor.
  int close();
  // close, then, when a key is known, unlink.
  int destroy();

  u32 getKey() const { return m_key; }
  unsigned getSize() const { return m_size; }

 private:
  int m_descriptor = -1;
  u32 m_key = 0;
  unsigned m_size = 0;
  char* m_address = nullptr;
};

#endif  // C_IPC_MEMORY_H
