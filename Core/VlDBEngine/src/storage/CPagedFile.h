// CPagedFile: the lowest layer of a catalog file. It reads and writes whole
// pages of the base file (page n at byte n x page size), keeps the file's
// size in pages and forces it to disk, in one of two modes:
//
// - Direct mode: writes go straight to the base file; a flush forces it to
//   disk.
// - Journal mode: writes go into the active transaction, one of five redo
//   files beside the base file (CPagedFileTransaction.h). A flush commits
//   it and queues it for the finalizer thread (CPagedFileFinalizer.h),
//   which copies it into the base file, forces that to disk and hands the
//   transaction back for reuse. Until then reads of its pages are served
//   from the redo file. Switching journaling on queues the committed
//   transactions that a crash left behind, in ID order up to the first gap
//   in the IDs, so that the finalizer replays them.
//
// Results: 1 on success, 0 with the error raised. Any thread may read and
// write pages. Lock order: the transaction lock, then a transaction's own
// lock, then the direct lock; the transaction lock is never held while
// waiting for a free transaction, for the journal to drain or for the
// finalizer to end.

#ifndef CPAGED_FILE_H
#define CPAGED_FILE_H

#include <atomic>
#include <memory>
#include <vector>

#include "CCthEvent.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IOrvanErrorInfo.h"
#include "storage/CJournalRecordCheck.h"
#include "storage/CPtrQueue.h"
#include "storage/CommonLocks.h"

class CJournalPageCopies;
class CPagedFileFinalizer;
class CPagedFileTransaction;
class CTransactionPages;

// The waits of journal mode, in milliseconds; tests shorten them.
struct tJournalTimings {
  // The finalizer's pause when no transaction is pending.
  unsigned idle = 50;
  // The finalizer's pause after a failed pass, before it tries the same
  // transaction again.
  unsigned retry = 10000;
  // The longest pause between two looks at the pending queue while a close
  // waits for it to drain; each retired transaction ends it at once.
  unsigned drainPoll = 100;
};

// The sizes in pages that the base file may have; a journal that would
// give it another is damaged.
struct tPageBounds {
  // The header area.
  unsigned least = 1;
  // The file format's limit.
  unsigned most = 0xFFFFFFFFu;
};

class CPagedFile {
 public:
  static constexpr int kRedoFileCount = 5;
  // A close waits for the finalizer to apply the pending transactions
  // until this many passes have failed while it waits.
  static constexpr unsigned kMostFailedPassesAtClose = 3;

  explicit CPagedFile(const tJournalTimings& timings = tJournalTimings());
  // Without a close, committed transactions stay in their redo files for
  // the next switch-on; uncommitted writes are committed first.
  ~CPagedFile();
  CPagedFile(const CPagedFile&) = delete;
  CPagedFile& operator=(const CPagedFile&) = delete;

  // Keeps `file`, opens it read and write when `forWriting`, else read
  // only; the size becomes the file's length / pageSize.
  // REQUIRES: pageSize > 0.
  int open(IFileRef* file, int forWriting, unsigned pageSize);
  // In journal mode, commits the active transaction and waits until the
  // finalizer has applied every pending one (so no redo file is left), then
  // releases the open file. The file reference and the mode are kept. When
  // the finalizer fails kMostFailedPassesAtClose passes meanwhile, the close
  // stops waiting and fails with the finalizer's error: the transactions
  // not applied stay in their redo files for the next switch-on.
  int close();

