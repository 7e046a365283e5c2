// The local catalog (DatabaseLocal.h).

#include "tables/DatabaseLocal.h"

#include <cstring>

#include "CCthLockGuard.h"
#include "CVelmora.h"
#include "remotecatalogs/CollectionLocal.h"
#include "IConnectionManager.h"
#include "IDatabase.h"
#include "ILocalDatabases.h"
#include "ITable.h"
#include "ModuleIdentity.h"
#include "tables/StringListTableLocal.h"
#include "tables/TableLocal.h"
#include "ommMemory.h"

namespace {

// The connection manager's update source, for the idle handler; null when
// the process has no connection manager or it takes no listeners.
CInterfacePtr<IUpdateSource> idleSource() {
  CInterfacePtr<IUpdateSource> source;
  if (!interfaceOf(static_cast<IConnectionManager*>(CVelmora::g_pIConnectionManager), IID_IUpdateSource, &source)) {
    // Callers test the returned pointer to decide whether to register, so a failed query has to
    // leave it null.
    source = nullptr;
  }
  return source;
}

// Null when the object offers no update source. Callers then skip their registrations and go on,
// so a missing source is not a failure.
CInterfacePtr<IUpdateSource> updateSourceOf(IUnknown* object) {
  CInterfacePtr<IUpdateSource> source;
  if (!interfaceOf(object, IID_IUpdateSource, &source)) source = nullptr;
  return source;
}

}  // namespace

// The class has virtual functions and a virtual base, so it is not standard layout, and C++
// supports offsetof for such classes only conditionally. Keep the table between these two macros,
// and its 0 as the last entry.
ORVAN_OFFSETOF_BEGIN
long long CDatabaseLocal::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CDatabaseLocal, m_closingSource),
                                                  UPDATE_SOURCE_ENTRY(CDatabaseLocal, m_propertiesSource), 0};
ORVAN_OFFSETOF_END

ORVAN_IMPLEMENT_CREATABLE(CDatabaseLocal, CLSID_CDatabaseLocal, "Orvan.gdb.DatabaseLocal.1", "Database (Local)")

ORVAN_BEGIN_INTERFACE_MAP(CDatabaseLocal, COrvanTarget)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_IDatabaseClient, IDatabaseClient)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_IDatabaseDirect, IDatabaseDirect)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_IGetBaseObject, IGetBaseObject)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_IPersistence, IPersistence)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_ICatalogPropertiesListener, ICatalogPropertiesListener)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_INotifyIdle, INotifyIdle)
ORVAN_INTERFACE_PART(CDatabaseLocal, IID_IUpdateSource, IUpdateSource)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, IDatabaseClient)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, IDatabaseDirect)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, IGetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, IPersistence)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, ICatalogPropertiesListener)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, INotifyIdle)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseLocal, IUpdateSource)
GDB_IMPLEMENT_UPDATE_SOURCE_PART(CDatabaseLocal)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CDatabaseLocal)

#define DATABASE_LOCAL_FORWARD(Part, name, parameters, arguments) \
  GDB_FORWARD_PART(CDatabaseLocal, Part, name, parameters, arguments)
#define DATABASE_CLIENT_FORWARD(name, parameters, arguments) \
  DATABASE_LOCAL_FORWARD(IDatabaseClient, name, parameters, arguments)
IDATABASECLIENT_OPERATIONS(DATABASE_CLIENT_FORWARD)
#undef DATABASE_CLIENT_FORWARD
DATABASE_LOCAL_FORWARD(IDatabaseDirect, getTable, (const CXString& name, IUserInfo* user, ITable** table),
                       (name, user, table))
