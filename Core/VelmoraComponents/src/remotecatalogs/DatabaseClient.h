// CDatabaseClient: one catalog opened on a server, the client proxy of a
// CDatabaseServer (DatabaseServer.h). The root proxy (DBManagerClient.h)
// makes it from its answer to the open request and binds it to the target
// the server returned; the class library works with it through
// IDatabaseClient, IRemoteDatabase, IPersistence and IUpdateSource.
//
// What seldom changes is cached: the state answers and names until a notice
// changes them, and one table and one string-list proxy per table name,
// each replaced when it has become invalid. The proxy is registered with
// the catalog server while it has local listeners, whose notices it passes
// on in registration order.
//
// Closing by the client (close) refuses new listeners; closing for any
// reason (close, or the server's peer-gone message) empties the caches,
// lets go of the root proxy, unregisters and tells the closing listeners
// once. Every later notice is answered with 17.
//
// Every cache access is under the recursive lock; no request is sent and no
// listener is called while it is held. The first and the last listener are
// told apart under the registration lock, which is held across the
// listener-list requests.

#ifndef DATABASE_CLIENT_H
#define DATABASE_CLIENT_H

#include <map>
#include <mutex>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "CatalogConnectionsListener.h"
#include "CatalogPropertiesListener.h"
#include "ClosingListener.h"
#include "IDatabaseClient.h"
#include "IMessageSink.h"
#include "IPersistence.h"
#include "IStringListTable.h"
#include "ITableClient.h"
#include "common/ComponentCalls.h"
#include "intf_IUpdateSource.h"
#include "tables/ClientTargetList.h"

class CDBManagerClient;
class IConnectionMgrServices;

// The operations of IRemoteDatabase as X(name, parameters, arguments).
#define DATABASE_CLIENT_REMOTE_OPERATIONS(X)                                                                  \
  X(getConnectionIDs, (CStdSet<unsigned>* ids), (ids))                                                        \
  X(getConnectionDetails, (unsigned connectionID, int* known, CXString* loginName, CXString* host,            \
                           int* isAdmin, unsigned* loginTime),                                                \
    (connectionID, known, loginName, host, isAdmin, loginTime))                                               \
  X(disconnectClient, (unsigned connectionID, unsigned seconds, const CXString& message),                     \
    (connectionID, seconds, message))                                                                         \
  X(disconnectClients, (unsigned seconds, const CXString& message), (seconds, message))                       \
  X(closeDatabaseAtServer, (unsigned disconnectTime, const CXString& message), (disconnectTime, message))

