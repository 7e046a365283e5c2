// The table's client proxy (TableClient.h).

#include "tables/TableClient.h"

#include <algorithm>
#include <vector>

#include "CCthLockGuard.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "tables/TableAddPacks.h"
#include "tables/TableProtocol.h"

ORVAN_OFFSETOF_BEGIN
long long CTableClient::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CTableClient, m_closingSource),
                                                UPDATE_SOURCE_ENTRY(CTableClient, m_layoutSource),
                                                UPDATE_SOURCE_ENTRY(CTableClient, m_itemsSource), 0};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CTableClient, COrvanTarget)
ORVAN_INTERFACE_PART(CTableClient, IID_ITableClient, ITableClient)
ORVAN_INTERFACE_PART(CTableClient, IID_ITableAddBatch, ITableAddBatch)
ORVAN_INTERFACE_PART(CTableClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CTableClient, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CTableClient, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CTableClient, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CTableClient, ITableClient)
ORVAN_IMPLEMENT_IUNKNOWN(CTableClient, ITableAddBatch)
ORVAN_IMPLEMENT_IUNKNOWN(CTableClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CTableClient, IUpdateSource)
ORVAN_IMPLEMENT_IUNKNOWN(CTableClient, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CTableClient, IMessageSink)

#define TABLE_CLIENT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CTableClient, ITableClient, name, parameters, arguments)
TABLE_CLIENT_FORWARD(isValid, (int* valid), (valid))
TABLE_CLIENT_FORWARD(countRecords, (int hostID, unsigned int* count), (hostID, count))
TABLE_CLIENT_FORWARD(getRecord, (int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record),
                     (recordID, fieldIDs, record))
TABLE_CLIENT_FORWARD(addRecord, (IRecord * record, IRecord** added), (record, added))
TABLE_CLIENT_FORWARD(addRecordUnlessFound,
                     (IRecord * record, IQuery* guard, const CStdSet<int>& examined, IRecord** added,
                      CStdSet<int>* found),
                     (record, guard, examined, added, found))
TABLE_CLIENT_FORWARD(updateRecord, (IRecord * record, IRecord** updated), (record, updated))
TABLE_CLIENT_FORWARD(updateRecordsByQuery, (IQuery * query, IRecord* values), (query, values))
TABLE_CLIENT_FORWARD(deleteRecord, (int recordID), (recordID))
TABLE_CLIENT_FORWARD(deleteRecordsByQuery, (IQuery * query), (query))
TABLE_CLIENT_FORWARD(getAllFieldDefinitions, (IPack * *definitions), (definitions))
TABLE_CLIENT_FORWARD(getFieldDefinition, (unsigned int fieldID, IPack** definition), (fieldID, definition))
TABLE_CLIENT_FORWARD(updateFormulaFields,
                     (int recordID, const CStdSet<unsigned int>& fieldIDs, int updateModificationDate),
                     (recordID, fieldIDs, updateModificationDate))
#undef TABLE_CLIENT_FORWARD
GDB_FORWARD_PART(CTableClient, ITableAddBatch, addRecordsUnlessFound, (tTableAdd * adds, unsigned count),
                 (adds, count))
GDB_FORWARD_PART(CTableClient, IMessageClient, init, (ITarget * target), (target))
GDB_FORWARD_PART(CTableClient, IClosingListener, hasClosed, (long long source, int32 catalogID), (source, catalogID))
GDB_FORWARD_PART(CTableClient, IUpdateSource, registerUpdateInterface, (const _GUID& iid, IUnknown* listener),
                 (iid, listener))
GDB_FORWARD_PART(CTableClient, IUpdateSource, unregisterUpdateInterface, (const _GUID& iid, IUnknown* listener),
                 (iid, listener))

tResultCode CTableClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget*, IPack**,
                                                       IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CTableClient, IMessageSink);
  return pThis->handleMessage(code, data);
}

tResultCode CTableClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CTableClient, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

