// The multi-catalog collection's server sink (SuperCollectionServer.h): its
// making, the frame of its messages and the pushes of the collection's
// announcements.

#include "multicatalog/SuperCollectionServer.h"

#include <new>

#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionPacks.h"

// Connects clients to one table's multi-catalog collection in both directions. A request enters
// through the nested message sink part, which passes it to the outer object; there the code
// selects a handler, whose 1 or 0 becomes the result code. In the other direction, the notify
// overrides pack each announcement and hand it to push, which sends it to the registered targets.
// The object is usable once newObject has initialized it and handed out its sink.
ORVAN_BEGIN_INTERFACE_MAP(CSuperCollectionServer, CSuperCollectionLocal)
ORVAN_INTERFACE_PART(CSuperCollectionServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CSuperCollectionServer, IID_ITableItemsListener, ITableItemsListener)
ORVAN_INTERFACE_PART(CSuperCollectionServer, IID_ITableLayoutListener, ITableLayoutListener)
ORVAN_INTERFACE_PART(CSuperCollectionServer, IID_ICatalogPropertiesListener, ICatalogPropertiesListener)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionServer, IMessageSink)

tResultCode CSuperCollectionServer::XIMessageSink::handleMessage(IUserInfo* user, unsigned code, IPack* request,
                                                                 ITarget* caller, IPack** reply, IUnknown** created) {
  // The call arrives on the nested part, so the prologue supplies pThis, the enclosing collection
  // server whose method does the work.
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, IMessageSink);
  return pThis->handleMessage(user, code, request, caller, reply, created);
}

tResultCode CSuperCollectionServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices* services,
                                                                            int targetID) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, IMessageSink);
  pThis->setTargetID(targetID);
  pThis->m_services = services;
  return kcomSuccess;
}

// ---- Life

int CSuperCollectionServer::newObject(const CXString& tableName, IMessageSink** sink) {
  *sink = nullptr;
  // The nothrow form gives null when memory runs out, so the failure becomes a recorded error
  // instead of an exception.
  CSuperCollectionServer* const server = new (std::nothrow) CSuperCollectionServer;
  if (!server) return uerNoError(kgdbErrOutOfMemory);
  // Fills this class's own m_tableName, a separate member from the one the base class's methods
  // read; initialize therefore gets the name as well.
  server->m_tableName = tableName;
  // If initialize fails, the query is skipped and *sink stays null.
  const int made = server->initialize(tableName) &&
                   succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  // Gives up the creation reference. After success the reference held through *sink keeps the
  // object alive; after a failure nothing else holds it, so this must come after the query.
  server->ExternalRelease();
  return made;
}

// CGDBObject is not a direct base, so it is a virtual one, which C++ has the most derived class
// construct.
CSuperCollectionServer::CSuperCollectionServer() : CGDBObject("SuperCollectionServer"), CServerTargetList(0) {}

CSuperCollectionServer::~CSuperCollectionServer() = default;

// ---- Requests

tResultCode CSuperCollectionServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller,
                                                  IPack** reply, IUnknown** created) {
  // Listener registration and closing are answered before the handler lookup; this branch returns
  // the target list's result code unconverted.
  if (code == kscListenerList) return CServerTargetList::handleMessage(user, request, caller, reply);
  if (code == kscClose || code == kmsgPeerGone) return comResultOf(closeWithRelays());
  const tHandler handler = handlerOf(code);
  if (!handler) return comResultOf(uerNoError(kgdbErrUnknownListenerCommand));
  return comResultOf((this->*handler)(tMessage{request, caller, reply, created}));
}

// ---- Pushes

void CSuperCollectionServer::push(unsigned code, IPack* pack) { static_cast<void>(sendToAllTargets(code, pack)); }

// Sends nothing if the count or any key fails, and the caller is not told.
void CSuperCollectionServer::pushItem(unsigned code, int catalogID, int recordID, int index) {
  CInterfacePtr<IPack> pack;
  unsigned count = 0;
  // The count is read while the push is built, and both count keys carry it: with 5 items in the
  // list, each holds 5.
  if (!countItems(&count) || !succeeded(createRecPackInstance(&pack)) ||
      !succeeded(pack->putLong(kscCatalogKey, catalogID)) || !succeeded(pack->putLong(kscPushRecordKey, recordID)) ||
      !succeeded(pack->putLong(kscPushIndexKey, index)) || !succeeded(pack->putLong(kscCountKey, int(count))) ||
      !succeeded(pack->putLong(kscNewCountKey, int(count)))) {
    return;
  }
  push(code, pack);
}

void CSuperCollectionServer::notifyCollectionItemAdded(int catalogID, int recordID, int index) {
  pushItem(kscItemAdded, catalogID, recordID, index);
}

void CSuperCollectionServer::notifyCollectionItemDeleted(int catalogID, int recordID, int index) {
  pushItem(kscItemDeleted, catalogID, recordID, index);
}

// Unlike the added and deleted pushes, this one carries both positions and the changed fields, but
// no count.
void CSuperCollectionServer::notifyCollectionItemUpdated(int catalogID, int recordID, int oldIndex, int newIndex,
                                                         int moved, const CStdSet<_GUID>& fields) {
  CInterfacePtr<IPack> pack;
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->putLong(kscCatalogKey, catalogID)) ||
      !succeeded(pack->putLong(kscPushRecordKey, recordID)) || !succeeded(pack->putLong(kscOldIndexKey, oldIndex)) ||
      !succeeded(pack->putLong(kscNewIndexKey, newIndex)) || !succeeded(pack->putBool(kscMovedKey, moved)) ||
      !scPutGUIDs(pack, kscChangedFieldsKey, fields)) {
    return;
  }
  push(kscItemUpdated, pack);
}

void CSuperCollectionServer::notifyCollectionContentChanged(unsigned int count) {
  CInterfacePtr<IPack> pack;
  // The change concerns the whole list, so -1 stands in place of a catalog ID.
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->putLong(kscCatalogKey, -1)) ||
      !succeeded(pack->putLong(kscCountKey, int(count))) || !succeeded(pack->putLong(kscNewCountKey, int(count)))) {
    return;
  }
  push(kscContentChanged, pack);
}

void CSuperCollectionServer::notifyCollectionSortingChanged(int mode, int direction,
                                                            const CStdVector<tSortFieldDescriptor>& fields) {
  CInterfacePtr<IPack> pack;
  if (createSortingPack(mode, direction, fields, &pack)) push(kscSortingChanged, pack);
}

void CSuperCollectionServer::notifyHasClosed() {
  CInterfacePtr<IPack> pack;
  if (succeeded(createRecPackInstance(&pack)) && succeeded(pack->putLong(kscCatalogKey, -1))) push(kscClosed, pack);
}
