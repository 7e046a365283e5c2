// The collection server object (CollectionServer.h): its making, the frame
// of its messages, its close and the push of the engine collection's
// events.

#include "remotecatalogs/CollectionServer.h"

#include <new>
#include <vector>

#include "IPack.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "remotecatalogs/CollectionPacks.h"
#include "remotecatalogs/DatabaseServer.h"
#include "scSessionContext.h"

ORVAN_BEGIN_INTERFACE_MAP(CCollectionServer, COrvanTarget)
ORVAN_INTERFACE_PART(CCollectionServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CCollectionServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(CCollectionServer, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CCollectionServer, IID_ICollectionListener, ICollectionListener)
ORVAN_INTERFACE_PART(CCollectionServer, IID_ICategoriesListener, ICategoriesListener)
ORVAN_INTERFACE_PART(CCollectionServer, IID_ICollectionServer, ICollectionServer)
ORVAN_INTERFACE_PART(CCollectionServer, IID_IGetBaseObject, IGetBaseObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionServer, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionServer, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionServer, ICollectionListener)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionServer, ICategoriesListener)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionServer, ICollectionServer)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionServer, IGetBaseObject)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CCollectionServer)
GDB_FORWARD_PART(CCollectionServer, IClosingListener, hasClosed, (long long source, int32 catalogID),
                 (source, catalogID))
GDB_FORWARD_PART(CCollectionServer, ICollectionListener, collectionItemAdded,
                 (long long source, int32 catalogID, int32 recordID, int32 position),
                 (source, catalogID, recordID, position))
GDB_FORWARD_PART(CCollectionServer, ICollectionListener, collectionItemUpdated,
                 (long long source, int32 catalogID, int32 recordID, int32 oldPosition, int32 newPosition,
                  int32 moved, const CStdSet<_GUID>& changedFields),
                 (source, catalogID, recordID, oldPosition, newPosition, moved, changedFields))
GDB_FORWARD_PART(CCollectionServer, ICollectionListener, collectionItemDeleted,
                 (long long source, int32 catalogID, int32 recordID, int32 position),
                 (source, catalogID, recordID, position))
GDB_FORWARD_PART(CCollectionServer, ICollectionListener, collectionContentChanged,
                 (long long source, int32 catalogID, int32 count), (source, catalogID, count))
GDB_FORWARD_PART(CCollectionServer, ICollectionListener, collectionSortingChanged,
                 (long long source, int32 catalogID, int32 kind, int32 direction,
                  const CStdVector<tSortFieldDescriptor>& fields),
                 (source, catalogID, kind, direction, fields))

tResultCode CCollectionServer::XICollectionListener::collectionCatalogAdded(long long, int32) { return kcomSuccess; }
tResultCode CCollectionServer::XICollectionListener::collectionCatalogRemoved(long long, int32) { return kcomSuccess; }

namespace {

// `object` with a reference for the caller, or null.
template <class Interface>
tResultCode handOutHeld(const CInterfacePtr<Interface>& object, Interface** out) {
  *out = object;
  if (*out) (*out)->AddRef();
  return kcomSuccess;
}

}  // namespace

tResultCode CCollectionServer::XIGetBaseObject::getSingleObject(IUnknown** object) {
  ORVAN_METHOD_PROLOGUE(CCollectionServer, IGetBaseObject);
  *object = pThis->m_collection;
  if (*object) (*object)->AddRef();
  return kcomSuccess;
}

tResultCode CCollectionServer::XICollectionServer::getDatabase(IDatabase** database) {
  ORVAN_METHOD_PROLOGUE(CCollectionServer, ICollectionServer);
  return handOutHeld(pThis->m_database, database);
}

tResultCode CCollectionServer::XICollectionServer::getCollection(ICollection** collection) {
  ORVAN_METHOD_PROLOGUE(CCollectionServer, ICollectionServer);
  return handOutHeld(pThis->m_collection, collection);
}

