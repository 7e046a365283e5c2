// The sorted-array index of 32-bit keys (IntegerIndex.h): the relation
// tables' bulk changes and the interface part. Relies on the shared
// sorted-array code (SortedArrayIndex.h) and on the stored record-ID lists'
// subtraction (IIDListExtension.h).

#include "indexes/IntegerIndex.h"

#include <algorithm>
#include <utility>

#include "CInterfacePtr.h"
#include "storage/CPinnedPage.h"
#include "IIDListExtension.h"

namespace {

// Record IDs per block of partialCopy and deleteByKey.
constexpr unsigned kIDBlock = 1024;
// Bytes per block of deleteKeysAndSingleValue's compaction.
constexpr unsigned kCompactBytes = 8192;
// Entries per block of checkConsistency.
constexpr unsigned kCheckEntries = 40000;

// The keys of `list` in the index's order (unsigned, so keys at and above
// 0x80000000, which a list hands out first, come last), each once. A list
// that delivers fewer keys than it counts raises 8000.
int readKeys(IIDList* list, std::unique_ptr<u32[]>* keys, u32* n) {
  *n = 0;
  int count = 0;
  if (!list) return uerNoError(kdbeErrOutOfRange);
  if (comFailed(list->countIDs(&count))) return 0;
  if (count <= 0) return 1;
  keys->reset(new (std::nothrow) u32[unsigned(count)]);
  if (!*keys) return uerNoError(kdbeErrOutOfMemory);
  int* ids = reinterpret_cast<int*>(keys->get());
  for (int start = 0; start < count;) {
    const int wanted = std::min(count - start, int(kIDBlock));
    int got = 0;
    if (comFailed(list->getIDs(start, wanted, ids + start, &got))) return 0;
    if (got != wanted) return uerNoError(kdbeErrInternal);
    start += got;
  }
  u32* first = keys->get();
  std::sort(first, first + count);
  *n = u32(std::unique(first, first + count) - first);
  return 1;
}

}  // namespace

int CIntegerIndex::iterator(IIndexIterator** result) {
  if (result) *result = nullptr;
  return uerNoError(kdbeErrNotOffered);
}

// ---- Copy of a record subset

int CIntegerIndex::partialCopy(IIDList* ids, IIntegerIndex* target) {
  if (!requireEntries()) return 0;
  if (!ids || !target) return uerNoError(kdbeErrOutOfRange);
  CInterfacePtr<IIDListExtension> extension;
  if (comFailed(ids->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  const std::unique_ptr<int[]> removal(new (std::nothrow) int[kIDBlock]);
  if (!removal) return uerNoError(kdbeErrOutOfMemory);
  // Entries are matched by hasID, so that a record's entries within one
  // block all go; the block's IDs leave the list before the entries reach
  // the target.
  return copyListedEntries(
      ids, target, kIDBlock,
      [ids](const tIntegerIndexEntry& entry, int* taken) {
        return !comFailed(ids->hasID(entry.value, taken, nullptr));
      },
      [&removal, &extension](const tIntegerIndexEntry* entries, unsigned n) {
        for (unsigned i = 0; i < n; ++i) removal[i] = entries[i].value;
        return !comFailed(extension->beginSubtract()) &&
               !comFailed(extension->subtractBufferPartial(removal.get(), int(n), kIDBufferUnsorted)) &&
               !comFailed(extension->endSubtract());
      });
}

// ---- Bulk removal

int CIntegerIndex::deleteByKey(u32 key, IIDList* removed) {
  if (!requireEntries()) return 0;
  long long low = 0, high = 0;
  int keyFound = 0, pairFound = 0;
  {
    tReader reader(m_logicalFile, m_swapped, m_pageSize);
    if (!searchNotBelow({key, 0}, reader, &low, &keyFound, &pairFound, nullptr)) return 0;
    if (!keyFound) return 1;
    if (!searchNotAbove({key, int(0xFFFFFFFF)}, reader, &high, &keyFound, &pairFound, nullptr)) return 0;
  }
  // Only entries out of order put the key's last entry before its first.
  if (high < low) return damaged();
  if (removed && !forEachBlock(u32(low), u32(high - low + 1), kIDBlock,
                               [removed](const tIntegerIndexEntry* entries, unsigned n, unsigned) {
                                 for (unsigned i = 0; i < n; ++i) {
                                   if (comFailed(removed->addID(entries[i].value, nullptr, nullptr))) return 0;
                                 }
                                 return 1;
                               })) {
    return 0;
  }
  return removeRun(low, high) || damaged();
}

int CIntegerIndex::deleteKeysAndSingleValue(IIDList* keys, int value) {
  if (!requireEntries()) return 0;
  std::unique_ptr<u32[]> sorted;
  u32 n = 0;
  if (!readKeys(keys, &sorted, &n)) return 0;
  if (n == 0) return 1;
  if (n == 1) return deleteEntry(sorted[0], value, nullptr);
  long long low = 0, high = 0;
  int keyFound = 0, pairFound = 0;
  {
    tReader reader(m_logicalFile, m_swapped, m_pageSize);
    if (!searchNotBelow({sorted[0], value}, reader, &low, &keyFound, &pairFound, nullptr) ||
        !searchNotAbove({sorted[n - 1], value}, reader, &high, &keyFound, &pairFound, nullptr)) {
      return 0;
    }
  }
  if (low > high) return 1;
  const std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kCompactBytes]);
  if (!block) return uerNoError(kdbeErrOutOfMemory);
  // Entries low to high are compacted block by block towards the front of
  // the run; what stands behind the run then moves down once.
  const u64 stop = tStored::offsetOf(high + 1);
  u64 readAt = tStored::offsetOf(low), writeAt = readAt;
  u32 removedCount = 0;
  int written = 0;
  while (readAt < stop) {
    const unsigned length = unsigned(std::min<u64>(kCompactBytes, stop - readAt));
    if (comFailed(m_logicalFile->readBytes(block.get(), readAt, int(length)))) return written ? damaged() : 0;
    unsigned kept = 0;
    for (unsigned at = 0; at < length; at += kEntryBytes) {
      if (tStored::decode(block.get() + at, m_swapped).value == value) continue;
      if (kept != at) memmove(block.get() + kept, block.get() + at, kEntryBytes);
      kept += kEntryBytes;
    }
    if (kept != length || writeAt != readAt) {
      written = 1;
      if (kept && comFailed(m_logicalFile->writeBytes(block.get(), writeAt, int(kept)))) return damaged();
    }
    removedCount += (length - kept) / kEntryBytes;
    writeAt += kept;
    readAt += length;
  }
  if (removedCount == 0) return 1;
  const u64 behind = u64(m_count) - u64(high) - 1;
  if (behind &&
      comFailed(m_logicalFile->copyBytes(stop, behind * kEntryBytes, -static_cast<long long>(stop - writeAt)))) {
    return damaged();
  }
  m_count -= removedCount;
  return (writeHeader() && applySizeRule()) || damaged();
}

