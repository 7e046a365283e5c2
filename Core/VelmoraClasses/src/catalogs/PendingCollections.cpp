// The category collections (CItemCollection.h): not built yet, so they
// answer nothing.

#include "CItemCollection.h"

#include "uerErrors.h"

CCategoryItemCollection::CCategoryItemCollection() : CObjectHeap("Categories") {}

int CCategoryItemCollection::newObject(CVelmoraSession*, CCatalog*, ICollectionClient*, ITableClient*, int,
                                       IDBCategories*, const CXString&, CCategoryItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoryItemCollection::getCategoryItemByID(int, CCategoryItem**) { return uerNoError(int(kcomNotImplemented)); }

int CCategoryItemCollection::getCategoryTreeItemIDByPath(const CXString&, int*) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoryItemCollection::getCategoryTreeItemIDByPath(CCategoryItem*, const CXString&, int*) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoryItemCollection::getCategoryTreeCatalogRootCategory(CCategoryItem**) {
  return uerNoError(int(kcomNotImplemented));
}

CAllCategoriesItemCollection::CAllCategoriesItemCollection() : CObjectHeap("Categories") {}

int CAllCategoriesItemCollection::newObject(CVelmoraSession*, CCatalog*, ICollectionClient*, ITableClient*,
                                            IDBCategories*, const CXString&, CAllCategoriesItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}
