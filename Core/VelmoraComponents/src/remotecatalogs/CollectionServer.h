// CCollectionServer: the server object of one collection (result set) that
// a client made on a published catalog; the catalog server object hands
// its message sink out for 'NCOL', and 'CLON' hands out a copy. Each
// message becomes one operation of the engine collection and a reply pack
// (the codes and keys are CollectionPacks.h); the engine collection's
// events go to the listener targets that the client registered.
//
// States: created (no engine collection: every message records error 14
// and fails), open (attached and listening), closed (for good: every
// message answers 17 so that the transport frees the target). 'CLOS' and
// the peer-gone code close it; so does the engine collection closing on
// its own, which the targets then hear as '!Clo'.
//
// Each open collection server counts as one collection of the login that
// made it (LoginHold.h): past the login's bound no collection is made, and
// closing gives the count back.
//
// The requests run under the read side of the lock, side by side; closing
// takes the write side, so it waits for the running requests. Listener-list
// commands run outside the lock, and the engine's events take no lock: they
// often come on a thread that is inside a request of this server.
//
// A collection of the categories also serves the category operations, the
// category tree, searches and statistics (CollectionServerCategories.cpp).

#ifndef COLLECTION_SERVER_H
#define COLLECTION_SERVER_H

#include <atomic>
#include <functional>
#include <initializer_list>
#include <utility>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "ICollection.h"
#include "ICollectionServer.h"
#include "IDBCategories.h"
#include "IDatabase.h"
#include "IGetBaseObject.h"
#include "IIDList.h"
#include "IMessageSink.h"
#include "IQuery.h"
#include "ISetBaseObject.h"
#include "ITable.h"
#include "common/ComponentCalls.h"
#include "common/GdbReadWriteLock.h"
#include "common/LoginHold.h"
#include "intf_ICategoriesListener.h"
#include "intf_IClosingListener.h"
#include "intf_ICollectionListener.h"
#include "tables/ServerTargetList.h"

class CDatabaseServer;
class IRecord;
class CTableTransactions;