// ---- Bulk addition

int CIntegerIndex::addKeysAndSingleValue(IIDList* keys, int value) {
  if (!requireEntries()) return 0;
  std::unique_ptr<u32[]> sorted;
  u32 n = 0;
  if (!readKeys(keys, &sorted, &n)) return 0;
  if (m_count + u64(n) > kMaxCount) return uerNoError(kdbeErrOutOfRange);
  return addSortedKeys(sorted.get(), n, value);
}

int CIntegerIndex::addSortedKeys(const u32* keys, u32 n, int value) {
  if (n == 0) return 1;
  if (n == 1) return addEntry(keys[0], value, nullptr);
  if (u64(kEntryBytes) * n >= unsigned(m_pageSize)) {
    return addSortedKeys(keys, n / 2, value) && addSortedKeys(keys + n / 2, n - n / 2, value);
  }
  return addKeysInOnePass(keys, n, value);
}

// Walks the pages once. On each page the entries pushed over its end by
// insertions (the carry, in the file's order) are put in front of the
// next page, whose own last bytes become the new carry; a key is placed
// in front of the first entry above its pair. Keys past the last page,
// and a carry left there, go onto a page added at the end.
int CIntegerIndex::addKeysInOnePass(const u32* keys, u32 n, int value) {
  const unsigned pageSize = unsigned(m_pageSize);
  const unsigned capacity = kEntryBytes * n;
  std::unique_ptr<unsigned char[]> carry(new (std::nothrow) unsigned char[capacity]);
  std::unique_ptr<unsigned char[]> spare(new (std::nothrow) unsigned char[capacity]);
  if (!carry || !spare) return uerNoError(kdbeErrOutOfMemory);
  unsigned pages = 0;
  if (comFailed(m_logicalFile->getSize(&pages))) return 0;
  u64 end = tStored::offsetOf(m_count);
  unsigned carried = 0;
  u32 next = 0, added = 0;
  int written = 0;
  const auto fail = [&written, this](int error) {
    if (error) uerNoError(error);
    return written ? damaged() : 0;
  };
  for (unsigned p = 0; p < pages; ++p) {
    const u64 pageStart = u64(p) * pageSize;
    {
      CPinnedPage page;
      if (!page.take(m_logicalFile, p, kPageAccessWrite)) return fail(0);
      unsigned char* data = page.data();
      if (carried) {
        if (carried > capacity) return fail(kdbeErrInternal);
        memcpy(spare.get(), data + pageSize - carried, carried);
        memmove(data + carried, data, pageSize - carried);
        memcpy(data, carry.get(), carried);
        std::swap(carry, spare);
        written = 1;
        // Of the bytes pushed off this page, only data still to be placed
        // travel on.
        carried = unsigned(std::min<u64>(carried, end > pageStart + pageSize ? end - pageStart - pageSize : 0));
      }
      unsigned from = p == 0 ? tStored::kHeaderBytes : 0;
      while (next < n) {
        const unsigned limit = unsigned(std::min<u64>(pageSize, end > pageStart ? end - pageStart : 0));
        const tIntegerIndexEntry pair = {keys[next], value};
        unsigned at = from;
        int exists = 0;
        for (; at < limit; at += kEntryBytes) {
          const int order = tStored::compare(tStored::decode(data + at, m_swapped), pair);
          if (order >= 0) {
            exists = order == 0;
            break;
          }
        }
        if (at == pageSize) break;  // the key belongs on a later page
        if (!exists) {
          if (end >= pageStart + pageSize) {
            // The page's last entry is data: it goes in front of the carry.
            if (carried + kEntryBytes > capacity) return fail(kdbeErrInternal);
            memmove(carry.get() + kEntryBytes, carry.get(), carried);
            memcpy(carry.get(), data + pageSize - kEntryBytes, kEntryBytes);
            carried += kEntryBytes;
          }
          memmove(data + at + kEntryBytes, data + at, pageSize - kEntryBytes - at);
          tStored::encode(pair, data + at, m_swapped);
          written = 1;
          end += kEntryBytes;
          ++added;
        }
        from = at + kEntryBytes;
        ++next;
      }
    }
    if (p + 1 == pages && (carried || next < n)) {
      if (carried > pageSize) return fail(kdbeErrInternal);
      if (comFailed(m_logicalFile->setSize(pages + 1)) ||
          (carried && comFailed(m_logicalFile->writeBytes(carry.get(), u64(pages) * pageSize, int(carried))))) {
        return fail(0);
      }
      ++pages;
      carried = 0;
    }
  }
  if (next < n) return fail(kdbeErrInternal);
  m_count += added;
  return writeHeader() || fail(0);
}

