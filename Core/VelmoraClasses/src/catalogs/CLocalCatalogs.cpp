// The local catalogs of the process (CLocalCatalogs.h): the one object and
// its manager, catalog files created, opened and cloned through the
// manager, and local multi-catalog collections. It relies on the
// in-process catalog clients' manager (ILocalDatabases.h), which the
// VelmoraComponents module serves, and on the collection sets of the
// preferences (CCollectionSets.h).

#include "CLocalCatalogs.h"

#include <new>

#include "CCatalog.h"
#include "CCollectionSet.h"
#include "CCollectionSets.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CItemCollection.h"
#include "COrvanCOM.h"
#include "CStdPtrSet.h"
#include "CStdVector.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "ISuperCollectionClient.h"
#include "catalogs/NewLocalCatalog.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthSimpleLock> Guard;

constexpr char kRecordsTable[] = "AssetRecords";
constexpr char kCategoriesTable[] = "Categories";

// Guards g_pLocalCatalogs and the manager member of the object.
CCthSimpleLock g_lock;
// Made on first use and never replaced; the process ends with it.
CLocalCatalogs* g_pLocalCatalogs = nullptr;

}  // namespace

CLocalCatalogs::CLocalCatalogs() : CObjectHeap("LocalCatalogs") {}

CLocalCatalogs::~CLocalCatalogs() = default;

CLocalCatalogs* CLocalCatalogs::getInstance() {
  Guard guard(g_lock);
  if (!guard.locked()) return nullptr;
  if (!g_pLocalCatalogs) {
    g_pLocalCatalogs = new (std::nothrow) CLocalCatalogs;
    if (!g_pLocalCatalogs) uerNoError(kOutOfMemory);
  }
  return g_pLocalCatalogs;
}

int CLocalCatalogs::checkConsistency(ILocalDatabases** manager) {
  Guard guard(g_lock);
  if (!guard.locked()) return 0;
  if (!manager) return 1;
  COrvanCOM* const framework = comGetFramework();
  if (!m_manager && (!framework || comFailed(framework->CoCreateInstance(CLSID_CDBManagerLocal, IID_ILocalDatabases,
                                                                         reinterpret_cast<void**>(&m_manager))))) {
    m_manager = nullptr;
    return uerNoError(kMissingMember);
  }
  m_manager->AddRef();
  *manager = m_manager;
  return 1;
}

void CLocalCatalogs::reset() {
  ILocalDatabases* dropped = nullptr;
  {
    Guard guard(g_lock);
    if (!guard.locked()) return;
    dropped = m_manager.detach();
  }
  // The manager's last release runs outside the lock.
  if (dropped) dropped->Release();
}

int CLocalCatalogs::browseForCreate(CXString* path, int* result) {
  CInterfacePtr<ILocalDatabases> manager;
  return checkConsistency(&manager) && succeeded(manager->browseForCreateCatalog(path, result));
}

int CLocalCatalogs::browseForOpen(CXString* path, int* result) {
  CInterfacePtr<ILocalDatabases> manager;
  return checkConsistency(&manager) && succeeded(manager->browseForOpenCatalog(path, result));
}

int CLocalCatalogs::canOpen(const CXString& path, int* result) {
  CInterfacePtr<ILocalDatabases> manager;
  return checkConsistency(&manager) && succeeded(manager->canOpenCatalog(path, result));
}

int CLocalCatalogs::create(const CXString& path, CCatalog** catalog) {
  CInterfacePtr<ILocalDatabases> manager;
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(&manager) && succeeded(manager->createCatalog(path, &client)) &&
         newLocalCatalog(client, catalog);
}

int CLocalCatalogs::findOpen(const CXString& path, CCatalog** catalog) {
  *catalog = nullptr;
  CStdPtrSet<CCatalog*> open;
  CStdPtrSet<CCatalog*>::CIterator it;
  if (!CCatalog::getAllOpenCatalogs(1, 0, &open) || !open.iterator(&it)) return 0;
  CInterfacePtr<CCatalog> candidate;
  while (it.next(&candidate)) {
    CXString location;
    if (!candidate->getLocation(&location)) return 0;
    if (location == path) {
      *catalog = candidate.detach();
      return 1;
    }
  }
  return 1;
}

