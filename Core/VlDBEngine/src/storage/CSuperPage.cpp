// The super record and the page layout of an engine file (CSuperPage.h);
// the record's bytes are described in doc/catalog_file_header.md. Relies on
// the page maps (CPageMaps.h) and on the physical file's byte access
// (CHeaderFileAccess.h).

#include "storage/CSuperPage.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

#include "storage/CHeaderAreaImage.h"
#include "storage/CHeaderFileAccess.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "ValueHelpers.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// Keeps an engine file's super record and page maps in memory: which physical pages form the
// header, which belong to each logical file, and which are free. Loading reads the record first,
// because its magic and version decide the byte order and entry format in which the maps are read.
// Logical file 0 is the free list, so growing, shrinking and deleting files are moves of pages to
// or from it. Changes only set dirty flags; flush_noLock writes what is dirty.
static_assert(sizeof(tSuperRecord) == CSuperPage::kRecordSize);
// The struct is read and written as raw bytes, so a field that moved would misread existing files.
static_assert(offsetof(tSuperRecord, version) == 4 && offsetof(tSuperRecord, minorVersion) == 6 &&
              offsetof(tSuperRecord, headerSize) == 8 && offsetof(tSuperRecord, pageSize) == 12 &&
              offsetof(tSuperRecord, pageCount) == 16 && offsetof(tSuperRecord, flags) == 20 &&
              offsetof(tSuperRecord, logicalFileCount) == 22);

namespace {

// Indexed by the file kind, so the entries must keep the order of the kind numbers.
constexpr u32 kMagicOfKind[] = {".vkf"_4cc, "VlBk"_4cc, ".vll"_4cc, "VlTm"_4cc};

constexpr u16 kCurrentVersion = 16;
constexpr u16 kOldestVersion = 11;
constexpr u16 kBackupVersion = 5;
// The first version whose maps hold 32-bit entries.
constexpr u16 kFirstNewFormatVersion = 12;
// The older format's fixed header area (9 pages), which holds exactly
// kOlderFormatMaxPages entries of 17 bits.
constexpr u32 kOlderFormatHeaderSize = 0x48000;
// 131072 pages of 32768 bytes make 4 GB, the limit of an older-format file.
constexpr u64 kOlderFormatMaxPages = 0x20000;
// The largest value the record's 32-bit page count can hold.
constexpr u64 kMaxPages = 0xFFFFFFFF;
constexpr u32 kMapsDirectoryOffset = CSuperPage::kRecordSize;
// A file grows by at least this many pages at a time.
constexpr u32 kMinPagesAdded = 8;

// Its own inverse, so it serves both reading and writing. The flags are left out because they are
// a single byte.
void swapRecord(tSuperRecord* record) {
  record->magic = swap32(record->magic);
  record->version = swap16(record->version);
  record->minorVersion = swap16(record->minorVersion);
  record->headerSize = swap32(record->headerSize);
  record->pageSize = swap32(record->pageSize);
  record->pageCount = swap32(record->pageCount);
  record->logicalFileCount = swap16(record->logicalFileCount);
}

// Takes 64 bits because 131072 pages already come to 2^32 bytes.
u64 pagesToBytes(u64 pages) { return pages * CSuperPage::kPageSize; }

}  // namespace

// A temporary file starts with flushing suppressed, so flush_noLock writes nothing until the count
// is brought down to 0.
CSuperPage::CSuperPage(int kind)
    : m_kind(kind), m_magic(kMagicOfKind[kind]), m_flushSuppression(kind == kEngineFileTemporary ? 1 : 0) {
  assert(kind >= kEngineFileCatalog && kind <= kEngineFileTemporary);
}

void CSuperPage::setPhysFile(CHeaderFileAccess* file) {
  m_file = file;
  m_maps.setPhysFile(file);
}

// Suppression is counted, so nested users each resume once. The test repeats the assertion for
// builds without assertions, where a surplus call must not take the count below 0.
void CSuperPage::resumeFlushing() {
  assert(m_flushSuppression > 0);
  if (m_flushSuppression > 0) --m_flushSuppression;
}