namespace {

typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CGDBSimpleLock> tCacheGuard;

int newPack(IPack** pack) { return succeeded(createRecPackInstance(pack)); }

// A new record holding `pack` as its data.
int recordOf(IPack* pack, IRecord** record) {
  CInterfacePtr<IRecord> made;
  if (!succeeded(createRecordInstance(&made)) || !succeeded(made->mountPack(pack))) return 0;
  *record = made.detach();
  return 1;
}

int dataPackOf(IRecord* record, IPack** pack) {
  return record ? succeeded(record->getIPack(pack)) : uerNoError(kgdbErrInvalidArgument);
}

int queryPackOf(IQuery* query, IPack** pack) {
  CInterfacePtr<IObjectPack> form;
  return interfaceOf(query, IID_IObjectPack, &form) ? succeeded(form->getPack(pack))
                                                     : uerNoError(kgdbErrInvalidArgument);
}

// The field IDs as one 'Long' array; with `counted` its first word is their
// number, as 'UpFF' reads it.
int putFieldIDs(IPack* pack, u32 key, const CStdSet<unsigned int>& fieldIDs, bool counted) {
  CStdArray<unsigned int> ids;
  if (!fieldIDs.toArray(&ids)) return 0;
  std::vector<int> words;
  if (counted) words.push_back(int(ids.count));
  for (unsigned i = 0; i < ids.count; ++i) words.push_back(int(ids.elements[i]));
  return succeeded(pack->putLongArray(key, words.data(), unsigned(words.size())));
}

}  // namespace

// ---- Life and binding

CTableClient::CTableClient() : CGDBObject("TableClient") { increaseModuleUsage(__FILE__, __LINE__); }

CTableClient::~CTableClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CTableClient::OnFinalRelease() {
  reset();
  COrvanTarget::OnFinalRelease();
}

int CTableClient::initialize(IDatabaseClient* catalog, const CXString& tableName) {
  CInterfacePtr<IUpdateSource> closing;
  int id = 0;
  if (!catalog) return uerNoError(kgdbErrInvalidArgument);
  if (!succeeded(catalog->getID(&id)) || !interfaceOf(catalog, IID_IUpdateSource, &closing) ||
      !succeeded(closing->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener)))
    return 0;
  const std::lock_guard<std::mutex> guard(m_bindingLock);
  m_catalog = catalog;
  m_catalogID = id;
  m_tableName = tableName;
  return 1;
}

int CTableClient::init(ITarget* target) {
  if (!target) return uerNoError(kgdbErrAlreadyRegistered);
  {
    const std::lock_guard<std::mutex> guard(m_registrationLock);
    if (!CClientTargetList::initialize(target, kgdbTPListenerList)) return 0;
  }
  const std::lock_guard<std::mutex> guard(m_bindingLock);
  m_target = target;
  return 1;
}

void CTableClient::reset() {
  CInterfacePtr<IDatabaseClient> catalog;
  CInterfacePtr<ITarget> target;
  {
    const std::lock_guard<std::mutex> guard(m_bindingLock);
    *&catalog = m_catalog.detach();
    *&target = m_target.detach();
  }
  CInterfacePtr<IUpdateSource> closing;
  if (interfaceOf(static_cast<IDatabaseClient*>(catalog), IID_IUpdateSource, &closing)) {
    static_cast<void>(closing->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener));
  }
  const std::lock_guard<std::mutex> guard(m_registrationLock);
  exit();
}

int CTableClient::hasClosed(long long, int catalogID) {
  m_closingSource.notifyHasClosed(this, catalogID);
  reset();
  return 1;
}

int CTableClient::isValid(int* valid) {
  if (!valid) return uerNoError(kgdbErrInvalidArgument);
  const std::lock_guard<std::mutex> guard(m_bindingLock);
  *valid = m_target ? 1 : 0;
  return 1;
}

// ---- Local listeners

int CTableClient::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  CInterfacePtr<ITarget> server;
  if (!target(&server)) return uerNoError(kgdbErrNotBound);
  const std::lock_guard<std::mutex> guard(m_registrationLock);
  if (CUpdateSource::_countUpdateInterfaces(this, g_UpdateSourceList) == 0 && !registerTarget(&m_xIMessageSink))
    return 0;
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CTableClient::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  const std::lock_guard<std::mutex> guard(m_registrationLock);
  if (!CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener)) return 0;
  return CUpdateSource::_countUpdateInterfaces(this, g_UpdateSourceList) != 0 || unregisterTarget();
}

// ---- Requests

int CTableClient::target(ITarget** out) {
  const std::lock_guard<std::mutex> guard(m_bindingLock);
  if (!m_target) return 0;
  *out = m_target;
  (*out)->AddRef();
  return 1;
}

int CTableClient::send(unsigned code, IPack* request, IPack** reply) {
  CInterfacePtr<ITarget> server;
  return target(&server) && succeeded(server->sendAndWait(code, request, nullptr, reply, nullptr, replyTimeout()));
}

int CTableClient::cacheCount(IPack* pack) {
  int count = 0;
  if (!pack || !succeeded(pack->getLong(kgdbTPRecordCountKey, &count))) return 0;
  tCacheGuard guard(m_cacheLock);
  m_recordCount = unsigned(count);
  return 1;
}

