// CDBManagerClient: the client proxy of the server root (DBManagerServer.h)
// on one connection. The connection manager creates it by class ID when a
// client connects and binds it to the root's target (IMessageClient::init);
// the session then works through IServerDatabases and IServerInfo. Every
// operation is one object message to the root, but for the catalog list:
// it is fetched once ('GDBs') and every lookup by ID, name or location is
// answered from that copy until the root says the list changed ('DBCh'),
// a catalog was added or a publication flag set through this proxy, or a
// catalog proxy asks for a fresh copy (invalidateDatabaseList).
//
// The proxy registers its own sink with the root's listener list at init;
// it subscribes to the root's activity figure ('UpAc') with the first
// activity listener, and passes it on to its activity listeners.
//
// The cache lock guards only the cached list and the activity flag and is
// never held across a send or a listener call: a reader takes its own
// reference to the list and walks it unlocked. Nothing here reacts to a
// lost connection; every later send fails with the transport's error.

#ifndef DB_MANAGER_CLIENT_H
#define DB_MANAGER_CLIENT_H

#include "ActivityListener.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IMessageSink.h"
#include "IServerDatabases.h"
#include "IServerInfo.h"
#include "common/ComponentCalls.h"
#include "common/GDBSimpleLock.h"
#include "intf_IUpdateSource.h"
#include "tables/ClientTargetList.h"

class IUserInfo;

class CDBManagerClient : public COrvanTarget, private CClientTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CDBManagerClient)

 public:
  // The fixed wait of the liveness probe.
  static constexpr unsigned kAliveTimeoutMs = 2000;
  // The wait of a catalog copy.
  static constexpr unsigned kCopyTimeoutMs = 86400000;

  CDBManagerClient();
  ~CDBManagerClient() override;
  // Ends the listener registration quietly.
  void OnFinalRelease() override;

  // ---- IServerDatabases: 1, or 0 with the error recorded. Without a
  // target every operation records error 9; a lookup that finds nothing
  // records nothing; an unknown catalog ID is error 106.
  ISERVERDATABASES_OPERATIONS(GDB_DECLARE_OPERATION)

  // ---- IServerInfo.
  // The root's web addresses as it sent them.
  int getBaseWebURLs(IPack** urls);
  // Errors silenced: a root that cannot answer leaves none behind.
  int getContentOfVersionsTxt(CXString* text);

  // Error 9 for a null target; registers the proxy's sink with the root.
  int init(ITarget* target);
  // Activity listeners only; the first one subscribes to the root's
  // activity figure. A failed subscription fails the registration but the
  // listener stays registered.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);
  // The root's notices; unknown codes are ignored.
  void handleMessage(unsigned code, IPack* data);

  // Makes the next reader fetch the catalog list again.
  void invalidateDatabaseList();

  ORVAN_BEGIN_INTERFACE_PART(IServerDatabases, IServerDatabases)
  ISERVERDATABASES_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IServerDatabases)

  ORVAN_BEGIN_INTERFACE_PART(IServerInfo, IServerInfo)
  tResultCode getBaseWebURLs(IPack** urls) override;
  tResultCode getContentOfVersionsTxt(CXString* text) override;
  ORVAN_END_INTERFACE_PART(IServerInfo)

  GDB_DECLARE_UPDATE_SOURCE_PART()

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 private:
  // The root's target with a reference; error 9 without one.
  int target(ITarget** out);
  // Sends `code` with `request` (may be null) and waits `timeoutMs` (the
  // reply time-out when 0); reply and new target each may be null.
  int send(unsigned code, IPack* request, IPack** reply, ITarget** newTarget = nullptr, unsigned timeoutMs = 0);
  // An empty request pack, as the factories and probes send.
  static int emptyRequest(IPack** request);
  // The cached catalog list, fetched when stale, with a reference.
  int getDatabaseList(IPack** list);
  // The first entry of the list whose 'DBID' is `id`; error 106 for none.
  int findEntry(int id, IPack** entry);
  // The ID of the first entry whose `key` text is `exact`, else of the
  // first that is `loose`; 0, recording nothing, when none is either.
  template <class Exact, class Loose>
  int findIDBy(unsigned key, Exact exact, Loose loose, int* id);
  // 'NWDS', 'ADDS', 'ADCS' and 'CPDS': the request of `description`,
  // `selector` and, when not -1, `sourceID`, sent as a long task.
  int sendCatalogTask(unsigned code, int sourceID, const CXString& selector, const CXString& description,
                      IMessageSink* progress, unsigned timeoutMs, int* newID);
  // Sends `code` with `request`, an empty one when null, and takes the new
  // target the root hands out (error 9 without one).
  int handOut(unsigned code, IPack* request, ITarget** newTarget);
  void activityChanged(IPack* data);

  CInterfacePtr<ITarget> m_target;
  CGDBSimpleLock m_cacheLock;
  // Null while stale.
  CInterfacePtr<IPack> m_catalogList;
  CInterfacePtr<IUserInfo> m_userInfo;
  int m_activitySubscribed = 0;
  CUpdateSourceActivity<CDBManagerClient> m_activitySource;
  static long long g_UpdateSourceList[];
};

#endif  // DB_MANAGER_CLIENT_H