int CSuperPage::isNewFormat() const {
  // A backup-kind file numbers its versions apart from catalogs; it is
  // always made with a one-page header area and 32-bit entries.
  return m_kind == kEngineFileBackup || m_record.version >= kFirstNewFormatVersion;
}

// Call it after the record's version and byte order are known, and before any map size is computed
// or map loaded.
void CSuperPage::setMapsParams() { m_maps.setParams(kMapsDirectoryOffset, kPageSize, m_swapped, isNewFormat()); }

int CSuperPage::raiseDamaged() { return dbeRaiseForFile(m_file, kdbeErrFileDamaged); }

// ---- Making and opening a file

void CSuperPage::setToDefaults(tByteOrderState byteOrder) {
  m_record = {};
  m_record.magic = m_magic;
  m_record.version = m_kind == kEngineFileBackup ? kBackupVersion : kCurrentVersion;
  m_record.headerSize = kPageSize;
  m_record.pageSize = kPageSize;
  // A new file is just its one header page, and the one logical file counted is number 0, the
  // empty free list.
  m_record.pageCount = 1;
  m_record.logicalFileCount = 1;
  m_swapped = byteOrder == kByteOrderSwapped ? 1 : 0;
  m_maps.clear();
  m_maps.setOccupied(0);
  setMapsParams();
  m_recordDirty = 1;
  m_mapsDirty = 1;
}

// Writes directly and not through flush_noLock, so that a temporary file gets its header despite
// the suppression.
int CSuperPage::initialWrite() {
  if (!m_file->setFileSize(m_record.headerSize) || !flushRec() || !m_maps.flush()) return 0;
  m_mapsDirty = 0;
  return 1;
}

int CSuperPage::loadSuperRecord() {
  tSuperRecord record;
  return m_file->readBytes(&record, 0, kRecordSize) && adoptRecord(record);
}

// The magic tells the byte order: a match only after swapping means the file was written in the
// other order. m_record is then kept in native order and m_swapped makes flushRec swap it back.
int CSuperPage::adoptRecord(tSuperRecord stored) {
  if (stored.magic != m_magic && stored.magic != swap32(m_magic)) {
    return dbeRaiseForFile(m_file, m_kind == kEngineFileCatalog ? kdbeErrNotACatalog : kdbeErrWrongFileKind);
  }
  m_swapped = stored.magic != m_magic ? 1 : 0;
  if (m_swapped) swapRecord(&stored);
  m_record = stored;
  return checkVersion();
}

int CSuperPage::recordedPagesIn(const void* content, unsigned* pages) {
  // A record of its own, so that the one in use stays as it is.
  CSuperPage probe(m_kind);
  probe.setPhysFile(m_file);
  tSuperRecord stored;
  std::memcpy(&stored, content, kRecordSize);
  // Content that is no valid header is an answer here, not an error, so nothing is raised. The
  // geometry is tested against the size the record itself claims, not the size of the file.
  CuerSilentScope silent;
  if (!probe.adoptRecord(stored)) return 0;
  probe.setMapsParams();
  *pages = probe.m_record.pageCount;
  return probe.checkHeaderGeometry(pagesToBytes(*pages));
}

// Backups must have exactly version 5, catalogs and temporary files 11 to 16, and the unused kind
// is not tested. Below 12 the header size is fixed, so a different one means damage.
int CSuperPage::checkVersion() {
  switch (m_kind) {
    case kEngineFileBackup:
      if (m_record.version != kBackupVersion) return dbeRaiseForFile(m_file, kdbeErrBadBackupVersion);
      break;
    case kEngineFileUnused:
      break;
    default:
      if (m_record.version < kOldestVersion || m_record.version > kCurrentVersion) {
        return dbeRaiseForFile(m_file, kdbeErrBadVersion);
      }
  }
  if (!isNewFormat() && (m_record.headerSize != kOlderFormatHeaderSize || m_record.pageSize != kPageSize)) {
    return raiseDamaged();
  }
  return 1;
}

