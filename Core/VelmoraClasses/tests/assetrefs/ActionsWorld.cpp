// The library over the real asset-store manager and the action modules
// (ActionsWorld.h).

#include "assetrefs/ActionsWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "COrvanCOM.h"
#include "ChildProcess.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/PackObjects.h"

namespace {

// Builds the library world that a test body runs in and takes it apart again. The constructor sets
// the preferences tree and registers the modules before it opens the local session and its default
// environment, and the destructor lets these go in the opposite order. A test reaches it through
// inActionsWorld, which builds the world inside a child process, and turns names under the root
// into assets through the environment's store manager.
void registerModule(const char* path) {
  const osFileSpec module(path);
  EXPECT_EQ(1, comregRegisterModule(&module)) << path;
}

}  // namespace

// root is computed from folder, so folder has to stay declared before it in the struct.
ActionsWorld::ActionsWorld(IPack* preferences) : root(folder.resolvedRoot()) {
  // Without preferences the tree is a new record.
  library.localOptions.tree = preferences ? CInterfacePtr<IPack>(preferences) : newRec();
  // The manager of the components module serves the class, even when
  // another module registered it first.
  const osFileSpec components(VELMORACOMPONENTS_MODULE_PATH);
  EXPECT_EQ(1, comregRegisterModule(&components));
  EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
  EXPECT_EQ(1, comregRegister(&components, &CLSID_CAssetStoreMgr, nullptr, nullptr, 0, nullptr));
  for (const char* module :
       {POSIX_FILE_STORE_MODULE, SIDE_CAR_PLUG_INS_MODULE, ACTION_PLUG_INS_MODULE, XMP_IMPORT_MODULE})
    registerModule(module);
  EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  if (session) {
    EXPECT_EQ(1, session->getDefaultDefaultAppEnv(&env)) << takeError();
  }
}

ActionsWorld::~ActionsWorld() {
  // The world's own references go before the session clears its environments and before the local
  // session is released.
  env = nullptr;
  if (session) session->clearAllAppEnvs();
  session = nullptr;
  CVelmoraSession::releaseLocalVelmoraSession();
}

CInterfacePtr<CAsset> ActionsWorld::asset(const std::string& name, const std::string& bytes) {
  // "box/" asks for the folder root/box and "a.tif" for a file. A path that already exists is used
  // as it is, and bytes is then ignored.
  const bool isFolder = !name.empty() && name.back() == '/';
  const std::string file = path(isFolder ? name.substr(0, name.size() - 1) : name);
  if (!std::filesystem::exists(file)) {
    if (isFolder) {
      std::filesystem::create_directories(file);
    } else {
      folder.writeFile(name, bytes);
    }
  }
  osFileSpec location(CXString(file.c_str()));
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAsset> made;
  EXPECT_EQ(kcomSuccess, env->assetStoreMgr->createNativeFileAssetAccess(&location, &access)) << name << takeError();
  EXPECT_EQ(1, CAsset::newObject(session, session, nullptr, access, 0, &made)) << takeError();
  return made;
}

void inActionsWorld(const std::function<void(ActionsWorld&)>& body, IPack* preferences) {
  inChildProcess([&] {
    ActionsWorld world(preferences);
    // A failed ASSERT leaves the lambda, so body never runs without an environment or its two
    // managers.
    ASSERT_TRUE(world.env && world.env->assetStoreMgr && world.env->filterMgr);
    body(world);
  });
}
