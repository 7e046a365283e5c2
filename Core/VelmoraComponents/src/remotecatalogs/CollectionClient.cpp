// The collection proxy (CollectionClient.h).

#include "remotecatalogs/CollectionClient.h"

#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ModuleIdentity.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/CollectionPacks.h"
#include "remotecatalogs/RecordFrame.h"
#include "tables/ProgressHelpers.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CCthSimpleLock> tGuard;

constexpr unsigned kUnknownCount = 0xFFFFFFFF;
int newPack(IPack** pack) { return succeeded(createRecPackInstance(pack)); }

int longOf(IPack* pack, u32 key, int* value) { return succeeded(pack->getLong(key, value)); }

// The query's pack form, which the server builds its query from.
int queryPackOf(IQuery* query, IPack** pack) {
  CInterfacePtr<IObjectPack> form;
  return (interfaceOf(query, IID_IObjectPack, &form) || uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(form->getPack(pack));
}

// The sorting a notice or reply carries.
int sortingOf(IPack* data, int* kind, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
  return longOf(data, kgdbSortKindKey, kind) && longOf(data, kgdbSortDirectionKey, direction) &&
         gdbSortFieldListOf(data, fields);
}

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CCollectionClient::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CCollectionClient, m_closingSource),
                                                     UPDATE_SOURCE_ENTRY(CCollectionClient, m_collectionSource),
                                                     UPDATE_SOURCE_ENTRY(CCollectionClient, m_categoriesSource), 0};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CCollectionClient, COrvanTarget)
ORVAN_INTERFACE_PART(CCollectionClient, IID_ICollectionClient, ICollectionClient)
ORVAN_INTERFACE_PART(CCollectionClient, IID_IDBCategories, IDBCategories)
ORVAN_INTERFACE_PART(CCollectionClient, IID_ICollectionRecordBatch, ICollectionRecordBatch)
ORVAN_INTERFACE_PART(CCollectionClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CCollectionClient, IID_IGetBaseObject, IGetBaseObject)
ORVAN_INTERFACE_PART(CCollectionClient, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CCollectionClient, IID_IUpdateSource, IUpdateSource)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionClient, ICollectionClient)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionClient, IDBCategories)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionClient, ICollectionRecordBatch)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionClient, IGetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionClient, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionClient, IUpdateSource)

#define COLLECTION_CLIENT_FORWARD(Part, name, parameters, arguments) \
  GDB_FORWARD_PART(CCollectionClient, Part, name, parameters, arguments)
#define COLLECTION_CLIENT_CLIENT_FORWARD(name, parameters, arguments) \
  COLLECTION_CLIENT_FORWARD(ICollectionClient, name, parameters, arguments)
ICOLLECTIONCLIENT_OPERATIONS(COLLECTION_CLIENT_CLIENT_FORWARD)
#undef COLLECTION_CLIENT_CLIENT_FORWARD
#define COLLECTION_CLIENT_CATEGORIES_FORWARD(name, parameters, arguments) \
  COLLECTION_CLIENT_FORWARD(IDBCategories, name, parameters, arguments)
IDBCATEGORIES_EDIT_OPERATIONS(COLLECTION_CLIENT_CATEGORIES_FORWARD)
#undef COLLECTION_CLIENT_CATEGORIES_FORWARD
COLLECTION_CLIENT_FORWARD(IGetBaseObject, getSingleObject, (IUnknown * *object), (object))
#define COLLECTION_CLIENT_BATCH_FORWARD(name, parameters, arguments) \
  COLLECTION_CLIENT_FORWARD(ICollectionRecordBatch, name, parameters, arguments)
ICOLLECTIONRECORDBATCH_OPERATIONS(COLLECTION_CLIENT_BATCH_FORWARD)
#undef COLLECTION_CLIENT_BATCH_FORWARD
COLLECTION_CLIENT_FORWARD(IMessageClient, init, (ITarget * target), (target))
#undef COLLECTION_CLIENT_FORWARD

// The server decides on every category edit itself; the proxy gives no
// answer beforehand.
#define COLLECTION_CLIENT_REFUSE(name, parameters, arguments) \
  tResultCode CCollectionClient::XIDBCategories::name parameters { return kcomFailure; }
IDBCATEGORIES_CHECK_OPERATIONS(COLLECTION_CLIENT_REFUSE)
#undef COLLECTION_CLIENT_REFUSE

tResultCode CCollectionClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget*,
                                                            IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CCollectionClient, IMessageSink);
  return pThis->handleMessage(code, data);
}

