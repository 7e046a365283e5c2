// CUnsortedFileIDList: a sequence of record IDs in the caller's order,
// duplicates allowed, kept in one logical file of the engine's temporary
// file for orderings too large for memory. It stores the layout of the
// sorted list (CIDListFile.h) with the magic 'UFIl',
// always in host byte order, and answers ILFileBase and IUnsortedIDList
// (IIDList.h). Positions outside the list raise 8010.
//
// After a removal the logical file is sized to the entries, except for a
// list marked remove-on-release (a temporary one), whose file only grows;
// a reset brings every list back to one page.
//
// Class operations return 1 on success and 0 with the error raised. No
// lock: the list's users serialise its calls.

#ifndef UNSORTED_FILE_ID_LIST_H
#define UNSORTED_FILE_ID_LIST_H

#include "storage/CIDListFile.h"
#include "IIDList.h"
#include "ILFileBase.h"

class CUnsortedFileIDList : public CIDListFile {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr u32 kMagic = 0x5546496C;  // 'UFIl'

  // An unbound list, with one reference for the caller.
  CUnsortedFileIDList() : CIDListFile(kMagic, false) {}

  // `position` from 0 to the count (which appends).
  int insertID(int id, int position);
  // A count of 0 or less appends nothing.
  int appendIDs(int* ids, int count);
  int removeID(int position);
  // Takes the ID at `from` out and puts it at `to`; the IDs between shift
  // by one towards `from`.
  int moveID(int from, int to);
  int removeAllIDs() { return resetFile(); }
  // The page copy of a structure stays reachable beside the list copy.
  using CAbstractFile::copyFrom;
  // Replaces the IDs by those of `other` in its order; `other` answers
  // IIDList or IUnsortedIDList (8010 otherwise, the list unchanged).
  int copyFrom(IUnknown* other);
  // *present and *position: 1 and the first position holding `id`, or 0
  // and -1.
  int hasID(int id, int* present, int* position);

#define CUNSORTEDFILEIDLIST_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ILFileBase, ILFileBase)
  ILFILEBASE_OPERATIONS(CUNSORTEDFILEIDLIST_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ILFileBase)
  ORVAN_BEGIN_INTERFACE_PART(IUnsortedIDList, IUnsortedIDList)
  IUNSORTEDIDLIST_OPERATIONS(CUNSORTEDFILEIDLIST_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IUnsortedIDList)
#undef CUNSORTEDFILEIDLIST_DECLARE_PART_OPERATION

 private:
  // The list is bound (8020 otherwise) and `position` lies below the count,
  // or at it when `orEnd` (8010 otherwise).
  int checkPosition(int position, bool orEnd) const;
  // Empties the list and copies `source` (IIDList or IUnsortedIDList).
  template <class List>
  int copyIDs(List* source);
};

#endif  // UNSORTED_FILE_ID_LIST_H
