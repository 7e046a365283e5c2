// What the asset-store manager's tests share: a private library folder
// with the test plug-in modules (AssetStoreTestPlugIns.h) in its "AssetStores" and
// "Filters" subfolders, asset-handling sets as packs of the preferences
// tree, and the class library started in a child process over an options
// store that serves that tree, with its local session.

#ifndef VELMORACOMPONENTS_TESTS_ASSET_STORE_MGR_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_ASSET_STORE_MGR_TEST_SUPPORT_H

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AssetStoreTestPlugIns.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "TestPaths.h"
#include "tables/LocalCatalogTestSupport.h"

// A module list of a set: class IDs with their active flags.
typedef std::vector<std::pair<_GUID, int>> tModuleStates;

// One record of a set's saved format list, as the class library's
// preferences keep it.
struct tSavedFormat {
  _GUID filter;
  std::string name;
  std::string extension;
  std::string macType;
  int active;
};

// An asset-handling set named `name`; a list or setting left out is not in
// the pack.
struct tHandlingSet {
  std::string name;
  std::optional<tModuleStates> assetStorages;
  std::optional<tModuleStates> assetProcessors;
  std::optional<tModuleStates> metadataBridges;
  std::optional<std::vector<tSavedFormat>> formats = std::nullopt;
  std::optional<int> addNewFormats = std::nullopt;
  std::optional<int> catalogUnknownFormats = std::nullopt;
};

class AssetStoreMgrTest : public LocalCatalogTest {
 protected:
  struct tSession {
    CInterfacePtr<CVelmoraSession> session;
    // The application environment's manager of `setName` (made by the
    // session through the component).
    CInterfacePtr<IAssetStoreMgr> manager(const std::string& setName);
    // The options view of an environment of `setName`, without managers.
    CInterfacePtr<IOptions> options(const std::string& setName);
  };

  // Runs `body` in a child process over a library folder holding the test
  // plug-ins (with ManyAssetStores when `manyStores`) and preferences
  // holding `sets`; the process ends after it.
  void withSession(const std::vector<tHandlingSet>& sets, bool manyStores,
                   const std::function<void(tSession& session)>& body);

  // The libraries placed in the child's "AssetStores" and "Filters"
  // folders.
  std::vector<std::string> m_storeModules = {TEST_ASSET_STORES_MODULE};
  std::vector<std::string> m_filterModules = {TEST_FILTERS_MODULE};

  // The placed copy of a test library in the child's folder.
  std::string placedModule(const char* name) const;
  // Whether the library at `path`, loaded, reports live objects (its
  // DllCanUnloadNow answers 1). REQUIRES: no factory of it is held.
  static bool libraryHasLiveObjects(const std::string& path);

 private:
  std::string m_libraryFolder;
};

// The same with the committed locale files as the installed languages, in
// which the plug-ins name their formats and a catalog its fields.
class AssetStoreMgrLocalesTest : public AssetStoreMgrTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The module behind `module`'s test interface; null when it has none.
CInterfacePtr<ITestAssetStoreModule> testModule(IUnknown* module);
// The module of `classID` through `manager`, or null.
CInterfacePtr<ITestAssetStoreModule> loadedModule(IAssetStoreMgr* manager, const _GUID& classID);
// The loaded modules of `manager` that answer `iid`, in load order.
std::vector<CInterfacePtr<ITestAssetStoreModule>> modulesAnswering(IAssetStoreMgr* manager, const _GUID& iid);
// The keys of `pack` in order, joined by " "; "(none)" for no pack.
std::string keyTextOf(IPack* pack);

#endif  // VELMORACOMPONENTS_TESTS_ASSET_STORE_MGR_TEST_SUPPORT_H