tResultCode CCollectionClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CCollectionClient, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

tResultCode CCollectionClient::XIUpdateSource::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CCollectionClient, IUpdateSource);
  return comResultOf(CUpdateSource::_registerUpdateInterface(pThis, g_UpdateSourceList, iid, listener));
}

tResultCode CCollectionClient::XIUpdateSource::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CCollectionClient, IUpdateSource);
  return comResultOf(CUpdateSource::_unregisterUpdateInterface(pThis, g_UpdateSourceList, iid, listener));
}

// ---- Life

int CCollectionClient::newObject(int catalogID, ITarget* target, ICollectionClient** out) {
  *out = nullptr;
  CCollectionClient* const proxy = new (std::nothrow) CCollectionClient(catalogID);
  if (!proxy) return uerNoError(kgdbErrOutOfMemory);
  const int made =
      proxy->init(target) &&
      succeeded(proxy->ExternalQueryInterface(IID_ICollectionClient, reinterpret_cast<void**>(out)));
  proxy->ExternalRelease();
  return made;
}

CCollectionClient::CCollectionClient(int catalogID) : CGDBObject("CollectionClient"), m_catalogID(catalogID) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CCollectionClient::~CCollectionClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CCollectionClient::OnFinalRelease() {
  exit();
  m_target = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CCollectionClient::init(ITarget* target) {
  if (!target) return uerNoError(kgdbErrNoTable);
  m_target = target;
  return initialize(target, kgdbCltnListenerList) && registerTarget(&m_xIMessageSink);
}

int CCollectionClient::getSingleObject(IUnknown** object) {
  *object = m_target;
  if (*object) (*object)->AddRef();
  return 1;
}

int CCollectionClient::send(unsigned code, IPack* request, IPack** reply, ITarget** newTarget) {
  if (!m_target) return uerNoError(kgdbErrNoTarget);
  if (comFailed(m_target->sendAndWait(code, request, nullptr, reply, newTarget, replyTimeout()))) return 0;
  return !reply || *reply || uerNoError(kgdbErrNoTable);
}

// ---- Counts

int CCollectionClient::takeCount(IPack* reply, int notify, unsigned* count) {
  int value = 0;
  if (!longOf(reply, kgdbCltnNewCountKey, &value)) return 0;
  {
    const tGuard guard(m_lock);
    m_count = unsigned(value);
  }
  if (notify) m_collectionSource.notifyCollectionContentChanged(this, m_catalogID, value);
  if (count) *count = unsigned(value);
  return 1;
}

int CCollectionClient::sendForCount(unsigned code, IPack* request, IPack** reply, int notify, unsigned* count) {
  return send(code, request, reply) && takeCount(*reply, notify, count);
}

int CCollectionClient::countRecords(unsigned* count) {
  {
    const tGuard guard(m_lock);
    *count = m_count;
    if (m_count != kUnknownCount) return 1;
  }
  tPackRef reply;
  return sendForCount(kgdbCltnCount, nullptr, &reply, 0, count);
}

// ---- Searches and filters

int CCollectionClient::search(unsigned code, IQuery* query, const CXString* master) {
  tPackRef request, reply;
  if (!(query ? queryPackOf(query, &request) : newPack(&request)) ||
      (master && !succeeded(request->putString(kgdbCltnMasterCategoryKey, *master)))) {
    return 0;
  }
  return sendForCount(code, request, &reply, 1);
}

int CCollectionClient::findAll() { return search(kgdbCltnFindAll, nullptr, nullptr); }
int CCollectionClient::queryNew(IQuery* query) { return search(kgdbCltnQueryNew, query, nullptr); }
int CCollectionClient::queryIn(IQuery* query) { return search(kgdbCltnQueryIn, query, nullptr); }
int CCollectionClient::queryExtend(IQuery* query) { return search(kgdbCltnQueryExtend, query, nullptr); }
int CCollectionClient::findAll(const CXString* master) { return search(kgdbCltnFindAll, nullptr, master); }
int CCollectionClient::queryNew(IQuery* query, const CXString* master) {
  return search(kgdbCltnQueryNew, query, master);
}
int CCollectionClient::queryIn(IQuery* query, const CXString* master) { return search(kgdbCltnQueryIn, query, master); }
int CCollectionClient::queryExtend(IQuery* query, const CXString* master) {
  return search(kgdbCltnQueryExtend, query, master);
}

int CCollectionClient::addFilter(const CXString& name, IQuery* query) {
  tPackRef request, queryPack, reply;
  return queryPackOf(query, &queryPack) && newPack(&request) &&
         succeeded(request->putPack(kgdbCltnFilterQueryKey, queryPack)) &&
         succeeded(request->putString(kgdbCltnFilterNameKey, name)) &&
         sendForCount(kgdbCltnAddFilter, request, &reply, 1);
}

int CCollectionClient::removeFilter(const CXString& name) {
  tPackRef request, reply;
  return newPack(&request) && succeeded(request->putString(kgdbCltnFilterNameKey, name)) &&
         sendForCount(kgdbCltnRemoveFilter, request, &reply, 1);
}

// ---- Records

int CCollectionClient::hasRecord(int id, int* has) {
  tPackRef request, reply;
  return newPack(&request) && succeeded(request->putLong(kgdbCltnRecordIDKey, id)) &&
         send(kgdbCltnHasRecord, request, &reply) && succeeded(reply->getBool(kgdbCltnHasRecordKey, has));
}

int CCollectionClient::getRecordIDs(unsigned first, unsigned count, CStdVector<int>* ids) {
  tPackRef request, reply;
  if (!ids->clear() || !newPack(&request) || !succeeded(request->putLong(kgdbCltnIndexKey, int(first))) ||
      !succeeded(request->putLong(kgdbCltnCountKey, int(count))) || !send(kgdbCltnGetIDs, request, &reply)) {
    return 0;
  }
  int has = 0;
  unsigned found = 0;
  constexpr u32 kUnsortedIDsKey = "UIDL"_4cc;
  if (!succeeded(reply->hasKey(kUnsortedIDsKey, &has)) || !has) return 1;
  if (!succeeded(reply->getLongArray(kUnsortedIDsKey, nullptr, &found))) return 0;
  std::vector<int> window(found);
  return succeeded(reply->getLongArray(kUnsortedIDsKey, window.data(), &found)) &&
         ids->addAll(window.data(), found);
}

int CCollectionClient::getRecordByID(int id, const CStdSet<unsigned>& fields, IRecord** record) {
  tPackRef fieldList, request, reply;
  CInterfacePtr<IRecord> made;
  if (!fieldListOf(fields, &fieldList) || !newPack(&request) ||
      !succeeded(request->putPack(kgdbCltnFieldListKey, fieldList)) ||
      !succeeded(request->putLong(kgdbCltnRecordIDKey, id)) || !send(kgdbCltnGetRecord, request, &reply) ||
      !recordOfReply(reply, id, &made)) {
    return 0;
  }
  *record = made.detach();
  return 1;
}

int CCollectionClient::getRecordsByID(const int* ids, unsigned count, const CStdSet<unsigned>& fields,
                                      tBatchRecord* records, unsigned* answered) {
  *answered = 0;
  if (count == 0) return 1;
  if (!ids || !records || count > kCollectionRecordBatchIDs) return uerNoError(kgdbErrInvalidArgument);
  if (!m_recordsOneByOne.load()) {
    if (requestRecords(ids, count, fields, records, answered)) return 1;
    unsigned number = 0;
    uerGetError(&number);
    if (number != unsigned(kgdbErrUnknownListenerCommand)) return 0;
    // A server from before the request: one record a call from now on.
    uerIgnoreError();
    m_recordsOneByOne = 1;
  }
  records[0].id = ids[0];
  records[0].record = nullptr;
  const auto read = [&](IRecord** record) { return comResultOf(getRecordByID(ids[0], fields, record)); };
  if (!gdbReadOrGone(read, &records[0].record)) return 0;
  *answered = 1;
  return 1;
}

int CCollectionClient::requestRecords(const int* ids, unsigned count, const CStdSet<unsigned>& fields,
                                      tBatchRecord* records, unsigned* answered) {
  tPackRef fieldList, request, reply, list;
  unsigned found = 0;
  // The pack copies the IDs; it does not change them.
  if (!fieldListOf(fields, &fieldList) || !newPack(&request) ||
      !succeeded(request->putLong(kgdbCltnRecordsVersionKey, kgdbCltnRecordsVersion)) ||
      !succeeded(request->putLongArray(kgdbCltnIDListKey, const_cast<int*>(ids), count)) ||
      !succeeded(request->putPack(kgdbCltnFieldListKey, fieldList)) || !send(kgdbCltnGetRecords, request, &reply) ||
      !succeeded(reply->getPack(kgdbCltnRecordsKey, &list)) || !succeeded(list->countItems(&found))) {
    return 0;
  }
  // A reply answers at least the first ID, and none beyond those asked.
  if (found == 0 || found > count) return uerNoError(kgdbErrNoTable);
  for (unsigned index = 0; index < found; ++index) {
    tPackRef element;
    int gone = 0;
    records[index].id = ids[index];
    records[index].record = nullptr;
    if (!succeeded(list->getIndPack(index, &element)) || !succeeded(element->hasKey(kgdbCltnGoneKey, &gone))) return 0;
    if (gone) {
      int id = 0;
      if (!longOf(element, kgdbCltnRecordIDKey, &id) || id != ids[index]) return uerNoError(kgdbErrNoTable);
    } else if (!recordOfReply(element, ids[index], &records[index].record)) {
      return 0;
    }
  }
  *answered = found;
  return 1;
}

int CCollectionClient::fieldListOf(const CStdSet<unsigned>& fields, IPack** list) {
  CStdArray<unsigned> fieldIDs;
  return fields.toArray(&fieldIDs) && newPack(list) &&
         succeeded((*list)->putLongArray(kgdbCltnFieldIDsKey, reinterpret_cast<int*>(fieldIDs.elements),
                                         fieldIDs.count));
}

int CCollectionClient::recordOfReply(IPack* reply, int id, IRecord** record) {
  int answeredID = 0;
  CInterfacePtr<IRecord> made;
  // A record of another ID than the one asked for is no answer.
  if (!longOf(reply, kgdbCltnRecordIDKey, &answeredID) || answeredID != id) return uerNoError(kgdbErrNoTable);
  if (!succeeded(createRecordInstance(&made)) || !succeeded(made->mountPack(reply)) || !succeeded(made->setID(id))) {
    return 0;
  }
  *record = made.detach();
  return 1;
}

int CCollectionClient::addRecordByID(int id, int* position, int* valid) {
  tPackRef request, reply;
  int at = 0, isValid = 0;
  if (!newPack(&request) || !succeeded(request->putLong(kgdbCltnRecordIDKey, id)) ||
      !send(kgdbCltnAddRecord, request, &reply) || !longOf(reply, kgdbCltnIndexKey, &at) ||
      !longOf(reply, kgdbCltnValidKey, &isValid) || !takeCount(reply, 0, nullptr)) {
    return 0;
  }
  if (position) *position = at;
  if (valid) *valid = isValid;
  return 1;
}

int CCollectionClient::sendWithIDs(unsigned code, const CStdArray<int>& ids, IMessageSink* progressSink,
                                   unsigned* changed) {
  tPackRef request, reply;
  int count = 0;
  if (!newPack(&request) || !succeeded(request->putLongArray(kgdbCltnIDListKey, ids.elements, ids.count))) return 0;
  if (!m_target) return uerNoError(kgdbErrNoTarget);
  if (comFailed(m_target->sendAndWait(code, request, progressSink, &reply, nullptr, replyTimeout()))) return 0;
  if (!reply) return uerNoError(kgdbErrNoTable);
  if (!longOf(reply, kgdbCltnCountKey, &count) || !takeCount(reply, 1, nullptr)) return 0;
  if (changed) *changed = unsigned(count);
  return 1;
}

int CCollectionClient::addRecordsByID(const CStdArray<int>& ids, unsigned* added, IProgress* progress) {
  CInterfacePtr<IMessageSink> progressSink;
  return (!progress || getMessageSinkFromProgressClient(progress, &progressSink)) &&
         sendWithIDs(kgdbCltnAddRecords, ids, progressSink, added);
}

int CCollectionClient::removeRecordsByID(const CStdArray<int>& ids, unsigned* removed) {
  return sendWithIDs(kgdbCltnRemoveRecordsByID, ids, nullptr, removed);
}

int CCollectionClient::moveRecord(unsigned from, unsigned to) {
  tPackRef request;
  return newPack(&request) && succeeded(request->putLong(kgdbCltnPositionKey, int(from))) &&
         succeeded(request->putLong(kgdbCltnTargetPositionKey, int(to))) && send(kgdbCltnMoveRecord, request, nullptr);
}

int CCollectionClient::moveRecordByID(int id, unsigned to, int* oldPosition) {
  tPackRef request, reply;
  *oldPosition = -1;
  if (!newPack(&request) || !succeeded(request->putLong(kgdbCltnRecordIDKey, id)) ||
      !succeeded(request->putLong(kgdbCltnTargetPositionKey, int(to))) ||
      !send(kgdbCltnMoveRecordByID, request, &reply)) {
    return 0;
  }
  CuerSilentScope silent;
  if (!longOf(reply, kgdbCltnOldPositionKey, oldPosition)) {
    *oldPosition = -1;
    uerResetError();
  }
  return 1;
}

int CCollectionClient::getRecordPosition(int id, int* position) {
  tPackRef request, reply;
  int has = 0, at = -1;
  if (!newPack(&request) || !succeeded(request->putLong(kgdbCltnRecordIDKey, id)) ||
      !send(kgdbCltnRecordPosition, request, &reply) || !succeeded(reply->getBool(kgdbCltnHasRecordKey, &has)) ||
      (has && !longOf(reply, kgdbCltnPositionKey, &at))) {
    return 0;
  }
  *position = has ? at : -1;
  return 1;
}

int CCollectionClient::getTableName(CXString* name) {
  {
    const tGuard guard(m_lock);
    *name = m_tableName;
    if (!m_tableName.isEmpty()) return 1;
  }
  tPackRef reply;
  CXString answered;
  CuerSilentScope silent;
  // A server that cannot tell leaves the name empty; the caller goes on.
  if (!send(kgdbCltnTableName, nullptr, &reply) || !succeeded(reply->getString(kgdbCltnTableNameKey, &answered))) {
    uerResetError();
    return 1;
  }
  const tGuard guard(m_lock);
  m_tableName = answered;
  *name = answered;
  return 1;
}

int CCollectionClient::logUsage(int id, tAssetUsage usage, const CXString* info) {
  tPackRef request;
  if (!newPack(&request) || !succeeded(request->putLong(kgdbCltnRecordIDKey, id)) ||
      !succeeded(request->putLong(kgdbCltnUsageKey, usage)) ||
      (info && !succeeded(request->putString(kgdbCltnUsageInfoKey, *info)))) {
    return 0;
  }
  if (!m_target) return uerNoError(kgdbErrNoTarget);
  return succeeded(m_target->sendAndForget(kgdbCltnLogUsage, request, nullptr));
}

// ---- Sorting

int CCollectionClient::sendSorting(unsigned code, IPack* request) {
  if (!send(code, request, nullptr)) return 0;
  const tGuard guard(m_lock);
  m_sortingValid = 0;
  return 1;
}

int CCollectionClient::setSorting(const _GUID& field) {
  tPackRef request;
  return newPack(&request) && succeeded(request->putGUID(kgdbSortFieldKey, field)) &&
         sendSorting(kgdbCltnSetSorting, request);
}

int CCollectionClient::setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress*) {
  tPackRef request;
  return newPack(&request) && gdbPutSortFieldList(fields, request) && sendSorting(kgdbCltnSetSorting, request);
}

