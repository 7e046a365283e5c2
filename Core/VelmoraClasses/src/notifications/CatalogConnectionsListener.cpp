// The catalog-connections listener family (CatalogConnectionsListener.h).

#include "CatalogConnectionsListener.h"

int CCatalogConnectionsListener::catalogConnectionsChanged(long long, int32) { return 1; }

CCatalogConnectionsListenerAdapter::CCatalogConnectionsListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_ICatalogConnectionsListener, ownerHeap) {}

int CCatalogConnectionsListenerAdapter::catalogConnectionsChanged(long long source, int32 catalog) {
  return deliver(&tCatalogConnectionsListenerCallbacks::catalogConnectionsChanged, source, catalog);
}

ORVAN_BEGIN_INTERFACE_MAP(CCatalogConnectionsListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CCatalogConnectionsListenerAdapter, IID_ICatalogConnectionsListener, ICatalogConnectionsListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CCatalogConnectionsListenerAdapter, ICatalogConnectionsListener)

tResultCode CCatalogConnectionsListenerAdapter::XICatalogConnectionsListener::catalogConnectionsChanged(
    long long source, int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CCatalogConnectionsListenerAdapter, ICatalogConnectionsListener);
  return comResultOf(pThis->catalogConnectionsChanged(source, catalog));
}
