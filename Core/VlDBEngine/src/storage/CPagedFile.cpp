// The paged file and its redo journal (CPagedFile.h). Relies on the file
// reference and file stream of OrvanComponents, the transactions of
// CPagedFileTransaction.h and the finalizer thread of CPagedFileFinalizer.h.

#include "storage/CPagedFile.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "CCthThread.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "common/EngineEvents.h"
#include "common/VlDBEngineErrors.h"
#include "ommMemory.h"
#include "storage/CJournalPageCopies.h"
#include "storage/CPagedFileFinalizer.h"
#include "storage/CPagedFileTransaction.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCommonSimpleLock> tTransactionGuard;
typedef CCthLockGuard<CCthRecursiveLock> tDirectGuard;
typedef CCthLockGuard<CCommonSimpleLock> tReaderGuard;

// Room kept free on the volume beyond the pages a growing file adds.
constexpr u64 kSparePages = 16;

bool succeeded(tResultCode result) { return !comFailed(result); }

// The order in which recovered transactions are taken up: a missing one
// first, then by ascending ID.
bool compareTransactions(CPagedFileTransaction* a, CPagedFileTransaction* b) {
  if (!a || !b) return !a && b;
  return a->getTransactionID() < b->getTransactionID();
}

// The base file's size in pages after a transaction that sets the size
// `resulting` (when `setsSize`) and holds entries for `pages` is applied
// to a file of `size` pages: without a size, entries beyond the end append.
u64 sizeAfter(u64 size, int setsSize, unsigned resulting, const CTransactionPages& pages) {
  if (setsSize) return resulting;
  return pages.count() > 0 ? std::max(size, u64(pages.highest()) + 1) : size;
}

}  // namespace

CPagedFile::CPagedFile(const tJournalTimings& timings) : m_timings(timings) {}

CPagedFile::~CPagedFile() {
  if (m_journaling) shutdownTransactions(0);
}

int CPagedFile::open(IFileRef* file, int forWriting, unsigned pageSize) {
  assert(pageSize > 0);
  if (!file || pageSize == 0) return uerNoError(kdbeErrInvalidArgument);
  m_file = file;
  m_pageSize = pageSize;
  file->setUnbuffered();
  CInterfacePtr<IDataStream> stream;
  u64 length = 0;
  if (!succeeded(file->openFile(forWriting ? kFileAccessWrite : kFileAccessRead, &stream)) ||
      !succeeded(stream->getSize(&length))) {
    return 0;
  }
  tDirectGuard guard(m_directLock);
  m_stream = stream;
  m_size = unsigned(std::min<u64>(length / pageSize, 0xFFFFFFFFu));
  m_openForWriting = forWriting ? 1 : 0;
  return 1;
}

int CPagedFile::close() {
  const int result = m_journaling ? shutdownTransactions(1) : 1;
  m_openForWriting = 0;
  closeReader();
  tDirectGuard guard(m_directLock);
  m_stream = nullptr;
  return result;
}

// ---- Dispatch by mode

int CPagedFile::readPage(unsigned page, void* data) {
  return m_journaling ? readPageJournaled(page, data) : readPageDirect(page, data);
}

int CPagedFile::readPart(unsigned page, unsigned offset, unsigned count, void* data) {
  assert(offset <= m_pageSize && count <= m_pageSize - offset);
  return m_journaling ? readPartJournaled(page, offset, count, data) : readPartDirect(page, offset, count, data);
}

int CPagedFile::writePage(unsigned page, const void* data) {
  return m_journaling ? writePageJournaled(page, data) : writePageDirect(page, data);
}

int CPagedFile::getSize(unsigned* pages) {
  if (!m_journaling) return getSizeDirect(pages);
  tTransactionGuard guard(m_transactionLock);
  if (!guard.locked()) return 0;
  *pages = m_size;
  return 1;
}

int CPagedFile::setSize(unsigned pages) { return m_journaling ? setSizeJournaled(pages) : setSizeChecked(pages); }

int CPagedFile::flush() {
  if (!m_journaling) return flushDirect();
  tTransactionGuard guard(m_transactionLock);
  return guard.locked() && commitActive();
}

