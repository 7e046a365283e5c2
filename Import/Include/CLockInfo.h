// CLockInfo: one active WebDAV lock of a remote file, as a LOCK answer or
// a PROPFIND lock discovery reported it: its scope and its token, which
// UNLOCK sends back. The WebDAV reader keeps only exclusive locks. Shared
// through PtrReference by the file information that holds it.

#ifndef C_LOCK_INFO_H
#define C_LOCK_INFO_H

#include "CAtomicRefCounted.h"
#include "CXString.h"

class CLockInfo : public CAtomicRefCounted {
 public:
  CLockInfo() = default;

  // Not exclusive until the reader sees an "exclusive" lock scope.
  int isExclusive() const { return m_exclusive; }
  void setExclusive(int exclusive) { m_exclusive = exclusive ? 1 : 0; }
  // The href inside "locktoken".
  const CXString& getLockToken() const { return m_token; }
  void setLockToken(const CXString& token) { m_token = token; }

 private:
  int32 m_exclusive = 0;
  CXString m_token;
};

#endif  // C_LOCK_INFO_H
