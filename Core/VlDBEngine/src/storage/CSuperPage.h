// CSuperPage: the super record of an engine file (a catalog, a backup-kind
// copy of one or a temporary file) with the page maps it owns (CPageMaps.h).
// It reads, checks and writes the 24-byte record at the start of the file
// and carries out every change of the page layout: logical files created,
// deleted, grown and shrunk, pages added to the file, and the header area
// grown when the page maps outgrow it. The byte layout of the header area is
// described in doc/catalog_file_header.md.
//
// All reads and writes go through the physical file (CHeaderFileAccess.h).
// CSuperPage takes no lock of its own: the physical file's write lock
// serialises every change, so the `_noLock` and `_alreadyLocked` operations
// and their plain twins behave alike.
//
// Results: 1 on success, 0 with the error raised (VlDBEngineErrors.h).
// Every value read from a file is checked before it is used, so a damaged
// header gives an error, never a wild read or allocation.

#ifndef CSUPER_PAGE_H
#define CSUPER_PAGE_H

#include <vector>

#include "storage/CPageMaps.h"
#include "IPhysicalFile.h"
#include "OrvanTypes.h"
#include "storage/CJournalRecordCheck.h"

class CHeaderFileAccess;
class IDataStream;
class IProgress;

// The kinds of engine file, fixed when the physical file is made.
enum tEngineFileKind {
  kEngineFileCatalog = 0,
  kEngineFileBackup = 1,
  // Known by its mark only; no file of this kind is ever made.
  kEngineFileUnused = 2,
  kEngineFileTemporary = 3,
};

// One entry of a backup-kind file's table of logical files, by number:
// whether the logical file was prepared for a copy and whether it has been
// handed out for one.
struct CLogFilesBackupEntry {
  u32 handedOut;
  u32 prepared;
};

// The super record in host order; in the file every field is in the file's
// byte order.
struct tSuperRecord {
  u32 magic;
  u16 version;
  u16 minorVersion;
  u32 headerSize;
  u32 pageSize;
  u32 pageCount;
  u8 flags;
  u8 reserved;
  u16 logicalFileCount;
};

class CSuperPage : public CJournalRecordCheck {
 public:
  static constexpr u32 kPageSize = 32768;
  static constexpr u32 kRecordSize = 24;
  // Flags: the catalog needs repair; the file uses the redo journal.
  static constexpr u8 kFlagNeedsRepair = 0x01;
  static constexpr u8 kFlagJournaled = 0x10;

  // REQUIRES: `kind` is a tEngineFileKind.
  explicit CSuperPage(int kind);
  CSuperPage(const CSuperPage&) = delete;
  CSuperPage& operator=(const CSuperPage&) = delete;

  // Points the record and the maps at the file they live in.
  // REQUIRES: before any operation that reads or writes.
  void setPhysFile(CHeaderFileAccess* file);

  // ---- Making and opening a file

  // The record and maps of a new file of one page in `byteOrder`; both dirty.
  void setToDefaults(tByteOrderState byteOrder);
  // Sizes the file to its header area and writes record and maps. Used only
  // while creating a file.
  int initialWrite();
  // Reads and checks the record, switches a journaled writable file to its
  // journal and reads the record again, then reads the maps.
  int load();
  // Reads the 24 bytes at offset 0 and checks mark, byte order and version.
  int loadSuperRecord();
  // The record against the file: page size, header size, logical-file
  // count and page count × page size = the file's size (else 8011).
  int checkSuperPageRec();
  // The maps against the record (CPageMaps::checkConsistency).
  int checkFileMaps();

  // ---- Writing

  // Writes the record in the file's byte order; once written, it is no
  // longer dirty, so that the next flush does not write it again.
  int flushRec();
  // Writes what is dirty and, when anything was, syncs the file. While
  // flushing is suppressed, writes nothing and succeeds. A failed write
  // leaves its dirty flag set for the next flush; maps that no longer fit
  // the header area are not written at all (8011).
  int flush_noLock();
  int flush() { return flush_noLock(); }
  // Nested: flushing is suppressed until every suppression is taken back.
  void suppressFlushing() { ++m_flushSuppression; }
  void resumeFlushing();
  int isFlushingSuppressed() const { return m_flushSuppression != 0 ? 1 : 0; }