int CPagedFile::usesJournaling() { return m_journaling; }

int CPagedFile::getIFileRef(IFileRef** file) {
  *file = nullptr;
  if (!m_file) return uerNoError(kdbeErrNoObject);
  *file = m_file;
  (*file)->AddRef();
  return 1;
}

// ---- Direct access

int CPagedFile::readPageDirect(unsigned page, void* data) { return readPartDirect(page, 0, m_pageSize, data); }

int CPagedFile::readPartDirect(unsigned page, unsigned offset, unsigned count, void* data) {
  {
    tReaderGuard guard(m_readerLock);
    if (!guard.locked()) return 0;
    if (m_reader) return readPartOf(m_reader, page, offset, count, data);
  }
  tDirectGuard guard(m_directLock);
  return !m_stream || readPartOf(m_stream, page, offset, count, data);
}

int CPagedFile::readPageForCopy(unsigned page, void* data) {
  tDirectGuard guard(m_directLock);
  return !m_stream || readWholePage(m_stream, page, data);
}

int CPagedFile::readWholePage(IDataStream* stream, unsigned page, void* data) {
  return readPartOf(stream, page, 0, m_pageSize, data);
}

int CPagedFile::readPartOf(IDataStream* stream, unsigned page, unsigned offset, unsigned count, void* data) {
  return succeeded(stream->setPos(u64(page) * m_pageSize + offset)) && succeeded(stream->read(data, count));
}

void CPagedFile::openReader() {
  // Without it reads are as before, only slower while the finalizer runs:
  // its failure is no error of the switch-on.
  CuerSilentScope silent;
  {
    tReaderGuard guard(m_readerLock);
    if (!guard.locked() || m_reader) return;
  }
  CInterfacePtr<IDataStream> reader;
  if (!succeeded(m_file->openFile(kFileAccessRead, &reader))) return;
  tReaderGuard guard(m_readerLock);
  if (guard.locked()) m_reader = reader;
}

void CPagedFile::closeReader() {
  // Closed here, after the lock: a close may wait on the disk.
  CInterfacePtr<IDataStream> reader;
  {
    tReaderGuard guard(m_readerLock);
    if (!guard.locked()) return;
    reader = m_reader;
    m_reader = nullptr;
  }
}

int CPagedFile::writePageDirect(unsigned page, const void* data) {
  tDirectGuard guard(m_directLock);
  if (!m_stream) return 1;
  return succeeded(m_stream->setPos(u64(page) * m_pageSize)) && succeeded(m_stream->write(data, m_pageSize));
}

int CPagedFile::writeBytesDirect(unsigned page, unsigned offset, const void* data, unsigned count) {
  tDirectGuard guard(m_directLock);
  if (!m_stream) return 1;
  return succeeded(m_stream->setPos(u64(page) * m_pageSize + offset)) && succeeded(m_stream->write(data, count));
}

int CPagedFile::setSizeDirect(unsigned pages) {
  tDirectGuard guard(m_directLock);
  return !m_stream || succeeded(m_stream->setSize(u64(pages) * m_pageSize));
}

int CPagedFile::getBaseFilePages(unsigned* pages) {
  tDirectGuard guard(m_directLock);
  *pages = 0xFFFFFFFFu;
  u64 length = 0;
  if (!m_stream) return 1;
  if (!succeeded(m_stream->getSize(&length))) return 0;
  *pages = unsigned(std::min<u64>(length / m_pageSize, 0xFFFFFFFFu));
  return 1;
}

int CPagedFile::getSizeDirect(unsigned* pages) {
  tDirectGuard guard(m_directLock);
  *pages = m_size;
  return 1;
}

int CPagedFile::flushDirect() {
  CInterfacePtr<IDataStream> stream;
  {
    tDirectGuard guard(m_directLock);
    stream = m_stream;
  }
  // The sync runs without the lock, so that readers need not wait for it.
  return !stream || succeeded(stream->flush());
}

int CPagedFile::hasRoomFor(u64 pages, int* room) {
  unsigned freeBytes = 0;
  if (!succeeded(m_file->getDiskSpace(&freeBytes))) return 0;
  *room = freeBytes / m_pageSize >= pages ? 1 : 0;
  return 1;
}

