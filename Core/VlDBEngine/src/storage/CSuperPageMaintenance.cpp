// The maintenance of an engine file's page layout (CSuperPage.h): repair of
// the page maps, compress, migration of the format version, and the parts
// of a backup that work on the header area. Relies on the page maps
// (CPageMaps.h) and on the physical file's byte access (CHeaderFileAccess.h),
// whose write lock the caller holds throughout.

#include <algorithm>
#include <new>
#include <utility>

#include "storage/CHeaderFileAccess.h"
#include "storage/CSuperPage.h"
#include "IDataStream.h"
#include "IProgress.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

constexpr u16 kCurrentVersion = 16;
// The first version whose maps hold 32-bit entries.
constexpr u16 kFirstNewFormatVersion = 12;
constexpr u32 kFlagsOffset = 20;

// `count` zeroed values, or 0 with error 1000.
template <class Value>
int allocate(std::vector<Value>* values, u64 count) {
  try {
    values->assign(count, Value());
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

}  // namespace

int CSuperPage::copyPage(u32 from, u32 to, std::vector<u8>* buffer) {
  if (buffer->size() != kPageSize && !allocate(buffer, kPageSize)) return 0;
  return m_file->readBytes(buffer->data(), u64(from) * kPageSize, kPageSize) &&
         m_file->writeBytes(buffer->data(), u64(to) * kPageSize, kPageSize);
}

// ---- Repair

int CSuperPage::dropBadEntries(int lf, std::vector<u8>* owned, u32 pages, int* changed) {
  const u32 size = m_maps.getLFileSize(lf);
  if (size == CPageMaps::kFreeSlot) return 1;
  for (u32 i = size; i-- > 0;) {
    const u32 page = m_maps.getEntry(lf, i);
    if (contains(page) || page >= pages || (*owned)[page]) {
      if (!m_maps.removePage(lf, i)) return 0;
      *changed = 1;
    } else {
      (*owned)[page] = 1;
    }
  }
  return 1;
}

int CSuperPage::listUnownedPagesAsFree(const std::vector<u8>& owned, u32 pages, int* changed) {
  for (u32 page = headerPages(); page < pages; ++page) {
    if (owned[page]) continue;
    if (!m_maps.appendPage(0, page)) return 0;
    *changed = 1;
  }
  return 1;
}

int CSuperPage::repair() {
  u64 fileBytes = 0;
  if (!m_file->getFileSize(&fileBytes)) return 0;
  const u32 pages = u32(std::min<u64>(fileBytes / kPageSize, pageLimit()));
  std::vector<u8> owned;
  if (!allocate(&owned, pages)) return 0;
  int changed = 0;
  // A page that a logical file lists stays with it rather than with the
  // free list: handing it out again would put other data over its bytes.
  const int last = m_maps.maxLFile();
  int walked = 1;
  for (int lf = 1; lf <= last && walked; ++lf) walked = dropBadEntries(lf, &owned, pages, &changed);
  walked = walked && dropBadEntries(0, &owned, pages, &changed);
  int result = walked && listUnownedPagesAsFree(owned, pages, &changed);
  // The record follows the file: pages added to it before a failure that
  // kept the record from being written are listed as free now.
  if (m_record.pageCount != pages) {
    m_record.pageCount = pages;
    m_recordDirty = 1;
    changed = 1;
  }
  if (m_record.version == kCurrentVersion && m_record.minorVersion != 0) {
    m_record.minorVersion = 0;
    m_recordDirty = 1;
  }
  if (changed) m_mapsDirty = 1;
  if (result) result = flush_noLock();
  if (changed && !result) {
    m_record.flags |= kFlagNeedsRepair;
    m_recordDirty = 1;
  }
  return result;
}

// ---- Compress

int CSuperPage::moveUsedPagesDown() {
  const u32 count = m_record.pageCount;
  const u32 header = headerPages();
  // Where each page is listed (slot and position), and which are free; a
  // move swaps the places of two pages, so the table stays true.
  std::vector<std::pair<int, u32>> where;
  std::vector<u8> isFree;
  std::vector<u32> freePages;
  if (!allocate(&where, count) || !allocate(&isFree, count)) return 0;
  const int last = m_maps.maxLFile();
  for (int lf = 0; lf <= last; ++lf) {
    const u32 size = m_maps.getLFileSize(lf);
    if (size == CPageMaps::kFreeSlot) continue;
    for (u32 i = 0; i < size; ++i) {
      const u32 page = m_maps.getEntry(lf, i);
      if (contains(page) || page >= count) return raiseDamaged();
      where[page] = {lf, i};
      isFree[page] = lf == 0;
    }
  }
  try {
    for (u32 page = header; page < count; ++page)
      if (isFree[page]) freePages.push_back(page);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  std::vector<u8> buffer;
  u32 high = count;
  for (u32 target : freePages) {
    while (high > header && isFree[high - 1]) --high;
    if (high <= header || high - 1 <= target) break;
    const u32 source = high - 1;
    const auto [owner, index] = where[source];
    const u32 freeIndex = where[target].second;
    if (owner < 1) return raiseDamaged();
    m_mapsDirty = 1;
    if (!copyPage(source, target, &buffer) || !m_maps.replacePage(owner, index, target)) return 0;
    if (!m_maps.replacePage(0, freeIndex, source)) {
      m_maps.replacePage(owner, index, source);
      return 0;
    }
    std::swap(where[source], where[target]);
    isFree[source] = 1;
    isFree[target] = 0;
  }
  return 1;
}

int CSuperPage::cutFreeTail() {
  const u32 count = m_record.pageCount;
  std::vector<u8> isFree;
  if (!allocate(&isFree, count)) return 0;
  const u32 freeCount = m_maps.getLFileSize(0);
  for (u32 i = 0; i < freeCount; ++i) {
    const u32 page = m_maps.getEntry(0, i);
    if (page < count) isFree[page] = 1;
  }
  u32 kept = count;
  while (kept > headerPages() && isFree[kept - 1]) --kept;
  if (kept == count) return 1;
  if (!m_maps.removePagesFrom(0, kept)) return 0;
  m_record.pageCount = kept;
  m_recordDirty = 1;
  m_mapsDirty = 1;
  return 1;
}

int CSuperPage::compress() {
  if (m_maps.getLFileSize(0) == 0) return flush_noLock();
  const u32 before = m_record.pageCount;
  // The moves are written before the file shrinks: until then the maps on
  // disk name the pages as they were, all of which still hold their bytes.
  if (!moveUsedPagesDown() || !flush_noLock() || !cutFreeTail() || !flush_noLock()) return 0;
  if (m_record.pageCount < before && !m_file->setFileSize(u64(m_record.pageCount) * kPageSize)) return 0;
  return m_file->sync();
}

// ---- Migrate

int CSuperPage::migrate() {
  if (m_kind != kEngineFileBackup && m_record.version < kCurrentVersion) {
    if (m_record.version < kFirstNewFormatVersion) return dbeRaiseForFile(m_file, kdbeErrBadVersion);
    m_record.version = kCurrentVersion;
    m_record.minorVersion = 0;
    m_recordDirty = 1;
  }
  return flush_noLock();
}

// ---- Backups

int CSuperPage::copyAndResizeFile(IDataStream* stream, IProgress* progress, int* canceled) {
  if (canceled) *canceled = 0;
  std::vector<u8> buffer;
  if (comFailed(stream->setSize(u64(m_record.pageCount) * kPageSize)) || !allocate(&buffer, kPageSize)) return 0;
  for (u32 page = 0; page < headerPages(); ++page) {
    if (!m_file->readBytes(buffer.data(), u64(page) * kPageSize, kPageSize) ||
        comFailed(stream->setPos(u64(page) * kPageSize)) || comFailed(stream->write(buffer.data(), kPageSize))) {
      return 0;
    }
    if (progress) {
      if (comFailed(progress->addValue(1))) return 0;
      if (canceled && comFailed(progress->getCanceled(canceled))) return 0;
      if (canceled && *canceled) return 1;
    }
  }
  // The image is whole: it never needs repair, whatever the catalog's mark.
  u8 record[kRecordSize];
  if (comFailed(stream->setPos(0)) || comFailed(stream->read(record, kRecordSize))) return 0;
  record[kFlagsOffset] &= u8(~kFlagNeedsRepair);
  return !comFailed(stream->setPos(0)) && !comFailed(stream->write(record, kRecordSize));
}

int CSuperPage::prepareLogicalFilesForBackup(CLogFilesBackupEntry* entries, int count) {
  for (int made = 1; made < count; ++made) {
    int lf = 0;
    if (!createLogicalFile(&lf)) return 0;
    if (lf < count) entries[lf].prepared = 1;
  }
  return flush_noLock();
}

int CSuperPage::cleanupAfterBackup(const CLogFilesBackupEntry* entries, int count) {
  int result = 1;
  for (int lf = 1; lf < count; ++lf) {
    if (entries[lf].prepared && !entries[lf].handedOut && !m_maps.isLFileFree(lf)) {
      result = deleteLogicalFile(lf) && result;
    }
  }
  return flush_noLock() && result;
}
