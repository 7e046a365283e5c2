// Reference-counted heap objects with child references and the process-wide
// list of live objects (CObjectHeap.h).
//
// The list is a circle linked through m_next and m_previous with its head in
// gObjectList; new objects go just before the head, at the end of the
// circle. Lock order: the list's lock before an object's lock.

#include "CObjectHeap.h"

#include <cstring>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"

namespace {

CObjectHeap* gObjectList = nullptr;

// Made on first use, so that objects constructed during static
// initialisation find it, and destroyed after them.
CCthRecursiveLock& objectListLock() {
  static CCthRecursiveLock lock;
  return lock;
}

typedef CCthLockGuard<CCthRecursiveLock> ListGuard;
typedef CCthLockGuard<CCthSimpleLock> ObjectGuard;

}  // namespace

CObjectHeap::CObjectHeap(const char* className) : m_className(className) {
  addToList();
  m_refCount = 1;
  m_childCount = 0;
}

CObjectHeap::~CObjectHeap() { removeFromList(); }

void CObjectHeap::addToList() {
  ListGuard guard(objectListLock());
  if (!guard.locked()) return;
  removeFromList();
  if (!gObjectList) {
    m_next = m_previous = this;
    gObjectList = this;
    return;
  }
  m_next = gObjectList;
  m_previous = gObjectList->m_previous;
  m_previous->m_next = this;
  gObjectList->m_previous = this;
}

void CObjectHeap::removeFromList() {
  ListGuard guard(objectListLock());
  if (!guard.locked() || !m_next) return;
  if (m_next == this) {
    gObjectList = nullptr;
  } else {
    m_previous->m_next = m_next;
    m_next->m_previous = m_previous;
    if (gObjectList == this) gObjectList = m_next;
  }
  m_next = m_previous = nullptr;
}

int32 CObjectHeap::addReference() {
  ObjectGuard guard(m_lock);
  return guard.locked() ? ++m_refCount : 0;
}

void CObjectHeap::AddRef() { addReference(); }

void CObjectHeap::Release() {
  bool finalize = false;
  bool clearing = false;
  {
    ObjectGuard guard(m_lock);
    if (!guard.locked()) return;
    --m_refCount;
    if (m_refCount <= 0 && !m_clearing && m_childCount > 0) {
      // Hold the reference on while the children let go of us.
      m_clearing = 1;
      ++m_refCount;
      clearing = true;
    } else {
      finalize = m_refCount <= 0 && m_childCount <= 0;
    }
  }
  if (clearing) {
    clearChildren();
    ObjectGuard guard(m_lock);
    if (!guard.locked()) return;
    m_clearing = 0;
    --m_refCount;
    finalize = m_refCount <= 0 && m_childCount <= 0;
  }
  if (finalize) OnFinalRelease();
}

void CObjectHeap::AddChildRef() {
  ObjectGuard guard(m_lock);
  if (guard.locked()) ++m_childCount;
}

void CObjectHeap::ReleaseChild() {
  bool finalize;
  {
    ObjectGuard guard(m_lock);
    if (!guard.locked()) return;
    --m_childCount;
    finalize = m_childCount <= 0 && m_refCount < 1;
  }
  if (finalize) OnFinalRelease();
}

void CObjectHeap::clearChildren() {}

void CObjectHeap::OnFinalRelease() {
  m_alive = 0;
  delete this;
}

int CObjectHeap::isFinalized() const { return m_alive ? 0 : 1; }

bool CObjectHeap::matches(const char* className) const {
  return m_className == className || (m_className && std::strcmp(m_className, className) == 0);
}

void CObjectHeap::start() {
  ListGuard guard(objectListLock());
  if (!guard.locked() || !gObjectList) return;
  CObjectHeap* object = gObjectList;
  do {
    object->m_marked = 1;
    object = object->m_next;
  } while (object != gObjectList);
}

int CObjectHeap::stop(const char* className) {
  for (;;) {
    CObjectHeap* live = nullptr;
    {
      ListGuard guard(objectListLock());
      if (!guard.locked()) return 0;
      CObjectHeap* const head = gObjectList;
      CObjectHeap* object = head;
      // Once around the circle along the previous links; an object taken
      // off the list keeps its links until they are read here.
      for (bool first = true; object && (first || object != head); first = false) {
        CObjectHeap* const previous = object->m_previous;
        if (!object->m_marked && (!className || object->matches(className))) {
          if (!className) object->removeFromList();
          object->m_marked = 1;
          if (object->addReference() >= 2) {
            live = object;
            break;
          }
          if (!className) break;
        }
        object = previous;
      }
    }
    if (!live) return 1;
    live->reset();
    live->Release();
  }
}

int CObjectHeap::countObjects() {
  ListGuard guard(objectListLock());
  if (!guard.locked() || !gObjectList) return 0;
  int count = 0;
  const CObjectHeap* object = gObjectList;
  do {
    ++count;
    object = object->m_next;
  } while (object != gObjectList);
  return count;
}

void CObjectHeap::exit() {}
