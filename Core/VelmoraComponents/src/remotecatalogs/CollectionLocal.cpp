// The local collection (CollectionLocal.h).

#include "remotecatalogs/CollectionLocal.h"

#include <vector>

#include "CXString.h"
#include "IDatabase.h"
#include "IIDList.h"
#include "ITable.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/RecordFrame.h"

namespace {

constexpr const char* kRecordsTable = "AssetRecords";

// The kinds of a sorting.
constexpr int32 kFieldSorted = 1;
constexpr int32 kFreeSorted = 2;

// The other direction of a field's sorting.
int32 flipped(int32 direction) { return direction == 0 ? 1 : 0; }

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CCollectionLocal::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CCollectionLocal, m_closingSource),
                                                    UPDATE_SOURCE_ENTRY(CCollectionLocal, m_collectionSource),
                                                    UPDATE_SOURCE_ENTRY(CCollectionLocal, m_categoriesSource), 0};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CCollectionLocal, COrvanTarget)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_ICollectionClient, ICollectionClient)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_ICollectionRecordBatch, ICollectionRecordBatch)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_IDBCategories, IDBCategories)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_IGetBaseObject, IGetBaseObject)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_ICollectionListener, ICollectionListener)
ORVAN_INTERFACE_PART(CCollectionLocal, IID_ICategoriesListener, ICategoriesListener)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, ICollectionClient)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, ICollectionRecordBatch)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, IDBCategories)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, IGetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, IUpdateSource)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, ICollectionListener)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionLocal, ICategoriesListener)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CCollectionLocal)

#define COLLECTION_LOCAL_FORWARD(Part, name, parameters, arguments) \
  GDB_FORWARD_PART(CCollectionLocal, Part, name, parameters, arguments)
#define COLLECTION_LOCAL_CLIENT_FORWARD(name, parameters, arguments) \
  COLLECTION_LOCAL_FORWARD(ICollectionClient, name, parameters, arguments)
ICOLLECTIONCLIENT_OPERATIONS(COLLECTION_LOCAL_CLIENT_FORWARD)
#undef COLLECTION_LOCAL_CLIENT_FORWARD
#define COLLECTION_LOCAL_CATEGORIES_FORWARD(name, parameters, arguments) \
  COLLECTION_LOCAL_FORWARD(IDBCategories, name, parameters, arguments)
IDBCATEGORIES_EDIT_OPERATIONS(COLLECTION_LOCAL_CATEGORIES_FORWARD)
#undef COLLECTION_LOCAL_CATEGORIES_FORWARD
COLLECTION_LOCAL_FORWARD(IGetBaseObject, getSingleObject, (IUnknown * *object), (object))
#define COLLECTION_LOCAL_BATCH_FORWARD(name, parameters, arguments) \
  COLLECTION_LOCAL_FORWARD(ICollectionRecordBatch, name, parameters, arguments)
ICOLLECTIONRECORDBATCH_OPERATIONS(COLLECTION_LOCAL_BATCH_FORWARD)
#undef COLLECTION_LOCAL_BATCH_FORWARD
#undef COLLECTION_LOCAL_FORWARD

// The checks leave the decisions to the engine's own edits, as a served
// collection's client does.
#define COLLECTION_LOCAL_REFUSE(name, parameters, arguments) \
  tResultCode CCollectionLocal::XIDBCategories::name parameters { return kcomFailure; }
IDBCATEGORIES_CHECK_OPERATIONS(COLLECTION_LOCAL_REFUSE)
#undef COLLECTION_LOCAL_REFUSE

GDB_FORWARD_PART(CCollectionLocal, IClosingListener, hasClosed, (long long source, int32 catalogID),
                 (source, catalogID))
#define COLLECTION_LOCAL_RELAY_COLLECTION(name, notify, parameters, arguments) \
  GDB_RELAY_PART(CCollectionLocal, ICollectionListener, m_collectionSource, name, notify, parameters, arguments)
COLLECTION_LOCAL_COLLECTION_EVENTS(COLLECTION_LOCAL_RELAY_COLLECTION)
#undef COLLECTION_LOCAL_RELAY_COLLECTION
#define COLLECTION_LOCAL_RELAY_CATEGORIES(name, notify, parameters, arguments) \
  GDB_RELAY_PART(CCollectionLocal, ICategoriesListener, m_categoriesSource, name, notify, parameters, arguments)
