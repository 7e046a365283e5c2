// The catalog server object (DatabaseServer.h): its binding, the frame of
// its messages, its close, its idle pass and the relay of engine events.

#include "remotecatalogs/DatabaseServer.h"

#include "CCatalog.h"
#include "COrvanCOM.h"
#include "IConnectionManager.h"
#include "ILocalDatabases.h"
#include "IDatabaseClient.h"
#include "IUserInfo.h"
#include "IVleDB.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"

// Answers the clients of a published catalog and passes the engine's events on to them. The nested
// interface parts mapped here forward to the server object's own methods. A message enters through
// handleMessage, which holds the message lock for reading while dispatch finds its handler;
// listener commands and the immediate close follow once that lock is released. A delayed close is
// only marked by its message and finished by the idle pass. Handlers that need the database fail
// until setSingleObject has bound one, and nothing here clears m_closed once it is set.
ORVAN_BEGIN_INTERFACE_MAP(CDatabaseServer, COrvanTarget)
ORVAN_INTERFACE_PART(CDatabaseServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CDatabaseServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(CDatabaseServer, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CDatabaseServer, IID_ICatalogPropertiesListener, ICatalogPropertiesListener)
ORVAN_INTERFACE_PART(CDatabaseServer, IID_INotifyIdle, INotifyIdle)
ORVAN_INTERFACE_PART(CDatabaseServer, IID_IDatabaseServer, IDatabaseServer)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseServer, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseServer, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseServer, ICatalogPropertiesListener)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseServer, INotifyIdle)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseServer, IDatabaseServer)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CDatabaseServer)
GDB_FORWARD_PART(CDatabaseServer, IClosingListener, hasClosed, (long long source, int32 catalogID),
                 (source, catalogID))
GDB_FORWARD_PART(CDatabaseServer, ICatalogPropertiesListener, catalogNameChanged,
                 (long long source, int32 catalogID, CXString name), (source, catalogID, name))
GDB_FORWARD_PART(CDatabaseServer, ICatalogPropertiesListener, catalogPropertiesChanged,
                 (long long source, int32 catalogID), (source, catalogID))
GDB_FORWARD_PART(CDatabaseServer, ICatalogPropertiesListener, catalogIsDamaged, (long long source, int32 catalogID),
                 (source, catalogID))
GDB_FORWARD_PART(CDatabaseServer, ICatalogPropertiesListener, catalogAccessibilityHasChanged,
                 (long long source, int32 catalogID, int32 accessible), (source, catalogID, accessible))
GDB_FORWARD_PART(CDatabaseServer, INotifyIdle, doIdle, (int* busy), (busy))
GDB_FORWARD_PART(CDatabaseServer, IDatabaseServer, isUserConnected, (const CXString& loginName, int* connected),
                 (loginName, connected))

tResultCode CDatabaseServer::XIMessageSink::handleMessage(IUserInfo* user, unsigned code, IPack* request,
                                                          ITarget* sender, IPack** reply, IUnknown** newObject) {
  ORVAN_METHOD_PROLOGUE(CDatabaseServer, IMessageSink);
  return pThis->handleMessage(user, code, request, sender, reply, newObject);
}

tResultCode CDatabaseServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices* services,
                                                                     int targetID) {
  ORVAN_METHOD_PROLOGUE(CDatabaseServer, IMessageSink);
  pThis->setConnectionMgrServices(services, targetID);
  return kcomSuccess;
}