DATABASE_LOCAL_FORWARD(IGetBaseObject, getSingleObject, (IUnknown * *object), (object))
DATABASE_LOCAL_FORWARD(IPersistence, getClassID, (_GUID * classID), (classID))
DATABASE_LOCAL_FORWARD(IPersistence, saveToPack, (IPack * *pack), (pack))
DATABASE_LOCAL_FORWARD(IPersistence, loadFromPack, (IPack * pack), (pack))
DATABASE_LOCAL_FORWARD(IPersistence, isMyPack, (IPack * pack, int* mine), (pack, mine))
DATABASE_LOCAL_FORWARD(IClosingListener, hasClosed, (long long source, int32 catalogID), (source, catalogID))
DATABASE_LOCAL_FORWARD(ICatalogPropertiesListener, catalogNameChanged,
                       (long long source, int32 catalogID, CXString name), (source, catalogID, name))
DATABASE_LOCAL_FORWARD(ICatalogPropertiesListener, catalogPropertiesChanged, (long long source, int32 catalogID),
                       (source, catalogID))
DATABASE_LOCAL_FORWARD(ICatalogPropertiesListener, catalogIsDamaged, (long long source, int32 catalogID),
                       (source, catalogID))
DATABASE_LOCAL_FORWARD(ICatalogPropertiesListener, catalogAccessibilityHasChanged,
                       (long long source, int32 catalogID, int32 accessible), (source, catalogID, accessible))
DATABASE_LOCAL_FORWARD(INotifyIdle, doIdle, (int* again), (again))
#undef DATABASE_LOCAL_FORWARD

CDatabaseLocal::CDatabaseLocal() : CGDBObject("DatabaseLocal") { increaseModuleUsage(__FILE__, __LINE__); }

CDatabaseLocal::~CDatabaseLocal() { decreaseModuleUsage(__FILE__, __LINE__); }

// Stands first in the && chains below, so a null m_database is never called through. It tests the
// binding only: a closed database is still bound and passes.
int CDatabaseLocal::checkBound() { return m_database || uerNoError(kgdbErrNotBound); }

// ---- The operations the engine answers as they stand

#define DATABASE_LOCAL_ENGINE_CALL(name, parameters, arguments) \
  int CDatabaseLocal::name parameters { return checkBound() && succeeded(m_database->name arguments); }
// Expands to one method per listed operation, each calling the engine method of the same name with
// the same arguments. An operation added to this list therefore needs an engine method that
// matches; one that needs its own handling is written out by hand, as close is.
IDATABASECLIENT_CATALOG_OPERATIONS(DATABASE_LOCAL_ENGINE_CALL)
#undef DATABASE_LOCAL_ENGINE_CALL

// The engine then tells its closing listeners, this catalog among them.
int CDatabaseLocal::close() { return checkBound() && succeeded(m_database->close()); }

int CDatabaseLocal::sendServerModuleMessage(const CXString& module, const CStdArray<unsigned char>& data,
                                            CStdArray<unsigned char>* reply) {
  // Filled by the engine and owned by this method from then on: once the call has succeeded, every
  // path reaches the disposal below, also when no reply is wanted or the copy fails.
  unsigned char* block = nullptr;
  if (!checkBound() || !succeeded(m_database->sendServerModuleMessage(module, data.elements, data.count, &block))) {
    return 0;
  }
  int copied = 1;
  if (reply) {
    // The engine passes back no length, so it is taken from the memory block itself. A null block
    // counts as 0 and gives an empty reply.
    const u32 size = block ? ommGetPtrSize(block) : 0;
    copied = reply->initialize(size);
    // Copies only into an array that was sized successfully: for a block of 12 bytes,
    // initialize(12) comes first and then 12 bytes are copied.
    if (copied && size) std::memcpy(reply->elements, block, size);
  }
  ommDisposePtr(block);
  return copied;
}

// The overload for IDatabaseDirect. The user is ignored, and m_tables is neither read nor filled,
// so each call goes to the engine.
int CDatabaseLocal::getTable(const CXString& name, IUserInfo*, ITable** table) {
  return checkBound() && succeeded(m_database->getTable(name, table));
}

// ---- Binding and the base object

