// CHTTPAuthCache: the HTTP connector's credentials for reuse within the
// process, found again by a server's challenge or by a known user and path.
// Records are kept for the life of the connector; the connector removes one
// that the server rejected. Every operation holds the cache's lock; the
// cache keeps copies of what it is given and hands out copies, so a caller
// never shares a record with it.

#ifndef C_HTTP_AUTH_CACHE_H
#define C_HTTP_AUTH_CACHE_H

#include "CAuthInfo.h"
#include "CCthSimpleLock.h"
#include "CListOf.h"
#include "PtrReference.h"

class CHTTPAuthCache {
 public:
  CHTTPAuthCache() = default;
  CHTTPAuthCache(const CHTTPAuthCache&) = delete;
  CHTTPAuthCache& operator=(const CHTTPAuthCache&) = delete;

  // Stores a copy of `record`, which first receives its cached identifier.
  // Among the records of the same host (ignoring case), port and user: one
  // for a folder above the record's keeps its place and nothing is stored;
  // the record takes the place of the first one for the same folder or
  // below it, and of further ones below it under the same realm (those
  // others go, so the record is stored once); otherwise it is appended.
  // 0 with error 1000 when memory runs out.
  int addEntry(const PtrReference<CAuthInfo>& record);
  // Removes the stored record that `record` was copied from (the first of
  // its cached identifier); 1 also when there is none.
  int removeEntry(const PtrReference<CAuthInfo>& record);
  // Credentials for a challenge: the first record of the key's host
  // (ignoring case) and port whose realm equals the key's or whose folder
  // is the key's, above it or below it. 1 and a copy in `found`, or 0 and
  // null without an error.
  int getRealmPathEntry(const PtrReference<CAuthInfo>& key, PtrReference<CAuthInfo>& found);
  // The password of a known user: the first record of the key's host,
  // port and user for the key's folder or one above it. As above.
  int getUserPathEntry(const PtrReference<CAuthInfo>& key, PtrReference<CAuthInfo>& found);

 private:
  CCthSimpleLock m_lock;
  CListOf<PtrReference<CAuthInfo>> m_entries;
};

#endif  // C_HTTP_AUTH_CACHE_H