int CCollectionClient::setSortDirection(int direction) {
  tPackRef request;
  return newPack(&request) && succeeded(request->putLong(kgdbSortDirectionKey, direction)) &&
         sendSorting(kgdbCltnSetDirection, request);
}

int CCollectionClient::setFreesorted() { return sendSorting(kgdbCltnSetFreesorted, nullptr); }

int CCollectionClient::getSorting(int* kind, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
  {
    const tGuard guard(m_lock);
    if (m_sortingValid) {
      *kind = m_sortKind;
      *direction = m_sortDirection;
      return fields->clear() && fields->addAll(m_sortFields);
    }
  }
  tPackRef reply;
  int gotKind = 0, gotDirection = 0;
  CStdVector<tSortFieldDescriptor> got;
  if (!send(kgdbCltnGetSorting, nullptr, &reply) || !sortingOf(reply, &gotKind, &gotDirection, &got)) return 0;
  {
    const tGuard guard(m_lock);
    m_sortKind = gotKind;
    m_sortDirection = gotDirection;
    m_sortFields = got;
    m_sortingValid = 1;
  }
  *kind = gotKind;
  *direction = gotDirection;
  return fields->clear() && fields->addAll(got);
}

int CCollectionClient::getSorting(int* kind, _GUID* field, int* direction) {
  int sortDirection = 0;
  CStdVector<tSortFieldDescriptor> fields;
  tSortFieldDescriptor first{};
  if (!getSorting(kind, &sortDirection, &fields)) return 0;
  if (fields.get(0, &first)) {
    *field = first.field;
    *direction = first.direction;
  }
  return 1;
}

