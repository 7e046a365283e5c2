// How objects of the class library hold another object heap (a session,
// say) that they must not keep alive when it belongs to them: by a child
// reference when `childReference` is non-zero, else by an ordinary one,
// and let go of it the same way; and how they hand out what they hold.

#ifndef HELD_REFERENCE_H
#define HELD_REFERENCE_H

#include "CObjectHeap.h"

inline void holdReference(CObjectHeap* object, int childReference) {
  if (childReference) {
    object->AddChildRef();
  } else {
    object->AddRef();
  }
}

inline void releaseReference(CObjectHeap* object, int childReference) {
  if (childReference) {
    object->ReleaseChild();
  } else {
    object->Release();
  }
}

// Hands a held member out through `out` with a reference of the caller's
// own. Nothing is asked for when `out` is null (true); a missing member
// gives false.
template <class Member>
bool handOutMember(Member* member, Member** out) {
  if (!out) return true;
  if (!member) return false;
  member->AddRef();
  *out = member;
  return true;
}

#endif  // HELD_REFERENCE_H