  // Dispatch to the direct or the journal form by mode.
  int readPage(unsigned page, void* data);
  int writePage(unsigned page, const void* data);
  // The `count` bytes of `page` from `offset` on, as readPage would give
  // them, under the same locks, without reading the rest of the page: the
  // base file's part, with the pending and active transactions' records of
  // the page applied to it. REQUIRES: offset + count <= the page size.
  int readPart(unsigned page, unsigned offset, unsigned count, void* data);
  // `data` is the content of `page` as it was last read or written, which
  // its holder is about to change: it becomes the page's copy (unless it has
  // one), so that the change's write finds what it changes without reading
  // the page back from the base file and every pending redo file. While
  // the journal runs large transactions, the copy lasts until that write
  // only, and pages get one while their copies stay within
  // kChangingCopyBytes, unless the transactions change many times the pages
  // that fit there.
  void notePageBeforeChange(unsigned page, const void* data);
  int getSize(unsigned* pages);
  // Growing needs free space for the added pages plus 16, else error 2017
  // and the size stays. Journal mode: recorded in the active transaction;
  // added pages get entries of unspecified content.
  int setSize(unsigned pages);
  // Direct mode: forces the base file to disk. Journal mode: commits the
  // active transaction, if any, and queues it for the finalizer. A failed
  // commit leaves the transaction active, so its pages stay readable and the
  // next flush commits it again; it is never replayed before that.
  int flush();

  // Switches journal mode. Switching on needs an open file (else error 9);
  // it opens or creates the five redo files, queues the committed
  // transactions found, and starts the finalizer. Before anything is
  // written it checks what the transactions to replay would do: one that
  // holds a page twice, gives the base file a size outside the bounds,
  // grows it by more pages than it holds entries (growing adds an entry for
  // each page added), writes a page beyond that (without a size), grows the
  // file by more than the free space of its volume, or, with a record
  // check, writes a record page that fails the record's own checks, sets a
  // size that the record does not hold then, or, having changed the size
  // (by a size or by pages appended) or the record, leaves the file at the
  // end another size than its record says, or, having written a page of
  // the header area, leaves a header area whose record, directory or page
  // maps an open of the file refuses, makes the journal damaged, and
  // so do an ID that no engine gives (negative or the largest) and two redo
  // files committed under one ID: error 8015 naming the redo file, logged
  // as event 286, and every file stays as it was. On failure the journal
  // is shut down without waiting, and the redo files found stay on disk.
  // Switching off waits as close does.
  int useJournaling(int on);
  // The bounds of the base file's size for the journal's check (default: 1
  // to 2^32 - 1 pages).
  void setPageBounds(const tPageBounds& bounds) { m_sizeBounds = bounds; }
  // The base file's record for the journal's check (default: none, so that
  // pages are checked against the bounds only). Not owned; it must outlive
  // every switch-on.
  void setRecordCheck(CJournalRecordCheck* check) { m_recordCheck = check; }
  int usesJournaling();
  // *exist: 1 when some redo file lies beside the base file (a journal that
  // was not closed cleanly, or one in use).
  int redoFilesExist(int* exist);
  // The base file's reference with a reference added; error 9 without one.
  int getIFileRef(IFileRef** file);

  // ---- For the finalizer.

  // The oldest pending transactions, up to `most` of them, in the order of
  // their commits; they stay queued.
  int peekPendingTransactions(CPagedFileTransaction** ts, unsigned most, unsigned* count);
  // Retires `t`, which the finalizer has applied to the base file: takes it
  // out of the pending queue, unmaps the pages that it is still the newest
  // holder of, resets it and returns it to the free pool.
  int closeActiveTransaction(CPagedFileTransaction* t);
  // Direct access to the base file, under the direct lock (reads, while
  // the journal runs, through the reader under its own lock). Without an
  // open file, reads, writes and size changes do nothing and succeed.
  int readPageDirect(unsigned page, void* data);
  // As readPageDirect, but always through the direct stream, under the
  // direct lock: the finalizer's reads, which then wait only for its own
  // writes, and never make the cache's reads through the reader wait for
  // them.
  int readPageForCopy(unsigned page, void* data);
  int writePageDirect(unsigned page, const void* data);
  // Writes `count` bytes of `page` from `offset` on.
  int writeBytesDirect(unsigned page, unsigned offset, const void* data, unsigned count);
  int setSizeDirect(unsigned pages);
  int flushDirect();
  // The base file's own length in pages (all pages without an open file).
  int getBaseFilePages(unsigned* pages);

  const tJournalTimings& timings() const { return m_timings; }