  // ---- The record

  static int getPageSize() { return int(kPageSize); }
  int getNumPages(u32* pages) const;
  int getNumSuperPages(u32* pages) const;
  // Whether `page` lies in the header area.
  int contains(u32 page) const { return page < headerPages() ? 1 : 0; }
  int countLogicalFiles(int* count) const;
  int getDBVersion(u32* version, u32* minor) const;
  u8 getFlags() const { return m_record.flags; }
  // Marks the record dirty when the flags change.
  void setFlags(u8 flags);
  int isSwapped() const { return m_swapped; }
  int isLoaded() const { return m_loaded; }
  // The sizes in pages the file may have by the record read last: at least
  // its header area (never less than the record's page), at most its
  // format's limit (the bound of 8004).
  void getPageBounds(u32* least, u32* most) const;
  int getKind() const { return m_kind; }

  // ---- For the redo journal's check (CJournalRecordCheck.h)

  // The page count and the header pages of the record read last.
  unsigned recordedPages() override { return m_record.pageCount; }
  unsigned recordedHeaderPages() override { return headerPages(); }
  // Whether the record at the start of `content` passes what an open checks
  // of it (mark and byte order, version, geometry) for a file of the page
  // count it holds, which *pages becomes. The record read last stays.
  int recordedPagesIn(const void* content, unsigned* pages) override;
  // Loads the record and the maps of `pages` into a super record of its
  // own, with the checks of load and of the physical file's consistency
  // check (checkSuperPageRec, checkFileMaps); the record and maps in use
  // stay.
  int headerAreaSoundIn(CPages& pages, u64 filePages, int* sound) override;

  // ---- Logical files

  int getMaxLogicalFile(int* lf) const;
  int isLogicalFileFree(int lf, int* isFree) const;
  // Map lookups (CPageMaps::getEntry, getLFileSize).
  u32 getPhysPageNumber(int lf, u32 index) const { return m_maps.getEntry(lf, index); }
  u32 getLFileSize(int lf) const { return m_maps.getLFileSize(lf); }

  // Occupies the lowest free slot (at least 1) and hands out its number;
  // with 4090 logical files already, raises 8014.
  int createLogicalFile_alreadyLocked(int* lf);
  int createLogicalFile(int* lf) { return createLogicalFile_alreadyLocked(lf); }
  // Moves the pages of `lf` to the free list, last page first, and frees
  // the slot. A free slot or a number below 1 raises 8010.
  int deleteLogicalFile_alreadyLocked(int lf);
  int deleteLogicalFile(int lf) { return deleteLogicalFile_alreadyLocked(lf); }
  // Shrinks (last pages to the free list) or grows `lf` to `pages`. A free
  // slot or a number below 1 raises 8010.
  int setLFileSize(int lf, u32 pages);
  // Moves the last `count` pages of `lf` to the free list; a free slot or
  // fewer pages than `count` raises 8010.
  int shrinkLFile(int lf, u32 count);
  // The same without the check. REQUIRES: `lf` holds `count` pages.
  int shrinkLFile_noLock(int lf, u32 count);
  // Gives `lf` `count` more pages from the free list, in descending page
  // order, first adding pages to the file as needed and, in a new-format
  // file, growing the header area when the maps need it (the data pages in
  // the way move to free pages). A free slot or a number below 1 raises
  // 8010.
  int expandLFile_noLock(int lf, u32 count);
  int expandLFile(int lf, u32 count) { return expandLFile_noLock(lf, count); }
  // Adds at least 8 pages, max(count, 8), to the end of the file and to
  // the free list, in ascending order. An older-format file refuses to pass
  // 0x20000 pages, any file to pass 2^32 - 1 (8004). The header area stays
  // as it is: expandLFile grows it when the maps need more room, and a
  // flush refuses (8011) maps that do not fit it.
  int moreFreePages_alreadyLocked(u32 count);

