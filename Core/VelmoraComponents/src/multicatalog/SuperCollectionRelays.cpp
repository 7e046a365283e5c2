// The catalog event relays of the multi-catalog collection's server sink
// (SuperCollectionServer.h). Clients before release 8.0 learn of their
// member catalogs' changes through the sink rather than from the catalogs'
// own servers: the sink listens to each catalog it added for such a client
// (its database's properties, its table's items and layout) and pushes
// what it hears to its listener targets. A relay lasts from 'SCad' to
// 'SCrm' or the sink's closing.

#include <vector>

#include "CCthLockGuard.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionServer.h"

namespace {

// Guards m_relays only. The functions below hold it just long enough to read or change the map,
// and not while they call a catalog's update source.
typedef CCthLockGuard<CCthSimpleLock> tRelaysGuard;

// Null when the object offers no update source, so callers have to test the result before they
// register or unregister with it.
CInterfacePtr<IUpdateSource> updateSourceOf(IUnknown* object) {
  CInterfacePtr<IUpdateSource> source;
  if (!interfaceOf(object, IID_IUpdateSource, &source)) source = nullptr;
  return source;
}

}  // namespace

// The sink takes part in three listener interfaces, each through a nested object of its own. A
// relay registers all three: items and layout with the table, properties with the database.
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionServer, ICatalogPropertiesListener)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionServer, ITableItemsListener)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionServer, ITableLayoutListener)

// ---- Listening

int CSuperCollectionServer::registerUpdateInterfaces(int catalogID, IDatabase* database) {
  // The relay keeps the database and the table, so that unregisterUpdateInterfaces can later
  // address the same objects that the listeners were registered with.
  tRelay relay;
  relay.database = database;
  if (!succeeded(database->getTable(m_tableName, &relay.table)) || !relay.table) return 0;
  CInterfacePtr<IUpdateSource> items = updateSourceOf(relay.table), properties = updateSourceOf(database);
  // Both sources are checked before the first registration, so this failure leaves nothing to take
  // back.
  if (!items || !properties) return uerNoError(kgdbErrNoUpdateSource);
  if (!succeeded(items->registerUpdateInterface(IID_ITableItemsListener, &m_xITableItemsListener))) return 0;
  if (!succeeded(items->registerUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener))) {
    items->unregisterUpdateInterface(IID_ITableItemsListener, &m_xITableItemsListener);
    return 0;
  }
  // Each failure undoes the registrations made before it, so a failed call leaves no listener
  // behind. The relay enters m_relays only once all three are in place, which means that an entry
  // there stands for a complete relay.
  if (!succeeded(properties->registerUpdateInterface(IID_ICatalogPropertiesListener, &m_xICatalogPropertiesListener))) {
    items->unregisterUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener);
    items->unregisterUpdateInterface(IID_ITableItemsListener, &m_xITableItemsListener);
    return 0;
  }
  const tRelaysGuard guard(m_relaysLock);
  m_relays[catalogID] = relay;
  return 1;
}

int CSuperCollectionServer::unregisterUpdateInterfaces(int catalogID) {
  tRelay relay;
  {
    // The relay is copied out and its entry erased under the lock, and the catalog is called only
    // after the lock is released. If two threads end the same relay, one gets the entry and the
    // other finds none, so the listeners are not unregistered twice.
    const tRelaysGuard guard(m_relaysLock);
    const auto found = m_relays.find(catalogID);
    // A catalog without a relay counts as already ended, so a repeated call succeeds.
    if (found == m_relays.end()) return 1;
    relay = found->second;
    m_relays.erase(found);
  }
  CInterfacePtr<IUpdateSource> items = updateSourceOf(relay.table), properties = updateSourceOf(relay.database);
  return (items && properties) &&
         succeeded(items->unregisterUpdateInterface(IID_ITableItemsListener, &m_xITableItemsListener)) &&
         succeeded(items->unregisterUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener)) &&
         succeeded(
             properties->unregisterUpdateInterface(IID_ICatalogPropertiesListener, &m_xICatalogPropertiesListener));
}

int CSuperCollectionServer::unregisterAllUpdateInterfaces() {
  // The IDs are collected first because unregisterUpdateInterfaces takes the same lock and erases
  // from the map, which would break a loop running over the map itself.
  std::vector<int> relayed;
  {
    const tRelaysGuard guard(m_relaysLock);
    for (const auto& [catalogID, relay] : m_relays) relayed.push_back(catalogID);
  }
  int ended = 1;
  // The call stands left of `&&`, so one failure does not keep the remaining relays from being
  // ended. With results 1, 0, 1 all three calls are made and `ended` is 0.
  for (const int catalogID : relayed) ended = unregisterUpdateInterfaces(catalogID) && ended;
  return ended;
}

int CSuperCollectionServer::closeWithRelays() {
  // A sink whose client has gone must let go of its catalogs in any case;
  // a relay that could not be ended is what the result tells.
  const int relaysEnded = unregisterAllUpdateInterfaces();
  // close() stands first so that it runs even when a relay could not be ended; the other way
  // round, a failed relay would leave the sink open.
  return close() && relaysEnded;
}