namespace {

constexpr int kRecordTriggerSource = 3;
constexpr int kCategoryTriggerSource = 5;

// The close notice to the clients: the delay in seconds and the message.
inline constexpr tPackPart GDB_PACK_CLOSE_REQ[] = {
    {kgdbCloseDelayKey, "Long"_4cc}, {kgdbCloseMessageKey, "UChr"_4cc}, {0, 0}};
inline constexpr tPackPart GDB_PACK_ACCESSIBILITY_NOT[] = {{kgdbCatalogAccessibility, "Bool"_4cc}, {0, 0}};
inline constexpr tPackPart GDB_PACK_NAME_CHANGED_NOT[] = {{kgdbCatalogNameKey, "UChr"_4cc}, {0, 0}};

// These four return 1, or 0 with the lock error recorded, so that callers can chain them with &&
// like the other calls here.
int readLocked(CCthReadWriteLock& lock) { return lock.readlock() || uerNoError(kgdbErrLockFailed); }
int readUnlocked(CCthReadWriteLock& lock) { return lock.readunlock() || uerNoError(kgdbErrLockFailed); }
int writeLocked(CCthReadWriteLock& lock) { return lock.writelock() || uerNoError(kgdbErrLockFailed); }
int writeUnlocked(CCthReadWriteLock& lock) { return lock.writeunlock() || uerNoError(kgdbErrLockFailed); }

int updateSourceOf(IUnknown* object, IUpdateSource** source) {
  return interfaceOf(object, IID_IUpdateSource, source) || uerNoError(kgdbErrNoUpdateSource);
}

// Registers or unregisters `listener` as `iid` with `source`.
int listenTo(IUpdateSource* source, const _GUID& iid, IUnknown* listener, int registering) {
  return succeeded(registering ? source->registerUpdateInterface(iid, listener)
                               : source->unregisterUpdateInterface(iid, listener));
}

// No caller (a call from this process) or one logged in as administrator.
int callerIsTrusted(int* trusted) {
  // The return value tells whether the question could be answered, *trusted what the answer is. An
  // ordinary user gives 1 with *trusted 0; a failing login query gives 0.
  CInterfacePtr<IUserInfo> user;
  *trusted = 0;
  if (!scGetCurrentUserInfo(&user) || !user) {
    *trusted = 1;
    return 1;
  }
  int administrator = 0;
  if (comFailed(user->getLoggedIn(nullptr, &administrator))) return 0;
  *trusted = administrator != 0;
  return 1;
}

}  // namespace

CDatabaseServer::CDatabaseServer() : CGDBObject("DatabaseServer"), CServerTargetList(1) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CDatabaseServer::~CDatabaseServer() { decreaseModuleUsage(__FILE__, __LINE__); }

// The members go first because the connection services may still hold this object's idle part;
// resetMembers takes that registration back while the object is intact.
void CDatabaseServer::OnFinalRelease() {
  resetMembers();
  COrvanTarget::OnFinalRelease();
}

int CDatabaseServer::setID(int catalogID) {
  m_catalogID = catalogID;
  return 1;
}

// Doubles as guard and error report: handlers return 0 at once when it fails, with error 14
// already recorded.
int CDatabaseServer::hasDatabase() const { return m_database || uerNoError(kgdbErrNotBound); }

int CDatabaseServer::getIDatabase(IDatabase** database) {
  if (!m_database) return 0;
  *database = m_database;
  // The caller receives a reference of its own and has to release it.
  m_database->AddRef();
  return 1;
}

// Binds in layers: the engine database is stored and its events are subscribed to, then a local
// client is made around the same database, and the catalog object is built on that client.
// getUserQueries later hands this catalog object to the authenticator.
int CDatabaseServer::setSingleObject(IUnknown* object) {
  CInterfacePtr<IDatabase> database;
  if (!interfaceOf(object, IID_IDatabase, &database)) return uerNoError(kgdbErrInvalidArgument);
  m_database = database;
  // The name is kept because catalogNameChanged is told only the new one and needs the old one as
  // well.
  if (comFailed(database->getName(&m_catalogName)) || !registerEngineListeners(database, 1)) return 0;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<ISetBaseObject> binding;
  if (comFailed(comGetFramework()->CoCreateInstance(CLSID_CDatabaseLocal, IID_IDatabaseClient,
                                                    reinterpret_cast<void**>(&client))) ||
      !interfaceOf(client, IID_ISetBaseObject, &binding) || comFailed(binding->setSingleObject(database))) {
    return uerNoError(kgdbErrCannotCreateComponent);
  }
  m_catalog = nullptr;
  return CCatalog::newObject(client, &m_catalog);
}

int CDatabaseServer::registerEngineListeners(IDatabase* database, int registering) {
  CInterfacePtr<IUpdateSource> source;
  if (!updateSourceOf(database, &source)) return 0;
  // The result is kept instead of returned at once, so that the second listener is registered or
  // unregistered even when the first call failed.
  const int closing = listenTo(source, IID_IClosingListener, &m_xIClosingListener, registering);
  return listenTo(source, IID_ICatalogPropertiesListener, &m_xICatalogPropertiesListener, registering) && closing;
}

