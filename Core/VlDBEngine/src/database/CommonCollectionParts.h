// The interface parts of the engine's collections (CommonCollection.h), one
// list per interface in its slot order: F(name, parameters, arguments)
// forwards to the collection's virtual operation of that name with
// `arguments`, whose success flag becomes 0 or 0x80000008. The parts are
// listed by COMMON_COLLECTION_PARTS in the order of their declaration, which
// is also the order in which QueryInterface tries them
// (CommonCollectionParts.cpp).

#ifndef COMMON_COLLECTION_PARTS_H
#define COMMON_COLLECTION_PARTS_H

#include "ICollection.h"
#include "ICollectionPrivate.h"
#include "IDBCategories.h"
#include "intf_ICategoriesListener.h"
#include "intf_IClosingListener.h"
#include "intf_INotifyTableRecordsInternal.h"
#include "intf_ITableLayoutListener.h"
#include "intf_IUpdateSource.h"

// Holds lists that produce no code until a macro is handed in as F or P. The class body expands
// them into nested parts with overriding declarations, and CommonCollectionParts.cpp expands the
// same lists into the forwarding bodies, so one entry keeps both in step. An entry can also adapt
// a call: where the parameters and the arguments differ, it drops a source the collection does not
// need or fills in fixed values, as addRecordByID does with two null pointers and notify 1. The
// classes declared here appear in the lists as pointers, so their definitions are not needed.
class IDatabase;
class IPack;
class ITable;
class ITempFile;

// clang-format off
#define COLLECTION_ICOLLECTION_OPERATIONS(F)                                                                        \
  F(findAll, (), ())                                                                                                \
  F(queryNew, (IQuery* query), (query))                                                                             \
  F(queryIn, (IQuery* query), (query))                                                                              \
  F(queryExtend, (IQuery* query), (query))                                                                          \
  F(addFilter, (const CXString& name, IQuery* query), (name, query))                                                \
  F(removeFilter, (const CXString& name), (name))                                                                   \
  F(getCount, (int32* count), (count))                                                                              \
  F(setFreesorted, (), ())                                                                                          \
  F(setFreeSortDirection, (int32 direction), (direction))                                                           \
  F(setSorting, (const CStdVector<tSortFieldDescriptor>& descriptors), (descriptors))                               \
  F(getSorting, (int32* mode, int32* direction, CStdVector<tSortFieldDescriptor>* descriptors),                     \
    (mode, direction, descriptors))                                                                                 \
  F(countItemsWithValues, (const _GUID& field, int32* available, unsigned* count), (field, available, count))       \
  F(logUsage, (int32 recordID, tAssetUsage usage, const CXString* comment), (recordID, usage, comment))             \
  F(setUnsorted, (), ())                                                                                            \
  F(getPrincipalTableName, (CXString* name), (name))                                                                \
  F(getRecordByID, (int32 recordID, IIDList* fields, IRecord** record), (recordID, fields, record))                 \
  F(hasRecord, (int32 recordID, int32* has), (recordID, has))                                                       \
  F(getRecords, (IIDList* recordIDs, IIDList* fields, IRecordBrowser** browser), (recordIDs, fields, browser))      \
  F(getIDs, (int32 start, int32 count, IUnsortedIDList** ids), (start, count, ids))                                 \
  F(addRecordByID, (int32 recordID, int32* position, int32* added),                                                 \
    (recordID, position, added, nullptr, nullptr, 1))                                                               \
  F(addRecordsByID, (int32* recordIDs, int32 count, int32* added, IProgress* progress),                             \
    (recordIDs, count, added, progress))                                                                            \
  F(removeRecordsByID, (int32* recordIDs, int32 count, int32* removed), (recordIDs, count, removed))                \
  F(removeRecords, (int32 start, int32 count, int32* removed), (start, count, removed))                             \
  F(moveRecord, (int32 from, int32 to), (from, to))                                                                 \
  F(moveRecordByID, (int32 recordID, int32 to, int32* from), (recordID, to, from))                                  \
  F(getRecordPosition, (int32 recordID, int32* position, int32* found), (recordID, position, found))                \
  F(close, (), ())                                                                                                  \
  F(clone, (ICollection** copy), (copy))

