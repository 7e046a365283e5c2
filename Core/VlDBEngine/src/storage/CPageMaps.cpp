// The page maps (CPageMaps.h): lists in memory, and their on-disk form of
// doc/catalog_file_header.md read and written through the physical file
// (CHeaderFileAccess.h). Everything read is checked before it is used: the
// directory must account for exactly the file's data pages before any
// entry is allocated or read.

#include "storage/CPageMaps.h"

#include <algorithm>
#include <new>

#include "CCthLockGuard.h"
#include "storage/CHeaderFileAccess.h"
#include "ValueHelpers.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"
#include "ummBits.h"

namespace {

// The older format's entries: bits 0 to 15 in a 16-bit array, bit 16 in a
// bitmap.
constexpr u32 kOlderFormatHighBit = 0x10000;
// One past the largest 17-bit page number, 131071. It limits both the number of entries and the
// value of each one.
constexpr u32 kOlderFormatLimit = 0x20000;

// 4090 entries of 4 bytes are 16360 bytes. Behind the default directory offset of 24 they end at
// 16384, which is where the entry area starts for the default base of 32768.
constexpr u32 kDirectoryBytes = CPageMaps::kMaxLFiles * 4;

// Rounds up to whole bytes: 8 entries take 1 byte, 9 take 2, none take 0.
u32 bitmapBytes(u64 entries) { return u32((entries + 7) / 8); }

typedef CCthLockGuard<CCommonRecursiveLock> tMapsGuard;

}  // namespace

void CPageMaps::setParams(u32 directoryOffset, u32 base, int swapped, int newFormat) {
  m_directoryOffset = directoryOffset;
  m_base = base;
  m_swapped = swapped ? 1 : 0;
  m_newFormat = newFormat ? 1 : 0;
}

// ---- Slots

const CPageMaps::tPageList* CPageMaps::slot(int lf) const {
  // Takes no lock itself. The pointer leads into m_slots, so growing or trimming that vector
  // invalidates it.
  if (lf < 0 || size_t(lf) >= m_slots.size() || !m_slots[lf]) return nullptr;
  return &*m_slots[lf];
}

CPageMaps::tPageList* CPageMaps::slot(int lf) {
  return const_cast<tPageList*>(static_cast<const CPageMaps*>(this)->slot(lf));
}

CPageMaps::tPageList* CPageMaps::occupied(int lf) {
  tPageList* list = slot(lf);
  if (!list) raiseDamaged();
  return list;
}

int CPageMaps::raiseDamaged() { return dbeRaiseForFile(m_file, kdbeErrFileDamaged); }

