// The class library's catalog (CCatalog.h): not built yet, so it answers
// nothing but its ID and the (empty) set of open catalogs.

#include "CCatalog.h"

#include "uerErrors.h"

CCatalog::CCatalog() : CObjectHeap("Catalog") {}

int CCatalog::newObject(CVelmoraSession*, CServer*, IDatabaseClient*, CCatalog**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalog::getAllOpenCatalogs(int, int, CStdPtrSet<CCatalog*>* catalogs) { return catalogs->clear(); }

int CCatalog::getID(int* id) {
  *id = m_id;
  return 1;
}

int CCatalog::getName(CXString*) { return uerNoError(int(kcomNotImplemented)); }

int CCatalog::isRemoteCatalog(int*) { return uerNoError(int(kcomNotImplemented)); }

int CCatalog::getVelmoraSession(CVelmoraSession**) { return uerNoError(int(kcomNotImplemented)); }

int CCatalog::getServer(CServer**) { return uerNoError(int(kcomNotImplemented)); }

int CCatalog::getCatalogInfo(int*, int*, int*, int*, int*, int*) { return uerNoError(int(kcomNotImplemented)); }

int CCatalog::getStringListTable(const CXString&, IStringListTable**) { return uerNoError(int(kcomNotImplemented)); }

int CCatalog::newRecordItemCollection(int, CRecordItemCollection**) { return uerNoError(int(kcomNotImplemented)); }

int CCatalog::getLayout(const CXString&, CLayout**) { return uerNoError(int(kcomNotImplemented)); }

int CCatalog::getAllCategoriesItemCollection(CAllCategoriesItemCollection**) {
  return uerNoError(int(kcomNotImplemented));
}
