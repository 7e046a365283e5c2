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
// Not served yet: the item operations, field information, field values,
// statistics, saved lists and collection files, copying another sink and
// the record-filter search; their codes fail with kcomNotImplemented
// (0x80000001). Nor are the catalog event relays of clients before 8.0.

#ifndef SUPER_COLLECTION_SERVER_H
#define SUPER_COLLECTION_SERVER_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IConnectionManager.h"
#include "IMessageSink.h"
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

 private:
  // ---- The message table (SuperCollectionServerMessages.cpp). Each
  // handler returns 1, or 0 with the error recorded.
  int dispatch(unsigned code, IPack* request, ITarget* caller, IPack** reply);
  int addCatalog(IPack* request, IPack** reply);
  int removeCatalog(IPack* request, IPack** reply);
  int getIdentifiers(IPack* request, IPack** reply);
  int find(IPack* request, IPack** reply);
  int setSorting(IPack* request, ITarget* caller, IPack** reply);
  // The one field of an older client's request, in the collection's
  // current direction.
  int oneFieldOf(IPack* request, CStdVector<tSortFieldDescriptor>* fields);
  int setDirection(IPack* request);
  int getSorting(IPack** reply);
  int getDirection(IPack** reply);
  // A reply of 'Kcnt' and 'CCnt', both the count.
  int replyCount(IPack** reply);
  // The engine collection behind the collection sink `targetID` of this
  // connection.
  int collectionOfTarget(int targetID, ICollection** collection);
  int connectionManager(IConnectionManager** manager);
  // Every item of the catalog goes, for a collection that starts empty.
  int emptyCatalog(ICollection* collection);

  // `code` with `pack` to every listener target, which are not waited for.
  void push(unsigned code, IPack* pack);
  // An item push: catalog, record, position and the count.
  void pushItem(unsigned code, int catalogID, int recordID, int index);

  CXString m_tableName;
  CInterfacePtr<IConnectionMgrServices> m_services;
  // Set by 'sflg' for good: catalogs that 'SCad' adds are emptied first.
  int m_collectionFlag = 0;
};

#endif  // SUPER_COLLECTION_SERVER_H