// Uses the map parameters, so setMapsParams comes first. The sizes are tested before the
// subtraction, because a header larger than the page count would wrap around to a huge number of
// data pages. The last test makes sure that the maps fit between the record and the header's end.
int CSuperPage::checkHeaderGeometry(u64 fileBytes) {
  const tSuperRecord& r = m_record;
  const bool sizes = r.pageSize == kPageSize && r.headerSize != 0 && r.headerSize % kPageSize == 0 &&
                     r.headerSize <= fileBytes && headerPages() <= r.pageCount;
  const bool count = r.logicalFileCount >= 1 && r.logicalFileCount <= CPageMaps::kMaxLFiles;
  if (!sizes || !count) return raiseDamaged();
  const u64 dataPages = r.pageCount - headerPages();
  if (kMapsDirectoryOffset + m_maps.sizeOnDisk(dataPages) > r.headerSize) return raiseDamaged();
  return 1;
}

int CSuperPage::load() {
  // Stays 0 on every failure path, so a half-read header never counts as loaded.
  m_loaded = 0;
  if (!loadSuperRecord()) return 0;
  // The flag that calls for the journal is in the record itself, so the record is read once to
  // find it and again once journaling is on.
  if ((m_record.flags & kFlagJournaled) && m_file->getWritePerm()) {
    // The journal's committed transactions may hold a newer header.
    if (!m_file->useJournaling(1) || !loadSuperRecord()) return 0;
  }
  if (!loadMaps()) return 0;
  if (m_kind == kEngineFileTemporary) suppressFlushing();
  m_recordDirty = 0;
  m_mapsDirty = 0;
  m_loaded = 1;
  return 1;
}

int CSuperPage::loadMaps() {
  setMapsParams();
  u64 fileBytes = 0;
  return m_file->getFileSize(&fileBytes) && checkHeaderGeometry(fileBytes) &&
         m_maps.load(m_record.logicalFileCount, m_record.pageCount - headerPages());
}

// The return value says whether the question could be answered; *sound is the answer. A header
// that fails the checks gives 1 with *sound 0, and only a page that cannot be read gives 0.
int CSuperPage::headerAreaSoundIn(CPages& pages, u64 filePages, int* sound) {
  CHeaderAreaImage image(pages, kPageSize, pagesToBytes(filePages), m_file);
  CSuperPage probe(m_kind);
  probe.setPhysFile(&image);
  {
    CuerSilentScope silent;
    *sound = probe.loadSuperRecord() && probe.loadMaps() && probe.checkSuperPageRec() && probe.checkFileMaps();
  }
  if (image.failedPage() < 0) return 1;
  // The silenced read fails again, now with its error: a page that cannot
  // be read says nothing of the journal.
  std::vector<u8> content(kPageSize);
  // The silent scope has ended, so this read raises its own error. Should it succeed this time, an
  // internal error is raised instead.
  return pages.read(u32(image.failedPage()), content.data()) ? uerNoError(kdbeErrInternal) : 0;
}

int CSuperPage::checkSuperPageRec() {
  u64 fileBytes = 0;
  if (!m_file->getFileSize(&fileBytes)) return 0;
  if (!checkHeaderGeometry(fileBytes)) return 0;
  // Stricter than the geometry check, which accepts a file longer or shorter than the recorded
  // page count as long as the header fits.
  if (pagesToBytes(m_record.pageCount) != fileBytes) return raiseDamaged();
  return 1;
}

int CSuperPage::checkFileMaps() { return m_maps.checkConsistency(headerPages(), m_record.pageCount); }

// ---- Writing

int CSuperPage::flushRec() {
  // Swaps a copy, so that the record in use stays in native order.
  tSuperRecord stored = m_record;
  if (m_swapped) swapRecord(&stored);
  if (!m_file->writeBytes(&stored, 0, kRecordSize)) return 0;
  m_recordDirty = 0;
  return 1;
}