int CLocalCatalogs::open(const CXString& path, int noMigration, CCatalog** catalog) {
  CInterfacePtr<ILocalDatabases> manager;
  if (!checkConsistency(&manager) || !findOpen(path, catalog)) return 0;
  if (*catalog) return 1;
  CInterfacePtr<IDatabaseClient> client;
  return succeeded(manager->openCatalog(path, noMigration, &client)) && newLocalCatalog(client, catalog);
}

int CLocalCatalogs::clone(CCatalog* source, const CXString& path, CCatalog** catalog) {
  CInterfacePtr<ILocalDatabases> manager;
  CInterfacePtr<IDatabaseClient> sourceClient;
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(&manager) && source->checkConsistency(nullptr, &sourceClient) &&
         succeeded(manager->cloneCatalog(sourceClient, path, &client)) && newLocalCatalog(client, catalog);
}

int CLocalCatalogs::createMultiRecordItemCollection(CMultiRecordItemCollection** collection) {
  CInterfacePtr<ILocalDatabases> manager;
  CInterfacePtr<ISuperCollectionClient> client;
  return checkConsistency(&manager) && succeeded(manager->createSuperCollection(CXString(kRecordsTable), &client)) &&
         CMultiRecordItemCollection::newObject(client, collection);
}

int CLocalCatalogs::createMultiCategoryItemCollection(CMultiCategoryItemCollection** collection) {
  CInterfacePtr<ILocalDatabases> manager;
  CInterfacePtr<ISuperCollectionClient> client;
  return checkConsistency(&manager) && succeeded(manager->createSuperCollection(CXString(kCategoriesTable), &client)) &&
         CMultiCategoryItemCollection::newObject(client, collection);
}

int CLocalCatalogs::createMultiItemCollection(const CXString& table, CMultiItemCollection** collection) {
  CInterfacePtr<ILocalDatabases> manager;
  if (!checkConsistency(&manager)) return 0;
  if (table == CXString(kRecordsTable)) {
    CMultiRecordItemCollection* records = nullptr;
    if (!createMultiRecordItemCollection(&records)) return 0;
    *collection = records;
    return 1;
  }
  if (table == CXString(kCategoriesTable)) {
    CMultiCategoryItemCollection* categories = nullptr;
    if (!createMultiCategoryItemCollection(&categories)) return 0;
    *collection = categories;
    return 1;
  }
  CInterfacePtr<ISuperCollectionClient> client;
  return succeeded(manager->createSuperCollection(table, &client)) &&
         CMultiItemCollection::newObject(table, client, collection);
}

int CLocalCatalogs::openMultiRecordItemCollection(const CXString& name, CMultiRecordItemCollection** collection,
                                                  int* allCatalogsOpened) {
  CInterfacePtr<ILocalDatabases> manager;
  CInterfacePtr<CCollectionSets> sets;
  CInterfacePtr<CCollectionSet> set;
  CStdVector<CXString> locations;
  CInterfacePtr<CMultiRecordItemCollection> multi;
  if (!checkConsistency(&manager) || !CCollectionSets::createCollectionSets(nullptr, 0, &sets) ||
      !sets->getSet(name, &set) || !set->getListOfCatalogLocations(&locations) ||
      !createMultiRecordItemCollection(&multi)) {
    return 0;
  }
  int allOpened = 1;
  for (unsigned i = 0; i < locations.size(); ++i) {
    CXString location;
    int added = 0;
    if (!locations.get(i, &location) || !addCatalogRecords(multi, location, &added)) return 0;
    if (!added) allOpened = 0;
  }
  if (!multi->load(name)) return 0;
  if (allCatalogsOpened) *allCatalogsOpened = allOpened;
  *collection = multi.detach();
  return 1;
}

int CLocalCatalogs::addCatalogRecords(CMultiRecordItemCollection* collection, const CXString& location, int* added) {
  *added = 0;
  CInterfacePtr<CCatalog> catalog;
  {
    // A catalog that does not open is left out, not reported.
    CuerSilentScope silent;
    if (!open(location, 0, &catalog)) return 1;
  }
  int accessible = 0;
  int damaged = 0;
  if (!catalog->getCatalogInfo(nullptr, &accessible, &damaged, nullptr, nullptr, nullptr)) return 0;
  if (!accessible || damaged) return 1;
  CInterfacePtr<CRecordItemCollection> records;
  if (!catalog->newRecordItemCollection(0, &records) || !collection->addItemCollection(records)) return 0;
  *added = 1;
  return 1;
}
