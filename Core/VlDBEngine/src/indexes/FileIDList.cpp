// The stored sorted record-ID list (FileIDList.h). Relies on the logical
// files of the physical file (ILogicalFile.h), their cached pages
// (CCachePage.h) and the physical file's ID-list pool (CPhysicalFile.h).

#include "indexes/FileIDList.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "storage/CPhysicalFile.h"
#include "common/VlDBEngineErrors.h"
#include "idlPieces.h"
#include "uerErrors.h"

namespace {

// Keeps a set of record IDs as an ascending array in a logical file and changes it in place. A
// single ID finds its place by binary search; a sorted buffer is merged from the back, so that
// unread entries are not overwritten. Intersection and subtraction share one path: a begin
// allocates one bit per entry, buffers mark the entries they hold, and the end counts the marks or
// compacts the array. Merging, intersecting and subtracting a whole list feed its pieces through
// these buffer operations. A merge or compaction moves the entries first and stores the count
// last.
typedef CIDListFileHeader tHeader;

// How many IDs of another list are read at a time for a set operation.
constexpr int kSetPiece = 1024;
// The entries that the merge and the compaction move through memory at a
// time.
constexpr long long kWindow = 1024;

// Sorts `ids` ascending by signed value and drops duplicates in place; the
// number of distinct IDs, which now lead the buffer.
unsigned sortIDs(int* ids, unsigned n) {
  if (n < 2) return n;
  std::sort(ids, ids + n);
  return unsigned(std::unique(ids, ids + n) - ids);
}

// Looks for the first neighbouring pair that does not rise. Equal neighbours are such a pair, so
// 3, 7, 7 fails; an empty or one-ID buffer has no pair and passes.
bool ascendsStrictly(const int* ids, int n) {
  return std::adjacent_find(ids, ids + n, [](int a, int b) { return a >= b; }) == ids + n;
}

// Reads entries by position through one pinned cache page, kept while the
// following reads stay in it.
class CEntryReader {
 public:
  CEntryReader(ILogicalFile* file, int pageSize, const tHeader& header)
      : m_file(file), m_pageSize(unsigned(pageSize)), m_header(header) {}
  ~CEntryReader() { detach(); }
  CEntryReader(const CEntryReader&) = delete;
  CEntryReader& operator=(const CEntryReader&) = delete;

  // The word of entry `position` in the list's byte order.
  int readStored(unsigned position, u32* word) {
    const unsigned long long offset = tHeader::entryOffset(position);
    const unsigned page = unsigned(offset / m_pageSize);
    if (!m_page || page != m_pageIndex) {
      detach();
      if (comFailed(m_file->getPage(page, kPageAccessRead, &m_page))) return 0;
      m_page->getBasePointer(&m_data);
      m_pageIndex = page;
    }
    // All the bytes come from the one pinned page, so an entry must not straddle two pages.
    memcpy(word, m_data + offset % m_pageSize, tHeader::kEntryBytes);
    return 1;
  }
  int read(unsigned position, int* id) {
    u32 word = 0;
    if (!readStored(position, &word)) return 0;
    *id = int(m_header.stored(word));
    return 1;
  }
  // Clearing m_page makes a second call do nothing and has the next read fetch its page again,
  // which keepMarked relies on around its writes.
  void detach() {
    if (!m_page) return;
    m_page->unpinAndRelease();
    m_page = nullptr;
  }

 private:
  ILogicalFile* m_file;
  unsigned m_pageSize;
  const tHeader& m_header;
  CCachePage* m_page = nullptr;
  unsigned char* m_data = nullptr;
  unsigned m_pageIndex = 0;
};

// The merge's access to the entries: reads through a window of kWindow
// entries ending at the position read, and writes at consecutive
// descending positions through a second window, each with one transfer.
class CDescendingWindows {
 public:
  CDescendingWindows(ILogicalFile* file, const tHeader& header) : m_file(file), m_header(header) {}
  CDescendingWindows(const CDescendingWindows&) = delete;
  CDescendingWindows& operator=(const CDescendingWindows&) = delete;

