// CPinnedPage: one cached page of a logical file (ILogicalFile.h,
// CCachePage.h) held with its data pointer in disk byte order for as long
// as the object lives, for code that works on a page's bytes in place.

#ifndef CPINNED_PAGE_H
#define CPINNED_PAGE_H

#include "storage/CCachePage.h"
#include "ILogicalFile.h"

class CPinnedPage {
 public:
  CPinnedPage() = default;
  CPinnedPage(const CPinnedPage&) = delete;
  CPinnedPage& operator=(const CPinnedPage&) = delete;
  ~CPinnedPage() {
    if (m_data) {
      m_page->unpinAndRelease();
    } else if (m_page) {
      m_page->Release();
    }
  }

  // Takes page `index` of `file` for `access`: 1, or 0 with the error
  // raised. REQUIRES: nothing taken yet.
  int take(ILogicalFile* file, unsigned index, tPageAccess access) {
    if (comFailed(file->getPage(index, access, &m_page))) return 0;
    return m_page->getBasePointer_diskByteOrder(&m_data);
  }
  unsigned char* data() const { return m_data; }

 private:
  CCachePage* m_page = nullptr;
  unsigned char* m_data = nullptr;
};

#endif  // CPINNED_PAGE_H
