// CIPCMutex: a named cross-process semaphore used as a mutex. The
// semaphore of key K is "VlMut_K" (K in lower-case hexadecimal without
// leading zeros), created owner-only (mode 0600) with the value 1.
//
// All operations return 1 for success and 0 for failure (close and destroy
// excepted) and record nothing in the thread's error state.

#ifndef C_IPC_MUTEX_H
#define C_IPC_MUTEX_H

#include <semaphore.h>

#include "OrvanTypes.h"

class CIPCMutex {
 public:
  // No semaphore, key 0.
  CIPCMutex();
  // Closes the handle; the name stays (see close).
  ~CIPCMutex();
  CIPCMutex(const CIPCMutex&) = delete;
  CIPCMutex& operator=(const CIPCMutex&) = delete;

  // Stores `key` and opens the existing semaphore of that key.
  int initialize(unsigned key);
  // Creates a semaphore under a new random key (createKey).
  int initialize();
  // Creates the semaphore of the current key; it must not exist yet.
  int create();
  // Up to 20 attempts, each with a new random key, to create.
  int createKey();
  // Opens the existing semaphore of the current key.
  int open();

  // Takes the semaphore: tries without waiting, sleeps 5000 ms after each
  // attempt that finds it taken, and fails once `timeoutMs` (whole seconds)
  // has passed since the start, so that a taken semaphore is tried at least
  // once and a time-out of 10000 ms means two attempts.
  int lock(unsigned timeoutMs);
  int unlock();

  u32 getKey() const { return m_key; }

  // Closes the handle when there is one and removes the key's name, also in
  // a process that only opened it. 0 when the name was removed, -1 when not.
  int close();
  int destroy();

 private:
  sem_t* m_semaphore = nullptr;
  u32 m_key = 0;
};

#endif  // C_IPC_MUTEX_H
