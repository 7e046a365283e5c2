// The server root (DBManagerServer.h): its class identity, its interface
// parts, and its life cycle up to serving: initialisation, start-up and the
// connection services.

#include "serverroot/DBManagerServer.h"

#include <atomic>
#include <new>

#include "CAppEnv.h"
#include "CCthLockGuard.h"
#include "CVelmoraSession.h"
#include "IServerDatabases.h"
#include "ITableTransactionInternal.h"
#include "ModuleIdentity.h"
#include "ofiClaims.h"
#include "options/BackupThread.h"
#include "plugins/TableTransactions.h"
#include "updProductInfo.h"

// Registers the server root under its class ID, maps four interfaces to nested parts, and carries
// the root from construction to serving. Calls arrive at a part, which finds the enclosing root
// and runs the member of the same name, in most parts turning its 1 or 0 into a result code.
// initialize fetches the options and managers that startup later passes on, so it has to run
// first; startup then readies the plug-in host and reopens the catalogs. setConnectionMgrServices
// hands the connection services to the entries already listed. The process-wide instance pointer
// follows the root's constructor and destructor.
ORVAN_IMPLEMENT_CREATABLE(CDBManagerServer, CLSID_CDBManagerServer, "Orvan.gdb.DBManagerServer.1",
                          "Database Manager (Server)")

ORVAN_BEGIN_INTERFACE_MAP(CDBManagerServer, COrvanTarget)
ORVAN_INTERFACE_PART(CDBManagerServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CDBManagerServer, IID_IDBManagerServer, IDBManagerServer)
ORVAN_INTERFACE_PART(CDBManagerServer, IID_IUserAuthentication, IUserAuthentication)
ORVAN_INTERFACE_PART(CDBManagerServer, IID_INotifyIdle, INotifyIdle)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerServer, IDBManagerServer)
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerServer, IUserAuthentication)
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerServer, INotifyIdle)

GDB_FORWARD_PART(CDBManagerServer, IDBManagerServer, initialize, (), ())
GDB_FORWARD_PART(CDBManagerServer, IDBManagerServer, startup, (), ())
GDB_FORWARD_PART(CDBManagerServer, IDBManagerServer, shutdown, (tShutdownMode mode, tShutdownReason reason),
                 (mode, reason))
GDB_FORWARD_PART(CDBManagerServer, IDBManagerServer, shutdownComplete, (int* done), (done))
GDB_FORWARD_PART(CDBManagerServer, IDBManagerServer, getDatabase, (int catalogID, IDatabase** database),
                 (catalogID, database))
GDB_FORWARD_PART(CDBManagerServer, IDBManagerServer, getAuthenticatorSessionUID, (_GUID * uid), (uid))
GDB_FORWARD_PART(CDBManagerServer, INotifyIdle, doIdle, (int* busy), (busy))

tResultCode CDBManagerServer::XIDBManagerServer::appendDatabaseToDatabasesXml(const CXString& location,
                                                                              const _GUID& selectorClassID,
                                                                              int shared, int webShared) {
  // The prologue supplies pThis, the root that encloses this interface part.
  ORVAN_METHOD_PROLOGUE(CDBManagerServer, IDBManagerServer);
  return comResultOf(pThis->addDatabaseToStartupConfig(location, selectorClassID, shared, webShared));
}

// The engine asks for the forwarder through its own interface, through
// which it tells the plug-ins of field changes.
tResultCode CDBManagerServer::XIDBManagerServer::createTableTransactions(IDatabase* database, const CXString& name,
                                                                        ITable* table,
                                                                        ITableTransactionInternal** transactions) {
  // Three outcomes: a failure code when the root's member fails, success with a null result when
  // no plug-in takes part, and otherwise the answer of the interface query. A caller therefore has
  // to test the pointer as well as the code.
  ORVAN_METHOD_PROLOGUE(CDBManagerServer, IDBManagerServer);
  if (!transactions) return comResultOf(uerNoError(kgdbErrNoTable));
  *transactions = nullptr;
  CTableTransactions* made = nullptr;
  if (!pThis->createTableTransactions(database, name, table, &made)) return kcomFailure;
  if (!made) return kcomSuccess;
  const tResultCode answered =
      made->ExternalQueryInterface(IID_ITableTransactionInternal, reinterpret_cast<void**>(transactions));
  // A successful query added the caller's own reference, so the creating one is dropped here.
  // After a failed query this gives the forwarder up instead of leaking it.
  made->Release();
  return answered;
}

tResultCode CDBManagerServer::XIMessageSink::handleMessage(IUserInfo* user, unsigned code, IPack* request,
                                                           ITarget* caller, IPack** reply, IUnknown** newObject) {
  ORVAN_METHOD_PROLOGUE(CDBManagerServer, IMessageSink);
  // The member already yields a tResultCode, so it is passed on without comResultOf.
  return pThis->handleMessage(user, code, request, caller, reply, newObject);
}

