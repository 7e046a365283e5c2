// How field values hold the object they need (a field definition, a
// category collection) under their own lock: handing it out with a
// reference, and letting go of it outside the lock, whose owner its
// release may need. Private to the items folder.

#ifndef VELMORA_CLASSES_HELD_MEMBER_H
#define VELMORA_CLASSES_HELD_MEMBER_H

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

// `member` with a reference in *out; error 54 when it is gone. A null
// `out` only tests the lock.
template <class Member>
int handOutHeldMember(CCthRecursiveLock& lock, CInterfacePtr<Member>& member, Member** out) {
  CCthLockGuard<CCthRecursiveLock> guard(lock);
  if (!guard.locked()) return 0;
  if (!out) return 1;
  if (!member) return uerNoError(kMissingMember);
  (*out = member)->AddRef();
  return 1;
}

// Empties `member` under the lock and releases what it held after it.
template <class Member>
void dropHeldMember(CCthRecursiveLock& lock, CInterfacePtr<Member>& member) {
  CCthLockGuard<CCthRecursiveLock> guard(lock);
  Member* const dropped = member.detach();
  guard.unlock();
  if (dropped) dropped->Release();
}

#endif  // VELMORA_CLASSES_HELD_MEMBER_H
