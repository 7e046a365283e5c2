// CCollectionLocal: a record set of a catalog opened in the caller's
// process, over an engine collection (CCollectionLocal::newObject, which
// the local catalog calls after the engine made the collection). It answers
// ICollectionClient and IDBCategories as the client of a served catalog's
// collection does, every operation going to the engine collection in the
// caller's thread, and relays the engine collection's events to its own
// listeners synchronously, with itself as the source and the catalog ID as
// the engine gives it. It keeps no cache and no lock of its own.
//
// Unlike a served collection: category statistics ignore the user's
// permission queries, records keep every category assignment,
// getRecordIDs appends to the caller's vector, the three edit checks fail
// without asking anybody, and close() tells the closing listeners the
// database's ID. After close(), and after the engine collection closed with
// its catalog, it is no longer a listener of the engine collection, so later
// engine events reach nobody. Listeners register on
// its closing, collection and categories channels; another interface ID
// fails, as with a served collection's client.

#ifndef COLLECTION_LOCAL_H
#define COLLECTION_LOCAL_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CategoriesListener.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "common/ComponentCalls.h"
#include "tables/GDBObject.h"
#include "ICollectionClient.h"
#include "ICollectionRecordBatch.h"
#include "IDBCategories.h"
#include "IGetBaseObject.h"
#include "ISetBaseObject.h"
#include "intf_IUpdateSource.h"

class IDatabase;
class IIDList;

// clang-format off
// The engine collection's events, relayed as X(event, notify, parameters,
// arguments of notify after the source).
#define COLLECTION_LOCAL_COLLECTION_EVENTS(X)                                                                    \
  X(collectionItemAdded, notifyCollectionItemAdded, (long long, int32 catalog, int32 recordID, int32 position),   \
    (catalog, recordID, position))                                                                               \
  X(collectionItemUpdated, notifyCollectionItemUpdated,                                                          \
    (long long, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition, int32 moved,                \
     const CStdSet<_GUID>& changedFields), (catalog, recordID, oldPosition, newPosition, moved, changedFields))   \
  X(collectionItemDeleted, notifyCollectionItemDeleted, (long long, int32 catalog, int32 recordID, int32 position), \
    (catalog, recordID, position))                                                                               \
  X(collectionContentChanged, notifyCollectionContentChanged, (long long, int32 catalog, int32 count),            \
    (catalog, count))                                                                                            \
  X(collectionSortingChanged, notifyCollectionSortingChanged,                                                    \
    (long long, int32 catalog, int32 sortType, int32 sortDirection,                                              \
     const CStdVector<tSortFieldDescriptor>& sortFields), (catalog, sortType, sortDirection, sortFields))         \
  X(collectionCatalogAdded, notifyCollectionCatalogAdded, (long long, int32 catalog), (catalog))                 \
  X(collectionCatalogRemoved, notifyCollectionCatalogRemoved, (long long, int32 catalog), (catalog))
#define COLLECTION_LOCAL_CATEGORIES_EVENTS(X)                                                                    \
  X(categoryAdded, notifyCategoryAdded,                                                                          \
    (long long, int32 catalog, int32 parentID, int32 categoryID, unsigned type, const CXString& name),           \
    (catalog, parentID, categoryID, type, name))                                                                 \
  X(relatedCategoryAdded, notifyRelatedCategoryAdded,                                                            \
    (long long, int32 catalog, int32 parentID, int32 relatedID, int32 categoryID, const CXString& name),         \
    (catalog, parentID, relatedID, categoryID, name))                                                            \
  X(categoryDeleted, notifyCategoryDeleted, (long long, int32 catalog, int32 categoryID), (catalog, categoryID)) \
  X(categoryChangedParent, notifyCategoryChangedParent, (long long, int32 catalog, int32 categoryID, int32 parentID), \
    (catalog, categoryID, parentID))                                                                             \
  X(categoryChangedType, notifyCategoryChangedType, (long long, int32 catalog, int32 categoryID, unsigned type),  \
    (catalog, categoryID, type))                                                                                 \
  X(categoryChangedToRelated, notifyCategoryChangedToRelated,                                                    \
    (long long, int32 catalog, int32 categoryID, int32 relatedID), (catalog, categoryID, relatedID))             \
  X(categoryRenamed, notifyCategoryRenamed, (long long, int32 catalog, int32 categoryID, const CXString& name),   \
    (catalog, categoryID, name))                                                                                 \
  X(categoryTreeReset, notifyCategoryTreeReset, (long long, int32 catalog), (catalog))                           \
  X(recordAssignmentChanged, notifyRecordAssignmentChanged,                                                      \
    (long long, int32 catalog, const CStdSet<int32>& categoryIDs), (catalog, categoryIDs))
