// Record lines of the exchange files (CExporter7.h): the field columns and
// the tree path of every category assigned to the record that the catalog
// still holds.

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CExporter7.h"
#include "CItem.h"
#include "exchange/ExportCollections.h"

int CRecordExporter7::initialize(IDataStream* stream, CItemCollection* collection, int utf8, int progress) {
  CStdPtrSet<CItemCollection*> collections;
  return exchange::collectionSet(collection, &collections) && initialize(stream, collections, 0, utf8, progress);
}

int CRecordExporter7::initialize(IDataStream* stream, CMultiItemCollection* collection, int utf8, int progress) {
  CStdPtrSet<CItemCollection*> collections;
  return exchange::collectionSet(collection, &CMultiItemCollection::getItemCollection, &collections) &&
         initialize(stream, collections, 0, utf8, progress);
}

int CRecordExporter7::exportItem(CItem* item) {
  CInterfacePtr<CItemCollection> parent;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  if (!CExporter7::exportItem(item) || !item->getParent(&parent) || !parent->getCatalog(&catalog) ||
      !catalog->getAllCategoriesItemCollection(&categories)) {
    return 0;
  }
  if (auto* record = dynamic_cast<CRecordItem*>(item)) {
    CInterfacePtr<CCategoriesFieldValue> value;
    CStdSet<int> ids;
    if (!record->getCategoriesValue(&value) || !value->getIDs(&ids)) return 0;
    CStdSet<int>::CIterator it;
    if (!ids.iterator(&it)) return 0;
    int id = 0;
    while (it.next(&id)) {
      int held = 0;
      if (!categories->hasItem(id, &held)) return 0;
      if (!held) continue;
      CInterfacePtr<CCategoryItem> category;
      CXString path;
      if (!categories->getCategoryItemByID(id, &category) || !category->getCategoryTreePath(&path) || !writeTAB() ||
          !write(path)) {
        return 0;
      }
    }
  }
  return writeLn();
}