// ---- Order

int CIntegerIndex::repair() {
  if (!requireEntries()) return 0;
  if (m_count < 2) return 1;
  const u32 total = m_count;
  tIntegerIndexEntry last = {};
  {
    tReader reader(m_logicalFile, m_swapped, m_pageSize);
    if (!reader.read(0, &last)) return 0;
  }
  // The repaired prefix grows in front of the entries still to be read, so
  // that no write reaches an entry before it was read.
  m_count = 1;
  const int walked =
      forEachBlock(1, total - 1, kBlockEntries, [this, &last](const tIntegerIndexEntry* entries, unsigned n, unsigned) {
        for (unsigned i = 0; i < n; ++i) {
          const int order = tStored::compare(entries[i], last);
          if (order < 0) {
            if (!addEntry(entries[i].key, entries[i].value, nullptr)) return 0;
          } else if (order > 0) {
            unsigned char bytes[kEntryBytes];
            tStored::encode(entries[i], bytes, m_swapped);
            if (comFailed(m_logicalFile->writeBytes(bytes, tStored::offsetOf(m_count), int(kEntryBytes)))) return 0;
            ++m_count;
            last = entries[i];
          }
        }
        return 1;
      });
  return walked && writeHeader() && applySizeRule();
}

int CIntegerIndex::checkConsistency() {
  if (!requireEntries()) return 0;
  tIntegerIndexEntry previous = {};
  return forEachBlock(0, m_count, kCheckEntries,
                      [&previous](const tIntegerIndexEntry* entries, unsigned n, unsigned done) {
                        for (unsigned i = 0; i < n; ++i) {
                          if ((done || i) && tStored::compare(previous, entries[i]) >= 0) return 0;
                          previous = entries[i];
                        }
                        return 1;
                      });
}

// ---- Interface part

ORVAN_BEGIN_INTERFACE_MAP(CIntegerIndex, COrvanTarget)
ORVAN_INTERFACE_PART(CIntegerIndex, IID_IIntegerIndex, IIntegerIndex)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CIntegerIndex, IIntegerIndex)

#define CINTEGERINDEX_FORWARD(name, parameters, arguments)     \
  tResultCode CIntegerIndex::XIIntegerIndex::name parameters { \
    ORVAN_METHOD_PROLOGUE(CIntegerIndex, IIntegerIndex);       \
    return comResultOf(pThis->name arguments);                 \
  }
IINTEGERINDEX_OPERATIONS(CINTEGERINDEX_FORWARD)
#undef CINTEGERINDEX_FORWARD