// Without connection services there is nothing to register with, and that counts as success. This
// lets setConnectionMgrServices and resetMembers call it in any state.
int CDatabaseServer::registerIdle(int registering) {
  CInterfacePtr<IUpdateSource> source;
  return !m_services || (interfaceOf(m_services, IID_IUpdateSource, &source) &&
                         listenTo(source, IID_INotifyIdle, &m_xINotifyIdle, registering));
}

int CDatabaseServer::setConnectionMgrServices(IConnectionMgrServices* services, int targetID) {
  // Has to come before m_services is replaced: the idle part is registered with the old services,
  // and only they can take it off.
  registerIdle(0);
  setTargetID(targetID);
  m_services = services;
  return registerIdle(1);
}

// The frame of every message. It checks the right to close, answers what a closed catalog can
// still answer, and runs the handler under the read lock. Work that must not run under that lock
// is left until it is released.
tResultCode CDatabaseServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender,
                                           IPack** reply, IUnknown** newObject) {
  if (newObject) *newObject = nullptr;
  // Tested before the closed state, so a caller without the right is refused even when the catalog
  // is already closed.
  if (code == kgdbCloseCatalog && !mayClose(user)) return kcomFailure;
  // Both requests are already met by a closed catalog, so they succeed without taking the lock.
  if (m_closed && (code == kmsgPeerGone || code == kgdbCloseCatalog)) return kcomSuccess;
  if (!readLocked(m_messageLock)) return kcomFailure;
  int closeNow = 0;
  tResultCode result =
      m_closed ? kmsgFinished : comResultOf(dispatch(user, code, request, sender, reply, newObject, &closeNow));
  if (!readUnlocked(m_messageLock)) result = kcomFailure;
  if (result != kcomSuccess) return result;
  // Reached only when dispatch answered 1 for this code, hence not on a closed catalog.
  if (code == kgdbCatalogListenerList) return handleListenerCommand(user, request, sender, reply);
  // The write lock waits for all readers, so the close can start only after this message has given
  // up its own read lock.
  if (closeNow) return closeUnderWriteLock(request);
  return result;
}

int CDatabaseServer::dispatch(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                              IUnknown** newObject, int* closeNow) {
  switch (code) {
    case kgdbCatalogShutdown:
    // Nothing to do under the read lock; the 1 lets handleMessage go on to handleListenerCommand.
    // The shut-down code shares the answer and needs no further work.
    case kgdbCatalogListenerList:
      return 1;
    case kmsgPeerGone:
      return removeDisconnectedTargets();
    case kgdbCloseCatalog:
      return handleCloseMessage(request, closeNow);
    case kgdbPrepareImmediateShutdown: {
      // The root does not look at the answer: it only lets the engine
      // finish its writes before the immediate close.
      CInterfacePtr<IVleDB> engine;
      if (interfaceOf(m_database, IID_IVleDB, &engine)) engine->prepareForImmediateShutdown();
      return 0;
    }
    default: {
      // The groups are asked in turn: maintenance, then connections, then the catalog's message
      // table. `handled` tells "not my code" from "my code, but it failed", so a failed
      // maintenance request is not offered to the next group.
      int handled = 0;
      int result = handleMaintenanceMessage(user, code, request, sender, reply, &handled);
      if (!handled) result = handleConnectionsMessage(user, code, request, reply, &handled);
      return handled ? result : handleCatalogMessage(user, code, request, reply, newObject);
    }
  }
}

// Runs up to twice for an immediate close: first under the read lock with `closeLater` given,
// which only notes the wish, then from closeUnderWriteLock with null, which closes. Any delay
// below 1, a missing one included, means immediately.
int CDatabaseServer::handleCloseMessage(IPack* request, int* closeLater) {
  if (!hasDatabase()) return 0;
  if (!request) return uerNoError(kgdbErrNoTable);
  CXString message;
  int delay = 0;
  // Message and delay are optional: what cannot be read counts as an empty message or no delay.
  if (comFailed(request->getString(kgdbCloseMessageKey, &message))) message = CXString();
  if (comFailed(request->getLong(kgdbCloseDelayKey, &delay))) delay = 0;
  if (delay >= 1) {
    if (closeLater) *closeLater = 0;
    CInterfacePtr<IPack> notice;
    // The notice carries the delay in seconds, while the target list gets a point in time. With a
    // delay of 30 and the list's clock at 1000, clients read 30 and their targets fall due at
    // 1030.
    if (comFailed(comsCreatePack(&notice, GDB_PACK_CLOSE_REQ, delay, &message)) ||
        !sendToTargetsSetClosingTime(kgdbCatalogClosingNotice, notice, gdbListClockNow() + delay, kClientSpecAll,
                                     nullptr)) {
      return 0;
    }
    // Set only after the clients were warned. From now on doIdle stops the engine's idle work and
    // watches for the last client to leave.
    m_closingPending = 1;
    return 1;
  }
  if (closeLater) {
    *closeLater = 1;
    return 1;
  }
  return closeTheDatabase();
}

