// CSuperCollectionServer: the server form of the collection of one table
// across the server's catalogs. The server root makes one for every 'GSuC'
// and hands its message sink out as a new target; each message reads its
// request, calls one operation of the in-process collection it derives
// from and packs the result (the codes and keys are
// SuperCollectionPacks.h). The collection's announcements go as pushes to
// the listener targets that clients register through 'STrL'.
//
// The sink has no lock of its own: the in-process collection's locks guard
// its state, and the listener list has its own.
//
// Requests that name other objects of the server by target ID ('SCad' a
// catalog's collection, 'ClII' another multi-catalog collection) reach
// only the objects of the caller's own connection, and the collection of
// 'SCad' must be one of the catalog the request names. Collection file
// names from clients ('CSSF', 'DSSF', and a saved list's file that 'Load'
// opens) must be plain file names in the collections folder.
//
// For a client before release 8.0, the sink also relays the catalog,
// table-item and layout events of each catalog it adds, until the catalog
// leaves or the sink closes (SuperCollectionRelays.cpp). Closing, also when
// the client has gone, always closes the collection; a relay that could not
// be ended makes the result a failure.

#ifndef SUPER_COLLECTION_SERVER_H
#define SUPER_COLLECTION_SERVER_H

#include <map>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IConnectionManager.h"
#include "CCthSimpleLock.h"
#include "IMessageSink.h"
#include "intf_ICatalogPropertiesListener.h"
#include "intf_ITableItemsListener.h"
#include "intf_ITableLayoutListener.h"
#include "multicatalog/SuperCollectionLocal.h"
#include "tables/ServerTargetList.h"

