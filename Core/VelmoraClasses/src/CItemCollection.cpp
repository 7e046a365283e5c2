// The class library's collections (CItemCollection.h): not built yet, so
// they answer nothing.

#include "CItemCollection.h"

#include "uerErrors.h"

CItemCollection::CItemCollection() : CObjectHeap("ItemCollection") {}

int CItemCollection::getTableName(CXString*) { return uerNoError(int(kcomNotImplemented)); }

int CItemCollection::getCatalog(CCatalog**) { return uerNoError(int(kcomNotImplemented)); }

CMultiItemCollection::CMultiItemCollection() : CObjectHeap("MultiItemCollection") {}

int CMultiItemCollection::getCatalogIDs(CStdSet<int>*) { return uerNoError(int(kcomNotImplemented)); }

int CMultiItemCollection::getItemCollection(int, CItemCollection**) { return uerNoError(int(kcomNotImplemented)); }

int CMultiItemCollection::getVelmoraSession(CVelmoraSession**) { return uerNoError(int(kcomNotImplemented)); }
