// The header area as a set of pages leaves it (CHeaderAreaImage.h).

#include "storage/CHeaderAreaImage.h"

#include <algorithm>
#include <cstring>

#include "CXString.h"
#include "common/VlDBEngineErrors.h"

// Presents pages from a page source as a read-only file of a fixed size. Reads are split at page
// boundaries and served through page(), which fetches a page once and keeps it; calls that would
// change the file raise the read-only error.
CHeaderAreaImage::CHeaderAreaImage(CJournalRecordCheck::CPages& pages, u32 pageSize, u64 fileBytes,
                                   CHeaderFileAccess* named)
    : m_pages(pages), m_pageSize(pageSize), m_fileBytes(fileBytes), m_named(named) {}

const std::vector<unsigned char>* CHeaderAreaImage::page(u32 index) {
  const auto found = m_fetched.find(index);
  if (found != m_fetched.end()) return &found->second;
  std::vector<unsigned char> content(m_pageSize);
  if (!m_pages.read(index, content.data())) {
    // Only the first failing page is remembered. Nothing is stored for it, so a later ask reads it
    // again.
    if (m_failedPage < 0) m_failedPage = index;
    return nullptr;
  }
  return &m_fetched.emplace(index, std::move(content)).first->second;
}

int CHeaderAreaImage::readBytes(void* buffer, u64 offset, u32 length) {
  // Subtracting instead of adding avoids overflow: in a file of 100 bytes, 20 bytes at offset 90
  // fail because 20 exceeds 10.
  if (offset > m_fileBytes || length > m_fileBytes - offset) return dbeRaiseForFile(this, kdbeErrFileDamaged);
  unsigned char* to = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    const u32 index = u32(offset / m_pageSize);
    const u32 within = u32(offset % m_pageSize);
    // With pages of 4096 bytes, 10 bytes at offset 4090 are copied as 6 from page 0 and 4 from
    // page 1.
    const u32 part = std::min(length, m_pageSize - within);
    const std::vector<unsigned char>* content = page(index);
    if (!content) return 0;
    std::memcpy(to, content->data() + within, part);
    to += part;
    offset += part;
    length -= part;
  }
  return 1;
}

int CHeaderAreaImage::writeBytes(const void*, u64, u32) { return dbeRaiseForFile(this, kdbeErrReadOnly); }

int CHeaderAreaImage::getFileSize(u64* bytes) {
  *bytes = m_fileBytes;
  return 1;
}

int CHeaderAreaImage::setFileSize(u64) { return dbeRaiseForFile(this, kdbeErrReadOnly); }

// Succeeds because writes are refused, which leaves nothing to bring to disk.
int CHeaderAreaImage::sync() { return 1; }

void CHeaderAreaImage::getName(CXString* name) {
  if (m_named) {
    m_named->getName(name);
  } else {
    *name = CXString("???");
  }
}

int CHeaderAreaImage::flushAndReleaseCachePage(int, u32) { return 1; }

int CHeaderAreaImage::useJournaling(int) { return dbeRaiseForFile(this, kdbeErrReadOnly); }
