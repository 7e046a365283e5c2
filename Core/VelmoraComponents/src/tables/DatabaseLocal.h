// CDatabaseLocal: a catalog opened in the caller's own process, made by
// class ID (CLSID_CDatabaseLocal, "Orvan.gdb.DatabaseLocal.1") or directly,
// then bound to its engine database with ISetBaseObject::setSingleObject.
// It answers IDatabaseClient as the client of a served catalog does, every
// operation going straight to the engine in the caller's thread; before it
// is bound they fail with error 14.
//
// It keeps one local table (TableLocal.h) and one local string-list table
// (StringListTableLocal.h) per table name, compared exactly, for its whole
// life, also after they closed; only these two caches are locked, and a
// table fetched from the engine outside the lock is cached once however
// many threads ask at once. Engine events reach its own catalog-properties
// listeners synchronously with the local catalog as the source. It adds no
// checks and passes no user of its own.
//
// Bound, it is a closing and catalog-properties listener of its engine
// database and an idle handler of the process's connection manager, which
// hold it alive while the database is open: releasing it does not close
// the catalog, close() does. When the engine database closes, those
// registrations end and its closing listeners are told once; the database
// stays bound and the caches stay filled.

#ifndef DATABASE_LOCAL_H
#define DATABASE_LOCAL_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CStdPtrMap.h"
#include "CXString.h"
#include "CatalogPropertiesListener.h"
#include "ClosingListener.h"
#include "common/ComponentCalls.h"
#include "tables/GDBObject.h"
#include "IDatabaseClient.h"
#include "IDatabaseDirect.h"
#include "IGetBaseObject.h"
#include "IPersistence.h"
#include "ISetBaseObject.h"
#include "IStringListTable.h"
#include "ITableClient.h"
#include "intf_INotifyIdle.h"
#include "intf_IUpdateSource.h"

class IDatabase;

class CDatabaseLocal : public COrvanTarget, private virtual CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CDatabaseLocal)
 public:
  CDatabaseLocal();
  ~CDatabaseLocal() override;

  // ---- IDatabaseClient: 1 on success, 0 with the error on the thread.
  IDATABASECLIENT_OPERATIONS(GDB_DECLARE_OPERATION)

  // ---- IDatabaseDirect: the engine's own table; nothing is cached.
  int getTable(const CXString& name, IUserInfo* user, ITable** table);

  // ---- Binding. Fails when `object` is no engine database.
  int setSingleObject(IUnknown* object);
  // The bound engine database, or null; always 1.
  int getSingleObject(IUnknown** object);

  // ---- IPersistence: the engine database's own.
  int getClassID(_GUID* classID);
  int saveToPack(IPack** pack);
  int loadFromPack(IPack* pack);
  int isMyPack(IPack* pack, int* mine);

  // ---- The engine database's events and the idle handler.
  int hasClosed(long long source, int catalogID);
  int catalogNameChanged(long long source, int catalogID, CXString name);
  int catalogPropertiesChanged(long long source, int catalogID);
  int catalogIsDamaged(long long source, int catalogID);
  int catalogAccessibilityHasChanged(long long source, int catalogID, int accessible);
  int doIdle(int* again);

  ORVAN_BEGIN_INTERFACE_PART(IDatabaseClient, IDatabaseClient)
  IDATABASECLIENT_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IDatabaseClient)

  ORVAN_BEGIN_INTERFACE_PART(IDatabaseDirect, IDatabaseDirect)
  tResultCode getTable(const CXString& name, IUserInfo* user, ITable** table) override;
  ORVAN_END_INTERFACE_PART(IDatabaseDirect)

  GDB_DECLARE_SET_BASE_OBJECT_PART()

  ORVAN_BEGIN_INTERFACE_PART(IGetBaseObject, IGetBaseObject)
  tResultCode getSingleObject(IUnknown** object) override;
  ORVAN_END_INTERFACE_PART(IGetBaseObject)

  ORVAN_BEGIN_INTERFACE_PART(IPersistence, IPersistence)
  tResultCode getClassID(_GUID* classID) override;
  tResultCode saveToPack(IPack** pack) override;
  tResultCode loadFromPack(IPack* pack) override;
  tResultCode isMyPack(IPack* pack, int* mine) override;
  ORVAN_END_INTERFACE_PART(IPersistence)

  GDB_DECLARE_CLOSING_LISTENER_PART()

  ORVAN_BEGIN_INTERFACE_PART(ICatalogPropertiesListener, ICatalogPropertiesListener)
  tResultCode catalogNameChanged(long long source, int32 catalogID, CXString name) override;
  tResultCode catalogPropertiesChanged(long long source, int32 catalogID) override;
  tResultCode catalogIsDamaged(long long source, int32 catalogID) override;
  tResultCode catalogAccessibilityHasChanged(long long source, int32 catalogID, int32 accessible) override;
  ORVAN_END_INTERFACE_PART(ICatalogPropertiesListener)

  ORVAN_BEGIN_INTERFACE_PART(INotifyIdle, INotifyIdle)
  tResultCode doIdle(int* again) override;
  ORVAN_END_INTERFACE_PART(INotifyIdle)

  GDB_DECLARE_UPDATE_SOURCE_PART()

 private:
  // The engine database, or error 14 before binding.
  int checkBound();
  // The engine database's own persistence (0 without one).
  int enginePersistence(IPersistence** persistence);
  // The cached client of `name` in `cache`, made from the engine's object by
  // `fetch` and wrapped by `wrap` when the cache lacks it.
  template <class Client, class Fetch, class Wrap>
  int cachedClient(CStdPtrMap<CXString, Client*>& cache, const CXString& name, Client** out, Fetch fetch, Wrap wrap);

  CCthRecursiveLock m_cacheLock;
  CInterfacePtr<IDatabase> m_database;
  CStdPtrMap<CXString, ITableClient*> m_tables;
  CStdPtrMap<CXString, IStringListTable*> m_stringLists;
  CUpdateSourceClosing<CDatabaseLocal> m_closingSource;
  CUpdateSourceCatalogProperties<CDatabaseLocal> m_propertiesSource;
  static long long g_UpdateSourceList[];
};

#endif  // DATABASE_LOCAL_H
