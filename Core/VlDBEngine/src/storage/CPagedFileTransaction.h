// CPagedFileTransaction: one transaction of a paged file's redo journal and
// its redo file (CPagedFile.h). The redo file of transaction n of the base
// file "Photos" is "Photos.<n>.redo" beside it; its layout, commit and
// reset are described in Core/VlDBEngine/doc/redo_journal.md. A commit
// writes the header with the ID and a checksum of the records and header,
// then forces the file once: a file whose ID is not 0 and whose checksum
// holds is a complete transaction; one whose checksum fails is a commit
// that a crash cut short.
//
// A transaction holds records of pages, applied in the order written: a
// page's whole content, a page added with no content yet (zeros), or the
// byte ranges that changed against the page's content before the record.
// Transactions this build writes are in that sealed ranges form; files of
// the older forms (ranges committed with two syncs and no checksum, one
// whole page per entry) are still read and replayed.
//
// Every operation runs under the transaction's own lock and returns 1 on
// success, 0 with the error raised.

#ifndef CPAGED_FILE_TRANSACTION_H
#define CPAGED_FILE_TRANSACTION_H

#include <map>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "storage/CommonLocks.h"
#include "storage/RedoChecksum.h"
#include "storage/RedoRanges.h"
#include "IDataStream.h"
#include "IFileRef.h"

class CPagedFileTransaction {
 public:
  // The length a reset gives the redo file.
  static constexpr u64 kResetLength = 20 * 1024 * 1024;
  // The bytes before the first entry.
  static constexpr u64 kHeaderLength = 20;
  // The ranges form: the mark at 8, where the older form keeps its size
  // flag (an older build reads it as a size of 0 pages, which it refuses as
  // damaged rather than replaying what it cannot read), and the bytes
  // before the first record.
  static constexpr u32 kRangesMark = 0x52414E47;  // "RANG"
  static constexpr u64 kRangesHeaderLength = 32;
  // The sealed ranges form, which this build writes: the ranges form's
  // header with a different mark (which builds that read only "RANG" take
  // for the older form's size flag, and refuse in the same way), then the
  // commit's checksum (8), then the records.
  static constexpr u32 kSealedMark = 0x524E4753;  // "RNGS"
  static constexpr u64 kSealedHeaderLength = 40;
  // A record's kinds in the ranges form.
  enum : u32 { kWholePage = 0, kAddedPage = 1, kChangedRanges = 2 };

  CPagedFileTransaction() = default;
  // A transaction that emptied its redo file itself (ID 0 after a reset)
  // closes and deletes it; any other file stays: one that holds a committed
  // transaction for the next recovery, one that was only loaded as it was
  // found.
  ~CPagedFileTransaction();
  CPagedFileTransaction(const CPagedFileTransaction&) = delete;
  CPagedFileTransaction& operator=(const CPagedFileTransaction&) = delete;

  // A reference to redo file `n` of `baseFile` (which need not exist).
  static int redoFileOf(IFileRef* baseFile, int n, IFileRef** redo);

  // Opens redo file `n` of `baseFile` and loads it, or, when it does not
  // exist, creates it empty (*created 1), which reads as a reset file does;
  // nothing of it is forced. Its folder entry is for the caller to force to
  // disk (syncFolder) before the file may hold a commit, so that the redo
  // files made together share one sync. The
  // redo file is the engine's own: a name that is a symbolic link, or a
  // file that is not a regular file of the process's user, fails with
  // error 2007 before a byte is read or written. A
  // file that is shorter than the header, whose entry count does not fit
  // its length or that cannot be read loads as empty (ID 0): what it held
  // was never completely committed. Loading writes nothing; the paged file
  // resets what it does not replay once it has checked the journal.
  // REQUIRES: pageSize > 0; called once.
  int initialize(IFileRef* baseFile, int n, unsigned pageSize, int* created);
  // Forces the redo file's folder entries to disk.
  int syncFolder();

