// The catalog's collection of all its categories (CCategoryItemCollection.h):
// a category collection that refuses searches and holds its catalog, which
// keeps it, only as a child reference.

#include <new>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "IDBCategories.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

constexpr int kNoHostItem = -2;

}  // namespace

CAllCategoriesItemCollection::CAllCategoriesItemCollection() : CObjectHeap("Categories") {}

CAllCategoriesItemCollection::~CAllCategoriesItemCollection() { CAllCategoriesItemCollection::reset(); }

int CAllCategoriesItemCollection::newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client,
                                            ITableClient* table, IDBCategories* categories,
                                            const CXString& masterCategoryName,
                                            CAllCategoriesItemCollection** collection) {
  CAllCategoriesItemCollection* const made = new (std::nothrow) CAllCategoriesItemCollection;
  if (!initialized(made, session, catalog, client, table, kNoHostItem, categories, masterCategoryName)) return 0;
  // The reference that initialize took becomes a child reference.
  catalog->AddChildRef();
  made->m_catalogHeldAsChild = 1;
  catalog->Release();
  *collection = made;
  return 1;
}

// The catalog reference goes back to an ordinary one, which the category
// collection's reset lets go of.
void CAllCategoriesItemCollection::reset() {
  CCatalog* catalog = nullptr;
  if (m_catalogHeldAsChild && getParent(&catalog) && catalog) {
    m_catalogHeldAsChild = 0;
    catalog->ReleaseChild();
  }
  CCategoryItemCollection::reset();
}

int CAllCategoriesItemCollection::getCategoryItemIDs(IQuery* query, unsigned flags, CStdSet<int>* ids) {
  CInterfacePtr<IDBCategories> categories;
  return checkConsistency(nullptr, nullptr, nullptr, nullptr, nullptr, &categories) &&
         succeeded(categories->findCategoryIDs(query, flags, ids));
}

int CAllCategoriesItemCollection::find(IQuery*, tQueryCombine) { return uerNoError(kNotGranted); }

int CAllCategoriesItemCollection::find(CAsset*) { return uerNoError(kNotGranted); }

int CAllCategoriesItemCollection::findAll() { return uerNoError(kNotGranted); }
