// Logical files (CLogicalFile.h): byte access through the physical file's
// page cache and its logical-file manager (IPhysicalFile.h).

#include "storage/CLogicalFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "storage/CCachePage.h"
#include "storage/CFileCache.h"
#include "storage/CPhysicalFile.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

// Releases a cached page on the way out.
class CPageReference {
 public:
  ~CPageReference() {
    // The pointer is still null when the page could not be fetched.
    if (m_page) m_page->Release();
  }
  // To be filled once per reference: a second page would overwrite the first, which would then
  // never be released.
  CCachePage** out() { return &m_page; }
  CCachePage* operator->() const { return m_page; }

 private:
  CCachePage* m_page = nullptr;
};

}  // namespace

// Both interfaces belong to one object and share its reference count. Their methods only forward
// to the CLogicalFile method of the same name and turn its 1 or 0 into a result code.
ORVAN_BEGIN_INTERFACE_MAP(CLogicalFile, COrvanTarget)
ORVAN_INTERFACE_PART(CLogicalFile, IID_ILogicalFile, ILogicalFile)
ORVAN_INTERFACE_PART(CLogicalFile, IID_ILogicalFileParts, ILogicalFileParts)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CLogicalFile, ILogicalFile)
ORVAN_IMPLEMENT_IUNKNOWN(CLogicalFile, ILogicalFileParts)

#define CLOGICAL_FILE_FORWARD(name, parameters, arguments) \
  tResultCode CLogicalFile::XILogicalFile::name parameters { \
    ORVAN_METHOD_PROLOGUE(CLogicalFile, ILogicalFile);       \
    return comResultOf(pThis->name arguments);               \
  }
CLOGICAL_FILE_OPERATIONS(CLOGICAL_FILE_FORWARD)
#undef CLOGICAL_FILE_FORWARD

tResultCode CLogicalFile::XILogicalFileParts::readPagePart(unsigned page, unsigned offset, unsigned count,
                                                           unsigned char* buffer, CCachePage** cached) {
  ORVAN_METHOD_PROLOGUE(CLogicalFile, ILogicalFileParts);
  return comResultOf(pThis->readPagePart(page, offset, count, buffer, cached));
}

CLogicalFile::CLogicalFile() { increaseModuleUsage(__FILE__, __LINE__); }

CLogicalFile::~CLogicalFile() { decreaseModuleUsage(__FILE__, __LINE__); }

