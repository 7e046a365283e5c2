// One transaction of the redo journal and its redo file
// (CPagedFileTransaction.h). Relies on the file reference and file stream
// of OrvanComponents (IFileRef.h, IDataStream.h); every byte read from a
// redo file is checked before it is used.

#include "storage/CPagedFileTransaction.h"

#include <cassert>

#include "CCthLockGuard.h"
#include "CXString.h"
#include "common/VlDBEngineErrors.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

typedef CCthLockGuard<CCommonSimpleLock> tGuard;

bool succeeded(tResultCode result) { return !comFailed(result); }

}  // namespace

CPagedFileTransaction::~CPagedFileTransaction() {
  // Only a file this transaction emptied itself goes; a committed one, one
  // that was loaded but never reset, or one that could not even be opened,
  // stays as it is.
  if (!m_stream || m_id != 0 || !m_ours) return;
  m_stream = nullptr;
  CuerSilentScope silent;
  m_file->deleteFile();
}

int CPagedFileTransaction::redoFileOf(IFileRef* baseFile, int n, IFileRef** redo) {
  CXString name;
  if (!succeeded(baseFile->getDirectory(redo)) || !succeeded(baseFile->getFileName(&name))) return 0;
  name += CXString(".");
  name += CXString(n);
  name += CXString(".redo");
  return succeeded((*redo)->appendFileOrFolder(&name));
}

int CPagedFileTransaction::initialize(IFileRef* baseFile, int n, unsigned pageSize, int* created) {
  assert(pageSize > 0 && !m_file);
  *created = 0;
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  m_pageSize = pageSize;
  int exists = 0;
  if (!redoFileOf(baseFile, n, &m_file) || !succeeded(m_file->fileExists(&exists))) return 0;
  if (exists) return succeeded(m_file->openFile(kFileAccessOwnReadWrite, &m_stream)) && load();
  if (!succeeded(m_file->createFile())) return 0;
  m_ours = 1;
  *created = 1;
  if (!succeeded(m_file->openFile(kFileAccessOwnReadWrite, &m_stream))) return 0;
  // Left empty, which reads as holding no transaction, and not forced: in
  // every state a crash leaves before the first commit's ID is written
  // (missing, empty, with entries) it holds none. It gets its reset length
  // at its first reset, so that a journal that never uses it neither
  // reserves nor frees its space.
  m_resetOnDisk = 1;
  return 1;
}

int CPagedFileTransaction::syncFolder() {
  CXString path;
  return succeeded(m_file->getNativePath(&path)) && ofiSyncFolderOf(path);
}

int CPagedFileTransaction::load() {
  // A file that cannot be read holds no committed transaction: it loads as
  // empty, unreported, and is reset with the other empty ones.
  CuerSilentScope silent;
  if (!readEntries()) forgetEntries();
  return 1;
}

void CPagedFileTransaction::forgetEntries() {
  m_id = 0;
  m_sizeFlag = 0;
  m_resultingSize = 0;
  m_count = 0;
  m_slots.clear();
}

bool CPagedFileTransaction::readEntries() {
  u64 length = 0;
  u8 header[kHeaderLength];
  if (!succeeded(m_stream->getSize(&length)) || length < kHeaderLength || !readAt(0, header, kHeaderLength)) {
    return false;
  }
  const unsigned count = ummReadBE32(header + 16);
  if (count > (length - kHeaderLength) / (u64(m_pageSize) + 4)) return false;
  m_slots.clear();
  for (unsigned slot = 0; slot < count; ++slot) {
    u8 number[4];
    if (!readAt(entryOffset(slot), number, sizeof number) || !m_slots.put(ummReadBE32(number), slot)) return false;
  }
  m_id = (long long)ummReadBE64(header);
  m_sizeFlag = ummReadBE32(header + 8) != 0 ? 1 : 0;
  m_resultingSize = ummReadBE32(header + 12);
  m_count = count;
  return true;
}

int CPagedFileTransaction::writePage(unsigned page, const void* data) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  unsigned slot = 0;
  if (m_slots.get(page, &slot)) return !data || writeAt(entryOffset(slot) + 4, data, m_pageSize);
  slot = m_count;
  u8 number[4];
  ummWriteBE32(number, page);
  if (!writeAt(entryOffset(slot), number, sizeof number)) return 0;
  if (data) {
    if (!writeAt(entryOffset(slot) + 4, data, m_pageSize)) return 0;
  } else {
    u64 length = 0;
    const u64 needed = entryOffset(slot + 1);
    if (!succeeded(m_stream->getSize(&length))) return 0;
    if (length < needed && !succeeded(m_stream->setSize(needed))) return 0;
  }
  if (!m_slots.put(page, slot)) return 0;
  ++m_count;
  return 1;
}

