// The multi-catalog collection of the categories table (CItemCollection.h):
// its making, clone and reset, and its categories by catalog.

#include <new>

#include "CCthLockGuard.h"
#include "CItem.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "catalogs/TypedMultiItemCollection.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr char kCategoriesTable[] = "Categories";

}  // namespace

CMultiCategoryItemCollection::CMultiCategoryItemCollection() : CObjectHeap("MultiCategoryItemCollection") {}

CMultiCategoryItemCollection::~CMultiCategoryItemCollection() { CMultiCategoryItemCollection::reset(); }

int CMultiCategoryItemCollection::newObject(CVelmoraSession* session, CServer* server, ISuperCollectionClient* client,
                                            CMultiCategoryItemCollection** collection) {
  return handOutInitialized(new (std::nothrow) CMultiCategoryItemCollection, session, server,
                            CXString(kCategoriesTable), client, collection);
}

int CMultiCategoryItemCollection::newObject(ISuperCollectionClient* client, CMultiCategoryItemCollection** collection) {
  return newLocalTypedCollection(client, collection);
}

int CMultiCategoryItemCollection::clone(int empty, CMultiCategoryItemCollection** copy) {
  return cloneTypedCollection(this, empty, copy);
}

int CMultiCategoryItemCollection::clone(int empty, CMultiItemCollection** copy) {
  CMultiCategoryItemCollection* typed = nullptr;
  if (!clone(empty, &typed)) return 0;
  *copy = typed;
  return 1;
}

void CMultiCategoryItemCollection::reset() {
  Guard guard(m_lock);
  if (guard.locked()) CMultiItemCollection::reset();
}

int CMultiCategoryItemCollection::getItemByID(int catalogID, int itemID, CItem** item) {
  CCategoryItem* category = nullptr;
  if (!getCategoryItemByID(catalogID, itemID, &category)) return 0;
  *item = category;
  return 1;
}

int CMultiCategoryItemCollection::getCategoryItemCollection(int catalogID, CCategoryItemCollection** collection) {
  return typedMemberCollection(this, catalogID, collection);
}

int CMultiCategoryItemCollection::getCategoryItemByID(int catalogID, int categoryID, CCategoryItem** item) {
  CInterfacePtr<CCategoryItemCollection> categories;
  return getCategoryItemCollection(catalogID, &categories) && categories->getCategoryItemByID(categoryID, item);
}
