// The item collection's notifications (CItemCollection.h): its channels,
// the class-wide channels, what each incoming event changes before it is
// passed on, and the purposes of cataloging runs. The lock is held only for
// the state changes, never while listeners are called.

#include "CCthLockGuard.h"
#include "CItemCollection.h"
#include "COrvanTarget.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CItemCollection::g_UpdateSourceList[] = {
    UPDATE_SOURCE_ENTRY(CItemCollection, m_closingChannel), UPDATE_SOURCE_ENTRY(CItemCollection, m_collectionChannel),
    UPDATE_SOURCE_ENTRY(CItemCollection, m_tableItemsChannel),
    UPDATE_SOURCE_ENTRY(CItemCollection, m_catalogingChannel), 0};
ORVAN_OFFSETOF_END

CUpdateSourceCollection<CItemCollection> CItemCollection::g_updateSourceCollection;
CUpdateSourceCataloging<CItemCollection> CItemCollection::g_updateSourceCataloging;

long long CItemCollection::g_StaticUpdateSourceList[] = {
    reinterpret_cast<long long>(&CItemCollection::g_updateSourceCollection),
    reinterpret_cast<long long>(&CItemCollection::g_updateSourceCataloging), 0};

// ---- Registration

int CItemCollection::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CItemCollection::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CItemCollection::registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
}

int CItemCollection::unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
}

// ---- Cataloging purposes

int CItemCollection::addCatalogingProcessPurpose(const _GUID& process, tCatalogingPurpose purpose) {
  Guard guard(m_lock);
  return guard.locked() && m_purposes.put(process, purpose);
}

int CItemCollection::removeCatalogingProcessPurpose(const _GUID& process) {
  Guard guard(m_lock);
  return guard.locked() && m_purposes.remove(process, nullptr);
}

void CItemCollection::clearCatalogingProcessPurposes() {
  Guard guard(m_lock);
  m_purposes.clear();
}

// ---- Closing

int CItemCollection::hasClosed(long long, int32 catalog) {
  reset();
  m_closingChannel.notifyHasClosed(this, catalog);
  return 1;
}

// ---- Collection events: the ID blocks go first

int CItemCollection::collectionItemAdded(long long, int32 catalog, int32 recordID, int32 position) {
  clearIDCache();
  m_collectionChannel.notifyCollectionItemAdded(this, catalog, recordID, position);
  g_updateSourceCollection.notifyCollectionItemAdded(this, catalog, recordID, position);
  return 1;
}

int CItemCollection::collectionItemUpdated(long long, int32 catalog, int32 recordID, int32 oldPosition,
                                           int32 newPosition, int32 moved, const CStdSet<_GUID>& changedFields) {
  clearIDCache();
  m_collectionChannel.notifyCollectionItemUpdated(this, catalog, recordID, oldPosition, newPosition, moved,
                                                  changedFields);
  g_updateSourceCollection.notifyCollectionItemUpdated(this, catalog, recordID, oldPosition, newPosition, moved,
                                                       changedFields);
  return 1;
}

int CItemCollection::collectionItemDeleted(long long, int32 catalog, int32 recordID, int32 position) {
  clearIDCache();
  m_collectionChannel.notifyCollectionItemDeleted(this, catalog, recordID, position);
  g_updateSourceCollection.notifyCollectionItemDeleted(this, catalog, recordID, position);
  return 1;
}

int CItemCollection::collectionContentChanged(long long, int32 catalog, int32 count) {
  clearIDCache();
  m_collectionChannel.notifyCollectionContentChanged(this, catalog, count);
  g_updateSourceCollection.notifyCollectionContentChanged(this, catalog, count);
  return 1;
}