// ---- Clone and close

int CCollectionClient::clone(ICollectionClient** copy) {
  CInterfacePtr<ITarget> made;
  if (!send(kgdbCltnClone, nullptr, nullptr, &made)) return 0;
  return (made || uerNoError(kgdbErrNoTarget)) && newObject(m_catalogID, made, copy);
}

int CCollectionClient::closeOnce() {
  {
    const tGuard guard(m_lock);
    if (m_closed) return 0;
    m_closed = 1;
  }
  unregisterTarget();
  return 1;
}

int CCollectionClient::close() {
  if (!closeOnce()) return 1;
  if (m_target) static_cast<void>(m_target->sendAndWait(kgdbCltnClose, nullptr, nullptr, nullptr, nullptr, replyTimeout()));
  uerResetError();
  m_closingSource.notifyHasClosed(this, m_catalogID);
  return 1;
}

// ---- Notices

tResultCode CCollectionClient::handleMessage(unsigned code, IPack* data) {
  {
    const tGuard guard(m_lock);
    if (m_closed) return kmsgFinished;
  }
  switch (code) {
    case kgdbCltnClosed:
    case kmsgPeerGone:
      if (closeOnce()) m_closingSource.notifyHasClosed(this, m_catalogID);
      return kmsgFinished;
    case kgdbCltnContentChanged:
      return comResultOf(data && takeCount(data, 1, nullptr) && sortingNotice(data));
    case kgdbCltnSortingChanged: return comResultOf(data && sortingNotice(data));
    case kgdbCltnRecordAdded:
    case kgdbCltnRecordDeleted: return comResultOf(data && itemNotice(code, data));
    case kgdbCltnRecordUpdated: return comResultOf(data && updateNotice(data));
    case kgdbCatTreeReset: {
      // The tree was rebuilt: the count is no longer known.
      {
        const tGuard guard(m_lock);
        m_count = kUnknownCount;
      }
      m_categoriesSource.notifyCategoryTreeReset(this, m_catalogID);
      return kcomSuccess;
    }
    case kgdbCatAdd:
    case kgdbCatAddRelated:
    case kgdbCatDelete:
    case kgdbCatSetParent:
    case kgdbCatTypeChanged:
    case kgdbCatSetRelated:
    case kgdbCatSetName:
    case kgdbCatAssignmentChanged:
      categoryNotice(code, data);
      return kcomSuccess;
    default: return comResultOf(uerNoError(kgdbErrInvalidArgument));
  }
}

