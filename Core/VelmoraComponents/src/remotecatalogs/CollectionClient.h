// CCollectionClient: the client proxy of a collection that a catalog server
// handed out for a query (CollectionServer.h serves it; the messages are
// CollectionPacks.h). It answers ICollectionClient and IDBCategories by
// sending the collection messages to the collection server's target,
// registers its own message sink with the server's listener list and turns
// the notices that the server pushes into calls of its own closing,
// collection and categories listeners.
//
// It caches the record count (refreshed by every reply and notice that
// carries one, forgotten when the category tree is reset), the table name
// and the sorting (dropped by its own sorting requests, replaced by the
// pushed sorting), so that the frequent questions need no request.
//
// The records of many IDs go in one 'GRBa' request a frame
// (ICollectionRecordBatch); a server that predates it gets one 'GRID' a
// record from its first refusal on.
//
// It closes once: by close() (which also closes the server object), by
// '!Clo' from the server, or when the connection went; later notices are
// answered with 17. The lock guards only the closed flag and the caches
// and is never held across a send or a listener call.
//
// The category operations, statistics and searches are sent as the
// category messages; the three edit checks fail without asking anybody,
// as the server decides.

#ifndef COLLECTION_CLIENT_H
#define COLLECTION_CLIENT_H

#include <atomic>
#include <functional>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdVector.h"
#include "CXString.h"
#include "CategoriesListener.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "ICollectionClient.h"
#include "ICollectionRecordBatch.h"
#include "IDBCategories.h"
#include "IGetBaseObject.h"
#include "IMessageSink.h"
#include "ITarget.h"
#include "common/ComponentCalls.h"
#include "intf_IUpdateSource.h"
#include "tables/ClientTargetList.h"

class CCollectionClient : public COrvanTarget, private CClientTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // A new proxy bound to `target` for the catalog of `catalogID`, handed
  // out with one reference. 1, or 0 with the error recorded.
  static int newObject(int catalogID, ITarget* target, ICollectionClient** out);

  explicit CCollectionClient(int catalogID);
  ~CCollectionClient() override;
  // Ends the listener registration.
  void OnFinalRelease() override;

  // Keeps the target and registers with the server's listener list; error
  // 8 without a target.
  int init(ITarget* target);

  // ---- ICollectionClient and IDBCategories: 1, or 0 with the error
  // recorded.
  ICOLLECTIONCLIENT_OPERATIONS(GDB_DECLARE_OPERATION)
  IDBCATEGORIES_EDIT_OPERATIONS(GDB_DECLARE_OPERATION)
  int getSingleObject(IUnknown** object);
  ICOLLECTIONRECORDBATCH_OPERATIONS(GDB_DECLARE_OPERATION)

  // The server's notices: 17 once closed, error 6 for unknown codes.
  tResultCode handleMessage(unsigned code, IPack* data);

  ORVAN_BEGIN_INTERFACE_PART(ICollectionClient, ICollectionClient)
  ICOLLECTIONCLIENT_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ICollectionClient)

  ORVAN_BEGIN_INTERFACE_PART(IDBCategories, IDBCategories)
  IDBCATEGORIES_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IDBCategories)

  ORVAN_BEGIN_INTERFACE_PART(ICollectionRecordBatch, ICollectionRecordBatch)
  ICOLLECTIONRECORDBATCH_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ICollectionRecordBatch)

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IGetBaseObject, IGetBaseObject)
  tResultCode getSingleObject(IUnknown** object) override;
  ORVAN_END_INTERFACE_PART(IGetBaseObject)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  GDB_DECLARE_UPDATE_SOURCE_PART()

 private:
  // Sends `code` and waits; a non-null `reply` must come back (error 8).
  int send(unsigned code, IPack* request, IPack** reply, ITarget** newTarget = nullptr);
  // A category request that `fill` completes; the new category's 'CTID'
  // into *newID when given. `sendCategoryChange` puts the category first.
  typedef std::function<int(IPack*)> tCategoryRequest;
  int sendCategory(unsigned code, const tCategoryRequest& fill, int* newID);
  int sendCategoryChange(unsigned code, int id, const tCategoryRequest& fill);
  // A search of `code` with the query's pack form (an empty pack for none)
  // and the master category when given.
  int search(unsigned code, IQuery* query, const CXString* master);
  // Sends `code` with `request` and takes the count of the reply: into the
  // cache, to the collection listeners with `notify`, into *count.
  int sendForCount(unsigned code, IPack* request, IPack** reply, int notify, unsigned* count = nullptr);
  int takeCount(IPack* reply, int notify, unsigned* count);
  int sendWithIDs(unsigned code, const CStdArray<int>& ids, IMessageSink* progressSink, unsigned* changed);
  // One 'GRBa' request and its reply read into `records`.
  int requestRecords(const int* ids, unsigned count, const CStdSet<unsigned>& fields, tBatchRecord* records,
                     unsigned* answered);
  // The field list of a record request.
  static int fieldListOf(const CStdSet<unsigned>& fields, IPack** list);
  // The record of a 'GRID' reply, or of one element of a 'GRBa' reply, that
  // must answer `id`.
  static int recordOfReply(IPack* reply, int id, IRecord** record);
  // Sends a sorting request; the next getSorting asks again.
  int sendSorting(unsigned code, IPack* request);
  // The notices.
  int sortingNotice(IPack* data);
  int itemNotice(unsigned code, IPack* data);
  int updateNotice(IPack* data);
  // A notice of the category tree; one whose keys cannot be read is
  // dropped without a listener call.
  void categoryNotice(unsigned code, IPack* data);
  // Closing for every reason, told once; 0 when it was closed before.
  int closeOnce();

  const int m_catalogID;
  // Set once the server has refused 'GRBa'.
  std::atomic<int> m_recordsOneByOne{0};
  CInterfacePtr<ITarget> m_target;
  CCthSimpleLock m_lock;
  int m_closed = 0;
  CXString m_tableName;
  unsigned m_count = 0xFFFFFFFF;
  int m_sortingValid = 0;
  int m_sortKind = 0;
  int m_sortDirection = 0;
  CStdVector<tSortFieldDescriptor> m_sortFields;
  CUpdateSourceClosing<CCollectionClient> m_closingSource;
  CUpdateSourceCollection<CCollectionClient> m_collectionSource;
  CUpdateSourceCategories<CCollectionClient> m_categoriesSource;
  static long long g_UpdateSourceList[];
};

#endif  // COLLECTION_CLIENT_H
