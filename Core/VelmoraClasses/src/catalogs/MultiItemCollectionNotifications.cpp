// The multi-catalog collection's notifications (CMultiItemCollection.h):
// its channels, the class-wide collection channel, and what each event of
// the component or of a member catalog's collection changes before it is
// passed on with this collection as the source.

#include "CMultiItemCollection.h"
#include "COrvanTarget.h"
#include "uerErrors.h"

namespace {

// The closing of the component itself, as against one member catalog's.
constexpr int32 kWholeCollection = -1;

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CMultiItemCollection::g_UpdateSourceList[] = {
    UPDATE_SOURCE_ENTRY(CMultiItemCollection, m_closingChannel),
    UPDATE_SOURCE_ENTRY(CMultiItemCollection, m_collectionChannel), 0};
ORVAN_OFFSETOF_END

CUpdateSourceCollection<CMultiItemCollection> CMultiItemCollection::g_updateSourceCollection;

long long CMultiItemCollection::g_StaticUpdateSourceList[] = {
    reinterpret_cast<long long>(&CMultiItemCollection::g_updateSourceCollection), 0};

// ---- Registration

int CMultiItemCollection::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CMultiItemCollection::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CMultiItemCollection::registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
}

int CMultiItemCollection::unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
}

// ---- Closing

int CMultiItemCollection::hasClosed(long long, int32 catalog) {
  if (catalog == kWholeCollection) {
    reset();
  } else {
    CuerSilentScope silent;
    removeItemCollection(catalog);
  }
  m_closingChannel.notifyHasClosed(this, catalog);
  return 1;
}

// ---- Collection events: the identifier blocks go first

void CMultiItemCollection::fireCatalogAdded(int32 catalog) {
  m_collectionChannel.notifyCollectionCatalogAdded(this, catalog);
  g_updateSourceCollection.notifyCollectionCatalogAdded(this, catalog);
}

void CMultiItemCollection::fireCatalogRemoved(int32 catalog) {
  m_collectionChannel.notifyCollectionCatalogRemoved(this, catalog);
  g_updateSourceCollection.notifyCollectionCatalogRemoved(this, catalog);
}

int CMultiItemCollection::collectionItemAdded(long long, int32 catalog, int32 itemID, int32 position) {
  clearIDCache();
  m_collectionChannel.notifyCollectionItemAdded(this, catalog, itemID, position);
  g_updateSourceCollection.notifyCollectionItemAdded(this, catalog, itemID, position);
  return 1;
}

// An item that keeps its position leaves the identifiers as they were.
int CMultiItemCollection::collectionItemUpdated(long long, int32 catalog, int32 itemID, int32 oldPosition,
                                                int32 newPosition, int32 flag, const CStdSet<_GUID>& changedFields) {
  if (oldPosition != newPosition) clearIDCache();
  m_collectionChannel.notifyCollectionItemUpdated(this, catalog, itemID, oldPosition, newPosition, flag,
                                                  changedFields);
  g_updateSourceCollection.notifyCollectionItemUpdated(this, catalog, itemID, oldPosition, newPosition, flag,
                                                       changedFields);
  return 1;
}

int CMultiItemCollection::collectionItemDeleted(long long, int32 catalog, int32 itemID, int32 position) {
  clearIDCache();
  m_collectionChannel.notifyCollectionItemDeleted(this, catalog, itemID, position);
  g_updateSourceCollection.notifyCollectionItemDeleted(this, catalog, itemID, position);
  return 1;
}

int CMultiItemCollection::collectionContentChanged(long long, int32 catalog, int32 count) {
  clearIDCache();
  m_collectionChannel.notifyCollectionContentChanged(this, catalog, count);
  g_updateSourceCollection.notifyCollectionContentChanged(this, catalog, count);
  return 1;
}

int CMultiItemCollection::collectionSortingChanged(long long, int32 catalog, int32 sortType, int32 sortDirection,
                                                   const CStdVector<tSortFieldDescriptor>& sortFields) {
  clearIDCache();
  m_collectionChannel.notifyCollectionSortingChanged(this, catalog, sortType, sortDirection, sortFields);
  g_updateSourceCollection.notifyCollectionSortingChanged(this, catalog, sortType, sortDirection, sortFields);
  return 1;
}

int CMultiItemCollection::collectionCatalogAdded(long long, int32 catalog) {
  clearIDCache();
  fireCatalogAdded(catalog);
  return 1;
}

int CMultiItemCollection::collectionCatalogRemoved(long long, int32 catalog) {
  clearIDCache();
  fireCatalogRemoved(catalog);
  return 1;
}