void CCollectionClient::categoryNotice(unsigned code, IPack* data) {
  int id = 0, parent = 0, referenced = 0, type = 0;
  CXString name;
  const auto has = [&](u32 key, int* value) { return data && longOf(data, key, value); };
  const auto named = [&] { return data && succeeded(data->getString(kgdbCatNameKey, &name)); };
  switch (code) {
    case kgdbCatAdd:
      if (has(kgdbCatParentKey, &parent) && has(kgdbCatIDKey, &id) && has(kgdbCatTypeKey, &type) && named())
        m_categoriesSource.notifyCategoryAdded(this, m_catalogID, parent, id, unsigned(type), name);
      break;
    case kgdbCatAddRelated:
      if (has(kgdbCatParentKey, &parent) && has(kgdbCatIDKey, &id) && has(kgdbCatReferencedKey, &referenced) && named())
        m_categoriesSource.notifyRelatedCategoryAdded(this, m_catalogID, parent, referenced, id, name);
      break;
    case kgdbCatDelete:
      if (has(kgdbCatIDKey, &id)) m_categoriesSource.notifyCategoryDeleted(this, m_catalogID, id);
      break;
    case kgdbCatSetParent:
      if (has(kgdbCatParentKey, &parent) && has(kgdbCatIDKey, &id))
        m_categoriesSource.notifyCategoryChangedParent(this, m_catalogID, id, parent);
      break;
    case kgdbCatTypeChanged:
      if (has(kgdbCatIDKey, &id) && has(kgdbCatTypeKey, &type))
        m_categoriesSource.notifyCategoryChangedType(this, m_catalogID, id, unsigned(type));
      break;
    case kgdbCatSetRelated:
      if (has(kgdbCatIDKey, &id) && has(kgdbCatReferencedKey, &referenced))
        m_categoriesSource.notifyCategoryChangedToRelated(this, m_catalogID, id, referenced);
      break;
    case kgdbCatSetName:
      if (has(kgdbCatIDKey, &id) && named()) m_categoriesSource.notifyCategoryRenamed(this, m_catalogID, id, name);
      break;
    default: {  // kgdbCatAssignmentChanged
      // An unreadable set still tells the listeners that assignments changed.
      std::vector<int> ids;
      CStdSet<int> categories;
      if (data && gdbLongArrayOf(data, kgdbCatIDKey, &ids)) {
        for (const int each : ids) static_cast<void>(categories.add(each));
      }
      m_categoriesSource.notifyRecordAssignmentChanged(this, m_catalogID, categories);
      break;
    }
  }
}

