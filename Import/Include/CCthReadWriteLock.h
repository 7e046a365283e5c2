// A reader/writer lock: any number of readers, or one writer.
//
// A writer that asks for the lock closes the gate to new readers and waits
// until the readers inside have left, so writers are not starved. Readers
// and writers queue at the same gate. The writer may take read locks while
// it holds the write lock; a reader must not ask for the write lock (it
// would wait for itself). Every operation returns 1 on success and 0 when a
// POSIX call fails; nothing is recorded as an error and nothing throws.

#ifndef CCTH_READ_WRITE_LOCK_H
#define CCTH_READ_WRITE_LOCK_H

#include <pthread.h>

#include "CCthEvent.h"
#include "CCthSimpleLock.h"

// The simple lock it derives from guards the counters only.
class CCthReadWriteLock : public CCthSimpleLock {
 public:
  CCthReadWriteLock();
  ~CCthReadWriteLock() override;

  // Waits until no writer holds or waits for the lock, then takes a read
  // lock. The writer itself gets one at once.
  int readlock();
  // As readlock, but 0 at once when a writer holds or waits for the lock.
  int tryReadlock();
  int readunlock();
  // Waits until every reader has left and takes the lock alone.
  int writelock();
  // As writelock, but 0 at once when a reader or another writer holds or
  // waits for the lock: for work that may as well be done another time.
  int tryWritelock();
  // Read locks that the writer still holds keep the next writer out until
  // they are released.
  int writeunlock();
  // 1 while a writer or any reader holds the lock, whichever thread, else
  // 0: for checks that an operation let go of what it took.
  int isHeld();

 private:
  bool callerIsWriter();
  int enterReader(unsigned gateWait);
  int enterWriter(unsigned wait);

  // Open (signalled) while readers may enter; a writer keeps it closed.
  CCthEvent m_gate{0};
  // Signalled while no reader holds the lock.
  CCthEvent m_noReaders{0};
  int m_readers = 0;
  bool m_hasWriter = false;
  pthread_t m_writer{};
};

#endif  // CCTH_READ_WRITE_LOCK_H
