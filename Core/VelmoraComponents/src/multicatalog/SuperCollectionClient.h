// CSuperCollectionClient: the client proxy of a collection across catalogs
// that a catalog server hands out for 'GSuC' (SuperCollectionServer.h
// serves it; the messages are SuperCollectionPacks.h). Each operation of
// ISuperCollectionClient becomes one message to the server sink; the proxy
// registers its own message sink with the sink's listener list and turns
// the pushes into calls of its collection and closing listeners.
//
// It caches the sorting (its own sorting requests drop it, the sorting
// push replaces it, a sorting that cannot be read whole leaves it to be
// asked again), so that the frequent question needs no message; the item
// count is asked of the server each time (see countItems). The lock guards
// only the closed flag and the cache and is never held across a send or a
// listener call.
//
// The item operations, field values, statistics and saved lists are in
// SuperCollectionClientItems.cpp.
//
// It closes once: by close() (which also closes the server sink), by
// '!Clo' from the server, or when the connection went; later pushes are
// answered with 17.

#ifndef SUPER_COLLECTION_CLIENT_H
#define SUPER_COLLECTION_CLIENT_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdVector.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "IGetBaseObject.h"
#include "IMessageSink.h"
#include "ISuperCollectionClient.h"
#include "ITarget.h"
#include "common/ComponentCalls.h"
#include "intf_IUpdateSource.h"
#include "tables/ClientTargetList.h"

// The operations the proxy sends, X(name, parameters, arguments).
#define SUPER_COLLECTION_PROXY_OPERATIONS(X)                                                                         \
  X(close, (), ())                                                                                                   \
  X(addCatalog, (IDatabaseClient * catalog, ICollectionClient * collection), (catalog, collection))                  \
  X(removeCatalog, (int catalogID), (catalogID))                                                                     \
  X(countItems, (unsigned int* count), (count))                                                                      \
  X(getItemIdentifiers, (unsigned int start, unsigned int count, CStdVector<tItemIdentifier>* identifiers),          \
    (start, count, identifiers))                                                                                     \
  X(setSortDirection, (int direction), (direction))                                                                  \
  X(setSorting, (const _GUID& field, IProgress* progress), (field, progress))                                        \
  X(setFreesorted, (), ())                                                                                           \
  X(getSorting, (int* mode, _GUID* field, int* direction), (mode, field, direction))                                 \
  X(setSorting, (const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress), (fields, progress))           \
  X(getSorting, (int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields), (mode, direction, fields))    \
  X(find, (const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine), (queries, combine))                      \
  X(findAll, (), ())                                                                                                 \
  X(save, (const CXString& name, int shared, unsigned int flags, IPack** setPack), (name, shared, flags, setPack))   \
  X(load, (const CXString& name), (name))                                                                            \
  X(moveItem, (unsigned int from, unsigned int to), (from, to))                                                      \
  X(addItem, (int catalogID, int itemID, unsigned int* position), (catalogID, itemID, position))                     \
  X(addItems, (CStdVector<tItemIdentifier> & identifiers, IProgress * progress), (identifiers, progress))            \
  X(removeItem, (int catalogID, int itemID, int* position), (catalogID, itemID, position))                           \
  X(removeItems, (const CStdVector<tItemIdentifier>& identifiers), (identifiers))                                    \
  X(cloneItemIDs, (ISuperCollectionClient * source), (source))                                                       \
  X(getItemFieldValues, (CStdVector<tItemIdentifier> * identifiers, const CStdSet<_GUID>& fields, IPack** values),   \
    (identifiers, fields, values))                                                                                   \
  X(getDailyStatistics, (const _GUID& field, unsigned int start, unsigned int* counts, unsigned int dayCount),       \
    (field, start, counts, dayCount))                                                                                \
  X(getItemFieldsWithStatistics,                                                                                     \
    (const CStdSet<_GUID>& fields, const CXString& locale, CStdPtrVector<IPack*>* ranges), (fields, locale, ranges)) \
  X(getItemFieldStatistics, (IPack * range, CStdPtrVector<IPack*> * ranges), (range, ranges))                        \
  X(find,                                                                                                            \
    (const CXString& sourceTable, const CStdVector<tItemIdentifier>& sourceItems, const CXString& recordFilterName,  \
     const CStdPtrMap<int, IQuery*>& queries),                                                                       \
    (sourceTable, sourceItems, recordFilterName, queries))