int CCollectionClient::sortingNotice(IPack* data) {
  int kind = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  if (!sortingOf(data, &kind, &direction, &fields)) return 0;
  {
    const tGuard guard(m_lock);
    m_sortKind = kind;
    m_sortDirection = direction;
    m_sortFields = fields;
    m_sortingValid = 1;
  }
  m_collectionSource.notifyCollectionSortingChanged(this, m_catalogID, kind, direction, fields);
  return 1;
}

int CCollectionClient::itemNotice(unsigned code, IPack* data) {
  int recordID = 0, position = 0;
  if (!longOf(data, kgdbCltnRecordIDKey, &recordID) || !longOf(data, kgdbCltnIndexKey, &position) ||
      !takeCount(data, 0, nullptr)) {
    return 0;
  }
  if (code == kgdbCltnRecordAdded) {
    m_collectionSource.notifyCollectionItemAdded(this, m_catalogID, recordID, position);
  } else {
    m_collectionSource.notifyCollectionItemDeleted(this, m_catalogID, recordID, position);
  }
  return 1;
}

int CCollectionClient::updateNotice(IPack* data) {
  int recordID = 0, oldPosition = 0, newPosition = 0, moved = 0;
  unsigned type = 0, size = 0;
  if (!longOf(data, kgdbCltnRecordIDKey, &recordID) || !longOf(data, kgdbCltnOldIndexKey, &oldPosition) ||
      !longOf(data, kgdbCltnNewIndexKey, &newPosition) || !succeeded(data->getBool(kgdbCltnMovedKey, &moved)) ||
      !succeeded(data->getItemPtr(kgdbCltnFieldListKey, &type, nullptr, &size))) {
    return 0;
  }
  std::vector<_GUID> guids(size / sizeof(_GUID));
  unsigned read = unsigned(guids.size() * sizeof(_GUID));
  CStdSet<_GUID> fields;
  if (!succeeded(data->getItemPtr(kgdbCltnFieldListKey, &type, reinterpret_cast<unsigned char*>(guids.data()), &read)) ||
      !fields.addAll(guids.data(), unsigned(guids.size()))) {
    return 0;
  }
  m_collectionSource.notifyCollectionItemUpdated(this, m_catalogID, recordID, oldPosition, newPosition, moved, fields);
  return 1;
}

