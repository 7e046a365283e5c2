// CHTTPSessionPool: the HTTP sessions (CHTTPSession.h) a connector has
// opened, in the order they were opened, under one lock. Every request gets
// a newly opened session, for a session carries one request; the pool keeps
// them so that a host's previous session is dropped when the next one for
// it is asked for, and idle ones are closed after two minutes.
//
// A session in use is never closed by a purge, so a transfer that runs
// longer than the idle time keeps its connection. Connections are opened
// outside the lock, so one slow server holds up no other thread.

#ifndef C_HTTP_SESSION_POOL_H
#define C_HTTP_SESSION_POOL_H

#include "CCthSimpleLock.h"
#include "CHTTPSession.h"
#include "CListOf.h"
#include "CURL.h"
#include "PtrReference.h"

class CHTTPSessionPool {
 public:
  // A session idle this long (seconds) is closed by the next purge.
  static constexpr double kIdleSeconds = 120.0;

  // Seconds since 1970 with a fraction.
  typedef double (*tClock)();

  // Idle times are read on `clock`, the system's precise clock unless
  // another is given.
  explicit CHTTPSessionPool(tClock clock = nullptr);
  virtual ~CHTTPSessionPool();
  CHTTPSessionPool(const CHTTPSessionPool&) = delete;
  CHTTPSessionPool& operator=(const CHTTPSessionPool&) = delete;

  // Purges, drops the listed session of the URL's host and port, and hands
  // out a newly opened session for the URL, in use and listed.
  int getSession(PtrReference<CURL>& url, PtrReference<CHTTPSession>& session);
  // Clears the in-use mark; the caller keeps its reference.
  int releaseSession(PtrReference<CHTTPSession>& session);
  // Closes and unlists the first idle session not in use, at most one.
  int purge();
  // Closes every listed session's connection; they stay listed.
  int close();
  // The same host name (exactly) and port.
  static int hasSameURL(const PtrReference<CHTTPSession>& session, const PtrReference<CURL>& url);
  // How many sessions are listed.
  u32 getNbSessions();

 protected:
  // A new session for the URL, opened; not listed.
  int createNewSession(PtrReference<CURL>& url, PtrReference<CHTTPSession>& session);

 private:
  // Under the lock.
  int purgeLocked();

  tClock m_clock;
  CCthSimpleLock m_lock{4000};
  CListOf<PtrReference<CHTTPSession>> m_sessions;
};

#endif  // C_HTTP_SESSION_POOL_H