COLLECTION_LOCAL_CATEGORIES_EVENTS(COLLECTION_LOCAL_RELAY_CATEGORIES)
#undef COLLECTION_LOCAL_RELAY_CATEGORIES

CCollectionLocal::CCollectionLocal(IDatabase* database) : CGDBObject("CollectionLocal"), m_database(database) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CCollectionLocal::~CCollectionLocal() { decreaseModuleUsage(__FILE__, __LINE__); }

void CCollectionLocal::OnFinalRelease() {
  unregisterFromEngine();
  m_collection = nullptr;
  m_categories = nullptr;
  m_database = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CCollectionLocal::newObject(IDatabase* database, ICollection* collection, ICollectionClient** out) {
  return newBoundObject<CCollectionLocal>(collection, IID_ICollectionClient, out, database);
}

int CCollectionLocal::checkAttached() { return m_collection || uerNoError(kgdbErrNotBound); }

// ---- Attaching and the engine's listeners

int CCollectionLocal::setSingleObject(IUnknown* object) {
  if (!object) return uerNoError(kgdbErrInvalidArgument);
  unregisterFromEngine();
  m_collection = nullptr;
  m_categories = nullptr;
  if (!interfaceOf(object, IID_ICollection, &m_collection) || !interfaceOf(object, IID_IDBCategories, &m_categories)) {
    m_collection = nullptr;
    m_categories = nullptr;
    return 0;
  }
  registerWithEngine();
  return 1;
}

void CCollectionLocal::registerWithEngine() {
  CInterfacePtr<IUpdateSource> engine;
  if (m_registered || !interfaceOf(static_cast<ICollection*>(m_collection), IID_IUpdateSource, &engine)) return;
  engine->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener);
  engine->registerUpdateInterface(IID_ICollectionListener, &m_xICollectionListener);
  engine->registerUpdateInterface(IID_ICategoriesListener, &m_xICategoriesListener);
  m_registered = 1;
}

void CCollectionLocal::unregisterFromEngine() {
  CInterfacePtr<IUpdateSource> engine;
  if (!m_registered || !interfaceOf(static_cast<ICollection*>(m_collection), IID_IUpdateSource, &engine)) return;
  m_registered = 0;
  engine->unregisterUpdateInterface(IID_ICategoriesListener, &m_xICategoriesListener);
  engine->unregisterUpdateInterface(IID_ICollectionListener, &m_xICollectionListener);
  engine->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener);
}

// As a served collection's client: an interface ID of no channel fails.
tResultCode CCollectionLocal::XIUpdateSource::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CCollectionLocal, IUpdateSource);
  return comResultOf(pThis->hasChannel(iid) &&
                     CUpdateSource::_registerUpdateInterface(pThis, g_UpdateSourceList, iid, listener));
}

tResultCode CCollectionLocal::XIUpdateSource::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CCollectionLocal, IUpdateSource);
  return comResultOf(pThis->hasChannel(iid) &&
                     CUpdateSource::_unregisterUpdateInterface(pThis, g_UpdateSourceList, iid, listener));
}

int CCollectionLocal::hasChannel(const _GUID& iid) {
  return iid == m_closingSource.getIID() || iid == m_collectionSource.getIID() || iid == m_categoriesSource.getIID();
}

int CCollectionLocal::getSingleObject(IUnknown** object) {
  *object = m_collection;
  if (*object) (*object)->AddRef();
  return 1;
}

// ---- Closing and cloning

// The engine collection has closed with its table or catalog: its closing is
// relayed as it stands, and the local collection leaves its listeners, which
// would otherwise hold it, and so the engine collection, until the end of
// the process when it is released without close().
int CCollectionLocal::hasClosed(long long, int catalogID) {
  m_closingSource.notifyHasClosed(this, catalogID);
  unregisterFromEngine();
  return 1;
}

int CCollectionLocal::close() {
  int databaseID = 0;
  unregisterFromEngine();
  if (!checkAttached() || !succeeded(m_collection->close()) || !m_database ||
      !succeeded(m_database->getID(&databaseID))) {
    return 0;
  }
  m_closingSource.notifyHasClosed(this, databaseID);
  return 1;
}

