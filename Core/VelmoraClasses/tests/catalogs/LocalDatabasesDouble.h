// A recording double of the local catalog manager (ILocalDatabases.h) that
// the local catalogs (CLocalCatalogs.h) reach in place of the real one:
// every call goes on to the real manager and is recorded as "<operation>
// <path>" ("createSuperCollection <table>"), except that a catalog file
// named in `handOut` gives that client, and that each multi-catalog
// collection asked for is a new recording component double
// (SuperCollectionClientDouble.h), kept in `collections`.

#ifndef VELMORA_CLASSES_TESTS_LOCAL_DATABASES_DOUBLE_H
#define VELMORA_CLASSES_TESTS_LOCAL_DATABASES_DOUBLE_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AssetStoreMgrSource.h"
#include "CInterfacePtr.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "catalogs/SuperCollectionClientDouble.h"

class LocalDatabasesDouble : public ILocalDatabases {
 public:
  explicit LocalDatabasesDouble(ILocalDatabases* manager) : real(manager) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode browseForCreateCatalog(CXString* path, int* flag) override;
  tResultCode createCatalog(const CXString& path, IDatabaseClient** catalog) override;
  tResultCode browseForOpenCatalog(CXString* path, int* flag) override;
  tResultCode canOpenCatalog(const CXString& path, int* canOpen) override;
  tResultCode openCatalog(const CXString& path, int skipMigration, IDatabaseClient** catalog) override;
  tResultCode cloneCatalog(IDatabaseClient* source, const CXString& path, IDatabaseClient** catalog) override;
  tResultCode createSuperCollection(const CXString& name, ISuperCollectionClient** made) override;

  // References beyond the owner's.
  u32 held() const { return m_count - 1; }

  CInterfacePtr<ILocalDatabases> real;
  // Clients given for catalog files, by path.
  std::map<std::string, IDatabaseClient*> handOut;
  // The components handed out, in order; the operations named in
  // `failingCollections` fail on each of them.
  std::vector<CInterfacePtr<SuperCollectionClientDouble>> collections;
  std::set<std::string> failingCollections;
  std::vector<std::string> calls;

 private:
  tResultCode opened(const std::string& call, const CXString& path, IDatabaseClient** catalog,
                     const std::function<tResultCode()>& ask);

  u32 m_count = 1;
};

// Serves `manager` under CLSID_CDBManagerLocal in place of the real class
// for as long as it lives; the local catalogs let go of it at the end.
class ServedLocalDatabases {
 public:
  explicit ServedLocalDatabases(ILocalDatabases* real);
  ~ServedLocalDatabases();
  ServedLocalDatabases(const ServedLocalDatabases&) = delete;
  ServedLocalDatabases& operator=(const ServedLocalDatabases&) = delete;

  LocalDatabasesDouble manager;

 private:
  CInterfacePtr<IAssetStoreMgrSource> m_source;
};

#endif  // VELMORA_CLASSES_TESTS_LOCAL_DATABASES_DOUBLE_H
