// The multi-catalog collection's client proxy (SuperCollectionClient.h).

#include "multicatalog/SuperCollectionClient.h"

#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "ICollectionClient.h"
#include "IDatabaseClient.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "tables/ProgressHelpers.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CCthSimpleLock> tGuard;

// The catalog of every event: the list spans catalogs.
constexpr int32 kWholeList = -1;

// Gives 1 or 0 instead of a result code, so that the call can stand in the && chains that build a
// request; longOf does the same for reading a number.
int newPack(IPack** pack) { return succeeded(createRecPackInstance(pack)); }

int longOf(IPack* pack, u32 key, int* value) { return succeeded(pack->getLong(key, value)); }

}  // namespace

// The two listener sources that registering and unregistering choose from by interface ID. The 0
// ends the table, so a further source has to be entered before it.
ORVAN_OFFSETOF_BEGIN
long long CSuperCollectionClient::g_UpdateSourceList[] = {
    UPDATE_SOURCE_ENTRY(CSuperCollectionClient, m_collectionSource),
    UPDATE_SOURCE_ENTRY(CSuperCollectionClient, m_closingSource), 0};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CSuperCollectionClient, COrvanTarget)
ORVAN_INTERFACE_PART(CSuperCollectionClient, IID_ISuperCollectionClient, ISuperCollectionClient)
ORVAN_INTERFACE_PART(CSuperCollectionClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CSuperCollectionClient, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CSuperCollectionClient, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CSuperCollectionClient, IID_IGetBaseObject, IGetBaseObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionClient, ISuperCollectionClient)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionClient, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionClient, IUpdateSource)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionClient, IGetBaseObject)

#define SUPER_COLLECTION_CLIENT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CSuperCollectionClient, ISuperCollectionClient, name, parameters, arguments)
SUPER_COLLECTION_PROXY_OPERATIONS(SUPER_COLLECTION_CLIENT_FORWARD)
#undef SUPER_COLLECTION_CLIENT_FORWARD
GDB_FORWARD_PART(CSuperCollectionClient, IGetBaseObject, getSingleObject, (IUnknown * *object), (object))

tResultCode CSuperCollectionClient::XIMessageClient::init(ITarget* target) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionClient, IMessageClient);
  // The inner interface classes only translate: comResultOf turns the 1 or 0 of the proxy's own
  // method into the result code that the interface returns.
  return comResultOf(pThis->initMessageClient(target));
}

tResultCode CSuperCollectionClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget*,
                                                                 IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionClient, IMessageSink);
  // Only the code and the pack matter to a push; the user, the sender and the two output arguments
  // are left untouched, so no reply pack is ever handed back.
  return pThis->handleMessage(code, data);
}

tResultCode CSuperCollectionClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionClient, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

tResultCode CSuperCollectionClient::XIUpdateSource::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionClient, IUpdateSource);
  return comResultOf(CUpdateSource::_registerUpdateInterface(pThis, g_UpdateSourceList, iid, listener));
}

tResultCode CSuperCollectionClient::XIUpdateSource::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionClient, IUpdateSource);
  return comResultOf(CUpdateSource::_unregisterUpdateInterface(pThis, g_UpdateSourceList, iid, listener));
}

// ---- Life

int CSuperCollectionClient::newObject(ITarget* target, ISuperCollectionClient** out) {
  *out = nullptr;
  CSuperCollectionClient* const proxy = new (std::nothrow) CSuperCollectionClient;
  // The non-throwing new gives null when memory runs out, which becomes a recorded error and a 0
  // like every other failure here.
  if (!proxy) return uerNoError(kgdbErrOutOfMemory);
  const int made =
      proxy->initMessageClient(target) &&
      succeeded(proxy->ExternalQueryInterface(IID_ISuperCollectionClient, reinterpret_cast<void**>(out)));
  // Drops the reference from construction. After success the one that the interface query added
  // remains and belongs to the caller; after a failure this was the last one, so the half-made
  // proxy goes away through OnFinalRelease.
  proxy->ExternalRelease();
  return made;
}