// ---- Categories

int CCollectionClient::sendCategory(unsigned code, const tCategoryRequest& fill, int* newID) {
  tPackRef request, reply;
  if (!newPack(&request) || !fill(request) || !send(code, request, newID ? &reply : nullptr)) return 0;
  return !newID || longOf(reply, kgdbCatIDKey, newID);
}

int CCollectionClient::getCategoryStatistics(const CStdSet<int>& categories, unsigned flags,
                                             CStdMap<int, unsigned>* counts) {
  std::vector<int> ids;
  CStdSet<int>::CIterator it;
  if (!categories.iterator(&it)) return 0;
  for (int id = 0; it.next(&id);) ids.push_back(id);
  tPackRef request, reply;
  if (!newPack(&request) || !succeeded(request->putLong(kgdbCatFlagsKey, int(flags))) ||
      !succeeded(request->putLongArray(kgdbCatIDKey, ids.data(), unsigned(ids.size()))) ||
      !send(kgdbCatStatistics, request, &reply)) {
    return 0;
  }
  std::vector<int> values;
  if (!gdbLongArrayOf(reply, kgdbCatCountsKey, &values)) return 0;
  if (values.size() != ids.size()) return uerNoError(kgdbErrInvalidArgument);
  for (size_t index = 0; index < ids.size(); ++index) {
    if (!counts->put(ids[index], unsigned(values[index]))) return uerNoError(kgdbErrOutOfMemory);
  }
  return 1;
}

int CCollectionClient::getCategoryTreePack(IPack** tree) {
  tPackRef request;
  return newPack(&request) && send(kgdbCatTree, request, tree);
}

int CCollectionClient::addCategory(int parent, const CXString& name, int* id) {
  return sendCategory(kgdbCatAdd, [&](IPack* request) {
    return succeeded(request->putLong(kgdbCatParentKey, parent)) && succeeded(request->putString(kgdbCatNameKey, name));
  }, id);
}

