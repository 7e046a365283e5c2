// CFTPSessionPool: the logged-in FTP sessions of one connector, kept per
// server and user for reuse. A session is handed to one thread at a time
// (its in-use flag); sessions idle for 120 seconds are closed at the next
// request, and a pooled session is checked with a TYPE I exchange before it
// is handed out again. There is no upper limit on the number of sessions.
//
// One lock guards the list and the in-use flags; it is held across the
// purge, the checks and the opening of a new session, so a thread that
// needs a new session makes the others wait for its connect and login.

#ifndef C_FTP_SESSION_POOL_H
#define C_FTP_SESSION_POOL_H

#include "CCthSimpleLock.h"
#include "CFTPSession.h"
#include "CListOf.h"

class CFTPSessionPool {
 public:
  static constexpr double kIdleSeconds = 120.0;

  // Sessions are made for `connector` with `clock` and `maker` (null: the
  // base library's clock and the framework's progress dialog).
  explicit CFTPSessionPool(CFTPConnector* connector, CURLProgress::tClock clock = nullptr,
                           CURLProgress::tProgressMaker maker = nullptr);
  // Closes every session.
  ~CFTPSessionPool();
  CFTPSessionPool(const CFTPSessionPool&) = delete;
  CFTPSessionPool& operator=(const CFTPSessionPool&) = delete;

  // A free live session of the URL's server and login, marked in use and
  // serving `url`, or a new one opened for it (not pooled when its opening
  // fails: 0, its errors stand).
  int getSession(PtrReference<CURL>& url, PtrReference<CFTPSession>& out);
  // Clears the in-use flag; the session stays open in the pool.
  int releaseSession(PtrReference<CFTPSession>& session);
  // Whether the session serves the same host, port and user (exact) and,
  // unless the user is "anonymous", the same password.
  static int hasSameURL(const PtrReference<CFTPSession>& session, const PtrReference<CURL>& url);
  // Closes and removes every session.
  void exit();
  u32 getSessionCount();

 private:
  // Closes free sessions idle for kIdleSeconds or more. REQUIRES: the lock.
  void purge();
  int createNewSession(PtrReference<CURL>& url, PtrReference<CFTPSession>& out);

  CCthSimpleLock m_lock;
  CListOf<PtrReference<CFTPSession>> m_sessions;
  CFTPConnector* m_connector;
  CURLProgress::tClock m_clock;
  CURLProgress::tProgressMaker m_maker;
};

#endif  // C_FTP_SESSION_POOL_H
