// The server root's idle work and shut-down (DBManagerServer.h): the
// activity broadcast, the sweep of departed listeners, the give-back of
// freed memory, the idle calls of the plug-ins and the options store,
// closing every catalog, and the completion the host polls for.

#include <climits>

#include "CCommonPreferences.h"
#include "CCthThread.h"
#include "IOptionsMgrServer.h"
#include "ModuleIdentity.h"
#include "StatisticsManager.h"
#include "comsComponentsFactory.h"
#include "options/BackupThread.h"
#include "serverroot/DBManagerServer.h"

namespace {

// Keeps the server root going between messages and takes it down step by step. doIdle runs the
// periodic work and reports whether a part wants more time. shutdown stops the shared services
// once, sets m_shutDown and asks the catalogs to close through closeAllDBs. Catalogs leave the
// list through unregisterDatabase, and shutdownComplete reports the end once the list is empty and
// the backup thread has been joined.
inline constexpr tPackPart GDB_PACK_ACTIVITY_NOT[] = {{kgdbActivityKey, "Dble"_4cc}, {0, 0}};
// The order of the parts must match the values closeRequest passes to comsCreatePack: first the
// delay, then the message.
inline constexpr tPackPart GDB_PACK_CLOSE_REQ[] = {
    {kgdbCloseDelayKey, "Long"_4cc}, {kgdbCloseMessageKey, "UChr"_4cc}, {0, 0}};

// The activity broadcasts come at most this often.
constexpr double kActivityIntervalSeconds = 0.5;

}  // namespace

double CDBManagerServer::now() { return gdbListClockNow(); }

int CDBManagerServer::doIdle(int* busy) {
  *busy = 0;
  if (CInterfacePtr<IConnectionMgrServices> services = this->services()) {
    const double time = now();
    unsigned targets = 0;
    // Without listeners the quotient is not even asked for.
    if (m_listeners.countTargets(&targets) && targets > 0 && time > m_nextActivityUpdate) {
      double quotient = 0;
      CInterfacePtr<IPack> pack;
      CuerSilentScope silent;  // a lost broadcast is made good by the next
      if (succeeded(services->getActivityQuotient(&quotient)) &&
          succeeded(comsCreatePack(&pack, GDB_PACK_ACTIVITY_NOT, quotient))) {
        m_listeners.sendToAllRegisteredTargets(kgdbActivityUpdate, kgdbActivityKey, pack);
      }
      // Moved on even if the broadcast failed, so the next try waits its turn: after one at 10.0
      // seconds, the next comes once the clock is past 10.5.
      m_nextActivityUpdate = time + kActivityIntervalSeconds;
    }
  }
  m_listeners.removeDisconnectedTargetsAtIdle();
  m_heapGiveBack.look(now());
  if (CInterfacePtr<CServerPlugIns> host = plugIns()) {
    int hostBusy = 0;
    host->doIdle(&hostBusy);
    // Each part reports into its own variable and can only raise *busy, so an idle part does not
    // hide a busy one before it.
    if (hostBusy) *busy = 1;
  }
  CInterfacePtr<INotifyIdle> options;
  if (interfaceOf(m_optionsMgr, IID_INotifyIdle, &options)) {
    int optionsBusy = 0;
    if (succeeded(options->doIdle(&optionsBusy)) && optionsBusy) *busy = 1;
  }
  return 1;
}

// May be called again, for instance with the immediate mode after a delayed one. The steps under
// firstCall run once, while closing the catalogs and the options store is repeated on each call.
int CDBManagerServer::shutdown(tShutdownMode mode, tShutdownReason reason) {
  const int firstCall = !m_shutDown;
  int saved = 1;
  if (firstCall) {
    setAuthenticator(nullptr);
    CStatisticsManager::getInstance()->close();
    setPlugIns(nullptr);
    if (m_backupThread) m_backupThread->stop();
    saved = savePersistenceData();
  }
  // Must be set after the save above and before the catalogs close. Otherwise unregisterDatabase
  // would record each closing catalog as removed and save the list without it.
  m_shutDown = 1;
  const int closed = closeAllDBs(mode, reason);
  if (mode == kShutdownImmediate) {
    // Deregistering finds its source through the services, so it has to come before they are
    // dropped.
    deregisterNotifyIdle();
    setServices(nullptr);
  }
  CInterfacePtr<IOptionsMgrServer> options;
  if (interfaceOf(m_optionsMgr, IID_IOptionsMgrServer, &options)) options->close();
  return closed && saved;
}

