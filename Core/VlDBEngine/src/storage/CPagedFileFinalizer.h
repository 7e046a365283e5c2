// CPagedFileFinalizer: the thread that makes the committed transactions of
// a journaled paged file (CPagedFile.h) durable. In the order of their
// commits it writes each transaction's pages into the base file (after the
// size change the transaction carries, skipping pages beyond that size;
// of a page changed in place only the changed ranges, unread),
// forces the base file to disk and hands the transaction back to the paged
// file. Transactions committed while it works are taken up together in its
// next pass, with one sync of the base file for all of them. When a pass fails, it writes event 286 to the system log, pauses
// (CPagedFile's retry time, 10 s) and takes up the same transaction again,
// so no committed change is ever skipped. With nothing pending it waits
// until a commit wakes it, or at most the idle time (50 ms). A stop request
// ends a pause at once and is noticed before the next pass, so a stop never
// waits out a retry pause. It counts the passes that failed and keeps the
// last failure's error, so that a closing paged file can give up
// on a transaction that cannot be applied and report why.
//
// The paged file owns the finalizer, starts it when journaling is switched
// on and stops and joins it before it lets go of its transactions.

#ifndef CPAGED_FILE_FINALIZER_H
#define CPAGED_FILE_FINALIZER_H

#include <atomic>

#include "CCthEvent.h"
#include "CCthThread.h"
#include "CInterfacePtr.h"
#include "storage/CommonLocks.h"
#include "IOrvanErrorInfo.h"
#include "OrvanTypes.h"

class CPagedFile;
class CPagedFileTransaction;

class CPagedFileFinalizer : public CCthThread {
 public:
  // The unit in which changed pages are written back: the system's memory
  // page, which its cache writes to disk whole.
  static constexpr unsigned kChangedBlock = 4096;
  // The pages of a transaction of at most this many pages (a single add
  // writes some 20) that it holds only changed ranges of have those ranges
  // written one by one. Those of a larger one (a bulk change) are read and
  // written as their changed blocks, which takes fewer writes, and keeps
  // the base file's lock free for readers more often while the last bulk
  // commits are applied.
  static constexpr unsigned kMostRangesWrittenPages = 32;

  // `name` is the thread's ("[DB PFF] " and the base file's name).
  CPagedFileFinalizer(const char* name, CPagedFile* file, unsigned pageSize);
  // Stops the thread and waits until it has ended.
  ~CPagedFileFinalizer() override;

  // Requests the stop and ends the current pause.
  int stop() override;
  // A transaction was committed: ends an idle wait at once.
  void wake() { m_work.set(); }
  void run() override;

  // The passes that have failed so far: a closing paged file stops waiting
  // once a few more have failed while it waits.
  unsigned failedPasses() const { return m_failedPasses; }
  // The error of the last failed pass that had one (null when none had).
  CInterfacePtr<IOrvanErrorInfo> lastFailure();

 private:
  // Copies the `count` oldest pending transactions `ts` into the base file
  // through `buffer` (two pages), forces it to disk once and retires them.
  int applyTransactions(CPagedFileTransaction* const* ts, unsigned count, void* buffer);
  // Writes the size change and the pages of `t` into the base file through
  // `buffer` (two pages): of a page that `t` holds only changed ranges of,
  // when `t` holds at most kMostRangesWrittenPages pages, those ranges; of
  // any other page, its
  // records applied to the base file's page, of which only the blocks that
  // change are written; a page beyond the base file's end written whole.
  int copyTransaction(CPagedFileTransaction* t, void* buffer);
  // Writes the changed ranges that `t` holds of page `number` into the base
  // file, in order. REQUIRES: `t` holds only changed ranges of the page.
  int writeChangedRanges(CPagedFileTransaction* t, unsigned number);
  // Writes the blocks of page `number` in which `page` differs from `held`,
  // what the base file holds.
  int writeChangedBlocks(unsigned number, const u8* held, const u8* page);
  // Event 286: the failure's message behind text 7021 with the base file's
  // name, or text 7020 alone when either is missing. Takes the thread's
  // pending error.
  void reportFailure();

  // Waits `ms` milliseconds, or less when a stop is requested.
  void pause(unsigned ms);

  CPagedFile* const m_file;
  const unsigned m_pageSize;
  // Set (and left set) by stop.
  CCthEvent m_stopRequested{1};
  // Set by a commit or a stop; ends the idle wait.
  CCthEvent m_work{0};
  std::atomic<unsigned> m_failedPasses{0};
  CCommonSimpleLock m_failureLock;
  CInterfacePtr<IOrvanErrorInfo> m_lastFailure;
};

#endif  // CPAGED_FILE_FINALIZER_H