class CCollectionServer : public COrvanTarget, public CServerTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // Makes the engine collection (`make`, 1 or 0 with the error recorded)
  // once the calling login may hold one more collection, and a collection
  // server of a catalog's table over it, handed out as its message sink
  // with one reference. 1, or 0 with the error recorded (520 past the
  // login's bound).
  typedef std::function<int(ICollection** collection)> tMakeCollection;
  static int newObject(CDatabaseServer* catalogServer, const CXString& tableName, const tMakeCollection& make,
                       IMessageSink** sink);

  CCollectionServer();
  ~CCollectionServer() override;
  void OnFinalRelease() override;

  // Keeps the catalog server and the table and takes the catalog's engine
  // database. 1, or 0 with the error recorded.
  int initialize(CDatabaseServer* catalogServer, const CXString& tableName);
  // Attaches the engine collection and listens to it: error 6 for none, 75
  // when attached before or closed.
  int setSingleObject(IUnknown* collection);
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                            IUnknown** created);
  // Closes the targets and the engine collection and lets go of them; 0 or
  // the engine's failure. Under the write lock.
  tResultCode close();

  // The engine collection's events.
  int hasClosed(long long source, int catalogID);
  int collectionItemAdded(long long source, int catalogID, int recordID, int position);
  int collectionItemUpdated(long long source, int catalogID, int recordID, int oldPosition, int newPosition,
                            int moved, const CStdSet<_GUID>& changedFields);
  int collectionItemDeleted(long long source, int catalogID, int recordID, int position);
  int collectionContentChanged(long long source, int catalogID, int count);
  int collectionSortingChanged(long long source, int catalogID, int kind, int direction,
                               const CStdVector<tSortFieldDescriptor>& fields);
  // The category tree's events (CollectionServerCategories.cpp).
  int categoryAdded(long long source, int catalogID, int parentID, int categoryID, unsigned type,
                    const CXString& name);
  int relatedCategoryAdded(long long source, int catalogID, int parentID, int referencedID, int categoryID,
                           const CXString& name);
  int categoryDeleted(long long source, int catalogID, int categoryID);
  int categoryChangedParent(long long source, int catalogID, int categoryID, int parentID);
  int categoryChangedType(long long source, int catalogID, int categoryID, unsigned type);
  int categoryChangedToRelated(long long source, int catalogID, int categoryID, int referencedID);
  int categoryRenamed(long long source, int catalogID, int categoryID, const CXString& name);
  int categoryTreeReset(long long source, int catalogID);
  int recordAssignmentChanged(long long source, int catalogID, const CStdSet<int>& categoryIDs);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                            IUnknown** created) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)
  GDB_DECLARE_SET_BASE_OBJECT_PART()
  ORVAN_BEGIN_INTERFACE_PART(IGetBaseObject, IGetBaseObject)
  tResultCode getSingleObject(IUnknown** object) override;
  ORVAN_END_INTERFACE_PART(IGetBaseObject)
  ORVAN_BEGIN_INTERFACE_PART(ICollectionServer, ICollectionServer)
  tResultCode getDatabase(IDatabase** database) override;
  tResultCode getCollection(ICollection** collection) override;
  ORVAN_END_INTERFACE_PART(ICollectionServer)
  GDB_DECLARE_CLOSING_LISTENER_PART()
  ORVAN_BEGIN_INTERFACE_PART(ICollectionListener, ICollectionListener)
  tResultCode collectionItemAdded(long long source, int32 catalogID, int32 recordID, int32 position) override;
  tResultCode collectionItemUpdated(long long source, int32 catalogID, int32 recordID, int32 oldPosition,
                                    int32 newPosition, int32 moved, const CStdSet<_GUID>& changedFields) override;
  tResultCode collectionItemDeleted(long long source, int32 catalogID, int32 recordID, int32 position) override;
  tResultCode collectionContentChanged(long long source, int32 catalogID, int32 count) override;
  tResultCode collectionSortingChanged(long long source, int32 catalogID, int32 kind, int32 direction,
                                       const CStdVector<tSortFieldDescriptor>& fields) override;
  tResultCode collectionCatalogAdded(long long source, int32 catalogID) override;
  tResultCode collectionCatalogRemoved(long long source, int32 catalogID) override;
  ORVAN_END_INTERFACE_PART(ICollectionListener)
  ORVAN_BEGIN_INTERFACE_PART(ICategoriesListener, ICategoriesListener)
  tResultCode categoryAdded(long long source, int32 catalogID, int32 parentID, int32 categoryID, unsigned type,
                            const CXString& name) override;
  tResultCode relatedCategoryAdded(long long source, int32 catalogID, int32 parentID, int32 referencedID,
                                   int32 categoryID, const CXString& name) override;
  tResultCode categoryDeleted(long long source, int32 catalogID, int32 categoryID) override;
  tResultCode categoryChangedParent(long long source, int32 catalogID, int32 categoryID, int32 parentID) override;
  tResultCode categoryChangedType(long long source, int32 catalogID, int32 categoryID, unsigned type) override;
  tResultCode categoryChangedToRelated(long long source, int32 catalogID, int32 categoryID,
                                       int32 referencedID) override;
  tResultCode categoryRenamed(long long source, int32 catalogID, int32 categoryID, const CXString& name) override;
  tResultCode categoryTreeReset(long long source, int32 catalogID) override;
  tResultCode recordAssignmentChanged(long long source, int32 catalogID, const CStdSet<int32>& categoryIDs) override;
  ORVAN_END_INTERFACE_PART(ICategoriesListener)

 private:
  // ---- The message table (CollectionServerMessages.cpp). Each handler
  // returns 1, or 0 with the error recorded.
  int dispatch(unsigned code, IPack* request, ITarget* caller, IPack** reply, IUnknown** created);
  // Open and attached: error 14 before attaching, 63 once closed.
  int isServing() const;
  int replyCount(IPack** reply);
  int query(unsigned code, IPack* request, IPack** reply);
  int filter(unsigned code, IPack* request, IPack** reply);
  int hasRecord(IPack* request, IPack** reply);
  int getIDs(IPack* request, IPack** reply);
  int getRecord(IPack* request, IPack** reply);
  int getRecords(IPack* request, IPack** reply);
  // The field list of a record request ('FIDL'; null without one).
  int fieldListOf(IPack* request, IIDList** fields);
  // The catalog's ID when the collection is one of the records, whose
  // reads lose the categories the user may not see; -1 otherwise.
  int recordsCatalogID(int* catalogID);
  // A record as 'GRID' answers it: its pack form with 'TCID'.
  int recordPackOf(IRecord* record, int catalogID, IPack** pack);
  int addRecord(IPack* request, IPack** reply);
  int addOrRemoveRecords(unsigned code, IPack* request, ITarget* caller, IPack** reply);
  int removeRecords(IPack* request, IPack** reply);
  int moveRecord(unsigned code, IPack* request, IPack** reply);
  int getRecordPosition(IPack* request, IPack** reply);
  int getTableName(IPack** reply);
  int setSorting(IPack* request);
  int setDirection(IPack* request);
  int getSorting(IPack** reply);
  int logUsage(IPack* request);
  int clone(IUnknown** created);
  // ---- The category messages (CollectionServerCategories.cpp).
  static int isCategoryCode(unsigned code);
  int categoryMessage(unsigned code, IPack* request, IPack** reply);
  // One of the category operations: the request read, approved by the
  // table's transaction plug-ins, checked against the user's rights, then
  // the engine's change; the plug-ins hear of its end in every case.
  int categoryOperation(unsigned code, IPack* request, IPack** reply);
  // `check` (a tCategoryCheck) of the category `id` and the parent.
  int categoryChecked(int check, int id, int parent);
  // The transaction plug-ins of a collection of the categories; none for
  // other tables.
  int categoryTransactions(CTableTransactions** transactions);
  int findCategoryIDs(IPack* request, IPack** reply);
  int categoryStatistics(IPack* request, IPack** reply);
  // The user's two permission queries of the records, asked of the catalog
  // server once and kept; a failed fetch is tried again by the next caller.
  int permissionQueries(IQuery** first, IQuery** second);
  // `pack` with 'NCNT' (and with `alsoAsCount` 'CONT') the collection's
  // count after an operation.
  int putNewCount(IPack* pack, int alsoAsCount);
  // The field properties of the collection's table, for the field IDs of
  // older clients.
  int fieldPropertiesOf(IFieldProperties** properties);

  // `code` with 'TCID', 'TIDX' and the count to every target.
  int notifyItem(unsigned code, int recordID, int position);
  // `code` with the category keys and values `items` (and 'CTNM' = `name`
  // when given) to every target.
  int notifyCategory(unsigned code, std::initializer_list<std::pair<u32, int>> items, const CXString* name);
  int registerWithCollection(int registering);
  // Lets go of the engine collection, the categories and the catalog, and
  // gives the login its collection back.
  void releaseMembers();

  CInterfacePtr<CDatabaseServer> m_catalogServer;
  CInterfacePtr<ICollection> m_collection;
  CXString m_tableName;
  CInterfacePtr<IDBCategories> m_categories;
  CInterfacePtr<IDatabase> m_database;
  // Read without the lock by the frame and the engine's events.
  std::atomic<int> m_closed{0};
  CGdbReadWriteLock m_lock;
  // Guards the permission queries, so that concurrent first statistics
  // requests fetch them once.
  CCthSimpleLock m_queriesLock;
  CInterfacePtr<IQuery> m_firstQuery;
  CInterfacePtr<IQuery> m_secondQuery;
  int m_queriesFetched = 0;
  CLoginHold m_loginHold;
};

#endif  // COLLECTION_SERVER_H