int CItemCollection::collectionSortingChanged(long long, int32 catalog, int32 sortType, int32 sortDirection,
                                              const CStdVector<tSortFieldDescriptor>& sortFields) {
  clearIDCache();
  m_collectionChannel.notifyCollectionSortingChanged(this, catalog, sortType, sortDirection, sortFields);
  g_updateSourceCollection.notifyCollectionSortingChanged(this, catalog, sortType, sortDirection, sortFields);
  return 1;
}

// ---- Table events: listeners hear of a changed record before its cached
// copy goes, so that they may still read the old one.

int CItemCollection::tableItemAdded(long long, int32 catalog, int32 recordID) {
  m_tableItemsChannel.notifyTableItemAdded(this, catalog, recordID);
  return 1;
}

int CItemCollection::tableItemUpdated(long long, int32 catalog, int32 recordID, const CStdSet<_GUID>& changedFields) {
  m_tableItemsChannel.notifyTableItemUpdated(this, catalog, recordID, changedFields);
  uncacheRecord(recordID);
  return 1;
}

int CItemCollection::tableItemDeleted(long long, int32 catalog, int32 recordID) {
  m_tableItemsChannel.notifyTableItemDeleted(this, catalog, recordID);
  uncacheRecord(recordID);
  return 1;
}

// ---- Cataloging events

// A purpose stored for the run tells listeners what the run is for; it is
// used once.
int CItemCollection::catalogingStarted(const long long&, const _GUID& run, tCatalogingPurpose purpose) {
  tCatalogingPurpose told = purpose;
  {
    Guard guard(m_lock);
    tCatalogingPurpose stored = 0;
    if (guard.locked() && m_purposes.remove(run, &stored)) told = stored;
  }
  m_catalogingChannel.notifyCatalogingStarted(this, run, told);
  g_updateSourceCataloging.notifyCatalogingStarted(this, run, told);
  return 1;
}

int CItemCollection::catalogingFinished(const long long&, const _GUID& run, int32 cancelled) {
  m_catalogingChannel.notifyCatalogingFinished(this, run, cancelled);
  g_updateSourceCataloging.notifyCatalogingFinished(this, run, cancelled);
  return 1;
}

int CItemCollection::countingAssets(const long long&, const _GUID& run, unsigned total) {
  m_catalogingChannel.notifyCountingAssets(this, run, total);
  g_updateSourceCataloging.notifyCountingAssets(this, run, total);
  return 1;
}

int CItemCollection::assetAdded(const long long&, const _GUID& run, unsigned count, const CXString& name,
                                int32 recordID) {
  m_catalogingChannel.notifyAssetAdded(this, run, count, name, recordID);
  g_updateSourceCataloging.notifyAssetAdded(this, run, count, name, recordID);
  return 1;
}

int CItemCollection::assetUpdated(const long long&, const _GUID& run, unsigned count, const CXString& name,
                                  int32 recordID) {
  m_catalogingChannel.notifyAssetUpdated(this, run, count, name, recordID);
  g_updateSourceCataloging.notifyAssetUpdated(this, run, count, name, recordID);
  return 1;
}

int CItemCollection::assetIgnored(const long long&, const _GUID& run, unsigned count, const CXString& name, const CXString& reason) {
  m_catalogingChannel.notifyAssetIgnored(this, run, count, name, reason);
  g_updateSourceCataloging.notifyAssetIgnored(this, run, count, name, reason);
  return 1;
}

int CItemCollection::assetFailed(const long long&, const _GUID& run, unsigned count, const CXString& name,
                                 const CXString& error) {
  m_catalogingChannel.notifyAssetFailed(this, run, count, name, error);
  g_updateSourceCataloging.notifyAssetFailed(this, run, count, name, error);
  return 1;
}

int CItemCollection::assetWarned(const long long&, const _GUID& run, unsigned count, const CXString& name,
                                 const CXString& problems) {
  m_catalogingChannel.notifyAssetWarned(this, run, count, name, problems);
  g_updateSourceCataloging.notifyAssetWarned(this, run, count, name, problems);
  return 1;
}
