// Catalog maintenance and connection administration (CCatalog.h): the
// permission checks around the client's maintenance calls, the sharing
// flags of a catalog on a server kept across them, and the connections of
// a catalog on a server.

#include "CCatalog.h"

#include "CCthLockGuard.h"
#include "CServer.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "session/HeldReference.h"
#include "IDatabaseClient.h"
#include "uerErrors.h"

namespace {

const CXString kModifySettings("$ModifyCatalogSettings");
const CXString kBackupAdmin("$BackupAdmin");
const CXString kMonitorAdmin("$MonitorAdmin");

}  // namespace

int CCatalog::migrate(IProgress* progress) {
  return maintain(&IDatabaseClient::canMigrate, &IDatabaseClient::migrate, progress);
}

// A repair too is allowed by the rebuild capability.
int CCatalog::rebuild(IProgress* progress, int repair) {
  return maintain(&IDatabaseClient::canRebuild, repair ? &IDatabaseClient::repair : &IDatabaseClient::rebuild,
                  progress);
}

int CCatalog::compress(IProgress* progress) {
  return maintain(&IDatabaseClient::canCompress, &IDatabaseClient::compress, progress);
}

// The server's catalog list keeps the sharing flags; what the maintenance
// does to the catalog must not change them, so they are read before and
// written back after it.
int CCatalog::maintain(tCapability capability, tMaintenance maintenance, IProgress* progress) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CServer> server;
  if (!checkConsistency(&session, &client)) return 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    server = m_server;
  }
  int can = 0;
  if (!succeeded((client->*capability)(&can)) || !can ||
      !CUserContext::hasPermission(this, kModifySettings, kHasPermissionRecord, __FILE__, __LINE__))
    return 0;
  int shared = 0;
  int webShared = 0;
  if (server && !server->getCatalogInfo(m_id, nullptr, nullptr, &shared, &webShared, nullptr, nullptr)) return 0;
  if (!succeeded((client->*maintenance)(progress))) return 0;
  return !server || server->setSharing(m_id, shared, webShared);
}

int CCatalog::backup(const CXString& path, IProgress* progress) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IDatabaseClient> client;
  int can = 0;
  if (!checkConsistency(&session, &client) ||
      !CUserContext::hasServerPermission(session, kBackupAdmin, kHasPermissionRecord, __FILE__, __LINE__) ||
      !succeeded(client->canBackup(&can)))
    return 0;
  if (!can) return uerNoError(kBackupNotPossible);
  return succeeded(client->backup(path, progress));
}

// ---- Connections

int CCatalog::remoteAdministration(IRemoteDatabase** remote) {
  CInterfacePtr<IDatabaseClient> client;
  if (!checkConsistency(nullptr, &client) ||
      !CUserContext::hasPermission(this, kMonitorAdmin, kHasPermissionRecord, __FILE__, __LINE__))
    return 0;
  *remote = nullptr;
  // A local catalog's client does not answer the interface.
  client->QueryInterface(IID_IRemoteDatabase, reinterpret_cast<void**>(remote));
  return 1;
}

int CCatalog::getConnectionIDs(CStdSet<unsigned>* ids) {
  CInterfacePtr<IRemoteDatabase> remote;
  if (!remoteAdministration(&remote) || !ids->clear()) return 0;
  return !remote || succeeded(remote->getConnectionIDs(ids));
}

int CCatalog::getConnectionDetails(unsigned connection, int* known, CXString* user, CXString* host, int* administrator,
                                   unsigned* loginTime) {
  CInterfacePtr<IRemoteDatabase> remote;
  if (!remoteAdministration(&remote)) return 0;
  return !remote || succeeded(remote->getConnectionDetails(connection, known, user, host, administrator, loginTime));
}

int CCatalog::disconnectClient(unsigned connection, unsigned delay, const CXString& message) {
  CInterfacePtr<IRemoteDatabase> remote;
  if (!remoteAdministration(&remote)) return 0;
  return !remote || succeeded(remote->disconnectClient(connection, delay, message));
}

int CCatalog::disconnectClients(unsigned delay, const CXString& message) {
  CInterfacePtr<IRemoteDatabase> remote;
  if (!remoteAdministration(&remote)) return 0;
  return !remote || succeeded(remote->disconnectClients(delay, message));
}