void CLogicalFile::OnFinalRelease() {
  // The physical file must drop its link to this object before the object is destroyed. The cache
  // and manager pointers are just cleared, without a Release.
  if (m_physicalFile) m_physicalFile->unlinkLogicalFile(this);
  m_cache = nullptr;
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

// The object outlives its file while others hold references. From here on requireLive fails, and
// with it the calls that start by checking it or by asking getSize.
void CLogicalFile::setDeleted() {
  m_size = 0;
  m_deleted = 1;
}

int CLogicalFile::requireLive() { return m_deleted ? uerNoError(kdbeErrLogicalFileRemoved) : 1; }

// ---- Size

int CLogicalFile::getSize(unsigned* pages) {
  if (!requireLive()) return 0;
  // The manager is asked only while the size is unknown; afterwards m_size answers, so a size
  // change has to keep it current, as setSize does.
  if (m_size == kUnknownSize) {
    unsigned size = 0;
    if (comFailed(m_manager->getSize(m_number, &size))) return 0;
    m_size = size;
  }
  *pages = m_size;
  return 1;
}

int CLogicalFile::setSize(unsigned pages) {
  unsigned current = 0;
  if (!getSize(&current)) return 0;
  // Cached copies of pages that go must never be written back over pages
  // that the free list hands to someone else.
  for (unsigned page = current; page > pages; --page) {
    if (comFailed(m_cache->discardPage(m_number, page - 1, nullptr))) return 0;
  }
  if (pages != current && comFailed(m_manager->setSize(m_number, pages))) return 0;
  // Taken over only after the manager has agreed, so a failed change leaves the known size as it
  // was.
  m_size = pages;
  return 1;
}

int CLogicalFile::requireInside(unsigned long long offset, unsigned long long length) {
  unsigned pages = 0;
  if (!getSize(&pages)) return 0;
  const unsigned long long end = (unsigned long long)pages * m_pageSize;
  // Comparing length with what remains after offset avoids a sum that could overflow. A zero
  // length exactly at the end passes.
  if (offset > end || length > end - offset) return uerNoError(kdbeErrPastEnd);
  return 1;
}

int CLogicalFile::growTo(unsigned long long end) {
  unsigned pages = 0;
  if (!getSize(&pages)) return 0;
  if (end <= (unsigned long long)pages * m_pageSize) return 1;
  // Rounds up to whole pages: with 32768-byte pages an end of 32769 needs 2. The file is never
  // shrunk here, and a page number must fit 32 bits.
  const unsigned long long needed = (end + m_pageSize - 1) / m_pageSize;
  if (needed > 0xFFFFFFFFull) return uerNoError(kdbeErrOutOfRange);
  return setSize(unsigned(needed));
}

// ---- Bytes

int CLogicalFile::transfer(unsigned char* buffer, unsigned long long offset, unsigned long long length,
                           bool write) {
  // Splits the range at page boundaries: with 32768-byte pages, 20 bytes at offset 32760 become 8
  // in page 0 and 12 in page 1. The caller has already checked or grown the range. Pieces written
  // before a failure stay written.
  while (length > 0) {
    const unsigned page = unsigned(offset / m_pageSize);
    const unsigned start = unsigned(offset % m_pageSize);
    const unsigned piece = unsigned(std::min<unsigned long long>(length, m_pageSize - start));
    // Declared inside the loop so that each page is released before the next one is fetched.
    CPageReference cached;
    const tPageAccess access = write ? kPageAccessWrite : kPageAccessRead;
    if (comFailed(m_cache->getPage(m_number, page, access, m_lowPriority, cached.out()))) return 0;
    const int done =
        write ? cached->writeBytes(buffer, int(start), int(piece)) : cached->readBytes(buffer, int(start), int(piece));
    if (!done) return 0;
    buffer += piece;
    offset += piece;
    length -= piece;
  }
  return 1;
}

int CLogicalFile::readBytes(unsigned char* buffer, unsigned long long offset, int length) {
  if (!requireLive()) return 0;
  if (length < 0) return uerNoError(kdbeErrOutOfRange);
  return requireInside(offset, unsigned(length)) && transfer(buffer, offset, unsigned(length), false);
}

int CLogicalFile::writeBytes(const unsigned char* buffer, unsigned long long offset, int length) {
  if (!requireLive()) return 0;
  // Checked before growTo, so that a read-only file is refused before its size is touched.
  if (!m_physicalFile->getWritePerm()) return uerNoError(kdbeErrReadOnly);
  if (length < 0) return uerNoError(kdbeErrOutOfRange);
  return growTo(offset + unsigned(length)) &&
         transfer(const_cast<unsigned char*>(buffer), offset, unsigned(length), true);
}

int CLogicalFile::copyBytes(unsigned long long offset, unsigned long long length, long long distance) {
  if (length == 0) return 1;
  if (!requireLive()) return 0;
  if (distance == 0) return 1;
  if (!requireInside(offset, length)) return 0;
  // The destination would start before offset 0.
  if (distance < 0 && (unsigned long long)(-distance) > offset) return uerNoError(kdbeErrOutOfRange);
  // Growing comes before the move, so that the destination pages exist when they are fetched.
  if (distance > 0 && !growTo(offset + length + (unsigned long long)distance)) return 0;
  // low and high are the first and last bytes that source and destination touch together. For
  // offset 16, length 12 and distance 4 they are 16 and 31, so one page holds the whole move.
  const unsigned long long low = distance < 0 ? offset + distance : offset;
  const unsigned long long high = (distance < 0 ? offset + length : offset + length + distance) - 1;
  if (low / m_pageSize == high / m_pageSize) return moveInsidePage(offset, length, distance);
  return moveThroughBuffer(offset, length, distance);
}

int CLogicalFile::moveInsidePage(unsigned long long offset, unsigned long long length, long long distance) {
  CPageReference cached;
  const unsigned page = unsigned(std::min<unsigned long long>(offset, offset + distance) / m_pageSize);
  if (comFailed(m_cache->getPage(m_number, page, kPageAccessWrite, m_lowPriority, cached.out()))) return 0;
  unsigned char* data = nullptr;
  cached->getBasePointer(&data);
  const unsigned start = unsigned(offset % m_pageSize);
  // Source and destination usually overlap when entries shift by a few bytes, which memmove allows
  // and memcpy does not.
  memmove(data + start + distance, data + start, length);
  cached->releaseBasePointer();
  return 1;
}

int CLogicalFile::moveThroughBuffer(unsigned long long offset, unsigned long long length, long long distance) {
  std::vector<unsigned char> buffer;
  // A piece never crosses a source page boundary and is never longer than the whole range, so this
  // size always suffices.
  buffer.resize(size_t(std::min<unsigned long long>(m_pageSize, length)));
  unsigned long long done = 0;
  while (done < length) {
    // Towards lower offsets the pieces go front to back, towards higher
    // ones back to front, so that no piece overwrites source bytes that
    // are still to be read. Pieces end at source page boundaries.
    unsigned long long start, piece;
    if (distance < 0) {
      start = offset + done;
      piece = std::min<unsigned long long>(length - done, m_pageSize - start % m_pageSize);
    } else {
      const unsigned long long end = offset + length - done;
      // Using end - 1 keeps an end on a page boundary in the page below it; otherwise the piece
      // would be empty and the loop would not advance. With 32768-byte pages, offset 32000 and
      // length 1000, the 232 bytes from 32768 go first, then the 768 from 32000.
      start = std::max<unsigned long long>(offset, (end - 1) / m_pageSize * m_pageSize);
      piece = end - start;
    }
    // The whole piece is in the buffer before any of it is written, so overlap within a piece does
    // no harm. The destination may span two pages, which transfer splits.
    if (!transfer(buffer.data(), start, piece, false) || !transfer(buffer.data(), start + distance, piece, true)) {
      return 0;
    }
    done += piece;
  }
  return 1;
}

// ---- Pages and properties

int CLogicalFile::getPage(unsigned page, tPageAccess access, CCachePage** result) {
  unsigned pages = 0;
  if (!getSize(&pages)) return 0;
  // Reading a single page never grows the file, whatever the access asked for. On success the
  // caller holds a reference to the page and must release it.
  if (page >= pages) return uerNoError(kdbeErrPastEnd);
  return comFailed(m_cache->getPage(m_number, page, access, m_lowPriority, result)) ? 0 : 1;
}

int CLogicalFile::readPagePart(unsigned page, unsigned offset, unsigned count, unsigned char* buffer,
                               CCachePage** cached) {
  *cached = nullptr;
  unsigned pages = 0;
  if (!getSize(&pages)) return 0;
  // offset is tested before the subtraction, which would wrap for an offset beyond the page.
  if (page >= pages || offset > m_pageSize || count > m_pageSize - offset) return uerNoError(kdbeErrPastEnd);
  // A part read from the file is in the file's byte order, which only the
  // page's owner could convert, and only whole nodes of it.
  CFileCache* const cache = m_physicalFile ? m_physicalFile->peekFileCache() : nullptr;
  if (m_swapped || !cache) return getPage(page, kPageAccessRead, cached);
  // The cache is asked first, because a cached page may hold changes not yet written back. On
  // success either *cached is set and the caller takes the bytes from that page, or it is null and
  // buffer holds the count bytes.
  if (!cache->getPageIfCachedOrAgain(m_number, page, m_lowPriority, cached)) return 0;
  return *cached || m_physicalFile->readLogicalFilePart(buffer, m_number, page, offset, count);
}

int CLogicalFile::getPageSize(int* bytes) {
  *bytes = int(m_pageSize);
  return 1;
}

int CLogicalFile::haveByteSwapping(int* swapped) {
  *swapped = m_swapped;
  return 1;
}

// Writes nothing and reports success.
int CLogicalFile::dump(CXString) { return 1; }

// Covers the cached pages of this logical file only, picked by its number.
int CLogicalFile::flushAllPages() { return comFailed(m_cache->flushAllPages(m_number)) ? 0 : 1; }

int CLogicalFile::isRepairing(int* repairing) { return m_physicalFile->isRepairing(repairing); }

int CLogicalFile::getLogicalFileManager(ILogicalFileMgr** manager) {
  *manager = m_manager;
  // The caller gets a reference of its own to release. Without a manager the call still succeeds
  // and gives null.
  if (*manager) (*manager)->AddRef();
  return 1;
}

int CLogicalFile::getLogicalFileNumber(int* lf) {
  *lf = m_number;
  return 1;
}