int CCollectionLocal::clone(ICollectionClient** copy) {
  CInterfacePtr<ICollection> engineCopy;
  return checkAttached() && succeeded(m_collection->clone(&engineCopy)) && newObject(m_database, engineCopy, copy);
}

// ---- Searches and filters

int CCollectionLocal::getTableName(CXString* name) {
  return checkAttached() && succeeded(m_collection->getPrincipalTableName(name));
}

int CCollectionLocal::findAll() { return checkAttached() && succeeded(m_collection->findAll()); }

int CCollectionLocal::queryNew(IQuery* query) { return checkAttached() && succeeded(m_collection->queryNew(query)); }

int CCollectionLocal::queryIn(IQuery* query) { return checkAttached() && succeeded(m_collection->queryIn(query)); }

int CCollectionLocal::queryExtend(IQuery* query) {
  return checkAttached() && succeeded(m_collection->queryExtend(query));
}

int CCollectionLocal::addFilter(const CXString& name, IQuery* query) {
  return checkAttached() && succeeded(m_collection->addFilter(name, query));
}

int CCollectionLocal::removeFilter(const CXString& name) {
  return checkAttached() && succeeded(m_collection->removeFilter(name));
}

int CCollectionLocal::getCategoryStatistics(const CStdSet<int>& categories, unsigned int flags,
                                            CStdMap<int, unsigned int>* counts) {
  CInterfacePtr<ITable> records;
  CInterfacePtr<ITableServer> server;
  CStdArray<int> ids;
  if (!m_database) return uerNoError(kgdbErrNotBound);
  if (!succeeded(m_database->getTable(CXString(kRecordsTable), &records)) ||
      !interfaceOf(static_cast<ITable*>(records), IID_ITableServer, &server) || !categories.toArray(&ids)) {
    return 0;
  }
  std::vector<unsigned> found(ids.count);
  if (!succeeded(server->getCategoryStatistics(ids.elements, ids.count, flags, nullptr, nullptr, found.data())) ||
      !counts->clear()) {
    return 0;
  }
  for (u32 i = 0; i < ids.count; ++i) {
    if (!counts->put(ids.elements[i], found[i])) return 0;
  }
  return 1;
}

// ---- Records

int CCollectionLocal::countRecords(unsigned int* count) {
  int32 found = 0;
  if (!checkAttached() || !succeeded(m_collection->getCount(&found))) return 0;
  *count = unsigned(found);
  return 1;
}

int CCollectionLocal::hasRecord(int id, int* has) {
  return checkAttached() && succeeded(m_collection->hasRecord(id, has));
}

int CCollectionLocal::getRecordIDs(unsigned int first, unsigned int count, CStdVector<int>* ids) {
  CInterfacePtr<IUnsortedIDList> window;
  int total = 0, got = 0;
  if (!checkAttached() || !succeeded(m_collection->getIDs(int32(first), int32(count), &window)) ||
      !succeeded(window->countIDs(&total))) {
    return 0;
  }
  std::vector<int> buffer(unsigned(total > 0 ? total : 0));
  return succeeded(window->getIDs(0, total, buffer.data(), &got)) && ids->addAll(buffer.data(), unsigned(got));
}

int CCollectionLocal::fieldListOf(const CStdSet<unsigned int>& fields, IIDList** list) {
  CInterfacePtr<IIDList> made;
  CStdSet<unsigned int>::CIterator it;
  unsigned field = 0;
  if (!succeeded(createMemIDListInstance(&made)) || !fields.iterator(&it)) return 0;
  while (it.next(&field)) {
    if (!succeeded(made->addID(int(field), nullptr, nullptr))) return 0;
  }
  *list = made.detach();
  return 1;
}

int CCollectionLocal::getRecordByID(int id, const CStdSet<unsigned int>& fields, IRecord** record) {
  CInterfacePtr<IIDList> list;
  return checkAttached() && fieldListOf(fields, &list) && succeeded(m_collection->getRecordByID(id, list, record));
}

int CCollectionLocal::getRecordsByID(const int* ids, unsigned count, const CStdSet<unsigned>& fields,
                                     tBatchRecord* records, unsigned* answered) {
  *answered = 0;
  if (count == 0) return 1;
  if (!ids || !records || count > kCollectionRecordBatchIDs) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IIDList> list;
  const tRecordFrameTake take = [&](unsigned index, IRecord* record) {
    records[index].id = ids[index];
    records[index].record = record;
    return 1;
  };
  return checkAttached() && fieldListOf(fields, &list) &&
         gdbReadRecordFrame(m_collection, ids, count, list, take, answered);
}