int CPagedFileTransaction::readPage(unsigned page, void* data) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  unsigned slot = 0;
  if (!m_slots.get(page, &slot)) return uerNoError(kdbeErrIndexOutOfRange);
  return readAt(entryOffset(slot) + 4, data, m_pageSize);
}

int CPagedFileTransaction::flush() {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  assert(m_id != 0);
  // The ID is the commit mark: it goes to disk only after everything else.
  if (writeHeader() && succeeded(m_stream->flush()) && writeID(m_id) && succeeded(m_stream->flush())) return 1;
  CuerSilentScope silent;
  writeID(0);
  m_stream->flush();
  return 0;
}

int CPagedFileTransaction::reset() {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_resetOnDisk) return resetLocked();
  // The file is as a reset leaves it, and forced to disk: writing the same
  // bytes and forcing them again would change nothing a crash could find.
  forgetEntries();
  return 1;
}

int CPagedFileTransaction::resetLocked() {
  // The file first: a transaction that cannot be reset keeps its entries,
  // so that its pages stay readable until a later reset succeeds.
  const u8 zeros[kHeaderLength] = {};
  if (!writeAt(0, zeros, sizeof zeros) || !succeeded(m_stream->setSize(kResetLength)) ||
      !succeeded(m_stream->flush())) {
    return 0;
  }
  forgetEntries();
  m_ours = 1;
  m_resetOnDisk = 1;
  return 1;
}

int CPagedFileTransaction::writeID(long long id) {
  u8 bytes[8];
  ummWriteBE64(bytes, u64(id));
  return writeAt(0, bytes, sizeof bytes);
}

int CPagedFileTransaction::writeHeader() {
  u8 bytes[12];
  ummWriteBE32(bytes, u32(m_sizeFlag));
  ummWriteBE32(bytes + 4, m_resultingSize);
  ummWriteBE32(bytes + 8, m_count);
  return writeAt(8, bytes, sizeof bytes);
}

int CPagedFileTransaction::writeAt(u64 offset, const void* data, u64 count) {
  m_resetOnDisk = 0;
  return succeeded(m_stream->setPos(offset)) && succeeded(m_stream->write(data, count));
}

int CPagedFileTransaction::readAt(u64 offset, void* data, u64 count) {
  return succeeded(m_stream->setPos(offset)) && succeeded(m_stream->read(data, count));
}

long long CPagedFileTransaction::getTransactionID() {
  tGuard guard(m_lock);
  return m_id;
}

void CPagedFileTransaction::setTransactionID(long long id) {
  tGuard guard(m_lock);
  m_id = id;
}

int CPagedFileTransaction::getPageNumbers(unsigned* pages, unsigned* count) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!pages) {
    *count = m_slots.size();
    return 1;
  }
  return m_slots.getKeys(pages, count);
}

int CPagedFileTransaction::holdsEachPageOnce() {
  tGuard guard(m_lock);
  return m_slots.size() == m_count ? 1 : 0;
}

void CPagedFileTransaction::setResultingBaseFileSize(unsigned pages) {
  tGuard guard(m_lock);
  m_sizeFlag = 1;
  m_resultingSize = pages;
}

void CPagedFileTransaction::getResultingBaseFileSize(int* flag, unsigned* pages) {
  tGuard guard(m_lock);
  *flag = m_sizeFlag;
  *pages = m_resultingSize;
}

int CPagedFileTransaction::getFileName(CXString* name) { return succeeded(m_file->getFileName(name)); }

CTransactionPages::~CTransactionPages() {
  if (m_pages) ommDisposePtr(m_pages);
}

int CTransactionPages::load(CPagedFileTransaction* t) {
  if (!t->getPageNumbers(nullptr, &m_count)) return 0;
  if (m_count == 0) return 1;
  void* block = nullptr;
  if (!ommNewPtr(m_count * unsigned(sizeof(unsigned)), &block)) return 0;
  m_pages = static_cast<unsigned*>(block);
  return t->getPageNumbers(m_pages, &m_count);
}
