// The objects of one class that exist, from construction to destruction,
// so that an address handed in from outside (an event's identity, a Java
// long) is checked before it is used. Each class keeps one process-wide
// instance that outlives every static object of the class.

#ifndef LIVE_OBJECTS_H
#define LIVE_OBJECTS_H

#include <cstdint>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CStdSet.h"

template <class T>
class CLiveObjects {
 public:
  void enter(const T* object) {
    Guard guard(m_lock);
    if (guard.locked()) m_members.add(object);
  }

  void leave(const T* object) {
    Guard guard(m_lock);
    if (guard.locked()) m_members.remove(object);
  }

  // The object at `address` with one added reference when one lives there
  // and its final release has not begun; 0 without an error otherwise. The
  // reference is added under the lock, so the object cannot leave between
  // the check and the reference.
  int take(long long address, T** out) {
    *out = nullptr;
    T* const candidate = reinterpret_cast<T*>(static_cast<std::intptr_t>(address));
    Guard guard(m_lock);
    if (!guard.locked() || !m_members.contains(candidate) || candidate->isFinalized()) return 0;
    candidate->AddRef();
    *out = candidate;
    return 1;
  }

 private:
  typedef CCthLockGuard<CCthRecursiveLock> Guard;

  CCthRecursiveLock m_lock;
  CStdSet<const T*> m_members;
};

#endif  // LIVE_OBJECTS_H