int CCollectionClient::addRelatedCategory(int parent, int referenced, const CXString& name, int* id) {
  return sendCategory(kgdbCatAddRelated, [&](IPack* request) {
    return succeeded(request->putLong(kgdbCatParentKey, parent)) &&
           succeeded(request->putLong(kgdbCatReferencedKey, referenced)) &&
           succeeded(request->putString(kgdbCatNameKey, name));
  }, id);
}

int CCollectionClient::addDirectoryCategory(int parent, int volume, int directory, const CXString& name, int* id) {
  return sendCategory(kgdbCatAddMacDir, [&](IPack* request) {
    return succeeded(request->putLong(kgdbCatParentKey, parent)) && succeeded(request->putLong(kgdbCatVolumeKey, volume)) &&
           succeeded(request->putLong(kgdbCatDirectoryKey, directory)) &&
           succeeded(request->putString(kgdbCatNameKey, name));
  }, id);
}

int CCollectionClient::addPathDirectoryCategory(int parent, const CXString& path, const CXString& name, int* id) {
  return sendCategory(kgdbCatAddWinDir, [&](IPack* request) {
    return succeeded(request->putLong(kgdbCatParentKey, parent)) && succeeded(request->putString(kgdbCatPathKey, path)) &&
           succeeded(request->putString(kgdbCatNameKey, name));
  }, id);
}

int CCollectionClient::addURLDirectoryCategory(int parent, const CXString& url, const CXString& name, int* id) {
  return sendCategory(kgdbCatAddURLDir, [&](IPack* request) {
    return succeeded(request->putLong(kgdbCatParentKey, parent)) && succeeded(request->putString(kgdbCatURLKey, url)) &&
           succeeded(request->putString(kgdbCatNameKey, name));
  }, id);
}

int CCollectionClient::sendCategoryChange(unsigned code, int id, const tCategoryRequest& fill) {
  return sendCategory(code, [&](IPack* request) {
    return succeeded(request->putLong(kgdbCatIDKey, id)) && (!fill || fill(request));
  }, nullptr);
}

int CCollectionClient::deleteCategory(int id) { return sendCategoryChange(kgdbCatDelete, id, nullptr); }

int CCollectionClient::setParentCategory(int id, int parent) {
  return sendCategoryChange(kgdbCatSetParent, id,
                            [&](IPack* request) { return succeeded(request->putLong(kgdbCatParentKey, parent)); });
}

int CCollectionClient::setCategoryToNormal(int id) { return sendCategoryChange(kgdbCatSetNormal, id, nullptr); }

int CCollectionClient::setRelatedCategory(int id, int referenced) {
  return sendCategoryChange(kgdbCatSetRelated, id, [&](IPack* request) {
    return succeeded(request->putLong(kgdbCatReferencedKey, referenced));
  });
}

int CCollectionClient::setDirectoryCategory(int id, int volume, int directory) {
  return sendCategoryChange(kgdbCatSetMacDir, id, [&](IPack* request) {
    return succeeded(request->putLong(kgdbCatVolumeKey, volume)) &&
           succeeded(request->putLong(kgdbCatDirectoryKey, directory));
  });
}

int CCollectionClient::setPathDirectoryCategory(int id, const CXString& path) {
  return sendCategoryChange(kgdbCatSetWinDir, id,
                            [&](IPack* request) { return succeeded(request->putString(kgdbCatPathKey, path)); });
}

int CCollectionClient::setURLDirectoryCategory(int id, const CXString& url) {
  return sendCategoryChange(kgdbCatSetURLDir, id,
                            [&](IPack* request) { return succeeded(request->putString(kgdbCatURLKey, url)); });
}

int CCollectionClient::setCategoryName(int id, const CXString& name) {
  return sendCategoryChange(kgdbCatSetName, id,
                            [&](IPack* request) { return succeeded(request->putString(kgdbCatNameKey, name)); });
}

int CCollectionClient::setMasterCategory(int id) { return sendCategoryChange(kgdbCatSetMaster, id, nullptr); }

int CCollectionClient::findCategoryIDs(IQuery* query, unsigned flags, CStdSet<int>* ids) {
  tPackRef request, reply;
  ids->clear();
  if (!queryPackOf(query, &request) || !succeeded(request->putLong(kgdbCatFlagsKey, int(flags))) ||
      !send(kgdbCatFindIDs, request, &reply)) {
    return 0;
  }
  std::vector<int> found;
  if (!gdbLongArrayOf(reply, kgdbCatIDKey, &found)) return 0;
  for (int id : found) {
    if (!ids->add(id)) return uerNoError(kgdbErrOutOfMemory);
  }
  return 1;
}