int CTableClient::countRecords(int hostID, unsigned int* count) {
  if (!count) return uerNoError(kgdbErrInvalidArgument);
  const bool all = hostID == -2;
  if (all) {
    tCacheGuard guard(m_cacheLock);
    if (guard.locked() && m_recordCount != kNoCount) {
      *count = m_recordCount;
      return 1;
    }
  }
  tPackRef request;
  tPackRef reply;
  int counted = 0;
  if (!succeeded(comsCreatePack(&request, GDB_TP_PACK_COUNT_RECORDS, hostID)) ||
      !send(kgdbTPCountRecords, request, &reply) || !reply ||
      !succeeded(reply->getLong(kgdbTPRecordCountKey, &counted)))
    return 0;
  if (all && !cacheCount(reply)) return 0;
  *count = unsigned(counted);
  return 1;
}

int CTableClient::getRecord(int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record) {
  tPackRef request;
  tPackRef fields;
  tPackRef reply;
  int id = 0;
  if (!record) return uerNoError(kgdbErrInvalidArgument);
  if (!newPack(&request) || !succeeded(request->putLong(kgdbTPRecordIDKey, recordID))) return 0;
  if (fieldIDs.size() != 0 && (!newPack(&fields) || !putFieldIDs(fields, kgdbTPIDListKey, fieldIDs, false) ||
                               !succeeded(request->putPack(kgdbTPArgumentKey, fields))))
    return 0;
  if (!send(kgdbTPGetRecord, request, &reply)) return 0;
  if (!reply) return uerNoError(kgdbErrNoTable);
  CInterfacePtr<IRecord> made;
  // The ID leaves the pack before it becomes the record's data, which then
  // holds field items only.
  if (!succeeded(reply->getLong(kgdbTPRecordIDKey, &id)) || !succeeded(reply->deleteItem(kgdbTPRecordIDKey)) ||
      !recordOf(reply, &made) || !succeeded(made->setID(id)))
    return 0;
  *record = made.detach();
  return 1;
}

int CTableClient::addRecord(IRecord* record, IRecord** added) {
  tPackRef request;
  tPackRef reply;
  return dataPackOf(record, &request) && send(kgdbTPAddRecord, request, &reply) && addedRecordOf(reply, added);
}

int CTableClient::addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined, IRecord** added,
                                       CStdSet<int>* found) {
  tPackRef request;
  tPackRef values;
  tPackRef guardPack;
  tPackRef reply;
  found->clear();
  if (added) *added = nullptr;
  if (!newPack(&request) || !dataPackOf(record, &values) || !queryPackOf(guard, &guardPack) ||
      !succeeded(request->putPack(kgdbTPRecordPackKey, values)) ||
      !succeeded(request->putPack(kgdbTPQueryPackKey, guardPack)) ||
      !gdbPutRecordIDs(request, kgdbTPIDListKey, examined) || !send(kgdbTPAddRecordUnlessFound, request, &reply) ||
      !reply || !gdbReadRecordIDs(reply, kgdbTPIDListKey, found)) {
    return 0;
  }
  return !found->isEmpty() || addedRecordOf(reply, added);
}

int CTableClient::addRecordsUnlessFound(tTableAdd* adds, unsigned count) {
  if (count > 0 && !adds) return uerNoError(kgdbErrInvalidArgument);
  unsigned done = 0;
  while (done < count && !m_addsOneByOne.load()) {
    const unsigned part = std::min(count - done, kgdbTPMostAddsPerRequest);
    if (sendAdds(adds, done, part)) {
      done += part;
      continue;
    }
    unsigned number = 0;
    uerGetError(&number);
    if (number != unsigned(kgdbErrUnknownListenerCommand)) return 0;
    // A server from before batches: every add goes as a request of its
    // own from now on, the rest of these included.
    uerIgnoreError();
    m_addsOneByOne = 1;
  }
  for (unsigned index = done; index < count; ++index) addOneByOne(adds, index);
  return 1;
}

int CTableClient::sendAdds(tTableAdd* adds, unsigned first, unsigned count) {
  tPackRef request;
  tPackRef reply;
  return newPack(&request) && gdbPutAdds(request, adds, first, count) &&
         send(kgdbTPAddRecordsUnlessFound, request, &reply) && gdbReadAddOutcomes(reply, adds + first, count) &&
         cacheCount(reply);
}