int CDatabaseLocal::setSingleObject(IUnknown* object) {
  // The former database is let go before the new one is tried, so a failed binding leaves the
  // catalog unbound and its operations answer with error 14.
  m_database = nullptr;
  if (!interfaceOf(object, IID_IDatabase, &m_database)) {
    m_database = nullptr;
    return 0;
  }
  // An engine without an update source can still be bound; its events are then simply not relayed.
  // What is registered here and for idling below has to be undone in hasClosed.
  if (CInterfacePtr<IUpdateSource> engine = updateSourceOf(m_database)) {
    engine->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener);
    engine->registerUpdateInterface(IID_ICatalogPropertiesListener, &m_xICatalogPropertiesListener);
  }
  if (CInterfacePtr<IUpdateSource> idle = idleSource()) idle->registerUpdateInterface(IID_INotifyIdle, &m_xINotifyIdle);
  return 1;
}

int CDatabaseLocal::getSingleObject(IUnknown** object) {
  *object = m_database;
  // The caller gets a reference of its own. An unbound catalog gives null and still succeeds, so
  // callers must test the pointer.
  if (*object) (*object)->AddRef();
  return 1;
}

// ---- Persistence

int CDatabaseLocal::enginePersistence(IPersistence** persistence) {
  // The four persistence methods all start here, so they share the bound check and act on the
  // engine database. The class ID they report is therefore the engine's, not that of this wrapper.
  return checkBound() && interfaceOf(static_cast<IDatabase*>(m_database), IID_IPersistence, persistence);
}

int CDatabaseLocal::getClassID(_GUID* classID) {
  CInterfacePtr<IPersistence> persistence;
  return enginePersistence(&persistence) && succeeded(persistence->getClassID(classID));
}

int CDatabaseLocal::saveToPack(IPack** pack) {
  CInterfacePtr<IPersistence> persistence;
  return enginePersistence(&persistence) && succeeded(persistence->saveToPack(pack));
}

int CDatabaseLocal::loadFromPack(IPack* pack) {
  CInterfacePtr<IPersistence> persistence;
  return enginePersistence(&persistence) && succeeded(persistence->loadFromPack(pack));
}

int CDatabaseLocal::isMyPack(IPack* pack, int* mine) {
  CInterfacePtr<IPersistence> persistence;
  return enginePersistence(&persistence) && succeeded(persistence->isMyPack(pack, mine));
}

// ---- Tables, string lists and collections

template <class Client, class Fetch, class Wrap>
int CDatabaseLocal::cachedClient(CStdPtrMap<CXString, Client*>& cache, const CXString& name, Client** out, Fetch fetch,
                                 Wrap wrap) {
  {
    // The first lookup has a scope of its own, so that the lock is released before the engine is
    // asked.
    const CCthLockGuard<CCthRecursiveLock> guard(m_cacheLock);
    if (!guard.locked()) return 0;
    if (cache.get(name, out)) return 1;
  }
  CInterfacePtr<IUnknown> engineObject;
  // Runs unlocked, so a slow fetch of one table does not hold up threads that look for others.
  if (!checkBound() || !fetch(&engineObject)) return 0;
  const CCthLockGuard<CCthRecursiveLock> guard(m_cacheLock);
  if (!guard.locked()) return 0;
  // Looks again, as another thread may have been faster. If A and B both miss the same name and
  // both fetch it, the first to lock wraps and caches its object; the second finds that client
  // here and drops what it fetched.
  if (cache.get(name, out)) return 1;
  CInterfacePtr<Client> made;
  // Wrapping and storing happen under the lock, which keeps it to one client per name. If either
  // fails, the client is released and the out-parameter is not set here.
  if (!wrap(engineObject, &made) || !cache.put(name, made)) return 0;
  *out = made.detach();
  return 1;
}

int CDatabaseLocal::getTable(const CXString& name, ITableClient** table) {
  return cachedClient(
      m_tables, name, table,
      [&](IUnknown** engineTable) {
        // The engine writes an ITable pointer into an IUnknown slot. This relies on IUnknown being
        // the first base of ITable, so that both pointers have the same value.
        return succeeded(m_database->getTable(name, reinterpret_cast<ITable**>(engineTable)));
      },
      [](IUnknown* engineTable, ITableClient** made) {
        return newBoundObject<CTableLocal>(engineTable, IID_ITableClient, made);
      });
}