  int read(long long position, int* id) {
    // The window ends at the asked position because the merge goes downwards: a read of 5000 loads
    // 3977 to 5000, and the next transfer comes at 3976. Near the start it is cut off at 0. The
    // initial range, 0 to -1, is empty, so the first read loads.
    if (position < m_readLow || position > m_readHigh) {
      const long long low = std::max(position - kWindow + 1, 0ll);
      if (comFailed(m_file->readBytes(reinterpret_cast<unsigned char*>(m_read), tHeader::entryOffset(low),
                                      int(tHeader::kEntryBytes * (position - low + 1))))) {
        return 0;
      }
      m_readLow = low;
      m_readHigh = position;
    }
    *id = int(m_header.stored(m_read[position - m_readLow]));
    return 1;
  }
  // REQUIRES: `position` is the one below the last written, or the first.
  int write(long long position, int id) {
    if (position < m_writeLow || position > m_writeHigh) {
      if (!flush()) return 0;
      m_writeLow = std::max(position - kWindow + 1, 0ll);
      m_writeHigh = position;
      m_mark = position;
    }
    m_write[position - m_writeLow] = m_header.stored(u32(id));
    m_mark = position - 1;
    return 1;
  }
  int flush() {
    // m_mark is the next position to be written, so only the filled upper part of the window goes
    // out; the slots below hold nothing for the file yet. With nothing pending m_mark equals
    // m_writeHigh and no transfer is made.
    if (m_mark < m_writeHigh) {
      const long long first = m_mark + 1;
      if (comFailed(m_file->writeBytes(reinterpret_cast<const unsigned char*>(m_write + (first - m_writeLow)),
                                       tHeader::entryOffset(first),
                                       int(tHeader::kEntryBytes * (m_writeHigh - first + 1))))) {
        return 0;
      }
    }
    m_mark = m_writeHigh;
    return 1;
  }

 private:
  ILogicalFile* m_file;
  const tHeader& m_header;
  u32 m_read[kWindow];
  long long m_readLow = 0, m_readHigh = -1;
  u32 m_write[kWindow];
  long long m_writeLow = 0, m_writeHigh = -1, m_mark = -1;
};

// IIDListPrivate read through the shape of IIDList (idlPieces.h).
struct tLockedReader {
  IIDListPrivate* list;
  tResultCode countIDs(int* count) { return list->countIDs_alreadyLocked(count); }
  tResultCode getIDs(int start, int maxCount, int* ids, int* got) {
    return list->getIDs_alreadyLocked(start, maxCount, ids, got);
  }
};

COrvanTarget* newPoolList(CPhysicalFile* file) {
  CFileIDList* list = new (std::nothrow) CFileIDList(file);
  if (list && !list->setTemporary()) {
    list->preventRecycling();
    list->ExternalRelease();
    return nullptr;
  }
  return list;
}

void barFromPool(COrvanTarget* list) { static_cast<CFileIDList*>(list)->preventRecycling(); }

// The pools hand out stored lists as soon as the engine is loaded.
[[maybe_unused]] const int g_poolListClassInstalled = (CFileIDList::installAsPoolListClass(), 1);

}  // namespace

// ---- Interface parts

ORVAN_BEGIN_INTERFACE_MAP(CFileIDList, COrvanTarget)
ORVAN_INTERFACE_PART(CFileIDList, IID_ILFileBase, ILFileBase)
ORVAN_INTERFACE_PART(CFileIDList, IID_IIDList, IIDList)
ORVAN_INTERFACE_PART(CFileIDList, IID_IIDListPrivate, IIDListPrivate)
ORVAN_INTERFACE_PART(CFileIDList, IID_IIDListExtension, IIDListExtension)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFileIDList, ILFileBase)
ORVAN_IMPLEMENT_IUNKNOWN(CFileIDList, IIDList)
ORVAN_IMPLEMENT_IUNKNOWN(CFileIDList, IIDListPrivate)
ORVAN_IMPLEMENT_IUNKNOWN(CFileIDList, IIDListExtension)

#define CFILEIDLIST_FORWARD(Part, name, method, parameters, arguments) \
  tResultCode CFileIDList::X##Part::name parameters {                  \
    ORVAN_METHOD_PROLOGUE(CFileIDList, Part);                          \
    return comResultOf(pThis->method arguments);                       \
  }
#define CFILEIDLIST_FORWARD_LFILEBASE(name, parameters, arguments) \
  CFILEIDLIST_FORWARD(ILFileBase, name, name, parameters, arguments)
#define CFILEIDLIST_FORWARD_IDLIST(name, parameters, arguments) \
  CFILEIDLIST_FORWARD(IIDList, name, name, parameters, arguments)
#define CFILEIDLIST_FORWARD_PRIVATE(name, plain, parameters, arguments) \
  CFILEIDLIST_FORWARD(IIDListPrivate, name, plain, parameters, arguments)