class CSuperCollectionServer : public CSuperCollectionLocal, public CServerTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // A collection of `tableName` across the catalogs, handed out as its
  // message sink with one reference. 1, or 0 with the error recorded.
  static int newObject(const CXString& tableName, IMessageSink** sink);

  CSuperCollectionServer();
  ~CSuperCollectionServer() override;

  // 0, or 0x80000008 with the error recorded (42 for an unknown code).
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                            IUnknown** created);

  // The announcements, as pushes to the listener targets.
  void notifyCollectionItemAdded(int catalogID, int recordID, int index) override;
  void notifyCollectionItemUpdated(int catalogID, int recordID, int oldIndex, int newIndex, int moved,
                                   const CStdSet<_GUID>& fields) override;
  void notifyCollectionItemDeleted(int catalogID, int recordID, int index) override;
  void notifyCollectionContentChanged(unsigned int count) override;
  void notifyCollectionSortingChanged(int mode, int direction, const CStdVector<tSortFieldDescriptor>& fields) override;
  void notifyHasClosed() override;

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                            IUnknown** created) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  // The relayed events (SuperCollectionRelays.cpp): 0 once the push was
  // made, 0x80000008 when it could not be.
  ORVAN_BEGIN_INTERFACE_PART(ICatalogPropertiesListener, ICatalogPropertiesListener)
  tResultCode catalogNameChanged(long long source, int32 catalog, CXString name) override;
  tResultCode catalogPropertiesChanged(long long source, int32 catalog) override;
  tResultCode catalogIsDamaged(long long source, int32 catalog) override;
  tResultCode catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) override;
  ORVAN_END_INTERFACE_PART(ICatalogPropertiesListener)

  ORVAN_BEGIN_INTERFACE_PART(ITableItemsListener, ITableItemsListener)
  tResultCode tableItemAdded(long long source, int32 catalog, int32 recordID) override;
  tResultCode tableItemUpdated(long long source, int32 catalog, int32 recordID,
                               const CStdSet<_GUID>& changedFields) override;
  tResultCode tableItemDeleted(long long source, int32 catalog, int32 recordID) override;
  ORVAN_END_INTERFACE_PART(ITableItemsListener)

  ORVAN_BEGIN_INTERFACE_PART(ITableLayoutListener, ITableLayoutListener)
  tResultCode fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field,
                         unsigned fieldNumber) override;
  tResultCode fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber) override;
  tResultCode fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber) override;
  ORVAN_END_INTERFACE_PART(ITableLayoutListener)

 private:
  // What a handler is given of a message.
  struct tMessage {
    IPack* request;
    ITarget* caller;
    IPack** reply;
    IUnknown** created;
  };
  // Each handler returns 1, or 0 with the error recorded.
  typedef int (CSuperCollectionServer::*tHandler)(const tMessage& message);
  // The handler of `code`; null for a code outside the message table.
  static tHandler handlerOf(unsigned code);

  // ---- Membership, counts, searches and sorting
  // (SuperCollectionServerMessages.cpp).
  int serveAddCatalog(const tMessage& message);
  int serveRemoveCatalog(const tMessage& message);
  int serveMakeEmptySink(const tMessage& message);
  int serveCloneItems(const tMessage& message);
  int serveAcknowledge(const tMessage& message);
  int serveSetFlag(const tMessage& message);
  int serveGetFlag(const tMessage& message);
  int serveIsSuper(const tMessage& message);
  int serveHasMoreFields(const tMessage& message);
  int serveCount(const tMessage& message);
  int serveCountTotal(const tMessage& message);
  int serveFindAll(const tMessage& message);
  int serveFind(const tMessage& message);
  int serveFilter(const tMessage& message);
  int serveSetSorting(const tMessage& message);
  int serveGetSorting(const tMessage& message);
  int serveSetDirection(const tMessage& message);
  int serveGetDirection(const tMessage& message);
  int serveSetFreesorted(const tMessage& message);
  // The one field of an older client's request, in the collection's
  // current direction.
  int oneFieldOf(IPack* request, CStdVector<tSortFieldDescriptor>* fields);
  // A reply of 'Kcnt' and 'CCnt', both the count.
  int replyCount(IPack** reply);
  // The sink of `targetID`, when it is one of this sink's own connection.
  int sinkOfOwnTarget(int targetID, IMessageSink** sink);
  // The engine collection of the collection server `targetID` of this
  // connection, when it is one of catalog `catalogID` (else error 6).
  int collectionOfCatalog(int targetID, int catalogID, ICollection** collection);
  int connectionManager(IConnectionManager** manager);
  // Every item of the catalog goes, for a collection that starts empty.
  int emptyCatalog(ICollection* collection);

  // ---- Items, field information, field values and statistics
  // (SuperCollectionServerItems.cpp).
  int serveGetIdentifiers(const tMessage& message);
  int serveGetPosition(const tMessage& message);
  int serveAddItem(const tMessage& message);
  int serveAddItems(const tMessage& message);
  int serveRemoveItem(const tMessage& message);
  int serveRemoveItems(const tMessage& message);
  int serveMoveItem(const tMessage& message);
  int serveCountFields(const tMessage& message);
  int serveFieldAtIndex(const tMessage& message);
  int serveFieldType(const tMessage& message);
  int serveFieldSortable(const tMessage& message);
  int serveFieldName(const tMessage& message);
  int serveFieldDescriptions(const tMessage& message);
  int serveGetFieldValues(const tMessage& message);
  int serveDailyStatistics(const tMessage& message);
  int serveFieldsWithStatistics(const tMessage& message);
  int serveFieldStatistics(const tMessage& message);
  // The field information of the request's 'Kfid', into a new reply.
  int fieldInfoOf(const tMessage& message, unsigned* type, unsigned* flags, CXString* name);
  // A reply of 'Kidx' `index` and 'CCnt'.
  int replyIndex(int index, IPack** reply);

  // ---- Saved lists and collection files (SuperCollectionServerFiles.cpp).
  int serveSave(const tMessage& message);
  int serveLoad(const tMessage& message);
  int serveLoadForServer(const tMessage& message);
  int serveWriteCollectionFile(const tMessage& message);
  int serveDeleteCollectionFile(const tMessage& message);

  // ---- Catalog event relays (SuperCollectionRelays.cpp), each 1, or 0
  // with the error recorded.
  // The sink's listener parts on the catalog's table of the collection's
  // table and on its database; a registration that fails undoes the others.
  int registerUpdateInterfaces(int catalogID, IDatabase* database);
  // Ends the catalog's relay; a catalog without one has nothing to end.
  int unregisterUpdateInterfaces(int catalogID);
  // Ends every relay, trying all; 0 when one could not be ended.
  int unregisterAllUpdateInterfaces();
  // Ends every relay, then closes the collection whatever came of that.
  int closeWithRelays();
  // A relay push of `code` for the catalog, whose pack `fill` completes.
  template <class Fill>
  tResultCode pushRelay(unsigned code, int catalogID, Fill fill);

  // `code` with `pack` to every listener target, which are not waited for.
  void push(unsigned code, IPack* pack);
  // An item push: catalog, record, position and the count.
  void pushItem(unsigned code, int catalogID, int recordID, int index);

  CXString m_tableName;
  CInterfacePtr<IConnectionMgrServices> m_services;
  // Set by 'sflg' for good: catalogs that 'SCad' adds are emptied first.
  int m_collectionFlag = 0;
  // The catalogs whose events are relayed, with what the relay listens to.
  struct tRelay {
    CInterfacePtr<IDatabase> database;
    CInterfacePtr<ITable> table;
  };
  CCthSimpleLock m_relaysLock;
  std::map<int, tRelay> m_relays;
};

#endif  // SUPER_COLLECTION_SERVER_H
