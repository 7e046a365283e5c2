// The engine's locks: its own simple lock (CAtomicSimpleLock.h, with the
// contract of the base library's CCthSimpleLock.h) and the base library's
// recursive and reader/writer locks (CCthRecursiveLock.h,
// CCthReadWriteLock.h), with error reporting added. When a lock operation
// of the base fails, the wrapper raises error 8017 in the calling thread
// and returns 0, so that an engine operation that could not take or
// release a lock ends with a recorded error. Every operation returns 1 on success and 0 on failure;
// the state of a lock after a failed base operation is what the base left.
//
// The wrappers are templates over their base so that a base whose
// operations fail can stand in for the real one; the engine uses the
// CCommon* names below.

#ifndef COMMON_LOCKS_H
#define COMMON_LOCKS_H

#include "CCthReadWriteLock.h"
#include "CCthRecursiveLock.h"
#include "storage/CAtomicSimpleLock.h"

// Returns `succeeded` (a base lock operation's flag); on 0 raises error
// 8017 with the source unit "CommonLocks" and `line`.
int commonLockResult(int succeeded, unsigned line);

// Not recursive: a second lock from the holding thread waits for ever.
template <class Base>
class CCommonSimpleLockOf : public Base {
 public:
  // `unused` goes to the base, which ignores it.
  explicit CCommonSimpleLockOf(unsigned unused = 4000) : Base(unused) {}

  int lock() { return commonLockResult(Base::lock(), __LINE__); }
  int unlock() { return commonLockResult(Base::unlock(), __LINE__); }
};

// The holder may take it repeatedly.
template <class Base>
class CCommonRecursiveLockOf : public Base {
 public:
  int lock() { return commonLockResult(Base::lock(), __LINE__); }
  // Returns 1 whatever the base reports and raises nothing: a release is
  // done on the way out of an operation whose own result counts.
  int unlock() {
    Base::unlock();
    return 1;
  }
};

// Many readers or one writer; a waiting writer closes the gate to new
// readers. There is no try-lock wrapper: a caller that must not wait calls
// the base's tryReadlock, whose refusal is no error.
template <class Base>
class CCommonReadWriteLockOf : public Base {
 public:
  int readlock() { return commonLockResult(Base::readlock(), __LINE__); }
  int readunlock() { return commonLockResult(Base::readunlock(), __LINE__); }
  int writelock() { return commonLockResult(Base::writelock(), __LINE__); }
  int writeunlock() { return commonLockResult(Base::writeunlock(), __LINE__); }
};

typedef CCommonSimpleLockOf<CAtomicSimpleLock> CCommonSimpleLock;
typedef CCommonRecursiveLockOf<CCthRecursiveLock> CCommonRecursiveLock;
typedef CCommonReadWriteLockOf<CCthReadWriteLock> CCommonReadWriteLock;

#endif  // COMMON_LOCKS_H
