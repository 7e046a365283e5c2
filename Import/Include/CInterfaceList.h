// CInterfaceList: an indexable list of interface pointers in a memory
// handle, each holding one reference owned by the list.
//
// Operations return 1 on success and 0 on failure, recording error 501 when
// the list has no storage (its handle could not be made), 502 when it
// cannot grow and 503 for an index out of range. No lock: the owner guards
// the list.

#ifndef C_INTERFACE_LIST_H
#define C_INTERFACE_LIST_H

class IUnknown;

class CInterfaceList {
 public:
  CInterfaceList();
  // Copies hold their own references to the same pointers; assignment
  // releases the list's entries first.
  CInterfaceList(const CInterfaceList& other);
  CInterfaceList& operator=(const CInterfaceList& other);
  // Releases every entry.
  virtual ~CInterfaceList();

  int getCount(int* out) const;
  // Inserts `item` before entry `index` (0 to the count; the count
  // appends) with a reference of the list's own.
  int insert(IUnknown* item, int index);
  int append(IUnknown* item);
  // Releases entry `index` and closes the gap.
  int remove(int index);
  // Replaces entry `index` (below the count) by `item`, releasing the
  // former entry.
  int put(IUnknown* item, int index);
  // Entry `index` with a reference added for the caller.
  int get(int index, IUnknown** out) const;
  // The index of the first entry that is `item` (pointer equality), and 1;
  // when absent the count, and 0, without an error.
  int getIndex(IUnknown* item, int* out) const;
  // Sorts the entries in place with `compare` (negative, zero or positive
  // as its first argument orders before, with or after its second); not
  // stable. Returns 1.
  int sort(int (*compare)(IUnknown**, IUnknown**));
  // Releases every entry and empties the list.
  int removeAll();

 private:
  IUnknown** entries() const;
  int count() const;
  // Records 501 when there is no storage, 503 when `index` is negative or
  // above `limit`.
  int checkIndex(int index, int limit) const;
  // Makes this list a copy of `other`'s entries, adding a reference to each.
  void copyFrom(const CInterfaceList& other);

  unsigned char** m_handle = nullptr;
};

#endif  // C_INTERFACE_LIST_H