  // Appends a record of `data` (P bytes) as the content of `page`: the
  // ranges in which it differs from `prior` (the page's content as the
  // records before this one leave it), or, with `prior` null or where the
  // ranges would take more room, the whole page. Null `data` adds the page
  // with no content yet, which reads as zeros.
  int writePage(unsigned page, const void* data, const void* prior = nullptr);
  // Whether a record of `page` gives its whole content, so that what the
  // page held before the transaction does not matter.
  int setsWholePage(unsigned page);
  // Whether the newest record of `page` adds it: it reads as zeros now.
  int leavesPageAdded(unsigned page);
  // Applies the transaction's records of `page`, in order, to `data` (P
  // bytes, the page's content before the transaction); a page without
  // records is left as it is.
  int applyPage(unsigned page, void* data);
  // For a read of `page`: its records, null when it has none, and
  // *wholePage whether one of them gives its whole content, in one look-up.
  // They stay as they are until the transaction is written or reset.
  const std::vector<unsigned>* pageRecords(unsigned page, int* wholePage);
  // Applies `records` (from pageRecords), in order, to the `count` bytes of
  // their page from `offset` on, which `data` holds as they were before the
  // transaction (applyPage, for offset 0 and count P). For a part, records
  // that leave it are passed over, a record of the whole page is read only
  // over it, and a record of changed ranges is read whole and copied only
  // inside it. REQUIRES: offset + count <= P.
  int applyRecords(const std::vector<unsigned>& records, unsigned offset, unsigned count, void* data);
  // Calls `visit` with each changed range of the records of `page`, in
  // order: writing them onto the page as it was before the transaction
  // gives what applyPage gives, without that content at hand. A page
  // without records has none.
  // REQUIRES: !setsWholePage(page).
  int visitChangedRanges(unsigned page, const tRangeVisitor& visit);
  // Commits: the header with the ID and the checksum in one write, then one
  // sync. On failure the ID on disk is put back to 0 as far as that is
  // possible, so the file is not replayed. A small transaction keeps its
  // records in memory until its reset, so that the reads of its pages while
  // it is pending, and the finalizer's copy, need not read them back.
  // REQUIRES: the transaction has an ID and was built by this object.
  int flush();
  // Empties the transaction and its file (ID 0, 20 MiB long). A file that
  // nothing was written to since its last reset, or since it was created
  // empty, holds no transaction in any state a crash leaves: only the
  // transaction in memory is emptied then.
  int reset();

  long long getTransactionID();
  void setTransactionID(long long id);
  // The ID of a sealed commit whose checksum failed when the file was
  // loaded (0: none). Such a file loads as empty: its commit was cut short
  // by a crash, unless a later transaction was committed after it, which
  // only a damaged journal shows.
  long long getTornID();
  // With `pages` null, *count becomes the number of entries; otherwise
  // `pages` receives up to *count page numbers in ascending order and
  // *count the number written.
  int getPageNumbers(unsigned* pages, unsigned* count);
  // Whether the file is sound as far as its own layout tells: in the older
  // form no page has more than one entry, as in every file that form's
  // writer made; in the ranges form every record is of a known kind and
  // its ranges stay inside the page.
  int isWellFormed();
  void setResultingBaseFileSize(unsigned pages);
  void getResultingBaseFileSize(int* flag, unsigned* pages);
  // The redo file's name, for errors that concern it.
  int getFileName(CXString* name);

 private:
  // Where a record's body lies in the redo file, and what it is.
  struct tRecord {
    u64 body;
    u32 length;
    u32 kind;
    // The sixteenths of the page it may change (RedoRanges.h), so that a
    // read of part of the page passes over records that leave that part.
    u32 pieces = (1u << kPagePieces) - 1;
  };