// The private part's operations on the collection's items, the first in
// slot order.
#define COLLECTION_ICOLLECTIONPRIVATE_ITEM_OPERATIONS(F)                                                            \
  F(getCount_alreadyLocked, (int32* count), (count))                                                                \
  F(findAll_tableAlreadyLocked, (), ())                                                                             \
  F(getRecordByID_tableAlreadyLocked, (int32 recordID, IIDList* fields, IRecord** record),                          \
    (recordID, fields, record))                                                                                     \
  F(getPrincipalTableName_tableAlreadyLocked, (CXString* name), (name))                                             \
  F(addRecordsByIDUpdate, (int32* recordIDs, int32 count, int32* added, int32 notify),                              \
    (recordIDs, count, added, notify))                                                                              \
  F(getIDs_alreadyLocked, (int32 start, int32 count, IUnsortedIDList** ids), (start, count, ids))                   \
  F(addRecordsByIDProgressUpdate_alreadyLocked,                                                                     \
    (int32* recordIDs, int32 count, int32* added, IProgress* progress, int32 notify),                               \
    (recordIDs, count, added, progress, notify))

// Joins the item list and the four operations after it into the complete interface; the item list
// alone would leave the part without cloneCollectionFieldSorting, getIDatabase, getITable and
// getRecordsByID. Forwarding adds no locking of its own, so the operations named _alreadyLocked
// and _tableAlreadyLocked run under whatever lock the caller holds. The notify flag of the adding
// operations is passed on as given: with 0, addRecordsByIDUpdate adds the records without telling
// the listeners.
#define COLLECTION_ICOLLECTIONPRIVATE_OPERATIONS(F)                                                                 \
  COLLECTION_ICOLLECTIONPRIVATE_ITEM_OPERATIONS(F)                                                                  \
  F(cloneCollectionFieldSorting, (const _GUID& field, ITempFile* target, CCollectionSorting** sorting),             \
    (field, target, sorting))                                                                                       \
  F(getIDatabase, (IDatabase** database), (database))                                                               \
  F(getITable, (ITable** table), (table))                                                                           \
  F(getRecordsByID, (const int32* recordIDs, int32 count, IIDList* fields, IRecord** records),                      \
    (recordIDs, count, fields, records))

// These events carry neither source nor catalog, so nothing is dropped and the arguments match the
// parameters one for one. In recordUpdated, first arrives as the collection's previous record and
// second as the updated one. Both have the same type, so the compiler would not notice if they
// were exchanged. The flag the collection returns goes back to the sender: when recordAdded cannot
// announce a new record, for instance, the sender sees a failure code.
#define COLLECTION_INOTIFYTABLERECORDSINTERNAL_OPERATIONS(F)                                                        \
  F(recordAdded, (int recordID, IRecord* record, IPack* pack), (recordID, record, pack))                            \
  F(recordUpdated, (int recordID, IRecord* first, IRecord* second, IPack* pack,                                     \
                    const CStdSet<_GUID>& changedFields), (recordID, first, second, pack, changedFields))           \
  F(recordDeleted, (int recordID, IRecord* record, IPack* pack), (recordID, record, pack))

