// CActivityMonitor: an administrator's view of one catalog server through a
// server connection (CServer.h): the activity value the server pushes, and
// the client connections of the server's catalogs.
//
// A monitor is made only by newObject, which opens every catalog of the
// server on which the user holds "$MonitorAdmin" and watches it for
// connection changes and for closing, and listens to the connection for
// activity. The set of watched catalogs is fixed then: catalogs added to the
// server later are not watched, and a catalog that closes leaves it. The
// events heard are fired again, with the monitor's address as source, on two
// class-wide channels (registerStaticUpdateInterface); the class has no
// channels of its own instances.
//
// Connection IDs: the catalog ID in the high 32 bits, the catalog's own
// connection number (unsigned 32 bits, as the catalog's server numbers its
// clients) in the low 32 bits.
//
// Counted through the object heap (type "ActivityMonitor"). Operations
// return 1 on success and 0 on failure, with the error on the calling
// thread. The recursive lock guards the server and the catalog map and is
// held through each operation, calls to the server included, so calls on
// one monitor are serialised; events are fired after it is let go.

#ifndef C_ACTIVITY_MONITOR_H
#define C_ACTIVITY_MONITOR_H

#include "ActivityListener.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdPtrMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "CatalogConnectionsListener.h"
#include "ClosingListener.h"

class CCatalog;
class CServer;
class CUserContext;

class CActivityMonitor : public virtual CObjectHeap,
                         private CActivityListener,
                         private CClosingListener,
                         private CCatalogConnectionsListener {
 public:
  // A monitor of `server`, handed out with one reference. When a step of
  // the initialisation fails (a null server, no session or user context,
  // no catalog list, a catalog that cannot be opened, a registration that
  // fails) the monitor is destroyed before this returns and nothing is
  // handed out. Error 1000 when memory runs out.
  static int newObject(CServer* server, CActivityMonitor** monitor);

  ~CActivityMonitor() override;

  // The class-wide channels of IActivityListener and
  // ICatalogConnectionsListener; any other interface ID succeeds and
  // registers nothing.
  static int registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener);
  static int unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener);

  // Empties `ids` and fills it with the connection IDs of every watched
  // catalog, in ascending catalog order. A catalog that fails (error 22
  // without "$MonitorAdmin", or the server's error) stops the walk; the set
  // keeps what was added before.
  int getConnectionIDs(CStdSet<long long>* ids);
  // The details of one connection: its catalog ID (`catalog` may be null),
  // the catalog's name, whether the catalog's server still knows the
  // connection (`valid`), its user, host, administrator flag and login
  // time. A connection the server no longer knows gives 1 with `valid` 0
  // and leaves user, host, administrator and login time as they were. 0
  // without an error when the ID's catalog is not watched.
  int getConnectionDetails(const unsigned long long& connection, int* catalog, CXString* catalogName, int* valid,
                           CXString* user, CXString* host, int* administrator, unsigned int* loginTime);
  // Asks the catalog's server to send the connection's user `message` and
  // close the connection after `delay` seconds. 0 without an error when the
  // ID's catalog is not watched.
  int disconnectConnection(const unsigned long long& connection, unsigned int delay, const CXString& message);
  // Hands out the server connection with a reference; error 54 when there
  // is none. With null it only tells whether the lock can be taken.
  int checkConsistency(CServer** server);

  // The embedded listeners' events. Activity and connection changes are
  // fired again on the class-wide channels; a watched catalog that closes
  // leaves the map, and its ID is fired as a connection change. Each
  // answers 1, but hasClosed answers whether the catalog left the map.
  int activityChanged(long long source, double activity) override;
  int hasClosed(long long source, int32 catalog) override;
  int catalogConnectionsChanged(long long source, int32 catalog) override;

  // Drops the server and every watched catalog and stops listening.
  void reset() override;
  // Stops listening, which lets go of the sources' hold on the monitor.
  void clearChildren() override;

  // The connection ID of `number` of `catalog`, and the parts of one.
  static unsigned long long connectionID(int catalog, unsigned number);
  static int catalogOf(unsigned long long connection) { return int32(connection >> 32); }
  static unsigned numberOf(unsigned long long connection) { return unsigned(connection & 0xFFFFFFFFu); }

  static CUpdateSourceActivity<CActivityMonitor> g_updateSourceActivity;
  static CUpdateSourceCatalogConnections<CActivityMonitor> g_updateSourceCatalogConnections;
  static long long g_StaticUpdateSourceList[];

 private:
  CActivityMonitor();

  int initialize(CServer* server);
  // Opens catalog `id` and watches it when `user` may monitor it.
  int watchCatalog(CServer* server, CUserContext* user, int id);
  // The watched catalog of the connection ID's high half, under the lock
  // the caller holds; 0 without an error when there is none.
  int watchedCatalog(unsigned long long connection, CCatalog** catalog);
  // Stops listening to everything.
  void unregisterAll();

  CCthRecursiveLock m_lock;
  CInterfacePtr<CServer> m_server;
  CStdPtrMap<int, CCatalog*> m_catalogs;
};

#endif  // C_ACTIVITY_MONITOR_H