tResultCode CCollectionServer::XIMessageSink::handleMessage(IUserInfo* user, unsigned code, IPack* request,
                                                            ITarget* caller, IPack** reply, IUnknown** created) {
  ORVAN_METHOD_PROLOGUE(CCollectionServer, IMessageSink);
  return pThis->handleMessage(user, code, request, caller, reply, created);
}

tResultCode CCollectionServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CCollectionServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

// ---- Life

int CCollectionServer::newObject(CDatabaseServer* catalogServer, const CXString& tableName, const tMakeCollection& make,
                                 IMessageSink** sink) {
  *sink = nullptr;
  CCollectionServer* const server = new (std::nothrow) CCollectionServer;
  if (!server) return uerNoError(kgdbErrOutOfMemory);
  CInterfacePtr<ICollection> collection;
  const int made = server->m_loginHold.take(kgdbLoginCollections) && make(&collection) &&
                   server->initialize(catalogServer, tableName) && server->setSingleObject(collection) &&
                   succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  server->ExternalRelease();
  return made;
}

CCollectionServer::CCollectionServer() : CGDBObject("CCollectionServer"), CServerTargetList(0) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CCollectionServer::~CCollectionServer() { decreaseModuleUsage(__FILE__, __LINE__); }

void CCollectionServer::OnFinalRelease() {
  releaseMembers();
  m_database = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CCollectionServer::initialize(CDatabaseServer* catalogServer, const CXString& tableName) {
  m_catalogServer = catalogServer;
  m_tableName = tableName;
  m_database = nullptr;
  return catalogServer && catalogServer->getIDatabase(&m_database);
}

int CCollectionServer::setSingleObject(IUnknown* collection) {
  if (!collection) return uerNoError(kgdbErrInvalidArgument);
  if (m_collection || m_closed) return uerNoError(kgdbErrAlreadyRegistered);
  if (!interfaceOf(collection, IID_ICollection, &m_collection) ||
      !interfaceOf(collection, IID_IDBCategories, &m_categories)) {
    m_collection = nullptr;
    return uerNoError(kgdbErrNoUpdateSource);
  }
  return registerWithCollection(1);
}

int CCollectionServer::registerWithCollection(int registering) {
  CInterfacePtr<IUpdateSource> source;
  if (!interfaceOf(static_cast<ICollection*>(m_collection), IID_IUpdateSource, &source))
    return uerNoError(kgdbErrNoUpdateSource);
  const auto step = registering ? &IUpdateSource::registerUpdateInterface : &IUpdateSource::unregisterUpdateInterface;
  return succeeded(((*source).*step)(IID_IClosingListener, &m_xIClosingListener)) &&
         succeeded(((*source).*step)(IID_ICollectionListener, &m_xICollectionListener)) &&
         succeeded(((*source).*step)(IID_ICategoriesListener, &m_xICategoriesListener));
}

void CCollectionServer::releaseMembers() {
  m_collection = nullptr;
  m_categories = nullptr;
  m_catalogServer = nullptr;
  m_firstQuery = nullptr;
  m_secondQuery = nullptr;
  m_queriesFetched = 0;
  m_loginHold.release();
}

// ---- Requests

tResultCode CCollectionServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller,
                                             IPack** reply, IUnknown** created) {
  tResultCode result = kcomSuccess;
  {
    CGdbReadSide reading(m_lock);
    if (!reading.held()) return kcomFailure;
    if (!m_collection && !m_closed) return comResultOf(uerNoError(kgdbErrNotBound));
    if ((m_closed && code != kmsgPeerGone) || !m_collection) {
      result = kmsgFinished;
    } else if (code != kgdbCltnListenerList && code != kgdbCltnClose && code != kmsgPeerGone) {
      result = comResultOf(dispatch(code, request, caller, reply, created));
    }
    if (!reading.release()) result = kcomFailure;
  }
  if (comFailed(result) || result == kmsgFinished) return result;
  if (code == kgdbCltnListenerList) return CServerTargetList::handleMessage(user, request, caller, reply);
  if (code != kgdbCltnClose && code != kmsgPeerGone) return result;
  CGdbWriteSide writing(m_lock);
  if (!writing.held()) return kcomFailure;
  result = !m_closed && m_collection ? close() : kmsgFinished;
  return writing.release() ? result : kcomFailure;
}