  int load();
  void forgetEntries();
  // Reads the header and the page numbers (the records); false when the
  // file is too short for them or a read fails.
  bool readEntries();
  bool readWholePageEntries(const u8* header, u64 length);
  // Records from `first` on; `first` is the form's header length.
  bool readRangesRecords(u64 length, u64 first);
  // Whether the sealed commit's checksum matches its records and header.
  bool sealHolds(const u8* header);
  // Checks the body of a record of changed ranges as loaded, and notes the
  // pieces of the page it changes.
  bool readRangesBody(tRecord* record);
  // Starts a record among the unwritten ones, with room for its header and
  // a body of up to `mostBody` bytes; its header's place.
  size_t beginRecord(size_t mostBody);
  // Appends the record to the unwritten ones, which go to the file in one
  // write once they reach kUnwrittenLimit bytes or the transaction commits.
  int appendRecord(unsigned page, u32 kind, const void* body, u32 length);
  // Appends the record of the ranges that turn `prior` into `data`, encoded
  // in place after its header (a commit's records are mostly ranges), or,
  // when they would take more than the page, the whole page.
  int appendChangedRanges(unsigned page, const u8* prior, const u8* data);
  // Counts the record just appended from `start` of the unwritten ones, of
  // `length` bytes after its header, and writes the unwritten records once
  // they reach kUnwrittenLimit.
  int recordAppended(unsigned page, u32 kind, size_t start, u32 length);
  // Makes room for `more` bytes of unwritten records (`recordHeader` the
  // bytes of a record's header).
  void reserveUnwritten(size_t more, size_t recordHeader);
  // Writes the unwritten records; they stay in memory.
  int writeHeldRecords();
  // Writes the unwritten records and lets go of them.
  int writeUnwritten();
  // Gives back the memory of a buffer that a large transaction grew.
  void releaseLargeBuffer();
  int applyRecord(const tRecord& record, u8* data);
  int resetLocked();
  int writeID(long long id);
  // The sealed form's header (kSealedHeaderLength bytes at 0) as the
  // transaction is in memory, the ID and checksum included.
  int writeSealedHeader();
  // The header's first 32 bytes, before the checksum.
  void encodeHeader(u8* bytes) const;
  int writeAt(u64 offset, const void* data, u64 count);
  int readAt(u64 offset, void* data, u64 count);
  u64 entryOffset(unsigned slot) const { return kHeaderLength + u64(slot) * (u64(m_pageSize) + 4); }
  const std::vector<unsigned>* recordsOf(unsigned page) const;
  // The pieces of its page that a record of `kind` with `body` changes.
  unsigned recordPieces(u32 kind, const u8* body, u32 length) const;
  // Applies `record` to the bytes [offset, offset + count) of its page,
  // held in `data` (m_lock held).
  int applyRecordPart(const tRecord& record, unsigned offset, unsigned count, u8* data);

  unsigned m_pageSize = 0;
  CCommonSimpleLock m_lock;
  // Every record in file order, and each page's records in that order.
  std::vector<tRecord> m_records;
  std::map<unsigned, std::vector<unsigned>> m_pageRecords;
  // The file is in the ranges form, and sealed; 0 only for an older file
  // loaded as it was found, until it is reset.
  int m_rangesForm = 1;
  int m_sealed = 1;
  // Where the next record goes.
  u64 m_end = kSealedHeaderLength;
  // The checksum of the records written since the last reset.
  CRedoChecksum m_checksum;
  long long m_tornID = 0;
  // A record of the file read as loaded is of no known kind, or its ranges
  // leave the page.
  int m_malformed = 0;
  // The records not yet written to the file, which begin at
  // m_unwrittenFrom: a small transaction's records take one write, not two
  // for each. Nothing before the commit's sync depends on their being in
  // the file; reads of them come from here. A small transaction's records
  // stay here after the commit has written them too, until the reset: only
  // reads use them then, since nothing is appended to a committed
  // transaction, and a failed commit that is made again writes the same
  // bytes to the same place, with what was appended since after them.
  // A large transaction's buffer goes at its commit; a small one's stays
  // for the next.
  static constexpr size_t kUnwrittenLimit = 256 * 1024;
  static constexpr size_t kKeptBuffer = 64 * 1024;
  std::vector<u8> m_unwritten;
  u64 m_unwrittenFrom = 0;
  // The body of a record being checked or applied.
  std::vector<u8> m_scratch;
  long long m_id = 0;
  CInterfacePtr<IFileRef> m_file;
  int m_sizeFlag = 0;
  unsigned m_resultingSize = 0;
  // Entries (older form) or records.
  unsigned m_count = 0;
  CInterfacePtr<IDataStream> m_stream;
  // The file holds nothing but what this object made of it: it created or
  // reset it. Only such a file may be deleted.
  int m_ours = 0;
  // Nothing was written to the file since a reset that reached the disk,
  // or since this object created it: either way no state a crash leaves
  // holds a commit, so a reset has nothing to write.
  int m_resetOnDisk = 0;
};

// The page numbers of a transaction in ascending order, in base-library
// memory.
class CTransactionPages {
 public:
  CTransactionPages() = default;
  ~CTransactionPages();
  CTransactionPages(const CTransactionPages&) = delete;
  CTransactionPages& operator=(const CTransactionPages&) = delete;

  int load(CPagedFileTransaction* t);
  unsigned count() const { return m_count; }
  unsigned operator[](unsigned i) const { return m_pages[i]; }
  // REQUIRES: count() > 0.
  unsigned highest() const { return m_pages[m_count - 1]; }

 private:
  unsigned* m_pages = nullptr;
  unsigned m_count = 0;
};

#endif  // CPAGED_FILE_TRANSACTION_H
