// The local catalog manager (DBManagerLocal.h).

#include "tables/DBManagerLocal.h"

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "common/ComponentCalls.h"
#include "tables/DatabaseLocal.h"
#include "serverroot/DatabaseMigration.h"
#include "IDBSelector.h"
#include "IDatabase.h"
#include "IDatabaseClient.h"
#include "IGetBaseObject.h"
#include "ISuperCollectionClient.h"
#include "IVleDB.h"
#include "ModuleIdentity.h"
#include "multicatalog/SuperCollectionLocal.h"
#include "comsComponentsFactory.h"

namespace {

// `database` in a new local catalog, migrated unless `skipMigration`; the
// caller closes the database when this fails.
int wrap(IDatabase* database, int skipMigration, IDatabaseClient** catalog) {
  // Holds the new catalog until every step has succeeded; on a failure it is released here and the
  // caller's pointer stays untouched.
  CInterfacePtr<IDatabaseClient> wrapped;
  if (!newBoundObject<CDatabaseLocal>(database, IID_IDatabaseClient, &wrapped)) return 0;
  // Migration works on the engine database itself, not through the wrapper, and its failure fails
  // the whole wrap.
  if (!skipMigration && !migrateDatabaseSilently(database, 0, 0)) return 0;
  *catalog = wrapped.detach();
  return 1;
}

int wrapOrClose(IDatabase* database, int skipMigration, IDatabaseClient** catalog) {
  if (wrap(database, skipMigration, catalog)) return 1;
  // Releasing the local catalog would not close the engine database, so it is closed here. The
  // close also lets a catalog that was already bound end its listener registrations, which would
  // otherwise keep it alive.
  database->close();
  return 0;
}

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CDBManagerLocal, CLSID_CDBManagerLocal, "Orvan.gdb.DBManagerLocal.1",
                          "Database Manager (local)")

ORVAN_BEGIN_INTERFACE_MAP(CDBManagerLocal, COrvanTarget)
ORVAN_INTERFACE_PART(CDBManagerLocal, IID_ILocalDatabases, ILocalDatabases)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerLocal, ILocalDatabases)

GDB_FORWARD_PART(CDBManagerLocal, ILocalDatabases, browseForCreateCatalog, (CXString * path, int* flag), (path, flag))
GDB_FORWARD_PART(CDBManagerLocal, ILocalDatabases, createCatalog, (const CXString& path, IDatabaseClient** catalog),
                 (path, catalog))
GDB_FORWARD_PART(CDBManagerLocal, ILocalDatabases, browseForOpenCatalog, (CXString * path, int* flag), (path, flag))
GDB_FORWARD_PART(CDBManagerLocal, ILocalDatabases, canOpenCatalog, (const CXString& path, int* canOpen),
                 (path, canOpen))
GDB_FORWARD_PART(CDBManagerLocal, ILocalDatabases, openCatalog,
                 (const CXString& path, int skipMigration, IDatabaseClient** catalog), (path, skipMigration, catalog))
GDB_FORWARD_PART(CDBManagerLocal, ILocalDatabases, cloneCatalog,
                 (IDatabaseClient * source, const CXString& path, IDatabaseClient** catalog), (source, path, catalog))
GDB_FORWARD_PART(CDBManagerLocal, ILocalDatabases, createSuperCollection,
                 (const CXString& name, ISuperCollectionClient** collection), (name, collection))

CDBManagerLocal::CDBManagerLocal() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the constructor's count, so the module counts as used as long as a manager exists.
CDBManagerLocal::~CDBManagerLocal() { decreaseModuleUsage(__FILE__, __LINE__); }

