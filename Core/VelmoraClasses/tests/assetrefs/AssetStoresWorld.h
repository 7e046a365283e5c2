// What the tests of the asset helper and the asset access wrappers over the
// real stores share: a started library whose local session's environments
// hold the asset-store manager of the components module, which loads the
// POSIX file store and the side-car modules (SideCarPlugIns.h), a private
// folder of real files, and the asset-handling set "Quiet", in which the
// XMP side-car bridge is not active. Each test runs it in a child process
// of its own.

#ifndef VELMORA_CLASSES_TESTS_ASSET_STORES_WORLD_H
#define VELMORA_CLASSES_TESTS_ASSET_STORES_WORLD_H

#include <functional>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "TestFolder.h"
#include "session/SessionTestSupport.h"

struct AssetStoresWorld {
  // With `realDcsConverter` the built DCS plug-in serves its class instead
  // of the side-car modules' stand-in.
  explicit AssetStoresWorld(bool realDcsConverter = false);
  ~AssetStoresWorld();

  // The folder's path of `name`.
  std::string path(const std::string& name) const { return root + "/" + name; }
  // The POSIX file store's access to the file or folder `name`, made by
  // the default environment's manager; the file is written with `bytes`
  // when it does not exist.
  CInterfacePtr<IAssetAccess> access(const std::string& name, const std::string& bytes = "data");
  // The session's environment of `setName`.
  CInterfacePtr<CAppEnv> envOf(const std::string& setName);
  // The names of `asset`'s side-cars in the order the helper gives them.
  std::vector<std::string> sideCarNames(CAppEnv* environment, IAssetAccess* asset);

  StartedLibrary library;
  TestFolder folder;
  // The folder's path with its links resolved, as the store names files.
  const std::string root;
  CInterfacePtr<CVelmoraSession> session;
  // The environment kept under the empty name, with every module active.
  CInterfacePtr<CAppEnv> env;
};

void inAssetStoresWorld(const std::function<void(AssetStoresWorld&)>& body, bool realDcsConverter = false);

// The name of `asset` in its container, or "" when it has none.
std::string nameInContainer(IAssetAccess* asset);

#endif  // VELMORA_CLASSES_TESTS_ASSET_STORES_WORLD_H
