// The categories listener family (CategoriesListener.h).

#include "CategoriesListener.h"

int CCategoriesListener::categoryAdded(long long, int32, int32, int32, unsigned, const CXString&) { return 1; }

int CCategoriesListener::relatedCategoryAdded(long long, int32, int32, int32, int32, const CXString&) { return 1; }

int CCategoriesListener::categoryDeleted(long long, int32, int32) { return 1; }

int CCategoriesListener::categoryChangedParent(long long, int32, int32, int32) { return 1; }

int CCategoriesListener::categoryChangedType(long long, int32, int32, unsigned) { return 1; }

int CCategoriesListener::categoryChangedToRelated(long long, int32, int32, int32) { return 1; }

int CCategoriesListener::categoryRenamed(long long, int32, int32, const CXString&) { return 1; }

int CCategoriesListener::categoryTreeReset(long long, int32) { return 1; }

int CCategoriesListener::recordAssignmentChanged(long long, int32, const CStdSet<int32>&) { return 1; }

CCategoriesListenerAdapter::CCategoriesListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_ICategoriesListener, ownerHeap) {}

int CCategoriesListenerAdapter::categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID,
                                              unsigned type, const CXString& name) {
  return deliver(&tCategoriesListenerCallbacks::categoryAdded, source, catalog, parentID, categoryID, type, name);
}

int CCategoriesListenerAdapter::relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 relatedID,
                                                     int32 categoryID, const CXString& name) {
  return deliver(&tCategoriesListenerCallbacks::relatedCategoryAdded, source, catalog, parentID, relatedID, categoryID,
                 name);
}

int CCategoriesListenerAdapter::categoryDeleted(long long source, int32 catalog, int32 categoryID) {
  return deliver(&tCategoriesListenerCallbacks::categoryDeleted, source, catalog, categoryID);
}

int CCategoriesListenerAdapter::categoryChangedParent(long long source, int32 catalog, int32 categoryID,
                                                      int32 parentID) {
  return deliver(&tCategoriesListenerCallbacks::categoryChangedParent, source, catalog, categoryID, parentID);
}

int CCategoriesListenerAdapter::categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type) {
  return deliver(&tCategoriesListenerCallbacks::categoryChangedType, source, catalog, categoryID, type);
}

int CCategoriesListenerAdapter::categoryChangedToRelated(long long source, int32 catalog, int32 categoryID,
                                                         int32 relatedID) {
  return deliver(&tCategoriesListenerCallbacks::categoryChangedToRelated, source, catalog, categoryID, relatedID);
}

int CCategoriesListenerAdapter::categoryRenamed(long long source, int32 catalog, int32 categoryID,
                                                const CXString& name) {
  return deliver(&tCategoriesListenerCallbacks::categoryRenamed, source, catalog, categoryID, name);
}

int CCategoriesListenerAdapter::categoryTreeReset(long long source, int32 catalog) {
  return deliver(&tCategoriesListenerCallbacks::categoryTreeReset, source, catalog);
}

int CCategoriesListenerAdapter::recordAssignmentChanged(long long source, int32 catalog,
                                                        const CStdSet<int32>& categoryIDs) {
  return deliver(&tCategoriesListenerCallbacks::recordAssignmentChanged, source, catalog, categoryIDs);
}

ORVAN_BEGIN_INTERFACE_MAP(CCategoriesListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CCategoriesListenerAdapter, IID_ICategoriesListener, ICategoriesListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CCategoriesListenerAdapter, ICategoriesListener)

tResultCode CCategoriesListenerAdapter::XICategoriesListener::categoryAdded(long long source, int32 catalog,
                                                                            int32 parentID, int32 categoryID,
                                                                            unsigned type, const CXString& name) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->categoryAdded(source, catalog, parentID, categoryID, type, name));
}

tResultCode CCategoriesListenerAdapter::XICategoriesListener::relatedCategoryAdded(long long source, int32 catalog,
                                                                                   int32 parentID, int32 relatedID,
                                                                                   int32 categoryID,
                                                                                   const CXString& name) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->relatedCategoryAdded(source, catalog, parentID, relatedID, categoryID, name));
}

tResultCode CCategoriesListenerAdapter::XICategoriesListener::categoryDeleted(long long source, int32 catalog,
                                                                              int32 categoryID) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->categoryDeleted(source, catalog, categoryID));
}

tResultCode CCategoriesListenerAdapter::XICategoriesListener::categoryChangedParent(long long source, int32 catalog,
                                                                                    int32 categoryID, int32 parentID) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->categoryChangedParent(source, catalog, categoryID, parentID));
}

tResultCode CCategoriesListenerAdapter::XICategoriesListener::categoryChangedType(long long source, int32 catalog,
                                                                                  int32 categoryID, unsigned type) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->categoryChangedType(source, catalog, categoryID, type));
}

tResultCode CCategoriesListenerAdapter::XICategoriesListener::categoryChangedToRelated(long long source, int32 catalog,
                                                                                       int32 categoryID,
                                                                                       int32 relatedID) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->categoryChangedToRelated(source, catalog, categoryID, relatedID));
}

tResultCode CCategoriesListenerAdapter::XICategoriesListener::categoryRenamed(long long source, int32 catalog,
                                                                              int32 categoryID, const CXString& name) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->categoryRenamed(source, catalog, categoryID, name));
}

tResultCode CCategoriesListenerAdapter::XICategoriesListener::categoryTreeReset(long long source, int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->categoryTreeReset(source, catalog));
}

tResultCode CCategoriesListenerAdapter::XICategoriesListener::recordAssignmentChanged(
    long long source, int32 catalog, const CStdSet<int32>& categoryIDs) {
  ORVAN_METHOD_PROLOGUE(CCategoriesListenerAdapter, ICategoriesListener);
  return comResultOf(pThis->recordAssignmentChanged(source, catalog, categoryIDs));
}