int CPagedFile::requireRoomToGrow(unsigned pages) {
  if (pages <= m_size) return 1;
  int room = 0;
  if (!hasRoomFor(u64(pages - m_size) + kSparePages, &room)) return 0;
  return room ? 1 : uerNoError(kdbeErrDiskFull);
}

int CPagedFile::setSizeChecked(unsigned pages) {
  tDirectGuard guard(m_directLock);
  if (!requireRoomToGrow(pages) || !setSizeDirect(pages)) return 0;
  m_size = pages;
  return 1;
}

// ---- Journal mode

int CPagedFile::readPageJournaled(unsigned page, void* data) {
  // Under the transaction lock, so the finalizer cannot retire a
  // transaction between the look-up and the read.
  tTransactionGuard guard(m_transactionLock);
  if (!guard.locked()) return 0;
  if (m_copies && m_copies->read(page, data)) return 1;
  if (!currentContent(page, data)) return 0;
  noteRead(page, data);
  return 1;
}

int CPagedFile::readPartJournaled(unsigned page, unsigned offset, unsigned count, void* data) {
  // As readPageJournaled; the part is not kept as a copy, which holds
  // whole pages.
  tTransactionGuard guard(m_transactionLock);
  if (!guard.locked()) return 0;
  if (const unsigned char* const copy = m_copies ? m_copies->bytesOf(page) : nullptr) {
    memcpy(data, copy + offset, count);
    return 1;
  }
  CPagedFileTransaction* t = nullptr;
  if (!m_pageMap.get(page, &t)) return readPartDirect(page, offset, count, data);
  CPagedFileTransaction* holders[kRedoFileCount + 1];
  unsigned held = 0;
  return journalTransactions(holders, &held) && partAfter(holders, held, page, offset, count, data);
}

int CPagedFile::writePageJournaled(unsigned page, const void* data) {
  if (!beginTransaction()) return 0;
  // A page inside the file is written as the ranges that change against
  // its newest content: replaying them, in order, onto the base file's page
  // or onto the whole page or added page that a transaction before holds,
  // gives it back. A page appended is written whole, and so is the record
  // page of a file with a record: the journal's check reads the record as
  // each transaction leaves it, which ranges give only on the page as the
  // transactions before left it, and after a crash the base file may hold
  // it as a later one did.
  const void* prior = nullptr;
  int written = 1;
  const bool record = m_recordCheck && page == CJournalRecordCheck::kRecordPage;
  if (data && !record && page < m_size) {
    prior = newestContent(page);
    written = prior ? 1 : 0;
  }
  written = written && m_active->writePage(page, data, prior) && m_pageMap.put(page, m_active);
  noteWritten(page, written ? data : nullptr);
  m_transactionLock.unlock();
  return written;
}

const void* CPagedFile::newestContent(unsigned page) {
  // The copy itself: the write diffs against it before it keeps the new
  // content in its place.
  const void* copy = m_copies ? m_copies->bytesOf(page) : nullptr;
  if (!copy && m_changing) copy = m_changing->bytesOf(page);
  if (copy) return copy;
  if (m_active->leavesPageAdded(page)) {
    m_zeros.resize(m_pageSize);
    return m_zeros.data();
  }
  m_prior.resize(m_pageSize);
  return currentContent(page, m_prior.data()) ? m_prior.data() : nullptr;
}

void CPagedFile::noteWritten(unsigned page, const void* data) {
  if (!m_copies) return;
  // Its copy from before the change has served.
  if (m_changing) m_changing->forget(page);
  unsigned pages = 0;
  if (!m_active->getPageNumbers(nullptr, &pages)) pages = ~0u;
  const long long id = m_active->getTransactionID();
  if (id != m_copiedTransaction) {
    m_copiedTransaction = id;
    m_previousPages = m_copiedPages;
  }
  m_copiedPages = pages;
  // Copies serve small transactions that follow small ones. Those of a bulk
  // change (more pages than there are copies, or after one) would only
  // push each other out: they go, with their memory.
  if (!smallTransactions()) {
    m_copies->clear();
  } else if (data) {
    m_copies->keep(page, data);
  } else {
    // An added page reads as zeros; a failed write leaves what the
    // journal held before, which the copy may no longer be.
    m_copies->forget(page);
  }
}

