// The catalog proxy's connected clients (DatabaseClient.h, IRemoteDatabase):
// the clients the server lists for the catalog, kept in a cache that every
// 'gCDl' notice drops, the disconnects an administrator asks for, closing
// the catalog on the server, and the warning of a disconnect. The request
// and reply keys are those of the catalog server
// (DatabaseServerConnections.cpp).

#include <new>

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IConnectionManager.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/DatabaseClient.h"
#include "remotecatalogs/DatabaseServer.h"
#include "remotecatalogs/ShowDisconnectThreadAction.h"
#include "serverroot/DBManagerClient.h"
#include "serverroot/DBManagerServer.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CCthRecursiveLock> tGuard;

constexpr u32 kClientCountKey = "CCLT"_4cc;
constexpr u32 kAdministratorCountKey = "ACLT"_4cc;
constexpr u32 kClientListKey = "CLTL"_4cc;
constexpr u32 kLoginNameKey = "USNM"_4cc;
constexpr u32 kHostKey = "HosN"_4cc;
constexpr u32 kAdministratorKey = "IsAd"_4cc;
constexpr u32 kLoginTimeKey = "ToLg"_4cc;
constexpr u32 kConnectionIDKey = "CnID"_4cc;

int closeNotice(unsigned seconds, const CXString& message, tPackRef& notice) {
  return succeeded(createRecPackInstance(&notice)) && succeeded(notice->putLong(kgdbCloseDelayKey, int(seconds))) &&
         succeeded(notice->putString(kgdbCloseMessageKey, message));
}

}  // namespace

int CDatabaseClient::updateClientConnectionsCache() {
  bool subscribe = false;
  {
    const tGuard guard(m_lock);
    subscribe = !m_connections.triedSubscribing;
    m_connections.triedSubscribing = true;
  }
  if (subscribe) {
    const std::lock_guard<std::mutex> registration(m_registrationLock);
    CuerSilentScope silent;  // without a registration the cache is asked again each time
    if (!m_subscribedToConnections && addTargetListener(kgdbKindConnectedClients)) m_subscribedToConnections = true;
  }
  tPackRef reply, list;
  if (!send(kgdbConnectedClientsChanged, nullptr, &reply)) return 0;
  const tGuard guard(m_lock);
  m_connections.valid = false;
  m_connections.byID.clear();
  unsigned count = 0;
  if (comFailed(reply->getLong(kAdministratorCountKey, &m_connections.administrators)) ||
      comFailed(reply->getLong(kClientCountKey, &m_connections.clients)) ||
      comFailed(reply->getPack(kClientListKey, &list)) || comFailed(list->countItems(&count))) {
    return 0;
  }
  for (unsigned index = 0; index < count; ++index) {
    unsigned connectionID = 0;
    tPackRef client;
    if (comFailed(list->getIndKey(index, &connectionID)) || comFailed(list->getPack(connectionID, &client))) {
      m_connections.byID.clear();
      return 0;
    }
    m_connections.byID[connectionID] = client;
  }
  // Only a proxy that hears the 'gCDl' notices can tell when the list
  // changes; any other asks again next time.
  m_connections.valid = m_subscribedToConnections;
  return 1;
}

int CDatabaseClient::connectedClients(tClientDescriptions* clients) {
  CInterfacePtr<ITarget> server;
  if (!target(&server)) return 0;
  bool valid = false;
  {
    const tGuard guard(m_lock);
    valid = m_connections.valid;
  }
  // The request goes without the lock, which the notices need.
  if (!valid && !updateClientConnectionsCache()) return 0;
  const tGuard guard(m_lock);
  *clients = m_connections.byID;
  return 1;
}

int CDatabaseClient::getConnectionIDs(CStdSet<unsigned>* ids) {
  if (!ids) return uerNoError(kgdbErrNoTable);
  tClientDescriptions clients;
  ids->clear();
  if (!connectedClients(&clients)) return 0;
  for (const auto& [connectionID, client] : clients) ids->add(connectionID);
  return 1;
}

int CDatabaseClient::getConnectionDetails(unsigned connectionID, int* known, CXString* loginName, CXString* host,
                                          int* isAdmin, unsigned* loginTime) {
  if (!known) return uerNoError(kgdbErrNoTable);
  tClientDescriptions clients;
  if (!connectedClients(&clients)) return 0;
  const auto found = clients.find(connectionID);
  *known = found != clients.end();
  if (!*known) return 1;
  IPack* const client = found->second;
  int time = 0;
  // The items are read in this order, up to the first that is missing.
  if ((loginName && comFailed(client->getString(kLoginNameKey, loginName))) ||
      (host && comFailed(client->getString(kHostKey, host))) ||
      (isAdmin && comFailed(client->getBool(kAdministratorKey, isAdmin))) ||
      (loginTime && comFailed(client->getLong(kLoginTimeKey, &time)))) {
    return 1;
  }
  if (loginTime) *loginTime = unsigned(time);
  CInterfacePtr<IConnectionMgrServices> services;
  {
    const tGuard guard(m_lock);
    services = m_services;
  }
  if (!host || !services) return 1;
  const CXString address(*host);
  return succeeded(services->getHostName(address, host));
}

int CDatabaseClient::disconnectClient(unsigned connectionID, unsigned seconds, const CXString& message) {
  tPackRef request;
  return closeNotice(seconds, message, request) &&
         succeeded(request->putLong(kConnectionIDKey, int(connectionID))) && send("DiID"_4cc, request, nullptr);
}

int CDatabaseClient::disconnectClients(unsigned seconds, const CXString& message) {
  tPackRef request;
  return closeNotice(seconds, message, request) && send(kgdbCatalogClosingNotice, request, nullptr);
}

int CDatabaseClient::closeDatabaseAtServer(unsigned seconds, const CXString& message) {
  tPackRef request;
  if (!closeNotice(seconds, message, request)) return 0;
  {
    // This proxy's own user asked: it is not warned of its own close.
    const tGuard guard(m_lock);
    m_closedByClient = true;
  }
  if (!send(kgdbCloseCatalog, request, nullptr)) return 0;
  const tGuard guard(m_lock);
  if (m_root) m_root->invalidateDatabaseList();
  return 1;
}

void CDatabaseClient::dropConnectionsCache() {
  const tGuard guard(m_lock);
  m_connections.valid = false;
}

tResultCode CDatabaseClient::showDisconnectWarning(IPack* notice) {
  CXString name, format, title, text;
  {
    const tGuard guard(m_lock);
    name = m_name.value;
  }
  gdbDisconnectWarningResources(&format, &title);
  if (!gdbDisconnectWarning(name, notice, format, &text)) return kcomFailure;
  CShowDisconnectThreadAction* const action = new (std::nothrow) CShowDisconnectThreadAction(text, title);
  if (!action) return comResultOf(uerNoError(kgdbErrOutOfMemory));
  // Handed over, the action deletes itself once it has run.
  if (!action->executeInMainThreadInternal(__FILE__, __LINE__)) delete action;
  return kcomSuccess;
}
