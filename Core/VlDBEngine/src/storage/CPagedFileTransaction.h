// CPagedFileTransaction: one transaction of a paged file's redo journal and
// its redo file (CPagedFile.h). The redo file of transaction n of the base
// file "Photos" is "Photos.<n>.redo" beside it; its layout, commit and
// reset are described in Core/VlDBEngine/doc/redo_journal.md. The ID is
// written last at commit, so a file whose ID is not 0 holds a complete
// transaction.
//
// Every operation runs under the transaction's own lock and returns 1 on
// success, 0 with the error raised.

#ifndef CPAGED_FILE_TRANSACTION_H
#define CPAGED_FILE_TRANSACTION_H

#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "CXString.h"
#include "storage/CommonLocks.h"
#include "IDataStream.h"
#include "IFileRef.h"

class CPagedFileTransaction {
 public:
  // The length a reset gives the redo file.
  static constexpr u64 kResetLength = 20 * 1024 * 1024;
  // The bytes before the first entry.
  static constexpr u64 kHeaderLength = 20;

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

  // Writes `data` (P bytes) as the content of `page`: into the page's entry,
  // or into a new entry at the end. Null `data` only reserves an entry,
  // whose content is then unspecified.
  int writePage(unsigned page, const void* data);
  // The content of `page`; error 6 when the transaction has no entry for it.
  int readPage(unsigned page, void* data);
  // Commits: the header, a sync, the ID, a sync. On failure the ID on disk
  // is put back to 0 as far as that is possible, so the file is not
  // replayed.
  // REQUIRES: the transaction has an ID.
  int flush();
  // Empties the transaction and its file (ID 0, 20 MiB long). A file that
  // nothing was written to since its last reset, or since it was created
  // empty, holds no transaction in any state a crash leaves: only the
  // transaction in memory is emptied then.
  int reset();

  long long getTransactionID();
  void setTransactionID(long long id);
  // With `pages` null, *count becomes the number of entries; otherwise
  // `pages` receives up to *count page numbers in ascending order and
  // *count the number written.
  int getPageNumbers(unsigned* pages, unsigned* count);
  // Whether no page has more than one entry, as in every file that
  // writePage made.
  int holdsEachPageOnce();
  void setResultingBaseFileSize(unsigned pages);
  void getResultingBaseFileSize(int* flag, unsigned* pages);
  // The redo file's name, for errors that concern it.
  int getFileName(CXString* name);

 private:
  int load();
  void forgetEntries();
  // Reads the header and the page numbers; false when the file is too
  // short for them or a read fails.
  bool readEntries();
  int resetLocked();
  // Writes the ID (8 bytes at 0) and the rest of the header (12 bytes at 8)
  // as they are in memory.
  int writeID(long long id);
  int writeHeader();
  int writeAt(u64 offset, const void* data, u64 count);
  int readAt(u64 offset, void* data, u64 count);
  u64 entryOffset(unsigned slot) const { return kHeaderLength + u64(slot) * (u64(m_pageSize) + 4); }

  unsigned m_pageSize = 0;
  CCommonSimpleLock m_lock;
  CStdMap<unsigned, unsigned> m_slots;  // page number -> entry slot
  long long m_id = 0;
  CInterfacePtr<IFileRef> m_file;
  int m_sizeFlag = 0;
  unsigned m_resultingSize = 0;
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