void CTableClient::addOneByOne(tTableAdd* adds, unsigned index) {
  tTableAdd* const add = &adds[index];
  CStdSet<int> examined;
  gdbPassedAdds(adds, index, *add, &examined, nullptr);
  CInterfacePtr<IRecord> added;
  add->failed = 0;
  add->error = nullptr;
  add->added = nullptr;
  add->found.clear();
  const int done = add->guard ? addRecordUnlessFound(add->record, add->guard, examined, &added, &add->found)
                              : addRecord(add->record, &added);
  if (!done) {
    gdbKeepAddFailure(add);
  } else if (add->found.isEmpty()) {
    add->added = added;
  }
}

int CTableClient::addedRecordOf(IPack* reply, IRecord** added) {
  tPackRef stored;
  CInterfacePtr<IRecord> made;
  int newID = 0;
  int hasStored = 0;
  if (!reply || !succeeded(reply->getLong(kgdbTPRecordIDKey, &newID)) || !cacheCount(reply) ||
      !succeeded(reply->hasKey(kgdbTPRecordPackKey, &hasStored)))
    return 0;
  if (!added) return 1;
  if (hasStored) {
    if (!succeeded(reply->getPack(kgdbTPRecordPackKey, &stored)) || !recordOf(stored, &made)) return 0;
  } else if (!succeeded(createRecordInstance(&made))) {
    return 0;
  }
  if (!succeeded(made->setID(newID))) return 0;
  *added = made.detach();
  return 1;
}

int CTableClient::updateRecord(IRecord* record, IRecord** updated) {
  tPackRef request;
  tPackRef values;
  tPackRef reply;
  tPackRef stored;
  int id = 0;
  if (!dataPackOf(record, &values) || !succeeded(record->getID(&id)) || !newPack(&request) ||
      !succeeded(request->putLong(kgdbTPArgumentKey, id)) ||
      !succeeded(request->putPack(kgdbTPRecordPackKey, values)) ||
      !send(kgdbTPUpdateRecord, request, updated ? &reply : nullptr))
    return 0;
  if (!updated || !reply) return 1;
  CInterfacePtr<IRecord> made;
  if (!succeeded(reply->getPack(kgdbTPRecordPackKey, &stored)) || !recordOf(stored, &made) ||
      !succeeded(made->setID(id)))
    return 0;
  *updated = made.detach();
  return 1;
}

int CTableClient::updateRecordsByQuery(IQuery* query, IRecord* values) {
  tPackRef request;
  tPackRef queryPack;
  tPackRef valuesPack;
  return succeeded(comsCreatePack(&request, GDB_TP_PACK_UPDATE_RECORDS_BY_QUERY)) && queryPackOf(query, &queryPack) &&
         dataPackOf(values, &valuesPack) && succeeded(request->putPack(kgdbTPQueryPackKey, queryPack)) &&
         succeeded(request->putPack(kgdbTPRecordPackKey, valuesPack)) &&
         send(kgdbTPUpdateRecordsByQuery, request, nullptr);
}

int CTableClient::deleteRecord(int recordID) {
  tPackRef request;
  tPackRef reply;
  return newPack(&request) && succeeded(request->putLong(kgdbTPArgumentKey, recordID)) &&
         send(kgdbTPDeleteRecord, request, &reply) && (!reply || cacheCount(reply));
}

int CTableClient::deleteRecordsByQuery(IQuery* query) {
  tPackRef request;
  tPackRef reply;
  return queryPackOf(query, &request) && send(kgdbTPDeleteRecordsByQuery, request, &reply) &&
         (!reply || cacheCount(reply));
}

int CTableClient::updateFormulaFields(int recordID, const CStdSet<unsigned int>& fieldIDs,
                                      int updateModificationDate) {
  tPackRef request;
  return newPack(&request) && succeeded(request->putLong(kgdbTPRecordIDKey, recordID)) &&
         putFieldIDs(request, kgdbTPArgumentKey, fieldIDs, true) &&
         succeeded(request->putBool(kgdbTPTouchModificationDateKey, updateModificationDate ? 1 : 0)) &&
         send(kgdbTPUpdateFormulaFields, request, nullptr);
}

// ---- Field definitions

int CTableClient::getAllFieldDefinitions(IPack** definitions) {
  if (!definitions) return uerNoError(kgdbErrInvalidArgument);
  {
    tCacheGuard guard(m_cacheLock);
    if (!guard.locked()) return 0;
    if (m_definitions) return succeeded(m_definitions->createCopy(definitions));
  }
  tPackRef request;
  tPackRef reply;
  tPackRef copy;
  if (!newPack(&request) || !send(kgdbTPGetAllFields, request, &reply)) return 0;
  if (!reply) return uerNoError(kgdbErrNoTable);
  if (!succeeded(reply->createCopy(&copy))) return 0;
  {
    tCacheGuard guard(m_cacheLock);
    if (!guard.locked()) return 0;
    m_definitions = copy;
  }
  *definitions = reply.detach();
  return 1;
}