int CCollectionLocal::addRecordByID(int id, int* position, int* valid) {
  return checkAttached() && succeeded(m_collection->addRecordByID(id, position, valid));
}

int CCollectionLocal::addRecordsByID(const CStdArray<int>& ids, unsigned int* added, IProgress* progress) {
  int32 count = 0;
  if (!checkAttached() || !succeeded(m_collection->addRecordsByID(ids.elements, int32(ids.count), &count, progress))) {
    return 0;
  }
  if (added) *added = unsigned(count);
  return 1;
}

int CCollectionLocal::removeRecordsByID(const CStdArray<int>& ids, unsigned int* removed) {
  int32 count = 0;
  if (!checkAttached() || !succeeded(m_collection->removeRecordsByID(ids.elements, int32(ids.count), &count))) return 0;
  if (removed) *removed = unsigned(count);
  return 1;
}

int CCollectionLocal::moveRecord(unsigned int from, unsigned int to) {
  return checkAttached() && succeeded(m_collection->moveRecord(int32(from), int32(to)));
}

int CCollectionLocal::moveRecordByID(int id, unsigned int to, int* oldPosition) {
  return checkAttached() && succeeded(m_collection->moveRecordByID(id, int32(to), oldPosition));
}

int CCollectionLocal::getRecordPosition(int id, int* position) {
  int32 has = 0;
  if (!checkAttached() || !succeeded(m_collection->getRecordPosition(id, position, &has))) return 0;
  if (!has) *position = -1;
  return 1;
}

int CCollectionLocal::logUsage(int id, tAssetUsage usage, const CXString* info) {
  return checkAttached() && succeeded(m_collection->logUsage(id, usage, info));
}

// ---- Sorting

int CCollectionLocal::setSorting(const _GUID& field) {
  CStdVector<tSortFieldDescriptor> fields;
  return fields.add({field, 0}) && setSorting(fields, nullptr);
}

int CCollectionLocal::setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress*) {
  return checkAttached() && succeeded(m_collection->setSorting(fields));
}

int CCollectionLocal::setFreesorted() { return checkAttached() && succeeded(m_collection->setFreesorted()); }

int CCollectionLocal::getSorting(int* kind, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
  return checkAttached() && succeeded(m_collection->getSorting(kind, direction, fields));
}

int CCollectionLocal::setSortDirection(int direction) {
  int32 kind = 0, freeDirection = 0;
  CStdVector<tSortFieldDescriptor> fields;
  tSortFieldDescriptor first = {};
  if (!getSorting(&kind, &freeDirection, &fields)) return 0;
  if (kind == kFreeSorted) return succeeded(m_collection->setFreeSortDirection(direction));
  if (kind != kFieldSorted || !fields.get(0, &first) || first.direction == direction) return 1;
  for (unsigned i = 0; i < fields.size(); ++i) {
    tSortFieldDescriptor descriptor = {};
    if (!fields.get(i, &descriptor)) return 0;
    descriptor.direction = flipped(descriptor.direction);
    if (!fields.set(i, descriptor)) return 0;
  }
  return setSorting(fields, nullptr);
}

int CCollectionLocal::getSorting(int* kind, _GUID* field, int* direction) {
  int32 freeDirection = 0;
  CStdVector<tSortFieldDescriptor> fields;
  tSortFieldDescriptor first = {};
  if (!getSorting(kind, &freeDirection, &fields)) return 0;
  if (*kind == kFreeSorted) *direction = freeDirection;
  if (*kind != kFieldSorted) return 1;
  if (!fields.get(0, &first)) return 0;
  *field = first.field;
  *direction = first.direction;
  return 1;
}

// ---- Category edits

#define COLLECTION_LOCAL_CATEGORY_CALL(name, parameters, arguments) \
  int CCollectionLocal::name parameters { return checkAttached() && succeeded(m_categories->name arguments); }
IDBCATEGORIES_EDIT_OPERATIONS(COLLECTION_LOCAL_CATEGORY_CALL)
#undef COLLECTION_LOCAL_CATEGORY_CALL
