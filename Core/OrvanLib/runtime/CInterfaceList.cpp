// The list of interface pointers in a memory handle (CInterfaceList.h). The
// handle holds the pointers themselves, eight bytes each.

#include "CInterfaceList.h"

#include "IUnknown.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "ummSort.h"

namespace {

// Keeps an ordered array of interface pointers packed end to end in one memory handle, whose byte
// size is the only record of the length. Each non-null entry holds one reference, taken when the
// pointer is inserted or copied in and dropped when it is removed. Positions given by a caller go
// through checkIndex before the block is touched, and append and put are built from insert and
// remove, so the counting stays in few places.
constexpr int kNoStorage = 501;
constexpr int kCannotGrow = 502;
constexpr int kIndexOutOfRange = 503;

constexpr u32 kEntrySize = sizeof(IUnknown*);

typedef int (*tEntryCompare)(IUnknown**, IUnknown**);

// The context pointer carries the address of the caller's function pointer, not the function
// itself, because C++ does not guarantee that a function pointer fits in a void pointer.
int compareEntries(const void* first, const void* second, void* compare) {
  return (*static_cast<tEntryCompare*>(compare))(static_cast<IUnknown**>(const_cast<void*>(first)),
                                                 static_cast<IUnknown**>(const_cast<void*>(second)));
}

void addReference(IUnknown* item) {
  if (item) item->AddRef();
}

void release(IUnknown* item) {
  if (item) item->Release();
}

}  // namespace

CInterfaceList::CInterfaceList() { ommNewHdl(0, 0, &m_handle); }

CInterfaceList::CInterfaceList(const CInterfaceList& other) : CInterfaceList() { copyFrom(other); }

CInterfaceList& CInterfaceList::operator=(const CInterfaceList& other) {
  // Without this test, assigning a list to itself would empty the source before it is copied.
  if (this != &other) {
    removeAll();
    copyFrom(other);
  }
  return *this;
}

CInterfaceList::~CInterfaceList() {
  removeAll();
  ommDisposeHdl(m_handle);
}

void CInterfaceList::copyFrom(const CInterfaceList& other) {
  if (!m_handle || !other.m_handle || !ummCopyHandle(other.m_handle, m_handle)) return;
  // The handle copy duplicates bare bytes, so every copied pointer still needs a reference of its
  // own; otherwise both lists would release the same one.
  for (int i = 0; i < count(); ++i) addReference(entries()[i]);
}

IUnknown** CInterfaceList::entries() const { return reinterpret_cast<IUnknown**>(*m_handle); }

int CInterfaceList::count() const { return m_handle ? int(ommGetHdlSize(m_handle) / kEntrySize) : 0; }

// `limit` is inclusive. insert passes count(), which allows the position just after the last
// entry; remove, put and get pass count() - 1, which is -1 for an empty list and so refuses every
// index.
int CInterfaceList::checkIndex(int index, int limit) const {
  if (!m_handle) return uerNoError(kNoStorage);
  if (index < 0 || index > limit) return uerNoError(kIndexOutOfRange);
  return 1;
}

int CInterfaceList::getCount(int* out) const {
  if (!m_handle) return uerNoError(kNoStorage);
  *out = count();
  return 1;
}

int CInterfaceList::insert(IUnknown* item, int index) {
  if (!checkIndex(index, count())) return 0;
  int inserted;
  {
    CuerSilentScope silent;  // the memory error becomes ours
    inserted = ummInsertBytesIntoHandle(m_handle, u32(index) * kEntrySize, kEntrySize, &item);
  }
  if (!inserted) return uerNoError(kCannotGrow);
  // Counted only once the pointer is stored, so a failed insertion leaves the item's count as it
  // was.
  addReference(item);
  return 1;
}

int CInterfaceList::append(IUnknown* item) { return insert(item, count()); }

int CInterfaceList::remove(int index) {
  if (!checkIndex(index, count() - 1)) return 0;
  IUnknown* const item = entries()[index];
  ummDeleteBytesFromHandle(m_handle, int(u32(index) * kEntrySize), kEntrySize);  // shrinking never fails
  // Released after the entry has gone, so code run by a final release no longer finds the item at
  // this position.
  release(item);
  return 1;
}

// The new item goes in before the old one, which moves up to index + 1 and is removed there.
// Putting an item over itself therefore never drops its last reference, and a failed insertion
// leaves the old entry in place.
int CInterfaceList::put(IUnknown* item, int index) {
  if (!checkIndex(index, count() - 1)) return 0;
  if (!insert(item, index)) return 0;
  return remove(index + 1);
}

int CInterfaceList::get(int index, IUnknown** out) const {
  if (!checkIndex(index, count() - 1)) return 0;
  *out = entries()[index];
  // This reference belongs to the caller, who has to release it.
  addReference(*out);
  return 1;
}

// Compares addresses only. On a miss the result is 0 and `out` receives the count, one past the
// last index.
int CInterfaceList::getIndex(IUnknown* item, int* out) const {
  const int total = count();
  for (int i = 0; i < total; ++i) {
    if (entries()[i] == item) {
      *out = i;
      return 1;
    }
  }
  *out = total;
  return 0;
}

int CInterfaceList::sort(tEntryCompare compare) {
  if (!m_handle) return 1;
  CommHdlLock lock(m_handle);
  // Sorting only reorders the pointers, so no reference count changes.
  ummQuickSort(lock.data(), u32(count()), kEntrySize, compareEntries, &compare);
  return 1;
}

int CInterfaceList::removeAll() {
  for (int i = 0; i < count(); ++i) release(entries()[i]);
  if (m_handle) ommResizeHdl(m_handle, 0);  // shrinking never fails
  return 1;
}
