// The recording local catalog manager and its serving
// (LocalDatabasesDouble.h).

#include "catalogs/LocalDatabasesDouble.h"

#include <gtest/gtest.h>

#include "CLocalCatalogs.h"
#include "COrvanCOM.h"
#include "session/SessionTestSupport.h"
#include "TestStrings.h"
#include "comRegistry.h"

tResultCode LocalDatabasesDouble::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_ILocalDatabases) return kcomNoInterface;
  *out = static_cast<ILocalDatabases*>(this);
  AddRef();
  return kcomSuccess;
}

tResultCode LocalDatabasesDouble::opened(const std::string& call, const CXString& path, IDatabaseClient** catalog,
                                         const std::function<tResultCode()>& ask) {
  calls.push_back(call + " " + utf8Of(path));
  const auto given = handOut.find(utf8Of(path));
  if (given == handOut.end()) return ask();
  given->second->AddRef();
  *catalog = given->second;
  return kcomSuccess;
}

tResultCode LocalDatabasesDouble::browseForCreateCatalog(CXString* path, int* flag) {
  calls.push_back("browseForCreateCatalog");
  return real->browseForCreateCatalog(path, flag);
}

tResultCode LocalDatabasesDouble::createCatalog(const CXString& path, IDatabaseClient** catalog) {
  return opened("createCatalog", path, catalog, [&] { return real->createCatalog(path, catalog); });
}

tResultCode LocalDatabasesDouble::browseForOpenCatalog(CXString* path, int* flag) {
  calls.push_back("browseForOpenCatalog");
  return real->browseForOpenCatalog(path, flag);
}

tResultCode LocalDatabasesDouble::canOpenCatalog(const CXString& path, int* canOpen) {
  calls.push_back("canOpenCatalog " + utf8Of(path));
  return real->canOpenCatalog(path, canOpen);
}

tResultCode LocalDatabasesDouble::openCatalog(const CXString& path, int skipMigration, IDatabaseClient** catalog) {
  return opened("openCatalog", path, catalog, [&] { return real->openCatalog(path, skipMigration, catalog); });
}

tResultCode LocalDatabasesDouble::cloneCatalog(IDatabaseClient* source, const CXString& path,
                                               IDatabaseClient** catalog) {
  return opened("cloneCatalog", path, catalog, [&] { return real->cloneCatalog(source, path, catalog); });
}

tResultCode LocalDatabasesDouble::createSuperCollection(const CXString& name, ISuperCollectionClient** made) {
  calls.push_back("createSuperCollection " + utf8Of(name));
  CInterfacePtr<SuperCollectionClientDouble> collection = SuperCollectionClientDouble::make();
  collection->failing = failingCollections;
  collections.push_back(collection);
  *made = collection.detach();
  return kcomSuccess;
}

ServedLocalDatabases::ServedLocalDatabases(ILocalDatabases* real) : manager(real) {
  EXPECT_EQ(1, comregUnregister(&CLSID_CDBManagerLocal));
  registerDouble("LocalDatabasesServer", CLSID_LocalDatabasesSource);
  registerDouble("LocalDatabasesServer", CLSID_CDBManagerLocal);
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_LocalDatabasesSource, IID_IAssetStoreMgrSource,
                                                             reinterpret_cast<void**>(&m_source)));
  if (m_source) m_source->serve(&manager);
}

ServedLocalDatabases::~ServedLocalDatabases() {
  CLocalCatalogs::getInstance()->reset();
  if (m_source) m_source->serve(nullptr);
  EXPECT_EQ(0u, manager.held()) << "the local catalogs let go of the manager";
}
