// The category collections and the multi-catalog collections of the
// records and categories tables (CItemCollection.h): not built yet, so they
// answer nothing.

#include "CItemCollection.h"

#include "uerErrors.h"

// Answers requests for category collections and multi-catalog collections with kcomNotImplemented
// through uerNoError. The constructors do nothing but pass a name to CObjectHeap, and the
// newObject methods shown here do not call them. Output parameters are not written, so pointers
// and IDs keep what the caller put there.
CCategoryItemCollection::CCategoryItemCollection() : CObjectHeap("Categories") {}

// The out pointer is not even cleared; a caller that tests it instead of the result has to set it
// to null first.
int CCategoryItemCollection::newObject(CVelmoraSession*, CCatalog*, ICollectionClient*, ITableClient*, int,
                                       IDBCategories*, const CXString&, CCategoryItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoryItemCollection::getCategoryItemByID(int, CCategoryItem**) { return uerNoError(int(kcomNotImplemented)); }

int CCategoryItemCollection::getCategoryTreeItemIDByPath(const CXString&, int*) {
  return uerNoError(int(kcomNotImplemented));
}

// The starting category makes no difference yet: this overload answers just as the one that takes
// a path alone.
int CCategoryItemCollection::getCategoryTreeItemIDByPath(CCategoryItem*, const CXString&, int*) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoryItemCollection::getCategoryTreeCatalogRootCategory(CCategoryItem**) {
  return uerNoError(int(kcomNotImplemented));
}

// Uses the same heap name as CCategoryItemCollection, so the name "Categories" does not tell the
// two classes apart.
CAllCategoriesItemCollection::CAllCategoriesItemCollection() : CObjectHeap("Categories") {}

int CAllCategoriesItemCollection::newObject(CVelmoraSession*, CCatalog*, ICollectionClient*, ITableClient*,
                                            IDBCategories*, const CXString&, CAllCategoriesItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}

CMultiRecordItemCollection::CMultiRecordItemCollection() : CObjectHeap("MultiCatalogCollection") {}

int CMultiRecordItemCollection::newObject(CVelmoraSession*, CServer*, ISuperCollectionClient*,
                                          CMultiRecordItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}

// The text is not looked at, so an empty one and a filled one get the same answer.
int CMultiRecordItemCollection::load(const CXString&) { return uerNoError(int(kcomNotImplemented)); }

int CMultiRecordItemCollection::getRecordItemCollection(int, CRecordItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}

int CMultiRecordItemCollection::getRecordItemByID(int, int, CRecordItem**) {
  return uerNoError(int(kcomNotImplemented));
}

// Shares its heap name with CMultiRecordItemCollection; a change to one name does not carry over
// to the other.
CMultiCategoryItemCollection::CMultiCategoryItemCollection() : CObjectHeap("MultiCatalogCollection") {}

int CMultiCategoryItemCollection::newObject(CVelmoraSession*, CServer*, ISuperCollectionClient*,
                                            CMultiCategoryItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}

// No collection is handed out, so the caller has nothing to release.
int CMultiCategoryItemCollection::getCategoryItemCollection(int, CCategoryItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}