int CDatabaseLocal::getStringListTable(const CXString& name, IStringListTable** table) {
  // String lists have a map of their own, so one name can stand in both caches without a clash.
  return cachedClient(
      m_stringLists, name, table,
      [&](IUnknown** engineList) {
        return succeeded(m_database->getStringListTable(name, reinterpret_cast<IStringListTable**>(engineList)));
      },
      [](IUnknown* engineList, IStringListTable** made) {
        return newBoundObject<CStringListTableLocal>(engineList, IID_IStringListTable, made);
      });
}

int CDatabaseLocal::hasTable(const CXString& name, int* exists) {
  *exists = 0;
  {
    // Locked for the lookup only; the engine is asked after the lock is released.
    const CCthLockGuard<CCthRecursiveLock> guard(m_cacheLock);
    if (!guard.locked()) return 0;
    *exists = m_tables.contains(name);
  }
  // A cached name is answered without the engine, so a table fetched once counts as existing from
  // then on.
  if (*exists) return 1;
  if (!checkBound()) return 0;
  // Starts after the bound check, so error 14 is still recorded, while the engine's error for a
  // missing table is silenced: here that is an answer. Any failure to get the table reads as "does
  // not exist", with a result of 1.
  const CuerSilentScope silent;
  CInterfacePtr<ITable> table;
  *exists = succeeded(m_database->getTable(name, &table));
  return 1;
}

int CDatabaseLocal::createCollection(IQuery* query, ICollectionClient** collection) {
  CInterfacePtr<ICollection> engineCollection;
  // Nothing is cached: each call makes a new engine collection and a new local one around it. If
  // the wrapping fails, the smart pointer releases the engine's collection.
  return checkBound() && succeeded(m_database->createCollection(query, nullptr, nullptr, &engineCollection)) &&
         CCollectionLocal::newObject(m_database, engineCollection, collection);
}

// ---- Events and idle work

int CDatabaseLocal::hasClosed(long long, int catalogID) {
  // Undoes the three registrations of setSingleObject. They hold this object, so one left behind
  // would keep it alive after the close.
  if (CInterfacePtr<IUpdateSource> idle = idleSource())
    idle->unregisterUpdateInterface(IID_INotifyIdle, &m_xINotifyIdle);
  if (CInterfacePtr<IUpdateSource> engine = updateSourceOf(m_database)) {
    engine->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener);
    engine->unregisterUpdateInterface(IID_ICatalogPropertiesListener, &m_xICatalogPropertiesListener);
  }
  // Comes last, so listeners hear of the close when this catalog no longer listens to the engine
  // or to idle calls.
  m_closingSource.notifyHasClosed(this, catalogID);
  return 1;
}

// This and the next three handlers only relay. The engine's source argument is dropped, since
// listeners know this object and not the engine database.
int CDatabaseLocal::catalogNameChanged(long long, int catalogID, CXString name) {
  m_propertiesSource.notifyCatalogNameChanged(this, catalogID, name);
  return 1;
}

int CDatabaseLocal::catalogPropertiesChanged(long long, int catalogID) {
  m_propertiesSource.notifyCatalogPropertiesChanged(this, catalogID);
  return 1;
}

int CDatabaseLocal::catalogIsDamaged(long long, int catalogID) {
  m_propertiesSource.notifyCatalogIsDamaged(this, catalogID);
  return 1;
}

int CDatabaseLocal::catalogAccessibilityHasChanged(long long, int catalogID, int accessible) {
  // The accessibility value is passed on unchanged; nothing is stored here, so later calls do not
  // depend on it.
  m_propertiesSource.notifyCatalogAccessibilityHasChanged(this, catalogID, accessible);
  return 1;
}

int CDatabaseLocal::doIdle(int* again) {
  *again = 0;
  // An unbound catalog has no idle work: it succeeds and leaves the flag at 0.
  return !m_database || succeeded(m_database->doIdle(again));
}
