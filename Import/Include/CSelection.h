// CSelection: which elements of a list are selected, one bit per element
// (ummBits.h numbering: element i is bit i), following insertions, deletions
// and moves of the elements. Every operation runs under the object's own
// lock, so a selection may be shared between threads.
//
// Every operation returns 0 when the lock cannot be taken. Every operation
// but `init` returns 0 and records error 8000 while `init` has not made the
// bits. Requests outside the elements are ignored and
// answered with 1 unless an operation says otherwise.

#ifndef CSELECTION_H
#define CSELECTION_H

#include "CCthSimpleLock.h"

class CSelection {
 public:
  CSelection() = default;
  ~CSelection();
  CSelection(const CSelection&) = delete;
  CSelection& operator=(const CSelection&) = delete;

  // Replaces the bits by `count` unselected elements (a negative count
  // counts as 0). Returns 0 when no memory could be had; the selection then
  // has no bits until the next successful init.
  int init(int count);

  // Selects (`select` non-zero) or deselects the `count` elements from
  // `first` on when they all exist.
  int setSelection(int select, int first, int count);

  // 1 or 0 for element `index`; 0 for an index outside the elements.
  int isSelected(int index, int* selected);

  // Looks for the first selected element after `*position`, which must be
  // from -1 (to find the first) to count - 1, else the result is 0. Found:
  // `*position` is its index and `*found` 1. None: `*found` is 0 and
  // `*position` is not below the count (unchanged when it was count - 1).
  int getNextSelect(int* position, int* found);

  int countSelected(int* count);

  // Sets every byte of the bits to 0xFF (`select` non-zero) or 0.
  int selectAll(int select);

  // Copies the first min(bits size, `size`) bytes of the bits.
  int getSelectionBits(unsigned char* buffer, int size);

  // Inserts `count` unselected elements before `position`. With `position`
  // outside 0 to the count or `count` negative, records error 51012 and
  // returns 0.
  int addElems(int count, int position);

  // Removes element `index`.
  int deleteElem(int index);

  // Moves element `from` to position `to`, keeping its selection; the
  // elements between shift by one toward `from`.
  int moveElem(int from, int to);

 private:
  // Runs `op` under the lock; 0 when the lock cannot be taken.
  template <typename Op>
  int locked(Op op);
  // Runs `op` under the lock when there are bits, else records error 8000
  // and returns 0.
  template <typename Op>
  int withBits(Op op);

  CCthSimpleLock lock_;
  unsigned char** bits_ = nullptr;
  int count_ = 0;
};

#endif  // CSELECTION_H