// While suppressed it reports success and leaves the dirty flags set, so the changes go out with
// the first flush after resuming. A part that fails to write also keeps its flag. The sync is
// skipped when nothing was dirty.
int CSuperPage::flush_noLock() {
  if (m_flushSuppression != 0) return 1;
  // Maps that outgrew the header area would be written over data pages.
  if (m_mapsDirty && kMapsDirectoryOffset + m_maps.getSizeOnDisk() > m_record.headerSize) return raiseDamaged();
  const bool wasDirty = m_recordDirty || m_mapsDirty;
  if (m_recordDirty && !flushRec()) return 0;
  int result = 1;
  if (m_mapsDirty) {
    result = m_maps.flush();
    if (result) m_mapsDirty = 0;
  }
  if (wasDirty && result) result = m_file->sync();
  return result;
}

// ---- The record

int CSuperPage::getNumPages(u32* pages) const {
  *pages = m_record.pageCount;
  return 1;
}

int CSuperPage::getNumSuperPages(u32* pages) const {
  *pages = headerPages();
  return 1;
}

int CSuperPage::countLogicalFiles(int* count) const {
  *count = m_record.logicalFileCount;
  return 1;
}

int CSuperPage::getDBVersion(u32* version, u32* minor) const {
  if (version) *version = m_record.version;
  if (minor) *minor = m_record.minorVersion;
  return 1;
}

void CSuperPage::setFlags(u8 flags) {
  if (flags == m_record.flags) return;
  m_record.flags = flags;
  m_recordDirty = 1;
}

// ---- Logical files

int CSuperPage::getMaxLogicalFile(int* lf) const {
  *lf = m_maps.maxLFile();
  return 1;
}

int CSuperPage::isLogicalFileFree(int lf, int* isFree) const {
  *isFree = m_maps.isLFileFree(lf);
  return 1;
}

int CSuperPage::createLogicalFile_alreadyLocked(int* lf) {
  const int count = m_record.logicalFileCount;
  if (count >= CPageMaps::kMaxLFiles) {
    CXString param("???");
    m_file->getName(&param);
    param = param + " (" + CXString(count) + ")";
    return uerNoErrorParam(kdbeErrTooManyLogicalFiles, &param);
  }
  // With count logical files occupied, a slot below count + 1 is free.
  int slot = 1;
  while (slot <= count && !m_maps.isLFileFree(slot)) ++slot;
  // The count includes file 0. With a count of 3 and files 0, 1 and 3 in use, slot 2 is found. If
  // slots 1 to 3 were all taken there would be four files, which contradicts the record.
  if (slot > count) return raiseDamaged();
  if (!m_maps.setOccupied(slot)) return 0;
  m_record.logicalFileCount = u16(count + 1);
  m_recordDirty = 1;
  m_mapsDirty = 1;
  *lf = slot;
  return 1;
}

// The pages go back to the free list before the slot is given up, so none is left without an
// owner. File 0 is refused because it is the free list itself.
int CSuperPage::deleteLogicalFile_alreadyLocked(int lf) {
  if (lf < 1 || m_maps.isLFileFree(lf)) return uerNoError(kdbeErrOutOfRange);
  m_mapsDirty = 1;
  if (!shrinkLFile_noLock(lf, m_maps.getLFileSize(lf)) || !m_maps.setLFileFree(lf)) return 0;
  --m_record.logicalFileCount;
  m_recordDirty = 1;
  return 1;
}

int CSuperPage::setLFileSize(int lf, u32 pages) {
  if (lf < 1 || m_maps.isLFileFree(lf)) return uerNoError(kdbeErrOutOfRange);
  const u32 current = m_maps.getLFileSize(lf);
  m_mapsDirty = 1;
  if (pages < current) return shrinkLFile_noLock(lf, current - pages);
  if (pages > current) return expandLFile_noLock(lf, pages - current);
  return 1;
}

int CSuperPage::shrinkLFile(int lf, u32 count) {
  if (lf < 1 || m_maps.isLFileFree(lf) || m_maps.getLFileSize(lf) < count) {
    return uerNoError(kdbeErrOutOfRange);
  }
  return shrinkLFile_noLock(lf, count);
}

