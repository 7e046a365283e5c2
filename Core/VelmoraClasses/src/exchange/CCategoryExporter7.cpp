// Keyword lines of the exchange files (CExporter7.h): the field columns,
// then the identifiers that place the category in its tree.

#include "CCategoryItemCollection.h"
#include "CExporter7.h"
#include "CItem.h"
#include "exchange/ExportCollections.h"

namespace {

// A category directly below the catalog's root names 0 as its parent.
int parentID(CCategoryItem* category, int* id) {
  CInterfacePtr<CCategoryItem> parent;
  int catalogID = 0;
  *id = 0;
  return category->getParentCategoryItem(&parent) && (!parent || parent->getID(&catalogID, id));
}

}  // namespace

int CCategoryExporter7::initialize(IDataStream* stream, CItemCollection* collection, int utf8, int progress) {
  CStdPtrSet<CItemCollection*> collections;
  return exchange::collectionSet(collection, &collections) && initialize(stream, collections, 1, utf8, progress);
}

int CCategoryExporter7::initialize(IDataStream* stream, CMultiCategoryItemCollection* collection, int utf8,
                                   int progress) {
  CStdPtrSet<CItemCollection*> collections;
  return exchange::collectionSet(collection, &CMultiCategoryItemCollection::getCategoryItemCollection, &collections) &&
         initialize(stream, collections, 1, utf8, progress);
}

int CCategoryExporter7::exportCategoryItem(CCategoryItem* category) {
  tCategoryType type = 0;
  if (!category->getType(&type)) return 0;
  if (type == kCategoryRoot) return 1;
  int catalogID = 0, id = 0, parent = 0;
  if (!CExporter7::exportItem(category) || !category->getID(&catalogID, &id) || !writeTAB() || !write(CXString(id)) ||
      !parentID(category, &parent) || !writeTAB() || !write(CXString(parent))) {
    return 0;
  }
  if (type == kCategoryRelated) {
    CInterfacePtr<CCategoryItem> original;
    int originalID = 0;
    if (!category->getOriginalCategory(&original) || !original->getID(&catalogID, &originalID) || !writeTAB() ||
        !write(CXString(originalID))) {
      return 0;
    }
  }
  return writeLn();
}