// The events arrive with their sender as source; the collection passes on
// what it passes on with its own.
#define COLLECTION_ICATEGORIESLISTENER_OPERATIONS(F)                                                                \
  F(categoryAdded, (long long, int32 catalog, int32 parentID, int32 categoryID, unsigned type,                      \
                    const CXString& name), (catalog, parentID, categoryID, type, name))                             \
  F(relatedCategoryAdded, (long long, int32 catalog, int32 parentID, int32 relatedID, int32 categoryID,             \
                           const CXString& name), (catalog, parentID, relatedID, categoryID, name))                 \
  F(categoryDeleted, (long long, int32 catalog, int32 categoryID), (catalog, categoryID))                           \
  F(categoryChangedParent, (long long, int32 catalog, int32 categoryID, int32 parentID),                            \
    (catalog, categoryID, parentID))                                                                                \
  F(categoryChangedType, (long long, int32 catalog, int32 categoryID, unsigned type), (catalog, categoryID, type))   \
  F(categoryChangedToRelated, (long long, int32 catalog, int32 categoryID, int32 relatedID),                        \
    (catalog, categoryID, relatedID))                                                                               \
  F(categoryRenamed, (long long, int32 catalog, int32 categoryID, const CXString& name), (catalog, categoryID, name)) \
  F(categoryTreeReset, (long long, int32 catalog), (catalog))                                                       \
  F(recordAssignmentChanged, (long long, int32 catalog, const CStdSet<int32>& categoryIDs), (catalog, categoryIDs))

// Serves the declaration of the part but not its body. COLLECTION_FORWARD would call a method
// named hasClosed on the collection, while the event has to reach tableHasClosed, so
// CommonCollectionParts.cpp defines this one by hand. The entry is still needed in the list,
// because COMMON_COLLECTION_PARTS hands it to the declaring macro. A change to the parameters here
// has to be repeated in that definition, which no list generates.
#define COLLECTION_ICLOSINGLISTENER_OPERATIONS(F) F(hasClosed, (long long, int32 catalog), (catalog))

// The listener travels as a plain IUnknown together with the ID of its interface, so the same two
// entries serve listeners of different kinds and need no change when another kind is added. Both
// arguments pass through as they are; the entries do no reference counting, which leaves the
// holding and releasing of the listener to the collection's methods of the same names. Parameters
// and arguments are each wrapped in parentheses, so that their inner commas do not split them into
// further macro arguments.
#define COLLECTION_IUPDATESOURCE_OPERATIONS(F)                                                                      \
  F(registerUpdateInterface, (const _GUID& iid, IUnknown* listener), (iid, listener))                               \
  F(unregisterUpdateInterface, (const _GUID& iid, IUnknown* listener), (iid, listener))

// The three events share one signature; the leading source is unnamed and dropped, and the rest
// goes on in the same order. That order needs care when an entry is edited: catalog and
// fieldNumber are both integers, so exchanging them among the arguments would still compile and
// would hand the collection a field number as its catalog. Exchanging table and field, by
// contrast, would be rejected because their types differ.
#define COLLECTION_ITABLELAYOUTLISTENER_OPERATIONS(F)                                                               \
  F(fieldAdded, (long long, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber),        \
    (catalog, table, field, fieldNumber))                                                                           \
  F(fieldUpdated, (long long, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber),      \
    (catalog, table, field, fieldNumber))                                                                           \
  F(fieldDeleted, (long long, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber),      \
    (catalog, table, field, fieldNumber))