class CDatabaseClient : public COrvanTarget, private CClientTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // The class of the catalog reference pack; the proxy has no factory.
  // {75D37AD0-48B0-11D2-AB9F-008048E82F96}
  static constexpr _GUID guid = {0x75D37AD0, 0x48B0, 0x11D2, {0xAB, 0x9F, 0x00, 0x80, 0x48, 0xE8, 0x2F, 0x96}};

  // A proxy of the catalog `catalogID` that `root` opened, initialised with
  // the open request's answers and bound to `target`, handed out with one
  // reference: error 1000 when it cannot be allocated.
  static int newObject(CDBManagerClient* root, int catalogID, unsigned userPermissions, int isAdmin, int isGuest,
                       ITarget* target, IDatabaseClient** out);

  CDatabaseClient();
  ~CDatabaseClient() override;
  // Ends the listener registration and lets go of the target.
  void OnFinalRelease() override;

  // Keeps the values and one reference to the root proxy; always 1.
  int initialize(CDBManagerClient* root, int catalogID, unsigned userPermissions, int isAdmin, int isGuest);
  // Error 8 without a target.
  int init(ITarget* target);

  // ---- IDatabaseClient: 1, or 0 with the error recorded. Without a
  // target every request records error 9; a request answered without a
  // reply pack records error 8.
  IDATABASECLIENT_OPERATIONS(GDB_DECLARE_OPERATION)
  DATABASE_CLIENT_REMOTE_OPERATIONS(GDB_DECLARE_OPERATION)

  // ---- IPersistence: error 9 without a target.
  int getClassID(_GUID* classID);
  // {'ClID' the class ID, 'LocS' the location}.
  int saveToPack(IPack** pack);
  // A proxy is bound only by its root: always error 43.
  int loadFromPack(IPack* pack);
  // Mine when 'ClID' is this class and 'LocS' the location, leading "/"
  // dropped on both sides.
  int isMyPack(IPack* pack, int* mine);

  // Error 51 after close; the first listener registers the proxy with the
  // server, the first connections listener subscribes to client changes,
  // and a properties listener on a damaged catalog is told at once.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  // The last listener leaving unregisters the proxy.
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);
  // The server's notices: 17 once closed, error 42 for unknown codes.
  tResultCode handleMessage(unsigned code, IPack* data);

  ORVAN_BEGIN_INTERFACE_PART(IDatabaseClient, IDatabaseClient)
  IDATABASECLIENT_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IDatabaseClient)

  ORVAN_BEGIN_INTERFACE_PART(IPersistence, IPersistence)
  tResultCode getClassID(_GUID* classID) override;
  tResultCode saveToPack(IPack** pack) override;
  tResultCode loadFromPack(IPack* pack) override;
  tResultCode isMyPack(IPack* pack, int* mine) override;
  ORVAN_END_INTERFACE_PART(IPersistence)

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteDatabase, IRemoteDatabase)
  DATABASE_CLIENT_REMOTE_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IRemoteDatabase)

  GDB_DECLARE_UPDATE_SOURCE_PART()

 private:
  // One cached answer of the server.
  template <class Value>
  struct tCached {
    bool valid = false;
    Value value = Value();
  };
  typedef std::map<CXString, CInterfacePtr<ITableClient>> tTableCache;
  typedef std::map<CXString, CInterfacePtr<IStringListTable>> tStringListCache;

  // The target with a reference; error 9 without one.
  int target(ITarget** out);
  // Sends `code` and waits; a non-null `reply` must come back (error 8).
  int send(unsigned code, IPack* request, IPack** reply, ITarget** newTarget = nullptr);
  // The cached answer, or `code`'s reply item `key` read by `read` into
  // the cache.
  template <class Value, class Read>
  int cachedAnswer(unsigned code, unsigned key, tCached<Value>& cache, Read read, Value* out);
  // The new target the server hands out for `code` with {'TBNM' name}.
  int tableTarget(unsigned code, const CXString& name, ITarget** out);
  // The cached proxy of `name` when it is still valid; an invalid one is
  // dropped. REQUIRES: the lock is held.
  template <class Interface>
  int getFromCache_locked(std::map<CXString, CInterfacePtr<Interface>>& cache, const CXString& name,
                          Interface** proxy);
  // The cached proxy of `name`, or a new `Proxy` bound by `bind` to the
  // server object that `code` hands out, kept in `cache`.
  template <class Proxy, class Interface, class Bind>
  int getTableProxy(unsigned code, const CXString& name, std::map<CXString, CInterfacePtr<Interface>>& cache,
                    const _GUID& iid, Bind bind, Interface** out);
  // ---- Maintenance and properties (DatabaseClientMaintenance.cpp).
  // The server's answer to `code`, a Bool under `key`.
  int ask(unsigned code, unsigned key, int* can);
  // Sends `code` as a long task of `timeout` ms with progress to
  // `progress` (may be null), or with `sink` as it stands.
  int sendLongTask(unsigned code, IPack* request, IProgress* progress, unsigned timeout);
  int sendLongTask(unsigned code, IPack* request, IMessageSink* sink, unsigned timeout);
  // Repair and rebuild: the damaged state is asked again afterwards, and
  // the root proxy's catalog list after success.
  int restore(unsigned code, IProgress* progress);
  // Closing for every reason: told once.
  void hasClosed();
  // ---- Connected clients (DatabaseClientConnections.cpp).
  // The disconnect warning of `notice`, for a client with a user interface,
  // handed to the main thread.
  tResultCode showDisconnectWarning(IPack* notice);
  // Asks the server for its clients ('gCDl'), subscribing to their changes
  // on the first call.
  int updateClientConnectionsCache();
  // A copy of the cache, refreshed first when not valid.
  typedef std::map<unsigned, CInterfacePtr<IPack>> tClientDescriptions;
  int connectedClients(tClientDescriptions* clients);
  void dropConnectionsCache();
  int countListeners();

  CCthRecursiveLock m_lock;
  int m_catalogID = -1;
  // Counted: the proxy holds one reference while it is open.
  CDBManagerClient* m_root = nullptr;
  unsigned m_userPermissions = 0;
  int m_isAdmin = 0;
  int m_isGuest = 0;
  CInterfacePtr<ITarget> m_target;
  CInterfacePtr<IConnectionMgrServices> m_services;
  bool m_closedByClient = false;
  bool m_closed = false;
  tTableCache m_tables;
  tStringListCache m_stringLists;
  tCached<CXString> m_name;
  tCached<CXString> m_location;
  tCached<int> m_damaged;
  tCached<int> m_readOnly;
  tCached<int> m_accessible;
  tCached<int> m_canRebuild;
  // The connected clients of the last refresh by connection ID.
  struct tConnections {
    bool valid = false;
    bool triedSubscribing = false;
    int clients = 0;
    int administrators = 0;
    tClientDescriptions byID;
  };
  tConnections m_connections;
  tCached<int> m_canMigrate;
  // Serialises the server registration with the local listeners' changes.
  std::mutex m_registrationLock;
  bool m_subscribedToConnections = false;
  CUpdateSourceCatalogProperties<CDatabaseClient> m_propertiesSource;
  CUpdateSourceClosing<CDatabaseClient> m_closingSource;
  CUpdateSourceCatalogConnections<CDatabaseClient> m_connectionsSource;
  static long long g_UpdateSourceList[];
};

#endif  // DATABASE_CLIENT_H
