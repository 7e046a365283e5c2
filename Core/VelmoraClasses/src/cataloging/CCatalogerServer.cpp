// The parent's proxy of one worker process (CCatalogerServer.h): its start,
// liveness probe, end, what it has the worker open and its termination log.

#include "CCatalogerServer.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "CPrefs.h"
#include "CXString.h"
#include "cataloging/IPCSupport.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "ommMemory.h"
#include "ospAppFolders.h"
#include "uerErrors.h"

namespace {

// The worker could not be started or did not connect.
constexpr int kWorkerNotStarted = 256;
constexpr u32 kConnectTimeoutMs = 20000;
// Longer folder and program paths are cut.
constexpr size_t kMaxPathLength = 1023;

// Kept for the life of the process once built; requests of many threads
// may end workers at once.
char g_szLogFile[1024];
std::once_flag g_logFileBuilt;

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CCatalogerServer::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CCatalogerServer, m_events), 0};
ORVAN_OFFSETOF_END

CCatalogerServer::CCatalogerServer()
    : CObjectHeap("CCatalogerServer"), m_startTime(ipcWallTime()), m_lastUse(m_startTime) {}

CCatalogerServer::~CCatalogerServer() { reset(); }

int CCatalogerServer::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CCatalogerServer::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

void CCatalogerServer::reset() {
  m_channel.destroy();
  m_process.terminate();
}

int CCatalogerServer::initialize(const char* toolName) {
  if (m_channel.initialize(&m_process) && startProcess(toolName, m_channel.getKey(), 1) &&
      m_channel.listen(kConnectTimeoutMs))
    return 1;
  return uerNoError(kWorkerNotStarted);
}

int CCatalogerServer::startProcess(const char* toolName, u32 key, int) {
  const std::string keyText = std::to_string(key);
  const std::string parent = (std::string(ospGetLibDir()) + "/..").substr(0, kMaxPathLength);
  const std::string program = (parent + "/bin/" + toolName).substr(0, kMaxPathLength);
  return m_process.start(program.c_str(), "-x", keyText.c_str(), "-m", keyText.c_str(), nullptr);
}

int CCatalogerServer::isSameConnect(const CXString& server, const CXString& login) const {
  return m_serverAddress == server && m_loginName == login;
}

int CCatalogerServer::hasAllCatalogs(const CXString& table, const CStdSet<int>& catalogIDs) const {
  CStdSet<int> missing;
  return m_tableName == table && missing.addAll(catalogIDs) && missing.removeAll(m_catalogIDs) && missing.isEmpty();
}

int CCatalogerServer::addAllCatalogIDsToSet(const CStdVector<tItemIdentifier>& items, CStdSet<int>* catalogIDs) {
  tItemIdentifier item = {};
  for (unsigned index = 0; index < items.size(); ++index) {
    if (!items.get(index, &item) || !catalogIDs->add(item.catalogID)) return 0;
  }
  return 1;
}

int CCatalogerServer::isAlive() {
  if (!m_process.isAlive()) return 0;
  const CuerSilentScope silent;
  unsigned char** answer = nullptr;
  if (!ommNewHdl(0, 0, &answer)) return 0;
  u32 command = 0;
  const int alive = m_channel.sendCmd(kIsAlive, 0, nullptr, kccIsAliveTimeoutMs) &&
                    m_channel.readCmd(&command, &answer, kccIsAliveTimeoutMs) && command == kAlive;
  // A shorter answer still counts as alive and keeps the last size.
  if (alive && ommGetHdlSize(answer) >= sizeof m_memorySize) {
    const CommHdlLock locked(answer);
    std::memcpy(&m_memorySize, *answer, sizeof m_memorySize);
  }
  ommDisposeHdl(answer);
  return alive;
}

void CCatalogerServer::setUsed() {
  m_used = 1;
  ++m_usageCount;
  m_lastUse = ipcWallTime();
}

int CCatalogerServer::terminate() {
  const CuerSilentScope silent;
  const int sent = m_channel.sendCmd(kTerminate, 0, nullptr, kccTerminateTimeoutMs);
  if (sent) {
    m_process.setTerminated();
  } else {
    m_process.terminate();
  }
  return sent;
}

void CCatalogerServer::logVelmoraToolTermination(const char* reason) {
  const char* key = nullptr;
  if (!CPrefs::getConfigInfo("LogVelmoraToolTermination", &key, nullptr, nullptr) ||
      CPrefs().getPrefInteger(key, 0) == 0)
    return;
  std::call_once(g_logFileBuilt,
                 [] { snprintf(g_szLogFile, sizeof g_szLogFile, "%s/VelmoraTools.log", ospGetLogsDir()); });
  FILE* log = ofiOpenLogFile(g_szLogFile, 0);
  if (!log) return;
  const double now = ipcWallTime();
  const CXString date{unsigned(oiuCurrentTime())};
  fprintf(log, "%s - Terminated after %d usages, %d kB memory size, ran for %d sec, last run %d sec ago: %s\n",
          date.getCharBuf(), int(m_usageCount), int(m_memorySize / 1024), int(now - m_startTime),
          int(now - m_lastUse), reason);
  fclose(log);
}
