// CFileIDList: a set of record IDs kept in one logical file of a catalog
// or temporary engine file (CIDListFile.h): a header with the magic 'FIDl'
// and the IDs as a flat array of 32-bit entries, ascending by signed
// value, without duplicates (doc/id_list_files.md). The stored list keeps the
// byte order of the machine that last reset it, told by its magic; a list
// in the other order is read and written in that order until it is reset.
//
// Set operations work on the stored array in place, from the back (merge)
// or through a bitset of entry positions (intersection, subtraction), so a
// list is never held in memory whole; other lists are read in pieces.
//
// It answers ILFileBase, IIDList and IIDListExtension (IIDListExtension.h),
// and IIDListPrivate with the same code as the plain reading operations:
// the list takes no lock around its data, its users serialise the calls
// on one list (and hold the physical file's lock).
//
// Temporary lists belong to a physical file's pool (CPhysicalFile.h,
// getTempFileIDList): at their last release they go back to it with their
// logical file and pages, unless barred from recycling; their logical file
// only grows. Ordinary lists are sized to their content after every change
// that shrinks them.
//
// Class operations return 1 on success and 0 with the error raised; the
// interface parts turn that into result codes.

#ifndef FILE_ID_LIST_H
#define FILE_ID_LIST_H

#include <memory>

#include "storage/CIDListFile.h"
#include "IIDListExtension.h"
#include "ILFileBase.h"

class CPhysicalFile;

class CFileIDList : public CIDListFile {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr u32 kMagic = 0x4649446C;  // 'FIDl'

  // Makes this class the one whose lists the physical files' ID-list pools
  // hand out. Done when the engine is loaded.
  static void installAsPoolListClass();

  // An unbound list, with one reference for the caller; `owner` (may be
  // null) is the physical file whose pool the list can join.
  explicit CFileIDList(CPhysicalFile* owner = nullptr);
  // A temporary list that may be recycled goes back to its physical file's
  // pool; any other list leaves the pool, removes its logical file when
  // asked to and is destroyed.
  void OnFinalRelease() override;

  // ---- Binding (CAbstractFile)

  // Empties the list: a temporary list keeps its pages. The stored list is
  // in host order afterwards.
  int resetFile() override;
  // Reads and checks the header (CIDListFile).
  int initialRead() override;

  // ---- The pool

  // Needs an owning physical file (8010 without one).
  int setTemporary();
  void preventRecycling() { m_preventRecycling = 1; }
  int isTemporary() const { return m_temporary; }
  // Sets the logical file's size; a temporary list's file never shrinks.
  int setSize(unsigned pages);

  // ---- IIDList

  int removeID(int id, int* wasPresent, int* position);
  int addID(int id, int* wasPresent, int* position);
  int hasID(int id, int* present, int* position);
  int intersect(IIDList* other);
  int subtract(IIDList* other);
  int merge(IIDList* other);
  int removeAllIDs() { return resetFile(); }
  // The page copy of a structure stays reachable beside the list copy.
  using CAbstractFile::copyFrom;
  // Replaces the IDs by those of `other`, which answers IIDListPrivate or
  // at least IIDList (8016 otherwise, with the list unchanged). IDs that do
  // not ascend strictly are left out, so the list stays a set.
  int copyFrom(IIDList* other);

  // ---- IIDListExtension

  // A begin while another intersection or subtraction is unfinished starts
  // over. An end without a begin raises 8000 (endIntersect with a count
  // stores 0).
  int beginIntersect();
  int intersectBufferPartial(int* ids, int count, tIDBufferSortState sortState);
  int endIntersect(int* count);
  int beginSubtract() { return beginIntersect(); }
  int subtractBufferPartial(int* ids, int count, tIDBufferSortState sortState) {
    return intersectBufferPartial(ids, count, sortState);
  }
  int endSubtract();
  int mergeBuffer(int* ids, int count, tIDBufferSortState sortState);

#define CFILEIDLIST_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
#define CFILEIDLIST_DECLARE_PRIVATE_OPERATION(name, plain, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ILFileBase, ILFileBase)
  ILFILEBASE_OPERATIONS(CFILEIDLIST_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ILFileBase)
  ORVAN_BEGIN_INTERFACE_PART(IIDList, IIDList)
  IIDLIST_OPERATIONS(CFILEIDLIST_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDList)
  ORVAN_BEGIN_INTERFACE_PART(IIDListPrivate, IIDListPrivate)
  IIDLISTPRIVATE_OPERATIONS(CFILEIDLIST_DECLARE_PRIVATE_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDListPrivate)
  ORVAN_BEGIN_INTERFACE_PART(IIDListExtension, IIDListExtension)
  IIDLISTEXTENSION_OPERATIONS(CFILEIDLIST_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDListExtension)
#undef CFILEIDLIST_DECLARE_PART_OPERATION
#undef CFILEIDLIST_DECLARE_PRIVATE_OPERATION

 private:
  // The position of `id` (the number of smaller IDs) and whether it is
  // there, by binary search.
  int findID(int id, unsigned* position, int* found);
  // findID for an ID to add, which mostly goes after the last entry.
  int findAddedID(int id, unsigned* position, int* found);
  // findID (findAddedID when `adding`) for an operation on one ID, whose
  // out-values (either may be null) receive the answers.
  int locateID(int id, unsigned* position, int* found, int* foundOut, int* positionOut, int adding = 0);
  // The number of pages that `count` entries need.
  unsigned pagesFor(unsigned long long count) const;
  // Sets the count, writes the header and sizes the file to it.
  int storeCount(unsigned long long count);
  // Marks the entries whose IDs are in the ascending `ids`.
  int markIDs(const int* ids, unsigned n);
  // Keeps the entries whose bits are set, in order; frees the bitset.
  int keepMarked();
  // Reads `other` in pieces and hands each to `handle` (IDs, number, sort
  // state).
  template <class Handle>
  int forEachPieceOf(IIDList* other, Handle handle);
  // Empties the list and copies the IDs of `source` (IIDList's countIDs and
  // getIDs) into it.
  template <class List>
  int copyIDs(List* source);

  // The last entry, known while the count is m_lastCount (0: not known),
  // so that adds of ascending IDs read no page to find their place. Every
  // change but an append forgets it.
  void forgetLastID() { m_lastCount = 0; }
  int m_lastID = 0;
  u32 m_lastCount = 0;

  CPhysicalFile* m_owner;
  int m_temporary = 0;
  int m_preventRecycling = 0;
  // One bit per entry position, the most significant bit of byte 0 first;
  // present from a begin to its end.
  std::unique_ptr<unsigned char[]> m_bits;
  unsigned m_bitCount = 0;
};

#endif  // FILE_ID_LIST_H