void CPagedFile::notePageBeforeChange(unsigned page, const void* data) {
  if (!m_journaling) return;
  tTransactionGuard guard(m_transactionLock);
  if (!guard.locked() || !m_copies || m_copies->holds(page)) return;
  if (smallTransactions()) {
    m_copies->keep(page, data);
  } else if (m_changing && changesFitCopies()) {
    // The commit of a bulk change writes this page, as the ranges that
    // change: without the copy it reads the page back from the base file
    // and the pending redo files.
    m_changing->keepWithinRoom(page, data);
  } else if (m_changing) {
    // The memory that the copies of smaller commits kept goes too.
    m_changing->clear();
  }
}

bool CPagedFile::smallTransactions() const {
  return m_copiedPages <= kSmallTransaction && m_previousPages <= kSmallTransaction;
}

bool CPagedFile::changesFitCopies() const {
  const unsigned most = 2 * std::max(1u, kChangingCopyBytes / m_pageSize);
  return m_copiedPages <= most && m_previousPages <= most;
}

void CPagedFile::noteRead(unsigned page, const void* data) {
  // A page that the cache reads while small transactions follow one
  // another is most often one that the next commit writes: with its copy,
  // that write finds what it changes without reading the page back from the
  // base file and every pending redo file. Under bulk changes a copy would
  // only push out others.
  if (m_copies && smallTransactions()) {
    m_copies->keep(page, data);
  }
}

int CPagedFile::currentContent(unsigned page, void* data) {
  CPagedFileTransaction* t = nullptr;
  if (!m_pageMap.get(page, &t)) return readPageDirect(page, data);
  CPagedFileTransaction* holders[kRedoFileCount + 1];
  unsigned count = 0;
  if (!journalTransactions(holders, &count)) return 0;
  return contentAfter(holders, count, page, data);
}

int CPagedFile::journalTransactions(CPagedFileTransaction** ts, unsigned* count) {
  void* items[kRedoFileCount];
  if (!m_pending.peek(items, kRedoFileCount, count)) return 0;
  unsigned kept = 0;
  for (unsigned i = 0; i < *count; ++i) {
    CPagedFileTransaction* const t = static_cast<CPagedFileTransaction*>(items[i]);
    if (t != m_retiring) ts[kept++] = t;
  }
  *count = kept;
  if (m_active) ts[(*count)++] = m_active;
  return 1;
}

int CPagedFile::contentAfter(CPagedFileTransaction* const* ts, unsigned count, unsigned page, void* data) {
  return partAfter(ts, count, page, 0, m_pageSize, data);
}

int CPagedFile::partAfter(CPagedFileTransaction* const* ts, unsigned count, unsigned page, unsigned offset,
                          unsigned length, void* data) {
  // From the newest transaction that gives the whole page, else from the
  // base file. The base file holds the page as the transaction before the
  // first of `ts` left it or as a later one of them did, byte by byte,
  // while the finalizer writes it: every byte that a later one changed is
  // then written again by the records that follow, in order. Each
  // transaction is asked for its records of the page once.
  assert(count <= kRedoFileCount + 1);
  const std::vector<unsigned>* records[kRedoFileCount + 1];
  unsigned first = count;
  for (unsigned i = 0; i < count; ++i) {
    int whole = 0;
    records[i] = ts[i]->pageRecords(page, &whole);
    if (whole) first = i;
  }
  if (first == count) {
    if (!readPartDirect(page, offset, length, data)) return 0;
    first = 0;
  }
  for (unsigned i = first; i < count; ++i) {
    if (records[i] && !ts[i]->applyRecords(*records[i], offset, length, data)) return 0;
  }
  return 1;
}

