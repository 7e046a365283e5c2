// The connection manager's idle work (ConnectionManager.h): the registered
// INotifyIdle handlers and doIdle, which also runs the channel sweeps.

#include "CCthLockGuard.h"
#include "OrvanComponentsErrors.h"
#include "OrvanGUID.h"
#include "transport/ConnectionManager.h"
#include "transport/TransportClock.h"
#include "uerErrors.h"

int CConnectionManager::registerIdle(const _GUID& iid, IUnknown* handler) {
  if (iid != IID_INotifyIdle || !handler) return uerNoError(kcomsErrInvalidState);
  CInterfacePtr<INotifyIdle> idle;
  if (comFailed(handler->QueryInterface(IID_INotifyIdle, reinterpret_cast<void**>(&idle)))) {
    return uerNoError(kcomsErrInvalidState);
  }
  CCthLockGuard<CCthSimpleLock> guard(m_idleLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  m_idle.push_back({idle, 1});
  return 1;
}

int CConnectionManager::unregisterIdle(IUnknown* handler) {
  CCthLockGuard<CCthSimpleLock> guard(m_idleLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  for (auto record = m_idle.begin(); record != m_idle.end(); ++record) {
    if (static_cast<IUnknown*>(record->handler) != handler) continue;
    m_idle.erase(record);
    break;
  }
  return 1;
}

tResultCode CConnectionManager::doIdle(int* moreWork) {
  // Several threads may pump events at once: one does the idle work, the
  // others (and a handler pumping from inside it) find it being done.
  const std::unique_lock<std::mutex> running(m_idleRun, std::try_to_lock);
  if (!running.owns_lock()) {
    if (moreWork) *moreWork = 0;
    return kcomSuccess;
  }
  tIdleSchedule& schedule = m_idleSchedule;
  const double now = transportClockNow();
  if (schedule.calls == 0 && schedule.lastFullRound == 0) {
    schedule.lastFullRound = schedule.lastUnusedChannelSweep = schedule.lastTimeOutSweep = now;
  }
  const bool fullRound = now - schedule.lastFullRound > kFullIdleRound;
  std::vector<CRegisteredIdle> records;
  int again = 0;
  int done = idleRecordsToCall(fullRound, schedule.calls, &records, &again);
  if (done) {
    done = callIdleHandlers(&records, &again);
    if (done && !records.empty()) storeIdleAnswers(records);
  }
  if (moreWork) *moreWork = again;
  if (now - schedule.lastUnusedChannelSweep > kUnusedChannelSweep) {
    freeTargetsOfAllUnusedChannels();
    dropOverdueBeforeLogin();
    schedule.lastUnusedChannelSweep = now;
  }
  if (now - schedule.lastTimeOutSweep > kTimeOutSweep) {
    disconnectTimedOutChannels();
    schedule.lastTimeOutSweep = now;
  }
  if (fullRound) schedule.lastFullRound = now;
  ++schedule.calls;
  return comResultOf(done);
}

int CConnectionManager::idleRecordsToCall(bool fullRound, u32 call, std::vector<CRegisteredIdle>* records,
                                          int* moreWork) {
  CCthLockGuard<CCthSimpleLock> guard(m_idleLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  if (fullRound) {
    *records = m_idle;
  }
  u32 busy = 0;
  for (const CRegisteredIdle& record : m_idle) busy += record.busy ? 1 : 0;
  if (busy > 1) *moreWork = 1;
  if (fullRound || busy == 0) return 1;
  u32 chosen = call % busy;
  for (const CRegisteredIdle& record : m_idle) {
    if (!record.busy) continue;
    if (chosen-- == 0) {
      records->push_back(record);
      break;
    }
  }
  return 1;
}

int CConnectionManager::callIdleHandlers(std::vector<CRegisteredIdle>* records, int* moreWork) {
  int done = 1;
  std::vector<CRegisteredIdle> changed;
  for (CRegisteredIdle& record : *records) {
    int again = record.busy;
    if (comFailed(record.handler->doIdle(&again))) done = 0;
    if (again) *moreWork = 1;
    if (again == record.busy) continue;
    record.busy = again;
    changed.push_back(record);
  }
  records->swap(changed);
  return done;
}

void CConnectionManager::storeIdleAnswers(const std::vector<CRegisteredIdle>& records) {
  CCthLockGuard<CCthSimpleLock> guard(m_idleLock);
  if (!guard.locked()) return;
  for (const CRegisteredIdle& answer : records) {
    for (CRegisteredIdle& record : m_idle) {
      if (record.handler != answer.handler) continue;
      record.busy = answer.busy;
      break;
    }
  }
}