// Compares the number of clients around the command and sends a notice only when it differs. Going
// from 2 clients to 3 notifies the listeners for connected clients; a command that leaves 2 at 2
// stays silent.
tResultCode CDatabaseServer::handleListenerCommand(IUserInfo* user, IPack* request, ITarget* sender,
                                                   IPack** reply) {
  unsigned before = 0, after = 0;
  if (!countTargets(&before)) return kcomFailure;
  const tResultCode result = CServerTargetList::handleMessage(user, request, sender, reply);
  if (result == kcomSuccess && countTargets(&after) && after != before) {
    sendToAllRegisteredTargets(kgdbConnectedClientsChanged, kgdbKindConnectedClients, nullptr);
  }
  return result;
}

tResultCode CDatabaseServer::closeUnderWriteLock(IPack* request) {
  if (!writeLocked(m_messageLock)) return kcomFailure;
  // A close that arrived while this one waited for the lock has done the
  // work already.
  const int closed = m_closed || handleCloseMessage(request, nullptr);
  const int unlocked = writeUnlocked(m_messageLock);
  return comResultOf(closed && unlocked);
}

// Reached here only under the write lock, so no message is running. The targets are closed while
// the database is still bound, and the catalog counts as closed even when the engine's close
// fails.
int CDatabaseServer::closeTheDatabase() {
  checkAndCloseTargets(1);
  m_closingPending = 0;
  m_closed = 1;
  tResultCode result = kcomSuccess;
  if (m_database) {
    // Unregistered before the engine closes, so that this close does not come back as a hasClosed
    // event.
    registerEngineListeners(m_database, 0);
    result = m_database->close();
  }
  resetMembers();
  return succeeded(result);
}

void CDatabaseServer::resetMembers() {
  m_database = nullptr;
  m_catalog = nullptr;
  // Needs m_services to unregister, so it must stay ahead of the line that clears them.
  registerIdle(0);
  m_services = nullptr;
}

// Two stages: the regular work under the read lock, then, if a close is pending, the check for
// remaining clients under the write lock. Later steps are skipped once one fails, but the lock is
// released in either case.
int CDatabaseServer::doIdle(int* busy) {
  *busy = 0;
  int passed = readLocked(m_messageLock);
  if (passed) {
    if (!m_closed && m_database) {
      // With a close pending the engine gets no more idle work, and *busy stays 0.
      if (!m_closingPending) passed = succeeded(m_database->doIdle(busy));
      passed = passed && checkAndCloseTargets(0) && removeDisconnectedTargetsAtIdle();
    }
    passed = readUnlocked(m_messageLock) && passed;
  }
  // Outside the block above because the write lock would otherwise wait for this thread's own read
  // lock.
  if (passed && m_closingPending) passed = closeWhenNoClientLeft();
  return passed;
}

int CDatabaseServer::closeWhenNoClientLeft() {
  if (!writeLocked(m_messageLock)) return 0;
  int closed = 1;
  // Asked again under the write lock: an immediate close may have come in between and cleared the
  // flag, and then there is nothing left to close.
  if (m_closingPending) {
    unsigned clients = 0;
    // Drops clients whose connection is gone before counting, so that one that vanished without
    // unregistering does not hold up the close.
    removeDisconnectedTargets();
    if (!countTargets(&clients) || clients == 0) closed = closeTheDatabase();
  }
  return writeUnlocked(m_messageLock) && closed;
}

int CDatabaseServer::isUserConnected(const CXString& loginName, int* connected) {
  return CServerTargetList::isUserConnected(loginName, connected);
}

// The root keeps the sharing flags, filed under the catalog ID. Without a root there is nothing to
// tell, and the call still returns 1.
int CDatabaseServer::setSharing(int shared) {
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  if (root) root->setSharing(m_catalogID, shared);
  return 1;
}

int CDatabaseServer::setWebSharing(int webShared) {
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  if (root) root->setWebSharing(m_catalogID, webShared);
  return 1;
}

