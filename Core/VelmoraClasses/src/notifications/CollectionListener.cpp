// The collection listener family (CollectionListener.h).

#include "CollectionListener.h"

int CCollectionListener::collectionItemAdded(long long, int32, int32, int32) { return 1; }

int CCollectionListener::collectionItemUpdated(long long, int32, int32, int32, int32, int32, const CStdSet<_GUID>&) {
  return 1;
}

int CCollectionListener::collectionItemDeleted(long long, int32, int32, int32) { return 1; }

int CCollectionListener::collectionContentChanged(long long, int32, int32) { return 1; }

int CCollectionListener::collectionSortingChanged(long long, int32, int32, int32,
                                                  const CStdVector<tSortFieldDescriptor>&) {
  return 1;
}

int CCollectionListener::collectionCatalogAdded(long long, int32) { return 1; }

int CCollectionListener::collectionCatalogRemoved(long long, int32) { return 1; }

CCollectionListenerAdapter::CCollectionListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_ICollectionListener, ownerHeap) {}

int CCollectionListenerAdapter::collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) {
  return deliver(&tCollectionListenerCallbacks::collectionItemAdded, source, catalog, recordID, position);
}

int CCollectionListenerAdapter::collectionItemUpdated(long long source, int32 catalog, int32 recordID,
                                                      int32 oldPosition, int32 newPosition, int32 moved,
                                                      const CStdSet<_GUID>& changedFields) {
  return deliver(&tCollectionListenerCallbacks::collectionItemUpdated, source, catalog, recordID, oldPosition,
                 newPosition, moved, changedFields);
}

int CCollectionListenerAdapter::collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position) {
  return deliver(&tCollectionListenerCallbacks::collectionItemDeleted, source, catalog, recordID, position);
}

int CCollectionListenerAdapter::collectionContentChanged(long long source, int32 catalog, int32 count) {
  return deliver(&tCollectionListenerCallbacks::collectionContentChanged, source, catalog, count);
}

int CCollectionListenerAdapter::collectionSortingChanged(long long source, int32 catalog, int32 sortType,
                                                         int32 sortDirection,
                                                         const CStdVector<tSortFieldDescriptor>& sortFields) {
  return deliver(&tCollectionListenerCallbacks::collectionSortingChanged, source, catalog, sortType, sortDirection,
                 sortFields);
}

int CCollectionListenerAdapter::collectionCatalogAdded(long long source, int32 catalog) {
  return deliver(&tCollectionListenerCallbacks::collectionCatalogAdded, source, catalog);
}

int CCollectionListenerAdapter::collectionCatalogRemoved(long long source, int32 catalog) {
  return deliver(&tCollectionListenerCallbacks::collectionCatalogRemoved, source, catalog);
}

ORVAN_BEGIN_INTERFACE_MAP(CCollectionListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CCollectionListenerAdapter, IID_ICollectionListener, ICollectionListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CCollectionListenerAdapter, ICollectionListener)

tResultCode CCollectionListenerAdapter::XICollectionListener::collectionItemAdded(long long source, int32 catalog,
                                                                                  int32 recordID, int32 position) {
  ORVAN_METHOD_PROLOGUE(CCollectionListenerAdapter, ICollectionListener);
  return comResultOf(pThis->collectionItemAdded(source, catalog, recordID, position));
}

tResultCode CCollectionListenerAdapter::XICollectionListener::collectionItemUpdated(
    long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition, int32 moved,
    const CStdSet<_GUID>& changedFields) {
  ORVAN_METHOD_PROLOGUE(CCollectionListenerAdapter, ICollectionListener);
  return comResultOf(
      pThis->collectionItemUpdated(source, catalog, recordID, oldPosition, newPosition, moved, changedFields));
}

tResultCode CCollectionListenerAdapter::XICollectionListener::collectionItemDeleted(long long source, int32 catalog,
                                                                                    int32 recordID, int32 position) {
  ORVAN_METHOD_PROLOGUE(CCollectionListenerAdapter, ICollectionListener);
  return comResultOf(pThis->collectionItemDeleted(source, catalog, recordID, position));
}

tResultCode CCollectionListenerAdapter::XICollectionListener::collectionContentChanged(long long source, int32 catalog,
                                                                                       int32 count) {
  ORVAN_METHOD_PROLOGUE(CCollectionListenerAdapter, ICollectionListener);
  return comResultOf(pThis->collectionContentChanged(source, catalog, count));
}

tResultCode CCollectionListenerAdapter::XICollectionListener::collectionSortingChanged(
    long long source, int32 catalog, int32 sortType, int32 sortDirection,
    const CStdVector<tSortFieldDescriptor>& sortFields) {
  ORVAN_METHOD_PROLOGUE(CCollectionListenerAdapter, ICollectionListener);
  return comResultOf(pThis->collectionSortingChanged(source, catalog, sortType, sortDirection, sortFields));
}

tResultCode CCollectionListenerAdapter::XICollectionListener::collectionCatalogAdded(long long source, int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CCollectionListenerAdapter, ICollectionListener);
  return comResultOf(pThis->collectionCatalogAdded(source, catalog));
}

tResultCode CCollectionListenerAdapter::XICollectionListener::collectionCatalogRemoved(long long source,
                                                                                       int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CCollectionListenerAdapter, ICollectionListener);
  return comResultOf(pThis->collectionCatalogRemoved(source, catalog));
}
