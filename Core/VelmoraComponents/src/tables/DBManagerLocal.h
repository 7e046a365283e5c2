// CDBManagerLocal: the catalog manager of a process that works on catalog
// files of its own disk (ILocalDatabases.h), made by class ID
// (CLSID_CDBManagerLocal, "Orvan.gdb.DBManagerLocal.1").
//
// It creates, opens and clones catalog files through the catalog engine's
// database selector, made on first use and kept for the manager's life (a
// failed creation, error 70, is tried again by the next operation), and
// hands each engine database out wrapped in a local catalog
// (DatabaseLocal.h), brought to the current schema unless the caller skips
// that. It keeps no list of what it opened and shows no dialogs. Only the
// making of the selector is locked: catalogs open on any threads at once.

#ifndef DB_MANAGER_LOCAL_H
#define DB_MANAGER_LOCAL_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "ILocalDatabases.h"

class CXString;
class IDBSelector;
class IDatabase;

class CDBManagerLocal : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CDBManagerLocal)
 public:
  CDBManagerLocal();
  ~CDBManagerLocal() override;

  // Each returns 1 on success and 0 with the error on the thread; on
  // failure the out-parameter is not set and an engine database already
  // made or opened has been closed again.
  int browseForCreateCatalog(CXString* path, int* flag);
  int createCatalog(const CXString& path, IDatabaseClient** catalog);
  int browseForOpenCatalog(CXString* path, int* flag);
  int canOpenCatalog(const CXString& path, int* canOpen);
  int openCatalog(const CXString& path, int skipMigration, IDatabaseClient** catalog);
  // `source` must be a local catalog (it answers IGetBaseObject).
  int cloneCatalog(IDatabaseClient* source, const CXString& path, IDatabaseClient** catalog);
  int createSuperCollection(const CXString& name, ISuperCollectionClient** collection);

  ORVAN_BEGIN_INTERFACE_PART(ILocalDatabases, ILocalDatabases)
  tResultCode browseForCreateCatalog(CXString* path, int* flag) override;
  tResultCode createCatalog(const CXString& path, IDatabaseClient** catalog) override;
  tResultCode browseForOpenCatalog(CXString* path, int* flag) override;
  tResultCode canOpenCatalog(const CXString& path, int* canOpen) override;
  tResultCode openCatalog(const CXString& path, int skipMigration, IDatabaseClient** catalog) override;
  tResultCode cloneCatalog(IDatabaseClient* source, const CXString& path, IDatabaseClient** catalog) override;
  tResultCode createSuperCollection(const CXString& name, ISuperCollectionClient** collection) override;
  ORVAN_END_INTERFACE_PART(ILocalDatabases)

 private:
  // The engine's selector with a reference of the caller's (error 70 when it
  // cannot be made).
  int selector(IDBSelector** out);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IDBSelector> m_selector;
};

#endif  // DB_MANAGER_LOCAL_H