int CPagedFile::setSizeJournaled(unsigned pages) {
  if (!beginTransaction()) return 0;
  // The finalizer must be able to grow the base file as the transaction
  // says.
  if (!requireRoomToGrow(pages)) {
    m_transactionLock.unlock();
    return 0;
  }
  m_active->setResultingBaseFileSize(pages);
  // Pages that go, and pages added anew, are not as their copies were.
  if (m_copies) m_copies->forgetFrom(std::min(m_size, pages));
  if (m_changing) m_changing->forgetFrom(std::min(m_size, pages));
  int recorded = 1;
  for (unsigned page = m_size; recorded && page < pages; ++page) {
    recorded = m_active->writePage(page, nullptr) && m_pageMap.put(page, m_active);
  }
  if (recorded) m_size = pages;
  m_transactionLock.unlock();
  return recorded;
}

int CPagedFile::beginTransaction() {
  if (!m_transactionLock.lock()) return 0;
  while (!m_active) {
    if (!m_finalizer) {
      // The journal has been shut down: nothing would ever free a
      // transaction.
      m_transactionLock.unlock();
      return uerNoError(kdbeErrNoObject);
    }
    m_transactionLock.unlock();
    void* free = nullptr;
    if (!m_freePool.dequeue(&free)) return 0;
    if (!m_transactionLock.lock()) {
      m_freePool.enqueue(free);
      return 0;
    }
    if (m_active) {
      // Another writer began one meanwhile.
      m_freePool.enqueue(free);
      break;
    }
    m_active = static_cast<CPagedFileTransaction*>(free);
    m_active->setTransactionID(++m_lastID);
  }
  return 1;
}

int CPagedFile::commitActive() {
  if (!m_active) return 1;
  if (m_folderUnsynced) {
    if (!m_active->syncFolder()) return 0;
    m_folderUnsynced = 0;
  }
  if (!m_active->flush() || !m_pending.enqueue(m_active)) return 0;
  m_active = nullptr;
  // The finalizer takes the transaction up at once, so that a writer
  // waiting for a free transaction waits for the disk only.
  if (m_finalizer) m_finalizer->wake();
  return 1;
}

int CPagedFile::useJournaling(int on) {
  if (!on) {
    if (!m_journaling) return 1;
    if (!shutdownTransactions(1)) return 0;
    m_journaling = 0;
    closeReader();
    return 1;
  }
  // After a close the flag stays set, but the journal must start again.
  if (m_journaling && m_finalizer) return 1;
  if (!m_stream) return uerNoError(kdbeErrNoObject);
  if (!startJournal()) {
    shutdownTransactions(0);
    return 0;
  }
  openReader();
  m_journaling = 1;
  return 1;
}

