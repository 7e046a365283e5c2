// CObjectHeap: the base of reference-counted objects of the class library
// (catalogs, items, assets, sessions, ...) and of some base-library objects.
//
// Besides its reference count an object keeps a count of references held by
// its child objects: a child that keeps a pointer to its parent calls
// AddChildRef on it, so that the pair does not keep itself alive. When the
// last ordinary reference goes while children still hold theirs, the object
// asks its children to let go (clearChildren) and lives on with count 0
// until the last child calls ReleaseChild; whichever of the two comes last
// finalises it, exactly once.
//
// Every constructed object is on one process-wide list, so that the class
// library can reclaim objects class by class when it shuts down: `start`
// marks the objects that exist at that moment, and `stop(className)` resets
// and releases the unmarked live objects of that class.
//
// Classes derive from CObjectHeap virtually; PtrReference holds references
// to them. Each object guards its counts with its own lock; clearChildren,
// reset and OnFinalRelease run outside it.

#ifndef C_OBJECT_HEAP_H
#define C_OBJECT_HEAP_H

#include "CCthSimpleLock.h"
#include "OrvanTypes.h"

class CObjectHeap {
 public:
  // `className` is kept, not copied (a literal such as "Asset"). The new
  // object holds one reference and is on the process-wide list.
  explicit CObjectHeap(const char* className);
  CObjectHeap(const CObjectHeap&) = delete;
  CObjectHeap& operator=(const CObjectHeap&) = delete;

  virtual void AddRef();
  // Drops one reference; see the class comment for what the last one does.
  virtual void Release();
  // Takes the object off the process-wide list.
  virtual ~CObjectHeap();
  // Drops the references the object holds; called by `stop`.
  virtual void reset() = 0;
  // Marks the object finalised and deletes it.
  virtual void OnFinalRelease();
  virtual void AddChildRef();
  // Drops one child reference; the last one finalises an object whose own
  // count has already reached 0.
  virtual void ReleaseChild();
  // Asks the children to drop their child references; no work here.
  virtual void clearChildren();

  // 1 once OnFinalRelease has run (for objects whose OnFinalRelease keeps
  // them in memory).
  int isFinalized() const;

  // Marks every object now on the list, so that `stop` never touches it.
  static void start();
  // Resets and releases, one at a time, every unmarked live object whose
  // class name is `className` (the same pointer or the same text), marking
  // each; objects met without references are marked and keep the reference
  // taken to look at them. With a null name each unmarked object met is
  // also taken off the list, and the walk ends at the first one without
  // references. Returns 0 when the list's lock fails.
  static int stop(const char* className);
  // The number of objects on the list; 0 when the list's lock fails.
  static int countObjects();
  static void exit();

  // Puts the object at the end of the list (taking it off first when it is
  // listed), respectively takes it off.
  void addToList();
  void removeFromList();

 private:
  // Adds one reference under the object's lock; the new count, or 0 when
  // the lock fails.
  int32 addReference();
  bool matches(const char* className) const;

  int32 m_refCount = 0;
  CObjectHeap* m_next = nullptr;
  CObjectHeap* m_previous = nullptr;
  const char* m_className;
  CCthSimpleLock m_lock;
  int32 m_marked = 0;    // guarded by the list's lock
  int32 m_clearing = 0;  // set while Release runs clearChildren
  int32 m_childCount = 0;
  int32 m_alive = 1;
};

#endif  // C_OBJECT_HEAP_H