#define CFILEIDLIST_FORWARD_EXTENSION(name, parameters, arguments) \
  CFILEIDLIST_FORWARD(IIDListExtension, name, name, parameters, arguments)
ILFILEBASE_OPERATIONS(CFILEIDLIST_FORWARD_LFILEBASE)
IIDLIST_OPERATIONS(CFILEIDLIST_FORWARD_IDLIST)
IIDLISTPRIVATE_OPERATIONS(CFILEIDLIST_FORWARD_PRIVATE)
IIDLISTEXTENSION_OPERATIONS(CFILEIDLIST_FORWARD_EXTENSION)
#undef CFILEIDLIST_FORWARD_LFILEBASE
#undef CFILEIDLIST_FORWARD_IDLIST
#undef CFILEIDLIST_FORWARD_PRIVATE
#undef CFILEIDLIST_FORWARD_EXTENSION
#undef CFILEIDLIST_FORWARD

// ---- Life

void CFileIDList::installAsPoolListClass() { dbeSetFileIDListClass({newPoolList, barFromPool}); }

// Stores the owner without taking a reference, so the physical file must outlive the list.
CFileIDList::CFileIDList(CPhysicalFile* owner) : CIDListFile(kMagic, true), m_owner(owner) {}

void CFileIDList::OnFinalRelease() {
  // The marks of an unfinished intersection must not survive into the list's next use from the
  // pool.
  m_bits.reset();
  // A recycled list is not destroyed: the base class is not reached. m_owner needs no check on
  // this path, as setTemporary refuses a list without one.
  if (m_temporary && !m_preventRecycling) {
    m_owner->recycleFileIDList(this);
    return;
  }
  if (m_owner) m_owner->unlinkFileIDList(this);
  CIDListFile::OnFinalRelease();
}

int CFileIDList::setTemporary() {
  if (!m_owner) return uerNoError(kdbeErrOutOfRange);
  m_temporary = 1;
  return 1;
}

// ---- Size

int CFileIDList::resetFile() {
  // The cached last entry goes before the content changes; otherwise a later list with the same
  // count would be taken to end in the old ID.
  forgetLastID();
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  // The order matters: an ordinary list is cut to its first page, a temporary one keeps what it
  // has, and then the header is set up. The first failure stops the chain.
  return setSize(1) && initialWrite() && flushFirstPageWhenFlushing();
}

int CFileIDList::initialRead() {
  forgetLastID();
  return CIDListFile::initialRead();
}

unsigned CFileIDList::pagesFor(unsigned long long count) const { return tHeader::pagesFor(count, m_pageSize); }

int CFileIDList::setSize(unsigned pages) {
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  // Asked for 3 pages while it has 10, a temporary list reports success and stays at 10; asked for
  // 12, it grows.
  if (m_temporary) {
    unsigned current = 0;
    if (comFailed(m_logicalFile->getSize(&current))) return 0;
    if (pages <= current) return 1;
  }
  return !comFailed(m_logicalFile->setSize(pages));
}

int CFileIDList::storeCount(unsigned long long count) {
  m_header.setCount(u32(count));
  return m_header.write(m_logicalFile) && setSize(pagesFor(count));
}

// ---- Single IDs