// findAll, queryNew, queryIn and queryExtend also exist in the ICollection list, there without
// master. Both parts forward by name to the same collection, so the argument list alone picks the
// overload. If master were left out of the arguments here, the call would still compile, run the
// plain ICollection operation and lose the master category without a warning. The add operations
// accept a null newID, and getCategoryTreePack answers a null tree with an error; both are handled
// in the collection, not in the forwarding.
#define COLLECTION_IDBCATEGORIES_OPERATIONS(F)                                                                      \
  F(getCategoryTreePack, (IPack** tree), (tree))                                                                    \
  F(addCategory, (int parent, const CXString& name, int* newID), (parent, name, newID))                             \
  F(addRelatedCategory, (int parent, int original, const CXString& name, int* newID), (parent, original, name, newID)) \
  F(addDirectoryCategory, (int parent, int volumeID, int directoryID, const CXString& name, int* newID),            \
    (parent, volumeID, directoryID, name, newID))                                                                   \
  F(addPathDirectoryCategory, (int parent, const CXString& path, const CXString& name, int* newID),                 \
    (parent, path, name, newID))                                                                                    \
  F(addURLDirectoryCategory, (int parent, const CXString& url, const CXString& name, int* newID),                   \
    (parent, url, name, newID))                                                                                     \
  F(deleteCategory, (int id), (id))                                                                                 \
  F(setParentCategory, (int id, int parent), (id, parent))                                                          \
  F(setCategoryToNormal, (int id), (id))                                                                            \
  F(setRelatedCategory, (int id, int original), (id, original))                                                     \
  F(setDirectoryCategory, (int id, int volumeID, int directoryID), (id, volumeID, directoryID))                     \
  F(setPathDirectoryCategory, (int id, const CXString& path), (id, path))                                           \
  F(setURLDirectoryCategory, (int id, const CXString& url), (id, url))                                              \
  F(setCategoryName, (int id, const CXString& name), (id, name))                                                    \
  F(setMasterCategory, (int id), (id))                                                                              \
  F(findAll, (const CXString* master), (master))                                                                    \
  F(queryNew, (IQuery* query, const CXString* master), (query, master))                                             \
  F(queryIn, (IQuery* query, const CXString* master), (query, master))                                              \
  F(queryExtend, (IQuery* query, const CXString* master), (query, master))                                          \
  F(findCategoryIDs, (IQuery* query, unsigned int mode, CStdSet<int>* ids), (query, mode, ids))                     \
  F(checkParentAllowed, (int parent), (parent))                                                                     \
  F(checkDeleteAllowed, (int id), (id))                                                                             \
  F(checkModifyAllowed, (int id), (id))

// P receives the name of the part and the name of its list. The list name stands without
// parentheses, so it is not expanded until P applies it; the interface map and the IUnknown macros
// ignore it and use the part name alone. ICollection has to stay first, because the first part
// answers IUnknown and that pointer identifies the object to its callers. A new interface needs a
// list, a line here and a forwarding block in CommonCollectionParts.cpp; without the block its
// methods would be declared but have no bodies.
#define COMMON_COLLECTION_PARTS(P)                                                   \
  P(ICollection, COLLECTION_ICOLLECTION_OPERATIONS)                                  \
  P(ICollectionPrivate, COLLECTION_ICOLLECTIONPRIVATE_OPERATIONS)                    \
  P(INotifyTableRecordsInternal, COLLECTION_INOTIFYTABLERECORDSINTERNAL_OPERATIONS)  \
  P(ICategoriesListener, COLLECTION_ICATEGORIESLISTENER_OPERATIONS)                  \
  P(IClosingListener, COLLECTION_ICLOSINGLISTENER_OPERATIONS)                        \
  P(IUpdateSource, COLLECTION_IUPDATESOURCE_OPERATIONS)                              \
  P(ITableLayoutListener, COLLECTION_ITABLELAYOUTLISTENER_OPERATIONS)                \
  P(IDBCategories, COLLECTION_IDBCATEGORIES_OPERATIONS)
// clang-format on

#define COMMON_COLLECTION_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
// Applying LIST to the declaring macro yields one declaration per entry: for IClosingListener the
// body becomes tResultCode hasClosed(long long, int32 catalog) override. Because of override, an
// entry whose name or parameters do not match a virtual method of the interface fails to compile
// instead of adding a new method. It also means that the slots come from the interface's own
// declaration: reordering a list would not move them, and the slot order kept in the lists is for
// the reader. The arguments of an entry are not used at this stage.
#define COMMON_COLLECTION_DECLARE_PART(Part, LIST) \
  ORVAN_BEGIN_INTERFACE_PART(Part, Part)           \
  LIST(COMMON_COLLECTION_DECLARE_PART_OPERATION)   \
  ORVAN_END_INTERFACE_PART(Part)

// In the class body: the nested parts.
#define COMMON_COLLECTION_DECLARE_PARTS() COMMON_COLLECTION_PARTS(COMMON_COLLECTION_DECLARE_PART)

#endif  // COMMON_COLLECTION_PARTS_H
