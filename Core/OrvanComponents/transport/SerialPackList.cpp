// The reply table (SerialPackList.h).

#include "transport/SerialPackList.h"

#include "CCthLockGuard.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

int CSerialPackList::addWaiter(u32 serial, tWaiterRec* waiter) {
  CCthLockGuard<CFastLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  if (m_waiters.contains(serial)) return uerNoError(kcomsErrInvalidArgument);
  return m_waiters.put(serial, waiter) || uerNoError(kcomsErrOutOfMemory);
}

void CSerialPackList::removeWaiter(u32 serial) {
  CCthLockGuard<CFastLock> guard(m_lock);
  m_waiters.remove(serial, nullptr);
}

void CSerialPackList::wake_locked(tWaiterRec* waiter, IPack* reply) {
  if (waiter->woken) return;
  waiter->reply = reply;
  waiter->woken = true;
  waiter->event.set();
}

int CSerialPackList::putPack(IChannel* channel, u32 serial, IPack* pack) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  CCthLockGuard<CFastLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  tWaiterRec* waiter = nullptr;
  if (m_waiters.get(serial, &waiter) && waiter->channel == channel) wake_locked(waiter, pack);
  return 1;
}

int CSerialPackList::getPack(u32 serial, IPack** pack, int* channelGone) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  *pack = nullptr;
  if (channelGone) *channelGone = 0;
  CCthLockGuard<CFastLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  tWaiterRec* waiter = nullptr;
  if (!m_waiters.get(serial, &waiter) || !waiter->woken) return 1;
  *pack = waiter->reply.detach();
  if (channelGone) *channelGone = *pack ? 0 : 1;
  return 1;
}

int CSerialPackList::waitForPack(u32 serial, IPack** pack, u32 ms) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  *pack = nullptr;
  tWaiterRec* waiter = nullptr;
  {
    CCthLockGuard<CFastLock> guard(m_lock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    if (!m_waiters.get(serial, &waiter)) return uerNoError(kcomsErrInvalidArgument);
  }
  // The waiter stays entered until its caller removes it, so it lives on
  // through this wait. Once woken it is its caller's alone: the reply is
  // taken without the lock, which the waking thread may still hold.
  if (waiter->event.wait(ms)) {
    *pack = waiter->reply.detach();
    return 1;
  }
  return getPack(serial, pack, nullptr);
}

void CSerialPackList::removeChannel(IChannel* channel) {
  CCthLockGuard<CFastLock> guard(m_lock);
  CStdMap<u32, tWaiterRec*>::CIterator walk;
  m_waiters.iterator(&walk);
  tWaiterRec* waiter = nullptr;
  while (walk.next(nullptr, &waiter)) {
    if (waiter->channel == channel) wake_locked(waiter, nullptr);
  }
}

void CSerialPackList::removeAllPacks() {
  CCthLockGuard<CFastLock> guard(m_lock);
  CStdMap<u32, tWaiterRec*>::CIterator walk;
  m_waiters.iterator(&walk);
  tWaiterRec* waiter = nullptr;
  while (walk.next(nullptr, &waiter)) wake_locked(waiter, nullptr);
}
