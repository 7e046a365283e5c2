// CFTPAuthCache: the FTP connector's logins for reuse within the process,
// found again by host, port and user. The base class of the FTP connector;
// every operation holds the cache's lock, and the cache keeps and hands out
// copies.

#ifndef C_FTP_AUTH_CACHE_H
#define C_FTP_AUTH_CACHE_H

#include "CAuthInfo.h"
#include "CCthSimpleLock.h"
#include "CListOf.h"
#include "PtrReference.h"

class CFTPAuthCache {
 public:
  CFTPAuthCache() = default;
  virtual ~CFTPAuthCache() = default;
  CFTPAuthCache(const CFTPAuthCache&) = delete;
  CFTPAuthCache& operator=(const CFTPAuthCache&) = delete;

  // Appends a copy of `record`; 0 with error 1000 when memory runs out.
  int addEntry(const PtrReference<CAuthInfo>& record);
  // The first login of the key's host (ignoring case), port and user: 1
  // and a copy in `found`, or 0 and null without an error.
  int getUserEntry(const PtrReference<CAuthInfo>& key, PtrReference<CAuthInfo>& found);

 private:
  CCthSimpleLock m_lock;
  CListOf<PtrReference<CAuthInfo>> m_entries;
};

#endif  // C_FTP_AUTH_CACHE_H