class CSuperCollectionClient : public COrvanTarget, private CClientTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // A new proxy bound to `target`, handed out with one reference. 1, or 0
  // with the error recorded.
  static int newObject(ITarget* target, ISuperCollectionClient** out);

  CSuperCollectionClient();
  ~CSuperCollectionClient() override;
  // Ends the listener registration.
  void OnFinalRelease() override;

  // Keeps the target and registers with the sink's listener list; error 75
  // without a target.
  int initMessageClient(ITarget* target);

  // ---- ISuperCollectionClient: 1, or 0 with the error recorded; error 9
  // before a target was given.
  SUPER_COLLECTION_PROXY_OPERATIONS(GDB_DECLARE_OPERATION)
  int getSingleObject(IUnknown** object);

  // The server's pushes: 17 once closed; codes it does not know are
  // ignored.
  tResultCode handleMessage(unsigned code, IPack* data);

#define SUPER_COLLECTION_CLIENT_DECLARE_SLOT(name, parameters) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ISuperCollectionClient, ISuperCollectionClient)
  SUPER_COLLECTION_CLIENT_SLOTS(SUPER_COLLECTION_CLIENT_DECLARE_SLOT)
  ORVAN_END_INTERFACE_PART(ISuperCollectionClient)
#undef SUPER_COLLECTION_CLIENT_DECLARE_SLOT

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  GDB_DECLARE_UPDATE_SOURCE_PART()

  ORVAN_BEGIN_INTERFACE_PART(IGetBaseObject, IGetBaseObject)
  tResultCode getSingleObject(IUnknown** object) override;
  ORVAN_END_INTERFACE_PART(IGetBaseObject)

 private:
  // Error 9 before a target was given.
  int bound() const;
  // The ID under which the server knows the object behind another proxy
  // (a collection's or a multi-catalog collection's) on this connection.
  static int peerTargetIDOf(IUnknown* proxy, int* targetID);
  // Sends `code` and waits, as a long task with `longTask`; a non-null
  // `reply` must come back (error 8).
  int send(unsigned code, IPack* request, IPack** reply, IMessageSink* progressSink = nullptr, int longTask = 0);
  // The same with the caller's progress (may be null) through a progress
  // client of its own.
  int sendWithProgress(unsigned code, IPack* request, IPack** reply, IProgress* progress, int longTask);
  // A request of the item's 'Kcid' and 'Krid', whose reply's 'Kidx' goes
  // to *position when asked and whose 'CCnt' must be there.
  int sendForPosition(unsigned code, int catalogID, int recordID, int* position);
  // A request of `items` as identifier pairs under `key`, for the count.
  int sendItems(unsigned code, const CStdVector<tItemIdentifier>& items, IProgress* progress);
  // The packs of a reply's list appended to `results`, in order.
  static int appendListOf(IPack* reply, CStdPtrVector<IPack*>* results);
  // Sends `code` and hands the reply's 'CCnt' to the collection listeners
  // with `notify` and into *count when given.
  int sendForCount(unsigned code, IPack* request, int notify = 0, unsigned* count = nullptr);
  int takeCount(IPack* reply, int notify, unsigned* count);
  // A sorting request; the next getSorting asks again.
  int sendSorting(unsigned code, IPack* request, IProgress* progress);
  // Reads the sorting pack into the cache and marks it valid. A pack
  // without its items changes nothing; a field list that cannot be read
  // whole leaves the cache to be asked again.
  int cacheSorting(IPack* sorting, int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields);
  // The pushes.
  int itemPush(unsigned code, IPack* data);
  int updatePush(IPack* data);
  int sortingPush(IPack* data);
  // Closing for every reason, told once; 0 when it was closed before.
  int closeOnce();

  CInterfacePtr<ITarget> m_target;
  CCthSimpleLock m_lock;
  int m_closed = 0;
  int m_sortingValid = 0;
  int m_sortMode = 0;
  int m_sortDirection = 0;
  CStdVector<tSortFieldDescriptor> m_sortFields;
  CUpdateSourceCollection<CSuperCollectionClient> m_collectionSource;
  CUpdateSourceClosing<CSuperCollectionClient> m_closingSource;
  static long long g_UpdateSourceList[];
};

#endif  // SUPER_COLLECTION_CLIENT_H