int CFileIDList::findID(int id, unsigned* position, int* found) {
  *found = 0;
  // Entries before low are smaller than `id`, those from high on are not. For 5, 9, 12, 20 and the
  // ID 10, mid 2 (12) lowers high to 2, mid 1 (9) raises low to 2, and 2 is the position where 10
  // belongs.
  unsigned low = 0, high = m_header.count();
  CEntryReader reader(m_logicalFile, m_pageSize, m_header);
  while (low < high && !*found) {
    const unsigned mid = low + (high - low) / 2;
    int entry = 0;
    if (!reader.read(mid, &entry)) return 0;
    if (entry == id) {
      high = mid;
      *found = 1;
    } else if (entry < id) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  *position = high;
  return 1;
}

int CFileIDList::findAddedID(int id, unsigned* position, int* found) {
  // Records mostly come in the order of their IDs: one above the last
  // entry goes after it without a search.
  const unsigned count = m_header.count();
  // The last entry is read only when the count differs from the remembered one. An insertion in
  // the middle raises the count but not m_lastCount, so the next add reads again.
  if (count > 0 && m_lastCount != count) {
    if (!CEntryReader(m_logicalFile, m_pageSize, m_header).read(count - 1, &m_lastID)) return 0;
    m_lastCount = count;
  }
  if (count == 0 || m_lastID >= id) return findID(id, position, found);
  *position = count;
  *found = 0;
  return 1;
}

int CFileIDList::locateID(int id, unsigned* position, int* found, int* foundOut, int* positionOut, int adding) {
  if (!requireHeader() || !(adding ? findAddedID(id, position, found) : findID(id, position, found))) return 0;
  if (foundOut) *foundOut = *found;
  if (positionOut) *positionOut = int(*position);
  return 1;
}

int CFileIDList::hasID(int id, int* present, int* position) {
  unsigned at = 0;
  int found = 0;
  return locateID(id, &at, &found, present, position);
}

int CFileIDList::addID(int id, int* wasPresent, int* position) {
  unsigned at = 0;
  int found = 0;
  if (!locateID(id, &at, &found, wasPresent, position, 1)) return 0;
  if (found) return 1;
  // Must be compared before insertID, which raises the count.
  const int appended = at == m_header.count();
  if (!m_header.insertID(m_logicalFile, at, id)) return 0;
  if (appended) {
    m_lastID = id;
    m_lastCount = m_header.count();
  }
  return 1;
}

int CFileIDList::removeID(int id, int* wasPresent, int* position) {
  unsigned at = 0;
  int found = 0;
  if (!locateID(id, &at, &found, wasPresent, position)) return 0;
  // Forgotten before the removal is tried, so that a failure halfway leaves no stale last entry.
  if (found) forgetLastID();
  return !found || (m_header.removeAt(m_logicalFile, at) && setSize(pagesFor(m_header.count())));
}

// ---- Buffers

int CFileIDList::mergeBuffer(int* ids, int count, tIDBufferSortState sortState) {
  if (!requireHeader()) return 0;
  if (count <= 0) return 1;
  if (!ids) return uerNoError(kdbeErrOutOfRange);
  // An unsorted buffer is reordered in the caller's memory. Otherwise the order is taken on trust,
  // so the IDs must then rise strictly. n is at least 1 from here on.
  const long long n = sortState == kIDBufferUnsorted ? sortIDs(ids, unsigned(count)) : unsigned(count);
  const long long entries = m_header.count();
  // Checked before the file is touched, with IDs that may already be present counted too.
  if (entries + n > tHeader::kMaxCount) return uerNoError(kdbeErrOutOfRange);
  // Only the entries from `low` to `high` - 1 lie between the buffer's
  // first and last IDs; the tail behind them moves up once.
  unsigned low = 0, high = 0;
  int found = 0;
  // A buffer above the last entry (the records just added) is appended.
  if (!findAddedID(ids[0], &low, &found) || !findAddedID(ids[n - 1], &high, &found)) return 0;
  if (found) ++high;
  forgetLastID();
  // Opens a gap of n entries behind the range. When 20, 25 join the list 10, 20, 30, low is 1 and
  // high is 2, and 30 moves from position 2 to 4.
  if (high < entries &&
      comFailed(m_logicalFile->copyBytes(tHeader::entryOffset(high), tHeader::kEntryBytes * (entries - high),
                                         tHeader::kEntryBytes * n))) {
    return 0;
  }
  CDescendingWindows windows(m_logicalFile, m_header);
  // w is the position to write, r the one to read and b the place in the buffer. w - r starts as n
  // and stays at b + 1 plus the duplicates met, so each write lands above the entries still
  // unread.
  long long w = high + n - 1, r = static_cast<long long>(high) - 1, b = n - 1;
  int entry = 0;
  // An appended buffer has an empty range, with r below low, and goes straight to the loop that
  // writes the rest.
  if (r >= low && !windows.read(r, &entry)) return 0;
  while (b >= 0 && r >= low) {
    const int id = ids[b];
    // The larger of the two goes out. On a tie the buffer's ID is written and both sides step
    // down, which drops the duplicate. In the example 25 goes to position 3 and 20 to 2.
    const int fromList = id < entry;
    if (!windows.write(w--, fromList ? entry : id)) return 0;
    if (id <= entry && --r >= low && !windows.read(r, &entry)) return 0;
    if (!fromList) --b;
  }
  for (; b >= 0; --b) {
    if (!windows.write(w--, ids[b])) return 0;
  }
  // The copy that closes the gap works on the file, so the buffered rest must be there first.
  if (!windows.flush()) return 0;
  // Each ID that was there already left one free entry below the merged
  // range.
  if (r < w &&
      comFailed(m_logicalFile->copyBytes(tHeader::entryOffset(w + 1), tHeader::kEntryBytes * (entries + n - 1 - w),
                                         -static_cast<long long>(tHeader::kEntryBytes) * (w - r)))) {
    return 0;
  }
  // w - r is the number of duplicates. The example ends with w at 1 and r at 0: the three entries
  // from position 2 have moved down by 1, and 3 + 2 - 1 gives the count 4 for 10, 20, 25, 30.
  return storeCount(entries + n - (w - r));
}

int CFileIDList::beginIntersect() {
  if (!requireHeader()) return 0;
  m_bits.reset();
  m_bitCount = m_header.count();
  // The trailing () clears the bits. At least one byte is taken even for an empty list, since a
  // null m_bits means that no operation is open and the end would raise an error.
  m_bits.reset(new (std::nothrow) unsigned char[std::max(1u, (m_bitCount + 7) / 8)]());
  return m_bits ? 1 : uerNoError(kdbeErrOutOfMemory);
}

int CFileIDList::intersectBufferPartial(int* ids, int count, tIDBufferSortState sortState) {
  if (!requireHeader()) return 0;
  if (!m_bits) return uerNoError(kdbeErrInternal);
  if (count <= 0) return 1;
  if (!ids) return uerNoError(kdbeErrOutOfRange);
  const unsigned n = sortState == kIDBufferUnsorted ? sortIDs(ids, unsigned(count)) : unsigned(count);
  // Marks only accumulate, so buffers may come in any order and may overlap.
  return markIDs(ids, n);
}

int CFileIDList::markIDs(const int* ids, unsigned n) {
  unsigned low = 0, high = 0;
  int found = 0;
  if (!findID(ids[0], &low, &found) || !findID(ids[n - 1], &high, &found)) return 0;
  if (found) ++high;
  // The bitset covers the count at its begin.
  high = std::min(high, m_bitCount);
  if (low >= high) return 1;
  // Half the mean distance between the buffer's IDs in the list.
  const unsigned step = std::max(1u, (high - low) / n / 2);
  CEntryReader reader(m_logicalFile, m_pageSize, m_header);
  int entry = 0;
  if (!reader.read(low, &entry)) return 0;
  for (unsigned j = 0; j < n && low < high;) {
    if (entry == ids[j]) {
      m_bits[low / 8] |= (unsigned char)(0x80u >> (low % 8));
      if (++low < high && !reader.read(low, &entry)) return 0;
      ++j;
    } else if (entry < ids[j]) {
      // Forward to the first entry not below ids[j], with a shrinking step.
      for (unsigned s = step;;) {
        // The entry at low stays below ids[j] until the walk stops. With the entries 10 to 80 in
        // tens and the buffer 10, 80, step is 2: from position 1 the probes at 3 and 5 advance,
        // the one at 7 does not, and step 1 then passes 6 and stops at 7.
        const unsigned next = low + s;
        int probe = 0;
        if (next < high) {
          if (!reader.read(next, &probe)) return 0;
          if (probe < ids[j]) {
            low = next;
            entry = probe;
            continue;
          }
        }
        // The next entry is the first not below ids[j]. If it is past the range, low equals high
        // and the outer loop ends before `entry` is used.
        if (s == 1) {
          low = next;
          entry = probe;
          break;
        }
        s /= 2;
      }
    } else {
      while (j < n && ids[j] < entry) ++j;
    }
  }
  return 1;
}

int CFileIDList::endIntersect(int* count) {
  if (!m_bits) {
    if (!count) return uerNoError(kdbeErrInternal);
    *count = 0;
    return 1;
  }
  if (!count) return keepMarked();
  unsigned marked = 0;
  // Whole bytes can be counted because markIDs stops at m_bitCount and so leaves the padding bits
  // of the last byte at 0.
  for (unsigned i = 0; i < (m_bitCount + 7) / 8; ++i) marked += unsigned(std::popcount(m_bits[i]));
  *count = int(marked);
  m_bits.reset();
  return 1;
}

int CFileIDList::endSubtract() {
  if (!m_bits) return uerNoError(kdbeErrInternal);
  // The marks now stand for the entries to keep. With 10 entries the 6 padding bits turn to 1 as
  // well, but keepMarked looks no further than the count.
  for (unsigned i = 0; i < (m_bitCount + 7) / 8; ++i) m_bits[i] = (unsigned char)~m_bits[i];
  return keepMarked();
}

int CFileIDList::keepMarked() {
  forgetLastID();
  // Taking the bitset over closes the operation and frees the bits on every return below.
  const std::unique_ptr<unsigned char[]> bits = std::move(m_bits);
  if (!requireHeader()) return 0;
  const unsigned count = std::min(m_bitCount, m_header.count());
  auto isSet = [&](unsigned i) { return (bits[i / 8] & (0x80u >> (i % 8))) != 0; };
  unsigned kept = 0;
  while (kept < count && isSet(kept)) ++kept;
  if (kept == count) return 1;
  CEntryReader reader(m_logicalFile, m_pageSize, m_header);
  u32 block[kWindow];
  unsigned inBlock = 0;
  // Blocks are written behind the entries still to be read.
  auto writeBlock = [&] {
    // The pin is released before the file is written, and the next read takes its page anew.
    reader.detach();
    const int written =
        !comFailed(m_logicalFile->writeBytes(reinterpret_cast<const unsigned char*>(block), tHeader::entryOffset(kept),
                                             int(tHeader::kEntryBytes * inBlock)));
    kept += inBlock;
    inBlock = 0;
    return written;
  };
  // Entry `kept` is the first to drop, so the search goes on behind it. With the marks 1 1 0 1 1,
  // kept is 2, entries 3 and 4 are written from position 2, and the count becomes 4.
  for (unsigned i = kept + 1; i < count; ++i) {
    if (!isSet(i)) continue;
    // The word stays in its stored byte order, as writeBlock puts it back without conversion.
    if (!reader.readStored(i, &block[inBlock++])) return 0;
    if (inBlock == kWindow && !writeBlock()) return 0;
  }
  if (inBlock > 0 && !writeBlock()) return 0;
  return storeCount(kept);
}

// ---- Other lists

template <class Handle>
int CFileIDList::forEachPieceOf(IIDList* other, Handle handle) {
  if (!other) return uerNoError(kdbeErrOutOfRange);
  int piece[kSetPiece];
  // Pieces of another list ascend; one that does not (a list loaded in
  // bulk may hold an ID twice) is sorted first, so that this one stays a set.
  return !comFailed(idlForEachPiece(other, piece, kSetPiece, [&](int* ids, int n, int) {
    return comResultOf(handle(ids, n, ascendsStrictly(ids, n) ? kIDBufferSorted : kIDBufferUnsorted));
  }));
}

int CFileIDList::merge(IIDList* other) {
  if (!requireHeader()) return 0;
  return forEachPieceOf(other,
                        [&](int* ids, int n, tIDBufferSortState sortState) { return mergeBuffer(ids, n, sortState); });
}

int CFileIDList::intersect(IIDList* other) {
  if (!beginIntersect()) return 0;
  const int result = forEachPieceOf(
      other, [&](int* ids, int n, tIDBufferSortState sortState) { return intersectBufferPartial(ids, n, sortState); });
  // A half-marked bitset must not remain for a later end to apply.
  if (!result) m_bits.reset();
  return result && endIntersect(nullptr);
}

int CFileIDList::subtract(IIDList* other) {
  if (!beginSubtract()) return 0;
  const int result = forEachPieceOf(
      other, [&](int* ids, int n, tIDBufferSortState sortState) { return subtractBufferPartial(ids, n, sortState); });
  // Inverting incomplete marks would keep entries that `other` holds, so the bitset is dropped.
  if (!result) m_bits.reset();
  return result && endSubtract();
}

int CFileIDList::copyFrom(IIDList* other) {
  if (!requireHeader()) return 0;
  if (!other) return uerNoError(kdbeErrNoInterface);
  // The source is settled before the list is emptied.
  CInterfacePtr<IIDListPrivate> locked;
  if (!comFailed(other->QueryInterface(IID_IIDListPrivate, reinterpret_cast<void**>(&locked)))) {
    // Copying a list onto itself would empty the source before it is read, so there is nothing to
    // do here.
    if (locked == &m_xIIDListPrivate) return 1;
    tLockedReader reader = {locked};
    return copyIDs(&reader);
  }
  CInterfacePtr<IIDList> plain;
  if (comFailed(other->QueryInterface(IID_IIDList, reinterpret_cast<void**>(&plain)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  return copyIDs(static_cast<IIDList*>(plain));
}

template <class List>
int CFileIDList::copyIDs(List* source) {
  // The list is emptied before the source is read, so a copy that fails later does not bring the
  // old IDs back.
  return resetFile() && m_header.copyIDs(m_logicalFile, source, true);
}