// Counts the object in the module's usage for as long as it lives; the destructor takes the count
// back, so the two calls have to stay paired.
CSuperCollectionClient::CSuperCollectionClient() : CGDBObject("SuperCollectionClient") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CSuperCollectionClient::~CSuperCollectionClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CSuperCollectionClient::OnFinalRelease() {
  // The registration ends while the target is still held, and the base class's part comes last
  // because the object may not be used after it.
  exit();
  m_target = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CSuperCollectionClient::initMessageClient(ITarget* target) {
  if (!target) return uerNoError(kgdbErrAlreadyRegistered);
  m_target = target;
  // The list to join is named first, then the sink is entered in it. What is registered is the
  // inner IMessageSink part, so pushes enter at XIMessageSink::handleMessage and go on to the
  // method of the same name below.
  return initialize(target, kscListenerList) && registerTarget(&m_xIMessageSink);
}

int CSuperCollectionClient::getSingleObject(IUnknown** object) {
  *object = m_target;
  // The caller gets a reference of its own and has to release it. Before a target was given the
  // answer is a null object, still with 1.
  if (*object) (*object)->AddRef();
  return 1;
}

// Goes from the proxy to its base object, from there to the target interface, and asks that target
// for its peer's ID. Proxies of this class answer the first step with their own target through
// getSingleObject.
int CSuperCollectionClient::peerTargetIDOf(IUnknown* proxy, int* targetID) {
  CInterfacePtr<IGetBaseObject> base;
  CInterfacePtr<IUnknown> object;
  CInterfacePtr<ITarget> target;
  // uerNoError records the error and yields 0, so `x || uerNoError(e)` ends the chain with a
  // reason exactly when x failed. The same form is used throughout this class.
  return (interfaceOf(proxy, IID_IGetBaseObject, &base) || uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(base->getSingleObject(&object)) &&
         (interfaceOf(static_cast<IUnknown*>(object), IID_ITarget, &target) || uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(target->getPeerTargetID(targetID));
}

int CSuperCollectionClient::bound() const { return m_target || uerNoError(kgdbErrNoTarget); }

int CSuperCollectionClient::send(unsigned code, IPack* request, IPack** reply, IMessageSink* progressSink,
                                 int longTask) {
  if (!bound()) return 0;
  // Both calls take the same arguments, so a member pointer picks the waiting variant and the send
  // itself is written once.
  const auto sending = longTask ? &ITarget::sendAndWait_longTask : &ITarget::sendAndWait;
  if (comFailed(((*m_target).*sending)(code, request, progressSink, reply, nullptr, replyTimeout()))) return 0;
  // A caller that passes no reply pointer accepts an answer without a pack; one that passes it may
  // rely on a non-null pack after a 1.
  return !reply || *reply || uerNoError(kgdbErrNoTable);
}

// ---- Membership and counts

int CSuperCollectionClient::takeCount(IPack* reply, int notify, unsigned* count) {
  int value = 0;
  // A reply or push without the count fails here, before the output is written or a listener is
  // called.
  if (!longOf(reply, kscNewCountKey, &value)) return 0;
  if (count) *count = unsigned(value);
  if (notify) m_collectionSource.notifyCollectionContentChanged(this, kWholeList, value);
  return 1;
}

int CSuperCollectionClient::sendForCount(unsigned code, IPack* request, int notify, unsigned* count) {
  tPackRef reply;
  // The count is required even when the caller wants neither it nor a notification: addCatalog,
  // removeCatalog and the searches use it only as proof of a complete answer.
  return send(code, request, &reply) && takeCount(reply, notify, count);
}

int CSuperCollectionClient::addCatalog(IDatabaseClient* catalog, ICollectionClient* collection) {
  int catalogID = -1, targetID = 0;
  tPackRef request;
  // The pointers are checked before either is used. The catalog is named by its own ID, but the
  // collection by the ID of its server object on this connection, since a client pointer means
  // nothing to the server.
  return bound() && ((catalog && collection) || uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(catalog->getID(&catalogID)) && peerTargetIDOf(collection, &targetID) && newPack(&request) &&
         succeeded(request->putLong(kscCatalogIDKey, catalogID)) &&
         succeeded(request->putLong(kscTargetIDKey, targetID)) && sendForCount(kscAddCatalog, request);
}

int CSuperCollectionClient::removeCatalog(int catalogID) {
  {
    // A closed proxy reports a removal as done and sends nothing. The block ends the guard before
    // the request goes out, as the lock is not held while waiting for the server.
    const tGuard guard(m_lock);
    if (m_closed) return 1;
  }
  tPackRef request;
  return newPack(&request) && succeeded(request->putLong(kscCatalogKey, catalogID)) &&
         sendForCount(kscRemoveCatalog, request);
}

// Always the server's count, never one kept from replies and pushes: the
// member collections change the list behind this proxy's back (a record
// added through a member's own client), and the push telling of it may
// arrive only after the next count is asked for, which would then leave
// the newest records out of the list read up to that count.
int CSuperCollectionClient::countItems(unsigned* count) {
  // uerNoError yields 0, so its negation is true: a null `count` records the error and takes the
  // return.
  if (!bound() || (!count && !uerNoError(kgdbErrInvalidArgument))) return 0;
  // No notification is sent for a mere question; a listener that asks for the count while being
  // told of a change would otherwise be called again and again.
  return sendForCount(kscCount, nullptr, 0, count);
}

int CSuperCollectionClient::getItemIdentifiers(unsigned start, unsigned count,
                                               CStdVector<tItemIdentifier>* identifiers) {
  if (!bound() || (!identifiers && !uerNoError(kgdbErrInvalidArgument))) return 0;
  tPackRef request, reply;
  // Both numbers travel as signed longs, so the unsigned arguments are converted here. The
  // identifiers are then unpacked from the bytes of the reply.
  return newPack(&request) && succeeded(request->putLong(kscIndexKey, int(start))) &&
         succeeded(request->putLong(kscCountKey, int(count))) && send(kscGetIdentifiers, request, &reply) &&
         scIdentifierBytesOf(reply, identifiers);
}

// ---- Searches

int CSuperCollectionClient::find(const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine) {
  tPackRef request;
  // Only the count comes back from a search and it is not passed on; the items found are read
  // afterwards with countItems and getItemIdentifiers.
  return newPack(&request) && succeeded(request->putLong(kscCombineKey, combine)) &&
         putMultiQuery(queries, request) && sendForCount(kscFind, request);
}

int CSuperCollectionClient::findAll() { return sendForCount(kscFindAll, nullptr); }

// ---- Sorting

int CSuperCollectionClient::sendSorting(unsigned code, IPack* request, IProgress* progress) {
  // Only kscSetSorting is sent as a long task; changing the direction or switching to free sorting
  // uses the ordinary wait. If the request fails, the cached sorting stays as it was.
  if (!sendWithProgress(code, request, nullptr, progress, code == kscSetSorting)) return 0;
  const tGuard guard(m_lock);
  m_sortingValid = 0;
  return 1;
}

int CSuperCollectionClient::setSortDirection(int direction) {
  tPackRef request;
  return newPack(&request) && succeeded(request->putLong(kscDirectionKey, direction)) &&
         sendSorting(kscSetDirection, request, nullptr);
}

int CSuperCollectionClient::setSorting(const _GUID& field, IProgress* progress) {
  // Sends a single field without a direction. The overload for a field list uses the same message
  // code and differs in what it puts into the pack.
  tPackRef request;
  return newPack(&request) && succeeded(request->putGUID(kscFieldKey, field)) &&
         sendSorting(kscSetSorting, request, progress);
}

int CSuperCollectionClient::setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress) {
  tPackRef request;
  return newPack(&request) && scPutSortFields(request, fields) && sendSorting(kscSetSorting, request, progress);
}

int CSuperCollectionClient::setFreesorted() { return sendSorting(kscSetFreesorted, nullptr, nullptr); }

int CSuperCollectionClient::cacheSorting(IPack* sorting, int* mode, int* direction,
                                         CStdVector<tSortFieldDescriptor>* fields) {
  int newMode = 0, newDirection = 0, hasFields = 0;
  // All three items are checked before the cache is touched, and a missing field list is recorded
  // as an error of its own.
  if (!longOf(sorting, kscSortModeKey, &newMode) || !longOf(sorting, kscDirectionKey, &newDirection) ||
      !succeeded(sorting->hasKey(kscSortFieldsKey, &hasFields)) || (!hasFields && !uerNoError(kgdbErrNoTable))) {
    return 0;
  }
  CStdVector<tSortFieldDescriptor> read;
  // The list is unpacked into a local before the lock is taken, so other threads wait only for the
  // copying.
  const int whole = scSortFieldsOf(sorting, &read);
  const tGuard guard(m_lock);
  // A list read only in part is no sorting of the list: kept, it would
  // answer every later question wrongly without asking the server.
  if (!whole) {
    m_sortingValid = 0;
    return 0;
  }
  m_sortFields = read;
  m_sortMode = newMode;
  m_sortDirection = newDirection;
  m_sortingValid = 1;
  // The outputs are copied under the same guard that stored the values, so mode, direction and
  // fields belong to one sorting even if another thread replaces the cache right after.
  if (mode) *mode = m_sortMode;
  if (direction) *direction = m_sortDirection;
  if (fields) *fields = m_sortFields;
  return 1;
}

int CSuperCollectionClient::getSorting(int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
  {
    // A valid cache answers without a message. The guard ends with this block, because a miss
    // sends a request and cacheSorting takes the lock again. Two threads that miss together both
    // ask, and the later reply stays in the cache.
    const tGuard guard(m_lock);
    if (m_sortingValid) {
      if (mode) *mode = m_sortMode;
      if (direction) *direction = m_sortDirection;
      if (fields) *fields = m_sortFields;
      return 1;
    }
  }
  tPackRef reply;
  return send(kscGetSorting, nullptr, &reply) && cacheSorting(reply, mode, direction, fields);
}

int CSuperCollectionClient::getSorting(int* mode, _GUID* field, int* direction) {
  int sortMode = 0, sortDirection = 0;
  CStdVector<tSortFieldDescriptor> fields;
  if (!getSorting(&sortMode, &sortDirection, &fields)) return 0;
  if (mode) *mode = sortMode;
  if (!field && !direction) return 1;
  // Mode 1 is sorting by fields, where the first field's own direction is given: with fields (A,
  // 1) and (B, 0) the answer is A and 1, whatever the general direction is. In other modes the
  // general direction is given and *field is left unchanged.
  if (sortMode != 1) {
    if (direction) *direction = sortDirection;
    return 1;
  }
  tSortFieldDescriptor first{};
  if (!fields.get(0, &first)) return 0;
  if (field) *field = first.field;
  if (direction) *direction = first.direction;
  return 1;
}

// ---- Closing

int CSuperCollectionClient::closeOnce() {
  {
    // Testing and setting the flag under one guard lets exactly one caller get 1, even when
    // close() meets a closing push on another thread. Unregistering follows outside the lock.
    const tGuard guard(m_lock);
    if (m_closed) return 0;
    m_closed = 1;
  }
  unregisterTarget();
  return 1;
}

int CSuperCollectionClient::close() {
  if (!closeOnce()) return 1;
  if (m_target) {
    // The sink closes when the connection goes, too: its answer changes
    // nothing here.
    CuerSilentScope silent;
    static_cast<void>(m_target->sendAndWait(kscClose, nullptr, nullptr, nullptr, nullptr, replyTimeout()));
    // Clears what a failed send recorded, so that close() does not return 1 with an error left
    // behind.
    uerResetError();
  }
  // The flag was set before the message went out, so a kscClosed push that arrives meanwhile is
  // answered as finished and the listeners are told only once, here.
  m_closingSource.notifyHasClosed(this, kWholeList);
  return 1;
}

// ---- Pushes

tResultCode CSuperCollectionClient::handleMessage(unsigned code, IPack* data) {
  {
    // The guard covers only this test, since closeOnce and cacheSorting take the lock themselves
    // and listeners are called further down. A push that passed the test is still delivered if the
    // proxy closes right after.
    const tGuard guard(m_lock);
    if (m_closed) return kmsgFinished;
  }
  switch (code) {
    case kscClosed:
    case kmsgPeerGone:
      // The server's closing and a lost connection are handled alike, without sending kscClose; a
      // close() that got there first does the telling itself.
      if (closeOnce()) m_closingSource.notifyHasClosed(this, kWholeList);
      return kmsgFinished;
    // A push without a pack fails instead of reaching the listeners, here and in the cases below.
    case kscContentChanged: return comResultOf(data && takeCount(data, 1, nullptr));
    case kscItemAdded:
    case kscItemDeleted: return comResultOf(data && itemPush(code, data));
    case kscItemUpdated: return comResultOf(data && updatePush(data));
    case kscSortingChanged: return comResultOf(data && sortingPush(data));
    // The catalog event relays of older clients, and whatever comes later.
    default: return kcomSuccess;
  }
}

int CSuperCollectionClient::itemPush(unsigned code, IPack* data) {
  int catalogID = 0, recordID = 0, position = 0;
  // Everything is read before anyone is told, so listeners never get half an event. The count must
  // be present but is not kept, as countItems asks the server.
  if (!longOf(data, kscCatalogKey, &catalogID) || !longOf(data, kscPushRecordKey, &recordID) ||
      !longOf(data, kscPushIndexKey, &position) || !takeCount(data, 0, nullptr)) {
    return 0;
  }
  // handleMessage passes only the added and deleted codes, so the other branch means deleted. For
  // example, an added push with catalog 3, record 17 and index 5 calls the listeners with 3, 17
  // and 5.
  if (code == kscItemAdded) {
    m_collectionSource.notifyCollectionItemAdded(this, catalogID, recordID, position);
  } else {
    m_collectionSource.notifyCollectionItemDeleted(this, catalogID, recordID, position);
  }
  return 1;
}

int CSuperCollectionClient::updatePush(IPack* data) {
  int catalogID = 0, recordID = 0, oldPosition = 0, newPosition = 0, moved = 0;
  CStdSet<_GUID> fields;
  // An update leaves the number of items alone, so no count is expected. Whether the item moved is
  // taken from the push, not worked out from the two positions.
  if (!longOf(data, kscCatalogKey, &catalogID) || !longOf(data, kscPushRecordKey, &recordID) ||
      !longOf(data, kscOldIndexKey, &oldPosition) || !longOf(data, kscNewIndexKey, &newPosition) ||
      !succeeded(data->getBool(kscMovedKey, &moved)) || !scGUIDsOf(data, kscChangedFieldsKey, &fields)) {
    return 0;
  }
  m_collectionSource.notifyCollectionItemUpdated(this, catalogID, recordID, oldPosition, newPosition, moved, fields);
  return 1;
}

int CSuperCollectionClient::sortingPush(IPack* data) {
  int mode = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  // The cache is replaced before the listeners hear of it, so one that calls getSorting from its
  // callback gets the new sorting without a message. The values go out as local copies, with the
  // lock already released.
  if (!cacheSorting(data, &mode, &direction, &fields)) return 0;
  m_collectionSource.notifyCollectionSortingChanged(this, kWholeList, mode, direction, fields);
  return 1;
}