 private:
  int readWholePage(IDataStream* stream, unsigned page, void* data);
  int readPartOf(IDataStream* stream, unsigned page, unsigned offset, unsigned count, void* data);
  // readPageDirect for part of the page.
  int readPartDirect(unsigned page, unsigned offset, unsigned count, void* data);
  int readPartJournaled(unsigned page, unsigned offset, unsigned count, void* data);
  // Opens the reader (see m_reader) unless it is open; closes it.
  void openReader();
  void closeReader();
  int getSizeDirect(unsigned* pages);
  int setSizeChecked(unsigned pages);
  int readPageJournaled(unsigned page, void* data);
  // The newest content of `page`, written or committed (transaction lock
  // held).
  int currentContent(unsigned page, void* data);
  // The newest content of `page`: its copy when the journal keeps one,
  // zeros for a page the active transaction has added and not written
  // yet, else read into m_prior by currentContent; null when that fails.
  const void* newestContent(unsigned page);
  // Keeps `data` as the page's newest content, or, null, forgets it (a
  // page added, a write that failed).
  void noteWritten(unsigned page, const void* data);
  // Keeps `data`, the newest content of `page` just read back, as its copy
  // while transactions are small.
  void noteRead(unsigned page, const void* data);
  // Whether the transactions written last were small enough to keep copies
  // of their pages (transaction lock held).
  bool smallTransactions() const;
  // Whether the large transactions written last changed no more than twice
  // the pages whose copies fit within kChangingCopyBytes: copies that would
  // serve a few pages of a commit's thousands cost their memory for little
  // (transaction lock held).
  bool changesFitCopies() const;
  // The pending transactions in commit order, then the active one: at most
  // kRedoFileCount + 1 (transaction lock held). The one being retired is
  // left out: the base file holds it, durably, by then.
  int journalTransactions(CPagedFileTransaction** ts, unsigned* count);
  // The content of `page` after the `count` transactions `ts`, in order,
  // the first of them not yet applied.
  int contentAfter(CPagedFileTransaction* const* ts, unsigned count, unsigned page, void* data);
  // The same for the `length` bytes of `page` from `offset` on.
  int partAfter(CPagedFileTransaction* const* ts, unsigned count, unsigned page, unsigned offset, unsigned length,
                void* data);
  int writePageJournaled(unsigned page, const void* data);
  int setSizeJournaled(unsigned pages);
  int commitActive();
  // Makes a transaction active when none is. The transaction lock is held
  // on entry and on return, but released while waiting for a free one.
  int beginTransaction();
  // *room: the base file's volume has `pages` pages free.
  int hasRoomFor(u64 pages, int* room);
  // Error 2017 unless the volume has room to grow the file to `pages`.
  int requireRoomToGrow(unsigned pages);
  int startJournal();
  // Checks the `count` transactions to replay, in order, against the size
  // bounds, the free space and the record (transaction lock held).
  int checkReplay(CPagedFileTransaction* const* replay, int count);
  // *writesRecord: `replay[i]`, whose pages are `pages`, writes the record
  // page; then *sound says whether the page holds a sound record after it,
  // and *recorded becomes that record's page count.
  int checkRecordOf(CPagedFileTransaction* const* replay, int i, const CTransactionPages& pages, int* writesRecord,
                    unsigned* recorded, int* sound);
  // *sound: whether the header area, as the `count` transactions leave it
  // in a file of `pages` pages, passes an open's checks (the record check's
  // headerAreaSoundIn).
  int checkHeaderAreaAfter(CPagedFileTransaction* const* replay, int count, u64 pages, int* sound);
  // Error 8015 naming the redo file of `t`, logged; returns 0.
  int raiseDamagedJournal(CPagedFileTransaction* t);
  // Queues the transactions loaded from the redo files, sorted, from
  // `first` up to `end`, and resets the others (transaction lock held).
  int queueRecoveredTransactions(CPagedFileTransaction* const* sorted, int first, int end);
  // Commits the active transaction; then, with `wait`, waits until the
  // pending queue has drained (or the finalizer keeps failing), else stops
  // the finalizer at once; destroys the transactions and stops the
  // finalizer. The commit's result, or 0 when the queue did not drain.
  int shutdownTransactions(int wait);
  // Makes `failure` (or, without one, error 8000 naming the base file) the
  // calling thread's error; returns 0.
  int raiseUnappliedJournal(IOrvanErrorInfo* failure);
  // The finalizer's last failure.
  CInterfacePtr<IOrvanErrorInfo> stopFinalizer();
  void destroyTransactions();

