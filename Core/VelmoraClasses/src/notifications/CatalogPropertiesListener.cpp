// The catalog-properties listener family (CatalogPropertiesListener.h).

#include "CatalogPropertiesListener.h"

int CCatalogPropertiesListener::catalogNameChanged(long long, int32, CXString) { return 1; }

int CCatalogPropertiesListener::catalogPropertiesChanged(long long, int32) { return 1; }

int CCatalogPropertiesListener::catalogIsDamaged(long long, int32) { return 1; }

int CCatalogPropertiesListener::catalogAccessibilityHasChanged(long long, int32, int32) { return 1; }

CCatalogPropertiesListenerAdapter::CCatalogPropertiesListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_ICatalogPropertiesListener, ownerHeap) {}

int CCatalogPropertiesListenerAdapter::catalogNameChanged(long long source, int32 catalog, CXString name) {
  return deliver(&tCatalogPropertiesListenerCallbacks::catalogNameChanged, source, catalog, name);
}

int CCatalogPropertiesListenerAdapter::catalogPropertiesChanged(long long source, int32 catalog) {
  return deliver(&tCatalogPropertiesListenerCallbacks::catalogPropertiesChanged, source, catalog);
}

int CCatalogPropertiesListenerAdapter::catalogIsDamaged(long long source, int32 catalog) {
  return deliver(&tCatalogPropertiesListenerCallbacks::catalogIsDamaged, source, catalog);
}

int CCatalogPropertiesListenerAdapter::catalogAccessibilityHasChanged(long long source, int32 catalog,
                                                                      int32 accessible) {
  return deliver(&tCatalogPropertiesListenerCallbacks::catalogAccessibilityHasChanged, source, catalog, accessible);
}

ORVAN_BEGIN_INTERFACE_MAP(CCatalogPropertiesListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CCatalogPropertiesListenerAdapter, IID_ICatalogPropertiesListener, ICatalogPropertiesListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CCatalogPropertiesListenerAdapter, ICatalogPropertiesListener)

tResultCode CCatalogPropertiesListenerAdapter::XICatalogPropertiesListener::catalogNameChanged(long long source,
                                                                                               int32 catalog,
                                                                                               CXString name) {
  ORVAN_METHOD_PROLOGUE(CCatalogPropertiesListenerAdapter, ICatalogPropertiesListener);
  return comResultOf(pThis->catalogNameChanged(source, catalog, name));
}

tResultCode CCatalogPropertiesListenerAdapter::XICatalogPropertiesListener::catalogPropertiesChanged(long long source,
                                                                                                     int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CCatalogPropertiesListenerAdapter, ICatalogPropertiesListener);
  return comResultOf(pThis->catalogPropertiesChanged(source, catalog));
}

tResultCode CCatalogPropertiesListenerAdapter::XICatalogPropertiesListener::catalogIsDamaged(long long source,
                                                                                             int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CCatalogPropertiesListenerAdapter, ICatalogPropertiesListener);
  return comResultOf(pThis->catalogIsDamaged(source, catalog));
}

tResultCode CCatalogPropertiesListenerAdapter::XICatalogPropertiesListener::catalogAccessibilityHasChanged(
    long long source, int32 catalog, int32 accessible) {
  ORVAN_METHOD_PROLOGUE(CCatalogPropertiesListenerAdapter, ICatalogPropertiesListener);
  return comResultOf(pThis->catalogAccessibilityHasChanged(source, catalog, accessible));
}
