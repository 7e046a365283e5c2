// The FTP connector's pool of sessions (CFTPSessionPool.h).

#include "CFTPSessionPool.h"

#include <new>

#include "CCthLockGuard.h"
#include "UrlStackErrors.h"
#include "oiuTime.h"

CFTPSessionPool::CFTPSessionPool(CFTPConnector* connector, CURLProgress::tClock clock,
                                 CURLProgress::tProgressMaker maker)
    : m_connector(connector), m_clock(clock ? clock : oiuCurrentPreciseTime), m_maker(maker) {}

CFTPSessionPool::~CFTPSessionPool() { exit(); }

void CFTPSessionPool::purge() {
  const double now = m_clock();
  for (u32 i = m_sessions.count; i-- > 0;) {
    CFTPSession* const session = m_sessions.elements[i];
    if (session->isInUse() || now - session->getLastActivity() < kIdleSeconds) continue;
    session->close();
    m_sessions.remove(i);
  }
}

int CFTPSessionPool::hasSameURL(const PtrReference<CFTPSession>& session, const PtrReference<CURL>& url) {
  const PtrReference<CURL>& held = session->getURL();
  if (!held || !url) return 0;
  if (held->getHostname() != url->getHostname() || held->getUsername() != url->getUsername() ||
      held->getPort() != url->getPort())
    return 0;
  return url->getUsername() == CXString("anonymous") || held->getPassword() == url->getPassword();
}

int CFTPSessionPool::getSession(PtrReference<CURL>& url, PtrReference<CFTPSession>& out) {
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  purge();
  for (u32 i = 0; i < m_sessions.count;) {
    PtrReference<CFTPSession> session = m_sessions.elements[i];
    if (session->isInUse() || !hasSameURL(session, url)) {
      ++i;
      continue;
    }
    if (!session->isStillAlive()) {
      session->close();
      m_sessions.remove(i);
      continue;
    }
    session->setInUse(1);
    session->init(url);
    out = session;
    return 1;
  }
  return createNewSession(url, out);
}

int CFTPSessionPool::createNewSession(PtrReference<CURL>& url, PtrReference<CFTPSession>& out) {
  PtrReference<CFTPSession> session(new (std::nothrow) CFTPSession(url, m_connector, m_clock, m_maker));
  if (!session) return uerNoError(kurlBaseErrOutOfMemory);
  session->setInUse(1);
  if (!session->open()) return 0;
  if (!m_sessions.append(session)) return uerNoError(kurlBaseErrOutOfMemory);
  out = session;
  return 1;
}

int CFTPSessionPool::releaseSession(PtrReference<CFTPSession>& session) {
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (session) session->setInUse(0);
  return 1;
}

void CFTPSessionPool::exit() {
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  for (u32 i = m_sessions.count; i-- > 0;) {
    m_sessions.elements[i]->close();
    m_sessions.remove(i);
  }
}

u32 CFTPSessionPool::getSessionCount() {
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return m_sessions.count;
}