// Two null queries together with 1 mean no restriction, so callers must check the return value
// before they take null for full access.
int CDatabaseServer::getUserQueries(const CXString& tableName, IQuery** first, IQuery** second) {
  *first = nullptr;
  *second = nullptr;
  if (!hasDatabase()) return 0;
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  CInterfacePtr<CAuthenticator> authenticator;
  bool bound = false;
  {
    CuerSilentScope silent;  // no authenticator is a state, not a fault
    // `bound` keeps apart "no authenticator" and "authenticator failed": only the first leads to
    // the check for a trusted caller below.
    bound = root && root->getAuthenticator(&authenticator);
  }
  // Outside the silence: a failing query must tell the caller why.
  if (bound) return authenticator->getCurrentUserPermissionQueries(m_catalog, tableName, first, second);
  // Without users catalog only administrators see the server's catalogs,
  // and they see everything in them.
  int trusted = 0;
  if (!callerIsTrusted(&trusted)) return 0;
  return trusted || uerNoError(kgdbErrNoCatalogObject);
}

// The record ID is not used: the source alone selects the table, and the triggers are asked from
// that table. Source 5 opens "Categories"; source 4 leaves the name null and fails with error 6.
int CDatabaseServer::getIRecordTriggers(int source, int, IRecordTriggers** triggers) {
  if (!hasDatabase()) return 0;
  const char* const name = source == kRecordTriggerSource     ? kgdbRecordTable
                           : source == kCategoryTriggerSource ? kgdbCategoryTable
                                                              : nullptr;
  if (!name) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<ITable> table;
  return succeeded(m_database->getTable(CXString(name), &table)) &&
         (interfaceOf(table, IID_IRecordTriggers, triggers) || uerNoError(kgdbErrNoUpdateSource));
}

// The root is told even when sending to a client failed; the return value reports the sending
// alone.
int CDatabaseServer::relayToClients(unsigned code, IPack* pack) {
  if (!hasDatabase()) return 0;
  const int sent = sendToAllTargets(code, pack);
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  if (root) root->notifyChangedDatabaseList();
  return sent;
}

int CDatabaseServer::catalogIsDamaged(long long, int) { return relayToClients(kgdbCatalogDamaged, nullptr); }

int CDatabaseServer::catalogPropertiesChanged(long long, int) {
  return relayToClients(kgdbCatalogPropertiesChanged, nullptr);
}

// The database is checked first so that no pack is built for an unbound server; the pack carries
// the new state as a flag.
int CDatabaseServer::catalogAccessibilityHasChanged(long long, int, int accessible) {
  CInterfacePtr<IPack> pack;
  return hasDatabase() && succeeded(comsCreatePack(&pack, GDB_PACK_ACCESSIBILITY_NOT, accessible)) &&
         relayToClients(kgdbCatalogAccessibility, pack);
}

int CDatabaseServer::catalogNameChanged(long long, int, CXString newName) {
  // Copied before the member is overwritten, since the authenticator needs both names to find what
  // refers to the old one.
  const CXString oldName = m_catalogName;
  m_catalogName = newName;
  CInterfacePtr<IPack> pack;
  if (!hasDatabase() || comFailed(comsCreatePack(&pack, GDB_PACK_NAME_CHANGED_NOT, &newName)) ||
      !sendToAllTargets(kgdbCatalogNameChanged, pack)) {
    return 0;
  }
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  CInterfacePtr<CAuthenticator> authenticator;
  if (root) {
    root->notifyChangedDatabaseList();
    // The scope covers only the step for the authenticator, whose outcome does not affect the
    // result: the clients have their notice by then.
    CuerSilentScope silent;  // without users catalog no role names a catalog
    if (root->getAuthenticator(&authenticator)) authenticator->catalogNameChanged(oldName, newName);
  }
  return 1;
}

// The engine closed the database without being asked by this object. Engine events come without
// the message lock, so this only closes the targets and sets the flags; the members stay until the
// final release.
int CDatabaseServer::hasClosed(long long, int) {
  if (!hasDatabase()) return 0;
  int closed = 1;
  // Skipped when the catalog already counts as closed, because closeTheDatabase has then closed
  // the targets itself.
  if (!m_closed) closed = checkAndCloseTargets(1);
  m_closed = 1;
  // Ends a delayed close that was still waiting, so the idle pass does not try to close the
  // database again.
  m_closingPending = 0;
  return closed;
}
