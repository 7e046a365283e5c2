// The HTTP connector's pool of opened sessions (CHTTPSessionPool.h).

#include "CHTTPSessionPool.h"

#include <new>

#include "CCthLockGuard.h"
#include "oiuTime.h"
#include "uerErrors.h"

CHTTPSessionPool::CHTTPSessionPool(tClock clock) : m_clock(clock ? clock : oiuCurrentPreciseTime) {}

CHTTPSessionPool::~CHTTPSessionPool() { close(); }

int CHTTPSessionPool::hasSameURL(const PtrReference<CHTTPSession>& session, const PtrReference<CURL>& url) {
  const PtrReference<CURL>& own = session->getURL();
  return own->getHostname() == url->getHostname() && own->getPort() == url->getPort() ? 1 : 0;
}

int CHTTPSessionPool::purgeLocked() {
  const double now = m_clock();
  for (u32 i = 0; i < m_sessions.count; ++i) {
    CHTTPSession* const session = m_sessions.elements[i];
    if (session->isInUse() || now - session->getLastUse() < kIdleSeconds) continue;
    session->close();
    return m_sessions.remove(i) ? 1 : 0;
  }
  return 1;
}

int CHTTPSessionPool::purge() {
  CCthLockGuard<CCthSimpleLock> hold(m_lock);
  return purgeLocked();
}

int CHTTPSessionPool::createNewSession(PtrReference<CURL>& url, PtrReference<CHTTPSession>& session) {
  CHTTPSession* const made = new (std::nothrow) CHTTPSession(url);
  if (!made) return uerNoError(1000);
  PtrReference<CHTTPSession> held(made);
  if (!held->open()) return 0;
  session = held;
  return 1;
}

int CHTTPSessionPool::getSession(PtrReference<CURL>& url, PtrReference<CHTTPSession>& session) {
  {
    CCthLockGuard<CCthSimpleLock> hold(m_lock);
    purgeLocked();
    for (u32 i = 0; i < m_sessions.count; ++i) {
      if (hasSameURL(m_sessions.elements[i], url)) {
        m_sessions.remove(i);
        break;
      }
    }
  }
  PtrReference<CHTTPSession> opened;
  if (!createNewSession(url, opened)) return 0;
  CCthLockGuard<CCthSimpleLock> hold(m_lock);
  opened->setInUse(1);
  if (!m_sessions.append(opened)) return uerNoError(1000);
  session = opened;
  return 1;
}

int CHTTPSessionPool::releaseSession(PtrReference<CHTTPSession>& session) {
  if (!session) return 1;
  CCthLockGuard<CCthSimpleLock> hold(m_lock);
  session->setInUse(0);
  return 1;
}

int CHTTPSessionPool::close() {
  CCthLockGuard<CCthSimpleLock> hold(m_lock);
  for (u32 i = 0; i < m_sessions.count; ++i) m_sessions.elements[i]->close();
  return 1;
}

u32 CHTTPSessionPool::getNbSessions() {
  CCthLockGuard<CCthSimpleLock> hold(m_lock);
  return m_sessions.count;
}