GDB_FORWARD_PART(CDBManagerServer, IMessageSink, setConnectionMgrServices,
                 (IConnectionMgrServices * services, int targetID), (services, targetID))

namespace {

// Holds no reference, so it does not keep the root alive. Only the constructor and destructor
// write it.
std::atomic<CDBManagerServer*> g_instance{nullptr};

}  // namespace

CDBManagerServer::CDBManagerServer() : CGDBObject("CDBManagerServer") {
  // A root built later replaces an earlier one here.
  g_instance = this;
  increaseModuleUsage(__FILE__, __LINE__);
}

CDBManagerServer::~CDBManagerServer() {
  // Entries left by a root released without its shut-down.
  while (m_first) {
    CDBNotifyItem* const entry = m_first;
    // The list is circular: an entry that is its own successor is the last one, and the head
    // becomes null. The head has to move on before unlink changes the links.
    m_first = entry->next() == entry ? nullptr : entry->next();
    entry->unlink();
    entry->close();
    entry->ExternalRelease();
  }
  ofiReleaseClaim(m_listClaim);
  CDBManagerServer* self = this;
  // Clears the pointer only if it still names this root, so that destroying an older root leaves a
  // newer one reachable.
  g_instance.compare_exchange_strong(self, nullptr);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CDBManagerServer::OnFinalRelease() {
  // The plug-in host and the idle registration are given up while the root is still whole, before
  // the base class finishes the release.
  setPlugIns(nullptr);
  deregisterNotifyIdle();
  COrvanTarget::OnFinalRelease();
}

CDBManagerServer* CDBManagerServer::getInstance() { return g_instance; }

int CDBManagerServer::initialize() {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> environment;
  if (!CVelmoraSession::getLocalVelmoraSession(&session) || !session ||
      !session->getDefaultDefaultAppEnv(&environment) || !environment) {
    return 0;
  }
  // Cleared first, so that the test below sees only what this call delivers and not a store from
  // an earlier one.
  m_optionsMgr = nullptr;
  if (!session->getIOptionsMgr(&m_optionsMgr) || !m_optionsMgr) return 0;
  m_applicationOptions = environment->options;
  m_assetStoreMgr = environment->assetStoreMgr;
  m_filterMgr = environment->filterMgr;
  std::unique_ptr<CBackupThread> thread(new (std::nothrow) CBackupThread);
  if (!thread) return uerNoError(kgdbErrOutOfMemory);
  const int initialized = thread->initialize();
  // The member is set only for a thread that runs. One that initialises but does not start is
  // freed on return, and the result is still 1.
  if (initialized && thread->start()) m_backupThread = std::move(thread);
  return initialized;
}

int CDBManagerServer::startup() {
  tProductInfo* product = nullptr;
  int isSet = 0;
  updGetInfo(&product, &isSet);
  // A product that is not a server, or has no information set, gets no plug-in host and goes
  // straight to reopening its catalogs.
  if (isSet && product && product->isServer) {
    CInterfacePtr<CServerPlugIns> host = plugIns();
    if (!host) {
      CServerPlugIns* const made = new (std::nothrow) CServerPlugIns;
      if (!made) return uerNoError(kgdbErrOutOfMemory);
      setPlugIns(made);
      host = made;
      made->Release();  // the field's and this one's references stay
    }
    // The plug-ins share the server's application options.
    if (!host->initialize(&m_xIDBManagerServer, m_applicationOptions)) return 0;
  }
  return reopenDatabases();
}

int CDBManagerServer::setConnectionMgrServices(IConnectionMgrServices* services, int targetID) {
  // Taken over on every call, even when the services are already set and the rest is skipped.
  setTargetID(targetID);
  if (this->services()) return 1;
  setServices(services);
  registerNotifyIdle();
  if (!m_listLock.writelock()) return uerNoError(kgdbErrLockFailed);
  // Stays 1 for an empty list, which counts as success.
  int read = 1;
  if (m_first) {
    int count = 0;
    read = m_first->getCount_locked(&count);
    // From the last entry to the first; the head is at index count - 1,
    // the entry after it at index 0.
    for (int position = count - 1; read && position >= 0; --position) {
      CDBNotifyItem* entry = nullptr;
      // With three entries the positions 2, 1, 0 give the indexes 1, 0, 2: the last entry, the one
      // before it, then the head. A failed lookup ends the loop and becomes the result; entries
      // already visited keep the services.
      read = m_first->get_locked((position + count - 1) % count, &entry);
      if (read && entry->sink()) entry->sink()->setConnectionMgrServices(services, 0);
    }
  }
  m_listLock.writeunlock();
  return read;
}