// clang-format on

#define COLLECTION_LOCAL_DECLARE_EVENT(name, notify, parameters, arguments) tResultCode name parameters override;

class CCollectionLocal : public COrvanTarget, private virtual CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  explicit CCollectionLocal(IDatabase* database = nullptr);
  ~CCollectionLocal() override;
  // Leaves the engine collection's listeners first.
  void OnFinalRelease() override;

  // A new local collection of `database` over `collection`, handed out as
  // *out with one reference; 0 with the error on the thread (1000 out of
  // memory).
  static int newObject(IDatabase* database, ICollection* collection, ICollectionClient** out);

  // ---- ICollectionClient: 1 on success, 0 with the error on the thread.
  ICOLLECTIONCLIENT_OPERATIONS(GDB_DECLARE_OPERATION)

  // ---- IDBCategories: the engine collection's, but for the checks, which
  // fail without asking it.
  IDBCATEGORIES_EDIT_OPERATIONS(GDB_DECLARE_OPERATION)

  // ---- ICollectionRecordBatch: the frame read from the engine
  // collection, records keeping every category assignment.
  ICOLLECTIONRECORDBATCH_OPERATIONS(GDB_DECLARE_OPERATION)

  // Error 6 for a null object; fails when it is no engine collection.
  int setSingleObject(IUnknown* object);
  int getSingleObject(IUnknown** object);
  int hasClosed(long long source, int catalogID);

  ORVAN_BEGIN_INTERFACE_PART(ICollectionClient, ICollectionClient)
  ICOLLECTIONCLIENT_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ICollectionClient)

  ORVAN_BEGIN_INTERFACE_PART(ICollectionRecordBatch, ICollectionRecordBatch)
  ICOLLECTIONRECORDBATCH_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ICollectionRecordBatch)

  ORVAN_BEGIN_INTERFACE_PART(IDBCategories, IDBCategories)
  IDBCATEGORIES_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IDBCategories)

  GDB_DECLARE_SET_BASE_OBJECT_PART()

  ORVAN_BEGIN_INTERFACE_PART(IGetBaseObject, IGetBaseObject)
  tResultCode getSingleObject(IUnknown** object) override;
  ORVAN_END_INTERFACE_PART(IGetBaseObject)

  GDB_DECLARE_UPDATE_SOURCE_PART()

  GDB_DECLARE_CLOSING_LISTENER_PART()

  ORVAN_BEGIN_INTERFACE_PART(ICollectionListener, ICollectionListener)
  COLLECTION_LOCAL_COLLECTION_EVENTS(COLLECTION_LOCAL_DECLARE_EVENT)
  ORVAN_END_INTERFACE_PART(ICollectionListener)

  ORVAN_BEGIN_INTERFACE_PART(ICategoriesListener, ICategoriesListener)
  COLLECTION_LOCAL_CATEGORIES_EVENTS(COLLECTION_LOCAL_DECLARE_EVENT)
  ORVAN_END_INTERFACE_PART(ICategoriesListener)

 private:
  // The engine collection, or error 14 before one is attached.
  int checkAttached();
  // The field list of a read: an ID list of `fields`.
  static int fieldListOf(const CStdSet<unsigned int>& fields, IIDList** list);
  // Whether one of the channels is of `iid`.
  int hasChannel(const _GUID& iid);
  void registerWithEngine();
  void unregisterFromEngine();

  CInterfacePtr<IDatabase> m_database;
  CInterfacePtr<ICollection> m_collection;
  CInterfacePtr<IDBCategories> m_categories;
  int m_registered = 0;
  CUpdateSourceClosing<CCollectionLocal> m_closingSource;
  CUpdateSourceCollection<CCollectionLocal> m_collectionSource;
  CUpdateSourceCategories<CCollectionLocal> m_categoriesSource;
  static long long g_UpdateSourceList[];
};

#endif  // COLLECTION_LOCAL_H