int CDBManagerLocal::selector(IDBSelector** out) {
  // The lock covers the test, the creation and the AddRef, so two threads that both come first
  // still share one selector.
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_selector) {
    COrvanCOM* const framework = comGetFramework();
    if (!framework || comFailed(framework->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                            reinterpret_cast<void**>(&m_selector)))) {
      // Back to null after a failure, so that the test above tries the creation again on the next
      // call.
      m_selector = nullptr;
      return uerNoError(kgdbErrNoSelector);
    }
  }
  *out = m_selector;
  // This reference belongs to the caller, whose smart pointer releases it; the operation itself
  // then runs outside the lock.
  m_selector->AddRef();
  return 1;
}

int CDBManagerLocal::browseForCreateCatalog(CXString* path, int* flag) {
  CInterfacePtr<IDBSelector> engine;
  return selector(&engine) && succeeded(engine->browseForCreate(path, flag));
}

int CDBManagerLocal::createCatalog(const CXString& path, IDatabaseClient** catalog) {
  CInterfacePtr<IDBSelector> engine;
  CInterfacePtr<IDatabase> database;
  // Evaluated left to right: when the selector or the create fails, wrapOrClose is not reached, as
  // there is no database to close. The 0 means that a new catalog is migrated too.
  return selector(&engine) && succeeded(engine->create(path, &database)) && wrapOrClose(database, 0, catalog);
}

int CDBManagerLocal::browseForOpenCatalog(CXString* path, int* flag) {
  CInterfacePtr<IDBSelector> engine;
  return selector(&engine) && succeeded(engine->browseForOpen(path, flag));
}

int CDBManagerLocal::canOpenCatalog(const CXString& path, int* canOpen) {
  CInterfacePtr<IDBSelector> engine;
  return selector(&engine) && succeeded(engine->canOpen(path, canOpen));
}

int CDBManagerLocal::openCatalog(const CXString& path, int skipMigration, IDatabaseClient** catalog) {
  CInterfacePtr<IDBSelector> engine;
  CInterfacePtr<IDatabase> database;
  // The same chain as in createCatalog, but here the caller decides about the migration; with
  // skipMigration set, the database is wrapped at the schema it has.
  return selector(&engine) && succeeded(engine->open(path, 0, &database)) &&
         wrapOrClose(database, skipMigration, catalog);
}

int CDBManagerLocal::cloneCatalog(IDatabaseClient* source, const CXString& path, IDatabaseClient** catalog) {
  CInterfacePtr<IDBSelector> engine;
  CInterfacePtr<IGetBaseObject> local;
  CInterfacePtr<IUnknown> base;
  CInterfacePtr<IDatabase> sourceDatabase, database;
  if (!selector(&engine)) return 0;
  // Unwraps the source in three steps: the local catalog's base-object interface, the object it is
  // bound to, and that object's engine database. A failure at any step is reported as an invalid
  // argument, before the engine is asked to clone.
  if (!interfaceOf(source, IID_IGetBaseObject, &local) || !succeeded(local->getSingleObject(&base)) ||
      !interfaceOf(base, IID_IDatabase, &sourceDatabase)) {
    return uerNoError(kgdbErrInvalidArgument);
  }
  return succeeded(engine->clone(sourceDatabase, path, &database)) && wrapOrClose(database, 0, catalog);
}

int CDBManagerLocal::createSuperCollection(const CXString& name, ISuperCollectionClient** collection) {
  CInterfacePtr<IDBSelector> engine;
  // The selector is not used further down; asking for it makes this method fail with the same
  // error as the others when the engine cannot be reached.
  if (!selector(&engine)) return 0;
  CSuperCollectionLocal* const made = new (std::nothrow) CSuperCollectionLocal;
  // The nothrow form of new gives null instead of throwing, so running out of memory becomes an
  // ordinary recorded error.
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  const int initialized =
      made->initialize(name) &&
      succeeded(made->ExternalQueryInterface(IID_ISuperCollectionClient, reinterpret_cast<void**>(collection)));
  // Drops the creator's reference on both paths. After success the reference from the interface
  // query keeps the collection alive; after a failure none is left from here.
  made->ExternalRelease();
  return initialized;
}