int CPagedFile::startJournal() {
  tTransactionGuard guard(m_transactionLock);
  if (!guard.locked()) return 0;
  m_copies.reset(new (std::nothrow) CJournalPageCopies(m_pageSize, kPageCopies));
  m_changing.reset(new (std::nothrow) CJournalPageCopies(m_pageSize, std::max(1u, kChangingCopyBytes / m_pageSize)));
  int created = 0;
  for (int n = 0; n < kRedoFileCount; ++n) {
    m_transactions[n] = new (std::nothrow) CPagedFileTransaction;
    if (!m_transactions[n]) return uerNoError(kdbeErrOutOfMemory);
    int isNew = 0;
    if (!m_transactions[n]->initialize(m_file, n, m_pageSize, &isNew)) return 0;
    if (isNew) created = 1;
  }
  // The folder entries of new redo files must survive a crash as well as
  // their commits do. They share a folder, and none of them holds a commit
  // before the next commit: one sync then covers them all, and a journal
  // that never commits never forces them.
  m_folderUnsynced = created;
  for (int n = 0; n < kRedoFileCount; ++n) {
    CPagedFileTransaction* const t = m_transactions[n];
    // No engine ever numbers that far: the ID is damaged.
    const long long id = t->getTransactionID();
    if (id < 0 || id == LLONG_MAX) return raiseDamagedJournal(t);
    // Nor does it give one ID to two transactions: which of them takes that
    // place in the order is unknown, and replaying either drops the other.
    const auto sameID = [id](CPagedFileTransaction* other) { return other->getTransactionID() == id; };
    if (id != 0 && std::any_of(m_transactions, m_transactions + n, sameID)) return raiseDamagedJournal(t);
    // A commit whose checksum fails was cut short by a crash, and only the
    // newest can be: a commit begins once the one before it is on disk. A
    // transaction committed after it means it had been complete, and is
    // damaged now.
    const long long torn = t->getTornID();
    const auto committedSince = [torn](CPagedFileTransaction* other) {
      return other->getTransactionID() != 0 && other->getTransactionID() >= torn;
    };
    if (torn < 0 || (torn != 0 && std::any_of(std::begin(m_transactions), std::end(m_transactions), committedSince))) {
      return raiseDamagedJournal(t);
    }
  }
  CPagedFileTransaction* sorted[kRedoFileCount];
  std::copy(std::begin(m_transactions), std::end(m_transactions), sorted);
  std::sort(std::begin(sorted), std::end(sorted), compareTransactions);
  // The empty ones sort first; the replay runs from the first committed one
  // up to the first gap in the IDs.
  int first = 0;
  while (first < kRedoFileCount && sorted[first]->getTransactionID() == 0) ++first;
  int end = first;
  while (end < kRedoFileCount &&
         (end == first || sorted[end]->getTransactionID() == sorted[end - 1]->getTransactionID() + 1)) {
    ++end;
  }
  // Nothing is written before the whole journal is known to be sound.
  if (!checkReplay(sorted + first, end - first) || !queueRecoveredTransactions(sorted, first, end)) return 0;
  CXString name;
  if (!succeeded(m_file->getFileName(&name))) return 0;
  const CXString threadName = CXString("[DB PFF] ") + name;
  m_finalizer = new (std::nothrow) CPagedFileFinalizer(threadName.getCharBuf(), this, m_pageSize);
  if (!m_finalizer) return uerNoError(kdbeErrOutOfMemory);
  return m_finalizer->start() ? 1 : uerNoError(kdbeErrOutOfMemory);
}

int CPagedFile::checkReplay(CPagedFileTransaction* const* replay, int count) {
  // The size the base file has after each transaction and the most pages
  // it has on the way; the page count its record holds, and the last
  // transaction that changed either.
  u64 size = m_size, most = m_size;
  unsigned recorded = m_recordCheck ? m_recordCheck->recordedPages() : 0;
  const unsigned headerPages = m_recordCheck ? m_recordCheck->recordedHeaderPages() : 0;
  CPagedFileTransaction* resizing = nullptr;
  CPagedFileTransaction* headerWriter = nullptr;
  for (int i = 0; i < count; ++i) {
    CPagedFileTransaction* const t = replay[i];
    int setsSize = 0;
    unsigned resulting = 0;
    t->getResultingBaseFileSize(&setsSize, &resulting);
    CTransactionPages pages;
    if (!pages.load(t)) return 0;
    // In the older form writing a page again overwrites its entry: a page
    // listed twice was never written so.
    if (!t->isWellFormed()) return raiseDamagedJournal(t);
    if (setsSize) {
      // Growing adds an entry for every page added, so no transaction grows
      // the file by more pages than it holds. Entries at or beyond the
      // resulting size are never written.
      if (resulting < m_sizeBounds.least || resulting > m_sizeBounds.most || resulting > size + pages.count()) {
        return raiseDamagedJournal(t);
      }
    } else if (pages.count() > 0) {
      // Without a size, a transaction writes inside the file or, at most,
      // appends as many pages as it holds.
      const u64 end = u64(pages.highest()) + 1;
      if (end > size + pages.count() || end > m_sizeBounds.most) return raiseDamagedJournal(t);
    }
    const u64 before = size;
    size = sizeAfter(size, setsSize, resulting, pages);
    if (m_recordCheck) {
      int sound = 0, writesRecord = 0;
      if (!checkRecordOf(replay, i, pages, &writesRecord, &recorded, &sound)) return 0;
      // The record and the size change together: a size the record does
      // not hold leaves a file that never opens. Pages appended without a
      // size change it as much as a size does.
      if (!sound || (setsSize && resulting != recorded)) return raiseDamagedJournal(t);
      if (setsSize || writesRecord || size != before) resizing = t;
      // Pages ascend: the first tells whether any lies in the header area.
      if (pages.count() > 0 && pages[0] < headerPages) headerWriter = t;
    }
    if (size > most) {
      int room = 0;
      if (!hasRoomFor(size - m_size, &room)) return 0;
      if (!room) return raiseDamagedJournal(t);
      most = size;
    }
  }
  // A transaction replayed again after the finalizer had applied later ones
  // may hold an older record than the file has: only the end must agree.
  if (resizing && size != recorded) return raiseDamagedJournal(resizing);
  // The record alone does not make the header area: the directory and the
  // maps that an open reads beside it must hold too, as the replay leaves
  // them (a header area grows only with a new record, so the header pages
  // before the replay tell which transactions touch it).
  int sound = 1;
  if (headerWriter && !checkHeaderAreaAfter(replay, count, size, &sound)) return 0;
  return sound ? 1 : raiseDamagedJournal(headerWriter);
}