int CPageMaps::setOccupied(int lf) {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (lf < 0 || lf >= kMaxLFiles) return uerNoError(kdbeErrOutOfRange);
  try {
    // Slots skipped on the way stay free: occupying 5 when only 0 exists leaves 1 to 4 without a
    // list.
    if (size_t(lf) >= m_slots.size()) m_slots.resize(lf + 1);
    if (!m_slots[lf]) m_slots[lf].emplace();
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

int CPageMaps::setLFileFree(int lf) {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (lf < 0) return uerNoError(kdbeErrOutOfRange);
  if (size_t(lf) >= m_slots.size()) return 1;
  if (!m_slots[lf]) return raiseDamaged();
  // The trimming that follows keeps the last slot an occupied one. With 0, 2 and 5 occupied,
  // freeing 5 shortens the vector to three slots.
  m_slots[lf].reset();
  while (!m_slots.empty() && !m_slots.back()) m_slots.pop_back();
  return 1;
}

int CPageMaps::maxLFile() const {
  tMapsGuard guard(m_lock);
  return guard.locked() ? int(m_slots.size()) - 1 : -1;
}

int CPageMaps::isLFileFree(int lf) const {
  tMapsGuard guard(m_lock);
  return guard.locked() && slot(lf) ? 0 : 1;
}

void CPageMaps::clear() {
  tMapsGuard guard(m_lock);
  m_slots.clear();
}

// An occupied slot without pages gives 0, which differs from kFreeSlot. A lock that cannot be
// taken is reported like a free slot.
u32 CPageMaps::getLFileSize(int lf) const {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return kFreeSlot;
  const tPageList* list = slot(lf);
  return list ? u32(list->size()) : kFreeSlot;
}

// 0 can stand for no entry because no data page has that number; the zero entries that setPhysPage
// pads with read the same way.
u32 CPageMaps::getEntry(int lf, u32 i) const {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const tPageList* list = slot(lf);
  return list && i < list->size() ? (*list)[i] : 0;
}

// ---- Changes

int CPageMaps::appendPage(int lf, u32 page) {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tPageList* list = occupied(lf);
  if (!list) return 0;
  try {
    list->push_back(page);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

int CPageMaps::removePage(int lf, u32 i) {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tPageList* list = occupied(lf);
  if (!list) return 0;
  if (i >= list->size()) return raiseDamaged();
  // Later entries move down, so the logical pages behind `i` are renumbered: removing entry 1 of
  // 5, 9, 7 leaves 5, 7.
  list->erase(list->begin() + i);
  return 1;
}

int CPageMaps::replacePage(int lf, u32 i, u32 page) {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tPageList* list = occupied(lf);
  if (!list) return 0;
  if (i >= list->size()) return raiseDamaged();
  (*list)[i] = page;
  return 1;
}

int CPageMaps::setPhysPage(int lf, u32 i, u32 page) {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (page == 0) return uerNoError(kdbeErrOutOfRange);
  // Takes m_lock a second time, which works only because the lock is recursive. After it the slot
  // exists, so indexing m_slots is valid.
  if (!setOccupied(lf)) return 0;
  tPageList& list = *m_slots[lf];
  try {
    // The sum is made in 64 bits so that the highest `i` does not wrap to a size of 0. Setting
    // entry 3 of a one-entry list leaves entries 1 and 2 zero, and checkConsistency rejects the
    // map until they are filled.
    if (i >= list.size()) list.resize(u64(i) + 1, 0);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  list[i] = page;
  return 1;
}

int CPageMaps::moveLastPage(int from, int to) {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tPageList* source = occupied(from);
  if (!source || !occupied(to)) return 0;
  if (source->empty()) return raiseDamaged();
  // Appended before it is removed, so running out of memory leaves the page in `from` instead of
  // in neither list.
  if (!appendPage(to, source->back())) return 0;
  source->pop_back();
  return 1;
}

int CPageMaps::removePagesFrom(int lf, u32 limit) {
  tMapsGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tPageList* list = occupied(lf);
  if (!list) return 0;
  list->erase(std::remove_if(list->begin(), list->end(), [limit](u32 page) { return page >= limit; }), list->end());
  return 1;
}

// ---- Lookups

int CPageMaps::findPhysPageInLFile(u32 page, int lf, u32* index) const {
  const tPageList* list = slot(lf);
  if (!list) return 0;
  const auto found = std::find(list->begin(), list->end(), page);
  if (found == list->end()) return 0;
  *index = u32(found - list->begin());
  return 1;
}

int CPageMaps::findPhysPage(u32 page, int* lf, u32* index) const {
  // Slot 0 comes first, so a free page is found with logical file number 0.
  for (int s = 0; s <= maxLFile(); ++s) {
    if (findPhysPageInLFile(page, s, index)) {
      *lf = s;
      return 1;
    }
  }
  return 0;
}

u64 CPageMaps::countEntries() const {
  u64 entries = 0;
  for (const auto& list : m_slots) entries += list ? list->size() : 0;
  return entries;
}

u64 CPageMaps::sizeOnDisk(u64 entries) const {
  // The directory's share runs up to the entry area at base / 2. With the default parameters, 1000
  // entries of the newer format need 16360 + 4000 = 20360 bytes.
  const u64 directory = m_base / 2 - m_directoryOffset;
  return directory + (m_newFormat ? entries * 4 : bitmapBytes(entries) + entries * 2);
}

// ---- Reading

int CPageMaps::loadDirectory(int count, u32 dataPages, std::vector<u32>* sizes) {
  std::vector<u32> directory(kMaxLFiles);
  if (!m_file->readBytes(directory.data(), m_directoryOffset, kDirectoryBytes)) return 0;
  if (m_swapped) swap32Array(directory.data(), kMaxLFiles);
  // Entries after the count-th occupied one are free whatever they hold.
  int seen = 0;
  // 64 bits wide, so that damaged sizes cannot wrap around to a sum that happens to equal
  // `dataPages`.
  u64 sum = 0;
  for (int s = 0; s < kMaxLFiles && seen < count; ++s) {
    // Free slots are kept too, so that an index in `sizes` is the slot number. With a count of 2
    // and 8 data pages, a directory starting 3, free, 5 passes and gives these three sizes.
    sizes->push_back(directory[s]);
    if (directory[s] == kFreeSlot) continue;
    ++seen;
    sum += directory[s];
  }
  const bool freeListListed = !sizes->empty() && sizes->front() != kFreeSlot;
  if (seen < count || !freeListListed || sum != dataPages) return raiseDamaged();
  return 1;
}

int CPageMaps::readEntries(std::vector<u32>* entries) {
  const u64 n = entries->size();
  if (n == 0) return 1;
  if (m_newFormat) {
    // The byte count is passed on as 32 bits; a larger one would be cut off.
    if (n * 4 > 0xFFFFFFFFu) return raiseDamaged();
    if (!m_file->readBytes(entries->data(), m_base / 2, u32(n * 4))) return 0;
    if (m_swapped) swap32Array(entries->data(), int(n));
    return 1;
  }
  if (n > kOlderFormatLimit) return raiseDamaged();
  std::vector<u8> highBits(bitmapBytes(n));
  std::vector<u16> lowBits(n);
  // The bitmap lies at base / 2 and the 16-bit array at base. With the default base, the bitmap of
  // the most entries allowed, 131072, takes 16384 bytes and just fills the space between them.
  if (!m_file->readBytes(highBits.data(), m_base / 2, u32(highBits.size())) ||
      !m_file->readBytes(lowBits.data(), m_base, u32(n * 2))) {
    return 0;
  }
  if (m_swapped) swap16Array(lowBits.data(), int(n));
  // A low part of 5 with its bit set gives page 65541.
  for (u32 k = 0; k < n; ++k) (*entries)[k] = lowBits[k] + (ummTestBit(highBits.data(), k) ? kOlderFormatHighBit : 0);
  return 1;
}

int CPageMaps::load(int count, u32 dataPages) {
  try {
    std::vector<u32> sizes;
    if (!loadDirectory(count, dataPages, &sizes)) return 0;
    std::vector<u32> entries(dataPages);
    if (!readEntries(&entries)) return 0;
    std::vector<std::optional<tPageList>> slots(sizes.size());
    auto run = entries.begin();
    for (size_t s = 0; s < sizes.size(); ++s) {
      if (sizes[s] == kFreeSlot) continue;
      // Stays inside `entries` because loadDirectory has checked that the sizes add up to
      // `dataPages`.
      slots[s].emplace(run, run + sizes[s]);
      run += sizes[s];
    }
    while (!slots.empty() && !slots.back()) slots.pop_back();
    // Locked only now, as the lock must not be held during file reads. The new lists are built
    // aside, so a failure before this point leaves the old maps in place.
    tMapsGuard guard(m_lock);
    if (!guard.locked()) return 0;
    m_slots = std::move(slots);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

// ---- Writing

int CPageMaps::writeEntries(const std::vector<u32>& entries) {
  const u64 n = entries.size();
  if (m_newFormat) {
    if (n * 4 > 0xFFFFFFFFu) return raiseDamaged();
    // Swapped in a copy, since the caller's entries must keep their order of bytes.
    std::vector<u32> stored(entries);
    if (m_swapped) swap32Array(stored.data(), int(n));
    return m_file->writeBytes(stored.data(), m_base / 2, u32(n * 4));
  }
  // A page number beyond 17 bits cannot be stored: refuse rather than
  // write a map that names another page.
  if (n > kOlderFormatLimit) return raiseDamaged();
  std::vector<u8> highBits(bitmapBytes(n), 0);
  std::vector<u16> lowBits(n);
  for (u32 k = 0; k < n; ++k) {
    if (entries[k] >= kOlderFormatLimit) return raiseDamaged();
    if (entries[k] & kOlderFormatHighBit) ummSetBit(highBits.data(), k);
    // The cast drops bit 16, which the bitmap has just taken: page 70000 is stored as 4464 with
    // its bit set.
    lowBits[k] = u16(entries[k]);
  }
  if (m_swapped) swap16Array(lowBits.data(), int(n));
  return m_file->writeBytes(highBits.data(), m_base / 2, u32(highBits.size())) &&
         m_file->writeBytes(lowBits.data(), m_base, u32(n * 2));
}

int CPageMaps::flush() {
  try {
    std::vector<u32> directory(kMaxLFiles, kFreeSlot);
    std::vector<u32> entries;
    for (int s = 0; s < kMaxLFiles && s <= maxLFile(); ++s) {
      const tPageList* list = slot(s);
      if (!list) continue;
      directory[s] = u32(list->size());
      // The lists follow each other in slot order without separators; load splits them again by
      // the directory's sizes.
      entries.insert(entries.end(), list->begin(), list->end());
    }
    if (m_swapped) swap32Array(directory.data(), kMaxLFiles);
    if (!m_file->writeBytes(directory.data(), m_directoryOffset, kDirectoryBytes)) return 0;
    return entries.empty() || writeEntries(entries);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
}

// ---- Checking

int CPageMaps::checkConsistency(u32 headerPages, u32 pageCount, int* out) {
  if (out) *out = 0;
  // The comparison comes first because the unsigned subtraction would wrap if the header area were
  // larger than the file.
  if (headerPages > pageCount || countEntries() != pageCount - headerPages) return raiseDamaged();
  try {
    std::vector<u8> seen(bitmapBytes(pageCount), 0);
    for (const auto& list : m_slots) {
      if (!list) continue;
      for (u32 page : *list) {
        // A repeated page is caught by its bit already being set.
        if (page == 0 || page >= pageCount || ummTestBit(seen.data(), page)) return raiseDamaged();
        ummSetBit(seen.data(), page);
      }
    }
    const u32 dataPages = pageCount - headerPages;
    // Finds pages that no list names. As the entries are distinct and exactly as many as the data
    // pages, this also shows that none lies in the header area: with 10 pages, 2 of them header,
    // an entry for page 1 leaves one of pages 2 to 9 unmarked.
    if (ummFind0inBits(seen.data(), headerPages, dataPages) != pageCount) return raiseDamaged();
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}