// Gives pages back from the end of the logical file, one at a time; the physical file keeps its
// length. The maps are marked dirty first, because a failure part way leaves some pages already
// moved.
int CSuperPage::shrinkLFile_noLock(int lf, u32 count) {
  m_mapsDirty = 1;
  for (; count > 0; --count) {
    if (!m_maps.moveLastPage(lf, 0)) return 0;
  }
  return 1;
}

void CSuperPage::getPageBounds(u32* least, u32* most) const {
  *least = std::max<u32>(headerPages(), 1);
  *most = u32(pageLimit());
}

u64 CSuperPage::pageLimit() const { return isNewFormat() ? kMaxPages : kOlderFormatMaxPages; }

// Asked for 3 pages with 100 in the file, it adds 8 and puts pages 100 to 107 on the free list.
// The file is extended first, so that the maps never name a page beyond its end.
int CSuperPage::moreFreePages_alreadyLocked(u32 count) {
  const u64 add = std::max(count, kMinPagesAdded);
  if (m_record.pageCount + add > pageLimit()) return dbeRaiseForFile(m_file, kdbeErrFileTooLarge);
  if (!m_file->setFileSize(pagesToBytes(m_record.pageCount + add))) return 0;
  m_recordDirty = 1;
  m_mapsDirty = 1;
  for (u64 n = 0; n < add; ++n) {
    if (!m_maps.appendPage(0, m_record.pageCount)) return 0;
    // Raised with each page appended, so the count agrees with the maps even if a later append
    // fails.
    ++m_record.pageCount;
  }
  return 1;
}

// Clears the page after the header of its present use. If page 1 belongs to file 5 and the last
// free page is 9, the content goes to 9, file 5 points to 9, and the free entry for 9 is removed.
// Page 1 is then in no list and can become header.
int CSuperPage::takeIntoHeader(u32 page) {
  int owner = 0;
  u32 index = 0;
  if (!m_maps.findPhysPage(page, &owner, &index)) return raiseDamaged();
  if (owner != 0) {
    // The page's content moves to the last free page, which leaves the
    // free list in its place.
    const u32 freePages = m_maps.getLFileSize(0);
    if (freePages == 0) return raiseDamaged();
    const u32 target = m_maps.getEntry(0, freePages - 1);
    std::vector<u8> buffer;
    // The cached page is flushed first because the copy works on the file's bytes, and released so
    // that it is not tied to the old place. The map changes only after the copy has succeeded.
    if (!m_file->flushAndReleaseCachePage(owner, index) || !copyPage(page, target, &buffer) ||
        !m_maps.replacePage(owner, index, target)) {
      return 0;
    }
    index = freePages - 1;
  }
  return m_maps.removePage(0, index);
}

int CSuperPage::expandLFile_noLock(int lf, u32 count) {
  if (lf < 1 || m_maps.isLFileFree(lf)) return uerNoError(kdbeErrOutOfRange);
  m_mapsDirty = 1;
  // Signed, because having more free pages than wanted gives a negative need, which skips the
  // loop.
  long long need = (long long)count - m_maps.getLFileSize(0);
  u32 target = headerPages();
  while (need > 0) {
    if (!moreFreePages_alreadyLocked(u32(need))) return 0;
    if (!isNewFormat()) break;
    // New pages lengthen the maps, which may then need more header pages, and those must come from
    // free pages too. If the maps now need 2 header pages and the target was 1, one more page is
    // asked for and the size is worked out again, until the header target suffices.
    const u64 required = (kMapsDirectoryOffset + m_maps.getSizeOnDisk() + kPageSize - 1) / kPageSize;
    if (required <= target) break;
    need = (long long)(required - target);
    target = u32(required);
  }
  // headerPages() is also the number of the first page behind the header. The header grows only
  // after that page has been taken, so it never covers a page still in use.
  while (headerPages() < target) {
    if (!takeIntoHeader(headerPages())) return 0;
    m_record.headerSize += kPageSize;
    m_recordDirty = 1;
  }
  for (; count > 0; --count) {
    if (!m_maps.moveLastPage(0, lf)) return 0;
  }
  return 1;
}