int CPagedFile::checkHeaderAreaAfter(CPagedFileTransaction* const* replay, int count, u64 pages, int* sound) {
  class CReplayedPages : public CJournalRecordCheck::CPages {
   public:
    CReplayedPages(CPagedFile* file, CPagedFileTransaction* const* replay, int count)
        : m_file(file), m_replay(replay), m_count(unsigned(count)) {}
    int read(unsigned page, void* content) override { return m_file->contentAfter(m_replay, m_count, page, content); }

   private:
    CPagedFile* const m_file;
    CPagedFileTransaction* const* const m_replay;
    const unsigned m_count;
  };
  CReplayedPages replayed(this, replay, count);
  return m_recordCheck->headerAreaSoundIn(replayed, pages, sound);
}

int CPagedFile::checkRecordOf(CPagedFileTransaction* const* replay, int i, const CTransactionPages& pages,
                              int* writesRecord, unsigned* recorded, int* sound) {
  // Pages ascend, so a transaction that writes the record page lists it
  // first.
  *writesRecord = pages.count() > 0 && pages[0] == CJournalRecordCheck::kRecordPage ? 1 : 0;
  *sound = 1;
  if (!*writesRecord) return 1;
  std::vector<u8> content(m_pageSize);
  if (!contentAfter(replay, unsigned(i) + 1, CJournalRecordCheck::kRecordPage, content.data())) return 0;
  *sound = m_recordCheck->recordedPagesIn(content.data(), recorded);
  return 1;
}

int CPagedFile::raiseDamagedJournal(CPagedFileTransaction* t) {
  CXString name("???");
  {
    CuerSilentScope silent;
    t->getFileName(&name);
  }
  uerNoErrorParam(kdbeErrPastEnd, &name);
  dbeReportCurrentError();
  return 0;
}

int CPagedFile::queueRecoveredTransactions(CPagedFileTransaction* const* sorted, int first, int end) {
  m_lastID = end > first ? sorted[end - 1]->getTransactionID() : 0;
  for (int i = 0; i < kRedoFileCount; ++i) {
    CPagedFileTransaction* const t = sorted[i];
    // Empty, or after a gap in the IDs.
    if (i < first || i >= end) {
      if (!t->reset() || !m_freePool.enqueue(t)) return 0;
      continue;
    }
    int setsSize = 0;
    unsigned size = 0;
    t->getResultingBaseFileSize(&setsSize, &size);
    CTransactionPages pages;
    int mapped = pages.load(t);
    // As the check found it: within the bounds, so it fits.
    if (mapped) m_size = unsigned(sizeAfter(m_size, setsSize, size, pages));
    for (unsigned j = 0; mapped && j < pages.count(); ++j) mapped = m_pageMap.put(pages[j], t);
    if (!mapped || !m_pending.enqueue(t)) return 0;
  }
  return 1;
}