tResultCode CCollectionServer::close() {
  if (m_closed) return kcomSuccess;
  m_closed = 1;
  static_cast<void>(checkAndCloseTargets(1));
  {
    // Nobody is left to hear of a failure: the collection is closed anyway.
    CuerSilentScope silent;
    if (!registerWithCollection(0)) uerResetError();
  }
  const tResultCode closed = m_collection->close();
  releaseMembers();
  return closed;
}

// ---- The engine collection's events

int CCollectionServer::hasClosed(long long, int) {
  CGdbWriteSide writing(m_lock);
  if (!writing.held() || m_closed) return 1;
  m_closed = 1;
  static_cast<void>(sendToAllTargets(kgdbCltnClosed, nullptr));
  releaseMembers();
  return 1;
}

int CCollectionServer::notifyItem(unsigned code, int recordID, int position) {
  CInterfacePtr<IPack> pack;
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->putLong(kgdbCltnRecordIDKey, recordID)) ||
      !succeeded(pack->putLong(kgdbCltnIndexKey, position)) || !putNewCount(pack, 1)) {
    return 0;
  }
  return sendToAllTargets(code, pack);
}

int CCollectionServer::collectionItemAdded(long long, int, int recordID, int position) {
  return notifyItem(kgdbCltnRecordAdded, recordID, position);
}

int CCollectionServer::collectionItemDeleted(long long, int, int recordID, int position) {
  return notifyItem(kgdbCltnRecordDeleted, recordID, position);
}

int CCollectionServer::collectionItemUpdated(long long, int, int recordID, int oldPosition, int newPosition,
                                             int moved, const CStdSet<_GUID>& changedFields) {
  CStdArray<_GUID> fields;
  CInterfacePtr<IPack> pack;
  if (!changedFields.toArray(&fields) || !succeeded(createRecPackInstance(&pack)) ||
      !succeeded(pack->putLong(kgdbCltnRecordIDKey, recordID)) ||
      !succeeded(pack->putLong(kgdbCltnOldIndexKey, oldPosition)) ||
      !succeeded(pack->putLong(kgdbCltnNewIndexKey, newPosition)) ||
      !succeeded(pack->putBool(kgdbCltnMovedKey, moved)) ||
      !succeeded(pack->putItemPtr(kgdbCltnFieldListKey, kgdbCltnGUIDItemType,
                                  reinterpret_cast<const unsigned char*>(fields.elements),
                                  unsigned(fields.count * sizeof(_GUID))))) {
    return 0;
  }
  return sendToAllTargets(kgdbCltnRecordUpdated, pack);
}

int CCollectionServer::collectionContentChanged(long long, int, int count) {
  int kind = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IPack> pack;
  const CInterfacePtr<ICollection> collection = m_collection;
  return collection && succeeded(collection->getSorting(&kind, &direction, &fields)) && fieldPropertiesOf(&properties) &&
         gdbCreateSortingPack(scGetCurrentClientVersion(), properties, kind, direction, fields, &pack) &&
         succeeded(pack->putLong(kgdbCltnCountKey, count)) && succeeded(pack->putLong(kgdbCltnNewCountKey, count)) &&
         sendToAllTargets(kgdbCltnContentChanged, pack);
}

int CCollectionServer::collectionSortingChanged(long long, int, int kind, int direction,
                                                const CStdVector<tSortFieldDescriptor>& fields) {
  const unsigned release = scGetCurrentClientVersion();
  // Clients before 8.0 learn of a new sorting from their own request only.
  if (release < kgdbRelease80) return 1;
  CInterfacePtr<IPack> pack;
  return gdbCreateSortingPack(release, nullptr, kind, direction, fields, &pack) &&
         sendToAllTargets(kgdbCltnSortingChanged, pack);
}