int CTableClient::getFieldDefinition(unsigned int fieldID, IPack** definition) {
  if (!definition) return uerNoError(kgdbErrInvalidArgument);
  tCacheGuard guard(m_cacheLock);
  if (!guard.locked()) return 0;
  int has = 0;
  if (!m_definitions || !succeeded(m_definitions->hasKey(fieldID, &has)) || !has)
    return uerNoError(kgdbErrInvalidArgument);
  return succeeded(m_definitions->getPack(fieldID, definition));
}

// ---- Notifications

tResultCode CTableClient::handleMessage(unsigned code, IPack* data) {
  int catalogID = 0;
  {
    const std::lock_guard<std::mutex> guard(m_bindingLock);
    if (!m_target) return kmsgFinished;
    catalogID = m_catalogID;
  }
  switch (code) {
    case kgdbTPFieldAdded:
    case kgdbTPFieldUpdated:
    case kgdbTPFieldDeleted: return comResultOf(fieldNotification(code, data));
    case kgdbTPRecordAdded:
    case kgdbTPRecordUpdated:
    case kgdbTPRecordDeleted: return comResultOf(recordNotification(code, data));
    case kgdbTPClose:
    case kmsgPeerGone: hasClosed(0, catalogID); return kmsgFinished;
    default: return comResultOf(uerNoError(kgdbErrUnknownListenerCommand));
  }
}

int CTableClient::fieldNotification(unsigned code, IPack* data) {
  _GUID guid{};
  int fieldID = 0;
  int catalogID = 0;
  CXString tableName;
  if (!data || !succeeded(data->getGUID(kgdbTPFieldGUIDKey, &guid)) ||
      !succeeded(data->getLong(kgdbTPFieldIDKey, &fieldID)))
    return uerNoError(kgdbErrInvalidArgument);
  {
    const std::lock_guard<std::mutex> guard(m_bindingLock);
    catalogID = m_catalogID;
    tableName = m_tableName;
  }
  {
    tCacheGuard guard(m_cacheLock);
    if (m_definitions) {
      const tResultCode changed = code == kgdbTPFieldDeleted ? m_definitions->deleteItem(unsigned(fieldID))
                                                             : m_definitions->putPack(unsigned(fieldID), data);
      // The entry of a deleted field may be missing already: the cache then
      // holds what the server holds.
      if (comFailed(changed) && code != kgdbTPFieldDeleted) return 0;
    }
  }
  if (code == kgdbTPFieldAdded) {
    m_layoutSource.notifyFieldAdded(this, catalogID, tableName, guid, unsigned(fieldID));
  } else if (code == kgdbTPFieldUpdated) {
    m_layoutSource.notifyFieldUpdated(this, catalogID, tableName, guid, unsigned(fieldID));
  } else {
    m_layoutSource.notifyFieldDeleted(this, catalogID, tableName, guid, unsigned(fieldID));
  }
  return 1;
}

int CTableClient::recordNotification(unsigned code, IPack* data) {
  int recordID = 0;
  int catalogID = 0;
  if (!data || !succeeded(data->getLong(kgdbTPRecordIDKey, &recordID))) return uerNoError(kgdbErrInvalidArgument);
  {
    const std::lock_guard<std::mutex> guard(m_bindingLock);
    catalogID = m_catalogID;
  }
  if (code == kgdbTPRecordUpdated) {
    unsigned type = 0, size = 0;
    if (!succeeded(data->getItemInfo(kgdbTPArgumentKey, &type, &size)) || size % sizeof(_GUID) != 0)
      return uerNoError(kgdbErrInvalidArgument);
    std::vector<_GUID> guids(size / sizeof(_GUID));
    CStdSet<_GUID> changed;
    if ((size && !succeeded(data->getItemPtr(kgdbTPArgumentKey, &type, reinterpret_cast<unsigned char*>(guids.data()),
                                             &size))) ||
        !changed.addAll(guids.data(), unsigned(guids.size())))
      return 0;
    m_itemsSource.notifyTableItemUpdated(this, catalogID, recordID, changed);
    return 1;
  }
  if (!cacheCount(data)) return uerNoError(kgdbErrInvalidArgument);
  if (code == kgdbTPRecordAdded) {
    m_itemsSource.notifyTableItemAdded(this, catalogID, recordID);
  } else {
    m_itemsSource.notifyTableItemDeleted(this, catalogID, recordID);
  }
  return 1;
}
