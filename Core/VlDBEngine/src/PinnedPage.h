// CPinnedPage: holds one cached page of a logical file (CCachePage.h) with
// its buffer pinned in disk byte order, and lets both go at the end of the
// scope. Used by the page copies of the structures.

#ifndef PINNED_PAGE_H
#define PINNED_PAGE_H

#include "CCachePage.h"
#include "ILogicalFile.h"

class CPinnedPage {
 public:
  CPinnedPage() = default;
  CPinnedPage(const CPinnedPage&) = delete;
  CPinnedPage& operator=(const CPinnedPage&) = delete;
  ~CPinnedPage() {
    if (m_data) m_page->releaseBasePointer();
    if (m_page) m_page->Release();
  }
  int take(ILogicalFile* file, unsigned index, tPageAccess access) {
    if (comFailed(file->getPage(index, access, &m_page))) return 0;
    return m_page->getBasePointer_diskByteOrder(&m_data);
  }
  unsigned char* data() const { return m_data; }

 private:
  CCachePage* m_page = nullptr;
  unsigned char* m_data = nullptr;
};

#endif  // PINNED_PAGE_H