// Copies counted references, so that the messages can be sent without the list lock. A catalog
// that closes in answer needs the write lock in unregisterDatabase.
int CDBManagerServer::collectSinks(tSinks* sinks) {
  if (!m_listLock.readlock()) return uerNoError(kgdbErrLockFailed);
  int count = 0;
  int read = !m_first || m_first->getCount_locked(&count);
  for (int index = 0; read && index < count; ++index) {
    CDBNotifyItem* entry = nullptr;
    // In list order: the head is at index count - 1.
    read = m_first->get_locked((index + count - 1) % count, &entry);
    if (read && entry->sink()) sinks->push_back(CInterfacePtr<IMessageSink>(entry->sink()));
  }
  m_listLock.readunlock();
  return read;
}

// Outside the delayed mode the request carries a delay of 0 and an empty message.
int CDBManagerServer::closeRequest(tShutdownMode mode, tShutdownReason reason, IPack** request) {
  int delay = 0;
  CXString message;
  if (mode == kShutdownDelayed) {
    delay = int(CCommonPreferences::getShutdownTimeout());
    message.loadRsrc(getModuleRsrcFile(), reason == 1 ? kShutdownNoticeResource : kOtherShutdownNoticeResource,
                     getModuleDefaultLanguage());
  }
  return succeeded(comsCreatePack(request, GDB_PACK_CLOSE_REQ, delay, &message));
}

int CDBManagerServer::closeAllDBs(tShutdownMode mode, tShutdownReason reason) {
  if (mode == kShutdownImmediate) {
    tSinks prepared;
    if (!collectSinks(&prepared)) return 0;
    for (const auto& sink : prepared) {
      CuerSilentScope silent;  // the answer means nothing
      sink->handleMessage(nullptr, kgdbPrepareImmediateShutdown, nullptr, nullptr, nullptr, nullptr);
    }
    // One pause serves all catalogs after all were told; with none open there is no wait.
    if (!prepared.empty()) CCthThread::sleepMilliSecs(kImmediateShutdownPauseMs);
  }
  tSinks sinks;
  CInterfacePtr<IPack> request;
  // The sinks are collected afresh, as the list may have changed during the pause.
  if (!collectSinks(&sinks) || !closeRequest(mode, reason, &request)) return 0;
  int closed = 1;
  for (const auto& sink : sinks) {
    // A failure is remembered but does not end the loop, so the remaining catalogs are still asked
    // to close.
    if (comFailed(sink->handleMessage(nullptr, kgdbCloseCatalog, request, nullptr, nullptr, nullptr))) closed = 0;
  }
  return closed;
}

int CDBManagerServer::shutdownComplete(int* done) {
  *done = 0;
  int count = 0;
  // A failed lock leaves count at 0, which would look like an empty list; the final test therefore
  // asks for locked as well.
  const int locked = m_listLock.readlock();
  if (locked) {
    // An unreadable count becomes INT_MAX so that it is not taken for an empty list.
    if (m_first && !m_first->getCount_locked(&count)) count = INT_MAX;
    m_listLock.readunlock();
  }
  if (m_backupThread) {
    // If the join does not succeed, the thread object is kept and the next poll tries again.
    if (!m_backupThread->join(1)) return 0;
    m_backupThread.reset();
  } else if (!locked) {
    return uerNoError(kgdbErrLockFailed);
  }
  *done = locked && count == 0;
  return 1;
}

int CDBManagerServer::unregisterDatabase(int catalogID) {
  CDBNotifyItem* leaving = nullptr;
  int found = 0;
  if (m_listLock.writelock()) {
    CDBNotifyItem* entry = nullptr;
    found = m_first && m_first->getByID_locked(catalogID, &entry);
    // With an empty list there is no entry to search from, so the error is named here.
    if (!m_first) uerNoError(kgdbErrNoSuchOpenCatalog);
    if (found) {
      // Taken out of the file as well, by this run's own saves.
      if (!m_shutDown) m_removed.push_back(tListed{entry->selectorClassID(), entry->connectString()});
      // The successor must be read before unlink. If A leaves the ring A, B, C, B becomes the
      // head; a lone entry is its own successor, so the head becomes null.
      if (entry == m_first) m_first = entry->next() == entry ? nullptr : entry->next();
      entry->unlink();
      entry->close();
      leaving = entry;  // the list's reference, released after the lock
    }
    m_listLock.writeunlock();
  } else {
    uerNoError(kgdbErrLockFailed);
  }
  if (leaving) leaving->ExternalRelease();
  if (m_shutDown) return found;
  // The save runs even when the ID was not found, and the result is then still 0.
  return savePersistenceData() && found;
}