  // ---- Maintenance (CSuperPageMaintenance.cpp), under the write lock

  // Rebuilds the maps of a damaged file: an entry outside the file's data
  // pages or naming a page listed before is removed (logical files in
  // ascending slot order, the free list last, each walked from its last
  // entry), every page listed nowhere joins the free list, and the page
  // count becomes the file's size. A version-16 file gets minor version 0.
  // When a change cannot be written, the needs-repair flag is set.
  int repair();
  // Moves the highest used page into the lowest free page while that page
  // lies below it, then cuts the free pages at the end off the file.
  // Every logical file keeps its bytes. REQUIRES: no page of the file is
  // cached (the cache keeps pages by logical position only).
  int compress();
  // Brings a file of version 12 to 15 to version 16, minor version 0 (one
  // layout); an older-format file (version 11) is refused (8012): its maps
  // would not fit the header area in the newer layout.
  int migrate();
  // For a full backup: sizes `stream` to the file and copies the header
  // pages into it, with the needs-repair flag of the copy cleared. With a
  // progress object, one step per page; with `canceled`, stops when the
  // user cancels (*canceled 1).
  int copyAndResizeFile(IDataStream* stream, IProgress* progress, int* canceled);
  // Creates count - 1 logical files (numbers 1 to count - 1 in a new file)
  // and marks each as prepared in `entries`; then flushes.
  int prepareLogicalFilesForBackup(CLogFilesBackupEntry* entries, int count);
  // Deletes every prepared logical file never handed out; then flushes.
  int cleanupAfterBackup(const CLogFilesBackupEntry* entries, int count);

 private:
  u32 headerPages() const { return m_record.headerSize / kPageSize; }
  // 32-bit map entries; older-format files (17-bit entries, a fixed header
  // area of 9 pages) are catalog and temporary files of version 11 and
  // below.
  int isNewFormat() const;
  // The most pages a file of this format may have.
  u64 pageLimit() const;
  void setMapsParams();
  // The header geometry that every later step relies on: page size, header
  // size, logical-file count, and the maps inside the header area, which
  // lies inside a file of `fileBytes` bytes (else 8011). The older format's
  // fixed header size is checked with the version, as the record is read.
  int checkHeaderGeometry(u64 fileBytes);
  // After the record: its geometry against the file, then the maps.
  int loadMaps();
  int checkVersion();
  // Takes `stored`, a record as the file holds it, as the record: checks
  // its mark, notes its byte order and checks its version.
  int adoptRecord(tSuperRecord stored);
  // Moves data page `page`, the first after the header area, out of the
  // way so that it can join the header area.
  int takeIntoHeader(u32 page);
  int raiseDamaged();
  // Copies data page `from` over data page `to` through the file.
  int copyPage(u32 from, u32 to, std::vector<u8>* buffer);
  // Repair's passes: drops the bad entries of `lf` (marking the pages kept
  // in `owned`); lists the pages nobody owns as free.
  int dropBadEntries(int lf, std::vector<u8>* owned, u32 pages, int* changed);
  int listUnownedPagesAsFree(const std::vector<u8>& owned, u32 pages, int* changed);
  // Compress's passes: fills low free pages with the highest used ones;
  // cuts the free pages at the end off the file.
  int moveUsedPagesDown();
  int cutFreeTail();

  CHeaderFileAccess* m_file = nullptr;
  CPageMaps m_maps;
  tSuperRecord m_record = {};
  const int m_kind;
  const u32 m_magic;
  int m_loaded = 0;
  int m_swapped = 0;
  int m_recordDirty = 0;
  int m_mapsDirty = 0;
  int m_flushSuppression = 0;
};

#endif  // CSUPER_PAGE_H
