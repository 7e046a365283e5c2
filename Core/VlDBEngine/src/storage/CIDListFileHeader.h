// CIDListFileHeader: the header of a record-ID list stored in a logical
// file (FileIDList.h, UnsortedFileIDList.h; the layout is described in
// doc/id_list_files.md), and the operations on the
// entries it counts that both kinds of list share. At offset 0 lies the
// number of IDs (unsigned 32-bit), at offset 4 the list kind's magic; the
// IDs follow as 32-bit entries from offset 8, so that entry i lies at
// 8 + 4i and, with 32768-byte pages, never straddles two pages. The object
// keeps both words in host order and knows the byte order of the stored
// list.
//
// Every stored word is untrusted: a magic of another kind and a count that
// the logical file cannot hold are refused (8031) before anything uses
// them. Results: 1 on success, 0 with the error raised. The logical file
// grows as writes and moves need; the header is written as the last step
// of a change, and nothing already moved is undone when a step fails.

#ifndef CID_LIST_FILE_HEADER_H
#define CID_LIST_FILE_HEADER_H

#include <climits>
#include <memory>
#include <new>

#include "ILogicalFile.h"
#include "OrvanTypes.h"
#include "common/VlDBEngineErrors.h"
#include "idlPieces.h"
#include "uerErrors.h"

class CIDListFileHeader {
 public:
  static constexpr unsigned kBytes = 8;
  static constexpr unsigned kEntryBytes = 4;
  // Counts that a position (a signed 32-bit number) can still address.
  static constexpr u32 kMaxCount = 0x7FFFFFFF;

  // The byte offset of entry `position`.
  static unsigned long long entryOffset(long long position) {
    return kBytes + kEntryBytes * static_cast<unsigned long long>(position);
  }
  // The number of pages of `pageSize` bytes that `count` entries need.
  static unsigned pagesFor(unsigned long long count, int pageSize) {
    return unsigned((entryOffset(count) + unsigned(pageSize) - 1) / unsigned(pageSize));
  }

  // A fresh header of `magic`: count 0, host byte order.
  explicit CIDListFileHeader(u32 magic) : m_magic(magic) {}

  // Reads and checks the header of `file`. With `otherOrder`, a header
  // whose magic reads with its bytes reversed marks the list as stored in
  // the other byte order.
  int read(ILogicalFile* file, bool otherOrder);
  // Writes both words at offset 0, in the list's byte order.
  int write(ILogicalFile* file) const;

  u32 count() const { return m_count; }
  void setCount(u32 count) { m_count = count; }
  int isSwapped() const { return m_swapped; }
  // Converts a word between host order and the list's order (either way).
  u32 stored(u32 value) const;

  // The getIDs of the list interfaces: at most `maxCount` IDs from
  // `start` on, in host order. A negative start raises 8010; one at or
  // past the end gives none.
  int readIDs(ILogicalFile* file, int start, int maxCount, int* ids, int* gotCount) const;
  // Inserts `id` at `position` (0 to the count), moving the entries from
  // there up by one. A full list raises 8010.
  int insertID(ILogicalFile* file, unsigned position, int id);
  // Appends `n` IDs. A count that would pass kMaxCount raises 8010.
  // REQUIRES: the list is stored in host order.
  int appendIDs(ILogicalFile* file, const int* ids, unsigned n);
  // Removes the entry at `position` (below the count), moving the entries
  // behind it down by one.
  int removeAt(ILogicalFile* file, unsigned position);
  // Fills an empty list with the IDs of `source` (anything with the
  // countIDs and getIDs of IIDList), read a page of entries at a time. With
  // `ascendingOnly`, IDs not above the last one kept are left out. The
  // header is written when any ID was copied.
  template <class List>
  int copyIDs(ILogicalFile* file, List* source, bool ascendingOnly);

 private:
  u32 m_count = 0;
  u32 m_magic;
  int m_swapped = 0;
};

template <class List>
int CIDListFileHeader::copyIDs(ILogicalFile* file, List* source, bool ascendingOnly) {
  constexpr int kPiece = 8192;
  const std::unique_ptr<int[]> piece(new (std::nothrow) int[kPiece]);
  if (!piece) return uerNoError(kdbeErrOutOfMemory);
  const unsigned first = m_count;
  int last = INT_MIN;
  const tResultCode result = idlForEachPiece(source, piece.get(), kPiece, [&](int* ids, int n, int) {
    int kept = n;
    if (ascendingOnly) {
      kept = 0;
      for (int i = 0; i < n; ++i) {
        if (m_count + unsigned(kept) == first || ids[i] > last) ids[kept++] = last = ids[i];
      }
    }
    if (m_count + u64(kept) > kMaxCount) return comResultOf(uerNoError(kdbeErrOutOfRange));
    for (int i = 0; m_swapped && i < kept; ++i) ids[i] = int(stored(u32(ids[i])));
    if (kept > 0 && comFailed(file->writeBytes(reinterpret_cast<const unsigned char*>(ids), entryOffset(m_count),
                                               int(kEntryBytes * unsigned(kept))))) {
      return kcomFailure;
    }
    m_count += unsigned(kept);
    return kcomSuccess;
  });
  if (comFailed(result)) {
    m_count = first;
    return 0;
  }
  return m_count == first || write(file);
}

#endif  // CID_LIST_FILE_HEADER_H