int CPagedFile::shutdownTransactions(int wait) {
  if (!m_transactionLock.lock()) return 0;
  const int committed = commitActive();
  bool drained = true;
  const unsigned failedBefore = m_finalizer ? m_finalizer->failedPasses() : 0;
  while (wait && m_finalizer && m_pending.size() > 0) {
    // A transaction that keeps failing stays in its redo file for the next
    // switch-on, rather than holding the close for ever.
    if (m_finalizer->failedPasses() - failedBefore >= kMostFailedPassesAtClose) {
      drained = false;
      break;
    }
    m_transactionLock.unlock();
    m_retired.wait(m_timings.drainPoll);
    if (!m_transactionLock.lock()) return 0;
  }
  m_transactionLock.unlock();
  // The finalizer ends before the transactions it works on go.
  const CInterfacePtr<IOrvanErrorInfo> failure = stopFinalizer();
  {
    tTransactionGuard guard(m_transactionLock);
    destroyTransactions();
  }
  if (!drained) return raiseUnappliedJournal(failure);
  return committed;
}

int CPagedFile::raiseUnappliedJournal(IOrvanErrorInfo* failure) {
  COrvanCOM* const framework = comGetFramework();
  if (failure && framework && !comFailed(framework->SetErrorInfo(failure))) return 0;
  CXString name("???");
  {
    CuerSilentScope silent;
    m_file->getFileName(&name);
  }
  // Without an error of the finalizer's (a silent thread records none).
  return uerNoErrorParam(kdbeErrInternal, &name);
}

CInterfacePtr<IOrvanErrorInfo> CPagedFile::stopFinalizer() {
  CPagedFileFinalizer* finalizer = nullptr;
  {
    tTransactionGuard guard(m_transactionLock);
    std::swap(finalizer, m_finalizer);
  }
  if (!finalizer) return CInterfacePtr<IOrvanErrorInfo>();
  // Joined without a time limit: a finalizer left running would work on a
  // paged file that may be gone. A pass that failed ends after its pause.
  finalizer->stop();
  finalizer->join(kcthWaitForever);
  CInterfacePtr<IOrvanErrorInfo> failure = finalizer->lastFailure();
  delete finalizer;
  return failure;
}

void CPagedFile::destroyTransactions() {
  m_active = nullptr;
  m_retiring = nullptr;
  m_pageMap.clear();
  m_copies.reset();
  m_changing.reset();
  for (CPagedFileTransaction*& t : m_transactions) {
    if (!t) continue;
    m_freePool.remove(t);
    m_pending.remove(t);
    delete t;
    t = nullptr;
  }
}

int CPagedFile::peekPendingTransactions(CPagedFileTransaction** ts, unsigned most, unsigned* count) {
  *count = 0;
  void* items[kRedoFileCount];
  tTransactionGuard guard(m_transactionLock);
  if (!guard.locked() || !m_pending.peek(items, std::min<unsigned>(most, kRedoFileCount), count)) return 0;
  for (unsigned i = 0; i < *count; ++i) ts[i] = static_cast<CPagedFileTransaction*>(items[i]);
  return 1;
}

int CPagedFile::closeActiveTransaction(CPagedFileTransaction* t) {
  {
    // Unmapped under the lock: a reader reads the page from the redo file
    // before this or from the base file after it, which holds the same
    // content by now. Pages written again by a later transaction stay
    // mapped to that one.
    tTransactionGuard guard(m_transactionLock);
    if (!guard.locked() || !m_pageMap.removeValue(t)) return 0;
    m_retiring = t;
  }
  // The reset and its sync run without the transaction lock, so that
  // writers and commits never wait for them: nothing reaches `t` now. It
  // stays at the head of the pending queue until it is empty, so a failed
  // reset leaves it there with its entries, the finalizer applies it again
  // and no later transaction is applied before it.
  const int reset = t->reset();
  tTransactionGuard guard(m_transactionLock);
  if (!guard.locked()) return 0;
  m_retiring = nullptr;
  if (!reset || !m_pending.remove(t) || !m_freePool.enqueue(t)) return 0;
  m_retired.set();
  return 1;
}

int CPagedFile::redoFilesExist(int* exist) {
  *exist = 0;
  if (!m_file) return uerNoError(kdbeErrNoObject);
  for (int n = 0; n < kRedoFileCount && !*exist; ++n) {
    CInterfacePtr<IFileRef> redo;
    if (!CPagedFileTransaction::redoFileOf(m_file, n, &redo) || comFailed(redo->fileExists(exist))) return 0;
  }
  return 1;
}