// ---- The relayed events

template <class Fill>
tResultCode CSuperCollectionServer::pushRelay(unsigned code, int catalogID, Fill fill) {
  // The pack starts with the catalog ID, and `fill` adds what is particular to the event. If
  // something fails on the way, nothing is pushed and the source gets kcomFailure. Success means
  // that the event was passed to push; it says nothing about its arrival at a listener.
  CInterfacePtr<IPack> pack;
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->putLong(kscCatalogKey, catalogID)) || !fill(pack)) {
    return kcomFailure;
  }
  push(code, pack);
  return kcomSuccess;
}

namespace {

// The `fill` of events for which the catalog ID is all there is to tell.
int nothingMore(IPack*) { return 1; }

}  // namespace

// Like the other event methods, this one runs on a nested listener object; the prologue supplies
// pThis, the sink around it. The unnamed first argument is not passed on to the clients.
tResultCode CSuperCollectionServer::XICatalogPropertiesListener::catalogNameChanged(long long, int32 catalog,
                                                                                    CXString name) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, ICatalogPropertiesListener);
  return pThis->pushRelay(kscRelayNameChanged, catalog,
                          [&](IPack* pack) { return succeeded(pack->putString(kscCatalogNameKey, name)); });
}

tResultCode CSuperCollectionServer::XICatalogPropertiesListener::catalogPropertiesChanged(long long, int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, ICatalogPropertiesListener);
  return pThis->pushRelay(kscRelayPropertiesChanged, catalog, nothingMore);
}

tResultCode CSuperCollectionServer::XICatalogPropertiesListener::catalogIsDamaged(long long, int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, ICatalogPropertiesListener);
  return pThis->pushRelay(kscRelayDamaged, catalog, nothingMore);
}

// The new state travels with the event, so a client need not ask the catalog whether it can be
// reached.
tResultCode CSuperCollectionServer::XICatalogPropertiesListener::catalogAccessibilityHasChanged(long long,
                                                                                                int32 catalog,
                                                                                                int32 accessible) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, ICatalogPropertiesListener);
  return pThis->pushRelay(kscRelayAccessibility, catalog,
                          [&](IPack* pack) { return succeeded(pack->putBool(kscAccessibleKey, accessible)); });
}

tResultCode CSuperCollectionServer::XITableItemsListener::tableItemAdded(long long, int32 catalog, int32 recordID) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, ITableItemsListener);
  return pThis->pushRelay(kscRelayItemAdded, catalog,
                          [&](IPack* pack) { return succeeded(pack->putLong(kscPushRecordKey, recordID)); });
}

// Sends the changed fields' GUIDs along with the record. Both must go into the pack, otherwise the
// update is not pushed at all, rather than sent without its fields.
tResultCode CSuperCollectionServer::XITableItemsListener::tableItemUpdated(long long, int32 catalog, int32 recordID,
                                                                           const CStdSet<_GUID>& changedFields) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, ITableItemsListener);
  return pThis->pushRelay(kscRelayItemUpdated, catalog, [&](IPack* pack) {
    return succeeded(pack->putLong(kscPushRecordKey, recordID)) && scPutGUIDs(pack, kscChangedFieldsKey, changedFields);
  });
}

// Only the record's ID is sent, in the same form as for an added item; the event code is what
// tells the two apart.
tResultCode CSuperCollectionServer::XITableItemsListener::tableItemDeleted(long long, int32 catalog, int32 recordID) {
  ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, ITableItemsListener);
  return pThis->pushRelay(kscRelayItemDeleted, catalog,
                          [&](IPack* pack) { return succeeded(pack->putLong(kscPushRecordKey, recordID)); });
}

// The layout events tell the field number only; the table and the field's
// GUID are not sent.
#define SUPER_COLLECTION_RELAY_FIELD_EVENT(name, code)                                                              \
  tResultCode CSuperCollectionServer::XITableLayoutListener::name(long long, int32 catalog, const CXString&,        \
                                                                  const _GUID&, unsigned fieldNumber) {             \
    ORVAN_METHOD_PROLOGUE(CSuperCollectionServer, ITableLayoutListener);                                            \
    return pThis->pushRelay(                                                                                        \
        code, catalog, [&](IPack* pack) { return succeeded(pack->putLong(kscFieldNumberKey, int(fieldNumber))); }); \
  }
// Generates one listener method per line; the three differ only in their name and event code. The
// unsigned field number is cast to int because putLong takes a signed value.
SUPER_COLLECTION_RELAY_FIELD_EVENT(fieldAdded, kscRelayFieldAdded)
SUPER_COLLECTION_RELAY_FIELD_EVENT(fieldUpdated, kscRelayFieldUpdated)
SUPER_COLLECTION_RELAY_FIELD_EVENT(fieldDeleted, kscRelayFieldDeleted)
#undef SUPER_COLLECTION_RELAY_FIELD_EVENT
