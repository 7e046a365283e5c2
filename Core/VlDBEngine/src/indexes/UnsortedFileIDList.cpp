// The stored unsorted record-ID list (UnsortedFileIDList.h). Relies on the
// logical files of the physical file (ILogicalFile.h).

#include "indexes/UnsortedFileIDList.h"

#include "CInterfacePtr.h"

namespace {

typedef CIDListFileHeader tHeader;

// How many IDs a linear search reads at a time.
constexpr int kSearchPiece = 1024;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CUnsortedFileIDList, COrvanTarget)
ORVAN_INTERFACE_PART(CUnsortedFileIDList, IID_ILFileBase, ILFileBase)
ORVAN_INTERFACE_PART(CUnsortedFileIDList, IID_IUnsortedIDList, IUnsortedIDList)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CUnsortedFileIDList, ILFileBase)
ORVAN_IMPLEMENT_IUNKNOWN(CUnsortedFileIDList, IUnsortedIDList)

#define CUNSORTEDFILEIDLIST_FORWARD(Part, name, parameters, arguments) \
  tResultCode CUnsortedFileIDList::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CUnsortedFileIDList, Part);                  \
    return comResultOf(pThis->name arguments);                         \
  }
#define CUNSORTEDFILEIDLIST_FORWARD_LFILEBASE(name, parameters, arguments) \
  CUNSORTEDFILEIDLIST_FORWARD(ILFileBase, name, parameters, arguments)
#define CUNSORTEDFILEIDLIST_FORWARD_LIST(name, parameters, arguments) \
  CUNSORTEDFILEIDLIST_FORWARD(IUnsortedIDList, name, parameters, arguments)
ILFILEBASE_OPERATIONS(CUNSORTEDFILEIDLIST_FORWARD_LFILEBASE)
IUNSORTEDIDLIST_OPERATIONS(CUNSORTEDFILEIDLIST_FORWARD_LIST)
#undef CUNSORTEDFILEIDLIST_FORWARD_LFILEBASE
#undef CUNSORTEDFILEIDLIST_FORWARD_LIST
#undef CUNSORTEDFILEIDLIST_FORWARD

int CUnsortedFileIDList::checkPosition(int position, bool orEnd) const {
  if (!requireHeader()) return 0;
  // The 1ll makes the subtraction signed and wide, so an empty list gives -1 here and position 0
  // passes only with orEnd.
  const long long end = orEnd ? m_header.count() : m_header.count() - 1ll;
  return position >= 0 && position <= end ? 1 : uerNoError(kdbeErrOutOfRange);
}

int CUnsortedFileIDList::insertID(int id, int position) {
  // The check comes first because the cast to unsigned would turn a negative position into a huge
  // one.
  return checkPosition(position, true) && m_header.insertID(m_logicalFile, unsigned(position), id);
}

// An unbound list fails even when there is nothing to append; a null `ids` matters only for a
// positive count.
int CUnsortedFileIDList::appendIDs(int* ids, int count) {
  if (!requireHeader()) return 0;
  if (count <= 0) return 1;
  if (!ids) return uerNoError(kdbeErrOutOfRange);
  return m_header.appendIDs(m_logicalFile, ids, unsigned(count));
}

int CUnsortedFileIDList::removeID(int position) {
  if (!checkPosition(position, false) || !m_header.removeAt(m_logicalFile, unsigned(position))) return 0;
  // A temporary list keeps its pages for the entries to come.
  if (isRemovedOnRelease()) return 1;
  // Sized after the removal, as pagesFor needs the new count.
  return !comFailed(m_logicalFile->setSize(tHeader::pagesFor(m_header.count(), m_pageSize)));
}

// Reads the ID out, shifts the entries between by one place in a single copy, then writes the ID
// at `to`. With IDs A B C D E, moving 1 to 4 copies the three entries from position 2 one place
// down, giving A C D E B; moving 4 to 1 copies three from position 1 one place up, giving A E B C
// D. When both positions are equal nothing is shifted and the ID is written back where it was.
int CUnsortedFileIDList::moveID(int from, int to) {
  if (!checkPosition(from, false) || !checkPosition(to, false)) return 0;
  int id = 0;
  if (comFailed(m_logicalFile->readBytes(reinterpret_cast<unsigned char*>(&id), tHeader::entryOffset(from),
                                         int(tHeader::kEntryBytes)))) {
    return 0;
  }
  // The entries between move one entry towards `from`.
  const long long first = from < to ? from + 1ll : to;
  const long long moved = from < to ? to - from : from - to;
  const long long distance = from < to ? -1ll * tHeader::kEntryBytes : tHeader::kEntryBytes;
  // Source and target overlap as soon as two entries move, so this relies on copyBytes handling
  // overlapping ranges.
  if (moved > 0 && comFailed(m_logicalFile->copyBytes(tHeader::entryOffset(first),
                                                      u64(tHeader::kEntryBytes) * u64(moved), distance))) {
    return 0;
  }
  return !comFailed(m_logicalFile->writeBytes(reinterpret_cast<const unsigned char*>(&id), tHeader::entryOffset(to),
                                              int(tHeader::kEntryBytes)));
}

int CUnsortedFileIDList::copyFrom(IUnknown* other) {
  if (!requireHeader()) return 0;
  // The source is settled before the list is emptied.
  if (other) {
    // IIDList is asked for first, so a source that answers both interfaces is read through it.
    CInterfacePtr<IIDList> sorted;
    if (!comFailed(other->QueryInterface(IID_IIDList, reinterpret_cast<void**>(&sorted)))) {
      return copyIDs(static_cast<IIDList*>(sorted));
    }
    CInterfacePtr<IUnsortedIDList> unsorted;
    if (!comFailed(other->QueryInterface(IID_IUnsortedIDList, reinterpret_cast<void**>(&unsorted)))) {
      // Copying the list onto itself must stop here, because copyIDs empties the target before it
      // reads the source.
      if (unsorted == &m_xIUnsortedIDList) return 1;
      return copyIDs(static_cast<IUnsortedIDList*>(unsorted));
    }
  }
  return uerNoError(kdbeErrOutOfRange);
}

// The old IDs are gone once resetFile succeeds, even if the copy then fails.
template <class List>
int CUnsortedFileIDList::copyIDs(List* source) {
  return resetFile() && m_header.copyIDs(m_logicalFile, source, false);
}

// Reads the list in pieces of up to 1024 IDs and stops at the first match, so of several
// duplicates the lowest position is reported: a hit at index 5 of the piece starting at 2048 gives
// 2053. On an unbound list the outputs stay untouched.
int CUnsortedFileIDList::hasID(int id, int* present, int* position) {
  if (!requireHeader()) return 0;
  *present = 0;
  *position = -1;
  int piece[kSearchPiece];
  return !comFailed(idlForEachPiece(&m_xIUnsortedIDList, piece, kSearchPiece, [&](int* ids, int n, int start) {
    for (int i = 0; i < n; ++i) {
      if (ids[i] == id) {
        *present = 1;
        *position = start + i;
        return kidlStop;
      }
    }
    return kcomSuccess;
  }));
}