  const tJournalTimings m_timings;
  int m_openForWriting = 0;
  unsigned m_pageSize = 0;
  unsigned m_size = 0;
  tPageBounds m_sizeBounds;
  CJournalRecordCheck* m_recordCheck = nullptr;
  // Read without a lock by the dispatching operations.
  std::atomic<int> m_journaling{0};
  // Each page held by a pending or the active transaction, mapped to the
  // newest such transaction.
  CStdMap<unsigned, CPagedFileTransaction*> m_pageMap;
  // Guards the page map, the size in journal mode, the active transaction,
  // the ID counter and every move between the queues.
  CCommonSimpleLock m_transactionLock;
  CPtrQueue m_freePool;
  CPtrQueue m_pending;
  CPagedFileTransaction* m_active = nullptr;
  // The transaction whose reset runs: still pending, so that a failed
  // reset leaves it to be applied again, but no read needs it, and a read
  // that asked it would wait for the reset's sync.
  CPagedFileTransaction* m_retiring = nullptr;
  long long m_lastID = 0;
  // Redo files were made since the journal started and their folder was
  // not forced yet: the next commit forces it before its mark.
  int m_folderUnsynced = 0;
  // Every transaction of the journal, owned here; the queues and the page
  // map only point to them.
  CPagedFileTransaction* m_transactions[kRedoFileCount] = {};
  // The content a page had before a write, to find what it changes
  // (transaction lock held).
  std::vector<u8> m_prior;
  // A page of zeros, the content of a page added and not written yet.
  std::vector<u8> m_zeros;
  // The newest content of the pages written or read back last, while the
  // journal runs (transaction lock held): the pages of a small transaction,
  // most of them written again by the next (a single add writes some 20, and a commit
  // of a thousand adds to a small catalog some 40). Transactions of up to
  // kSmallTransaction pages keep copies; kPageCopies of them cover the
  // pages of as many small transactions as may be pending, so that a page
  // the cache let go of and reads again while a transaction that wrote it
  // is pending comes from its copy too. At most 4 MiB of catalog pages.
  // The transaction whose pages were counted last, the pages it had then,
  // and those of the one before it.
  static constexpr unsigned kSmallTransaction = 32;
  static constexpr unsigned kPageCopies = 128;
  std::unique_ptr<CJournalPageCopies> m_copies;
  // While transactions are large: the content of the pages about to change
  // that the cache handed over, each until the page is written (or while
  // transactions are small again, with m_copies as their newest content).
  // A commit of a thousand adds to a small catalog changes some 20 to 65
  // pages of 32 KiB in place.
  static constexpr unsigned kChangingCopyBytes = 2u << 20;
  std::unique_ptr<CJournalPageCopies> m_changing;
  long long m_copiedTransaction = 0;
  unsigned m_copiedPages = 0;
  unsigned m_previousPages = 0;
  CCthRecursiveLock m_directLock;
  CInterfacePtr<IFileRef> m_file;
  CInterfacePtr<IDataStream> m_stream;
  // While the journal runs, the base file opened a second time, read only:
  // the cache's reads of whole pages keep a position of their own, so that
  // they need not wait for the finalizer's writes, seeks and size changes
  // under the direct lock, nor, since the finalizer reads through the
  // direct stream, for its reads. Null when it could not be opened: reads
  // then take the direct stream.
  CCommonSimpleLock m_readerLock;
  CInterfacePtr<IDataStream> m_reader;
  // Set and cleared under the transaction lock.
  CPagedFileFinalizer* m_finalizer = nullptr;
  // Set whenever the finalizer has retired a transaction: wakes a close
  // that waits for the pending queue to drain.
  CCthEvent m_retired{0};
};

#endif  // CPAGED_FILE_H
