// CFileInfoCache: what the FTP side learnt of single remote files, found
// again by URL (CURL's operator==: full path, host, port and user). Entries
// stay until removed or until the cache goes with its owner; nothing
// expires them. The list is only touched under the cache's lock; the cache
// keeps copies of what it is given and hands out copies, so that a caller
// never shares an entry with the cache (file information has no lock).

#ifndef C_FILE_INFO_CACHE_H
#define C_FILE_INFO_CACHE_H

#include "CCthSimpleLock.h"
#include "CFileInfo.h"
#include "CListOf.h"

class CFileInfoCache {
 public:
  CFileInfoCache() : m_lock(4000) {}
  CFileInfoCache(const CFileInfoCache&) = delete;
  CFileInfoCache& operator=(const CFileInfoCache&) = delete;

  // Appends a copy of `entry`; 0 when the lock cannot be taken or memory
  // runs out (error 1000).
  int addEntry(const PtrReference<CFileInfo>& entry);
  // 1 and a copy of the first entry for `url` in `out`; 0 when there is
  // none (out untouched) or the copy cannot be made (error 1000).
  int getEntry(const PtrReference<CURL>& url, PtrReference<CFileInfo>& out);
  // Removes the first entry for `url`; 1 also when there is none, 0 when
  // the lock cannot be taken or the removal fails.
  int removeEntry(const PtrReference<CURL>& url);

 private:
  CCthSimpleLock m_lock;
  CListOf<PtrReference<CFileInfo>> m_entries;
};

#endif  // C_FILE_INFO_CACHE_H
