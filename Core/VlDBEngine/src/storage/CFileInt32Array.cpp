// The 32-bit array of temporary files (CFileInt32Array.h).

#include "storage/CFileInt32Array.h"

#include <algorithm>
#include <new>

#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// Stores integers in a fixed memory buffer until the count passes 1024, then in the array's
// logical file, through byte access for single values and page access for bulk changes. The count
// alone decides which of the two holds the values, so each move to the file must write the memory
// values before the count passes the limit. Once in the file, the memory copy is no longer kept up
// to date.
int CFileInt32Array::newObject(ILogicalFileMgr* manager, int* lf, CFileInt32Array** out) {
  *out = nullptr;
  CFileInt32Array* array = new (std::nothrow) CFileInt32Array;
  if (!array) return uerNoError(kdbeErrOutOfMemory);
  if (!array->initialize(manager, lf)) {
    array->Release();
    return 0;
  }
  *out = array;
  return 1;
}

CFileInt32Array::CFileInt32Array() : CObjectHeap("FileInt32Array") {}

CFileInt32Array::~CFileInt32Array() {
  m_count = 0;
  removeIfAsked();
}

int CFileInt32Array::initialize(ILogicalFileMgr* manager, int* lf) { return create(manager, lf); }

void CFileInt32Array::removeIfAsked() {
  // Both reset and the destructor come here; the checks skip a logical file already marked removed
  // and an array that has no manager.
  if (m_removeOnRelease && !m_removed && m_manager) remove();
}

void CFileInt32Array::reset() {
  m_count = 0;
  removeIfAsked();
}

int CFileInt32Array::removeOnRelease() {
  m_removeOnRelease = 1;
  return 1;
}

int CFileInt32Array::getCount(int* count) {
  *count = int(m_count);
  return 1;
}

int CFileInt32Array::checkIndex(unsigned index) const {
  return index < m_count ? 1 : uerNoError(kdbeErrIndexOutOfRange);
}

int CFileInt32Array::spillToFile(unsigned count) {
  if (!m_logicalFile) return uerNoError(kdbeErrInternal);
  return !comFailed(m_logicalFile->writeBytes(reinterpret_cast<const unsigned char*>(m_values), 0, int(4 * count)));
}

// Indexes 0 to 1023 stay in memory. Appending at index 1024 first writes the 4096 bytes held in
// memory, then the new value at offset 4096. The count rises last, so a failed write leaves the
// array as it was, still reading from memory.
int CFileInt32Array::appendValue(int value, int* index) {
  const unsigned at = m_count;
  if (at < kMemoryValues) {
    m_values[at] = value;
  } else {
    if (at == kMemoryValues && !spillToFile(kMemoryValues)) return 0;
    // The 64-bit factor keeps the byte offset from wrapping at indexes of 2^30 and above.
    if (comFailed(m_logicalFile->writeBytes(reinterpret_cast<const unsigned char*>(&value), 4ull * at, 4))) {
      return 0;
    }
  }
  if (index) *index = int(at);
  ++m_count;
  return 1;
}

int CFileInt32Array::getValueAt(unsigned index, int* value) {
  if (!checkIndex(index)) return 0;
  if (!inFileMode()) {
    *value = m_values[index];
    return 1;
  }
  return !comFailed(m_logicalFile->readBytes(reinterpret_cast<unsigned char*>(value), 4ull * index, 4));
}

int CFileInt32Array::setValueAt(unsigned index, int value) {
  if (!checkIndex(index)) return 0;
  if (!inFileMode()) {
    m_values[index] = value;
    return 1;
  }
  return !comFailed(m_logicalFile->writeBytes(reinterpret_cast<const unsigned char*>(&value), 4ull * index, 4));
}

int CFileInt32Array::ensureCapacity(unsigned n) {
  if (m_count >= n) return 1;
  if (n > kMemoryValues) {
    // Spilling must come before the count is raised, since the new count makes every later read go
    // to the file.
    if (!inFileMode() && !spillToFile(m_count)) return 0;
    if (m_pageSize <= 0) return uerNoError(kdbeErrInternal);
    // Rounds up to whole pages: with pages of 32768 bytes, 10000 values take 40000 bytes and so 2
    // pages.
    const unsigned long long pages = (4ull * n + unsigned(m_pageSize) - 1) / unsigned(m_pageSize);
    if (comFailed(m_logicalFile->setSize(unsigned(pages)))) return 0;
  }
  m_count = n;
  return 1;
}

int CFileInt32Array::incrementValuesGreaterEqual(int v) {
  if (inFileMode()) return incrementInFile(v);
  for (unsigned i = 0; i < m_count; ++i) {
    if (m_values[i] >= v) ++m_values[i];
  }
  return 1;
}

int CFileInt32Array::incrementInFile(int v) {
  // With pages of 32768 bytes a page holds 8192 values, so for 10000 values the second page has
  // only 1808 to visit.
  const unsigned perPage = unsigned(m_pageSize) / 4;
  for (unsigned first = 0, page = 0; first < m_count; first += perPage, ++page) {
    CCachePage* cached = nullptr;
    if (comFailed(m_logicalFile->getPage(page, kPageAccessWrite, &cached))) return 0;
    unsigned char* data = nullptr;
    cached->getBasePointer(&data);
    int* values = reinterpret_cast<int*>(data);
    const unsigned count = std::min(perPage, m_count - first);
    for (unsigned i = 0; i < count; ++i) {
      if (values[i] >= v) ++values[i];
    }
    // The base pointer is given back before the reference, while the page is still held; values
    // must not be used after this.
    cached->releaseBasePointer();
    cached->Release();
  }
  return 1;
}
