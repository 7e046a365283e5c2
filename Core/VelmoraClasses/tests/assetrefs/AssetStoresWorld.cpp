// The library over the real asset-store manager and stores
// (AssetStoresWorld.h).

#include "assetrefs/AssetStoresWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "CAssetHelper.h"
#include "COrvanCOM.h"
#include "ChildProcess.h"
#include "ComponentCategories.h"
#include "FourCharCode.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/PackObjects.h"
#include "uStringUtils.h"

namespace {

// The preferences' asset-handling sets: "Quiet", whose metadata bridges
// list the XMP side-car bridge as inactive.
CInterfacePtr<IPack> quietSetTree() {
  // The tree nests a list of sets under /SSET/AHST. The one set holds its name in SNam and a list
  // of bridges in AAMD, and each bridge is a record of its class ID as text and a flag, where 0
  // means inactive.
  CInterfacePtr<IPack> bridge = newRec();
  bridge->putString("UID "_4cc, CXString(CLSID_XmpSidecarBridge));
  bridge->putLong("APMA"_4cc, 0);
  CInterfacePtr<IPack> bridges = newList();
  bridges->appendPack(bridge);
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString("Quiet"));
  set->putPack("AAMD"_4cc, bridges);
  CInterfacePtr<IPack> sets = newList();
  sets->appendPack(set);
  CInterfacePtr<IPack> root = newRec();
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), sets));
  return root;
}

// Registers the module at `path` with every class of it; `replaced` is
// served by it, in `category` when given, even when another module
// registered the class first.
void registerModule(const char* path, const _GUID* replaced = nullptr, const _GUID* category = nullptr) {
  const osFileSpec module(path);
  // This registers the module's classes as a whole. When `replaced` is given, whatever
  // registration that class then has is removed and made anew for this module, so the result
  // doesn't depend on which module came first.
  EXPECT_EQ(1, comregRegisterModule(&module)) << path;
  if (!replaced) return;
  EXPECT_EQ(1, comregUnregister(replaced));
  EXPECT_EQ(1, comregRegister(&module, replaced, nullptr, nullptr, category ? 1 : 0, category));
}

}  // namespace

AssetStoresWorld::AssetStoresWorld(bool realDcsConverter) : root(folder.resolvedRoot()) {
  // The options tree and the modules are put in place before the session is opened, so lookups
  // made while it opens already find them.
  library.localOptions.tree = quietSetTree();
  registerModule(VELMORACOMPONENTS_MODULE_PATH, &CLSID_CAssetStoreMgr);
  registerModule(POSIX_FILE_STORE_MODULE);
  registerModule(SIDE_CAR_PLUG_INS_MODULE);
  // Comes last and names its class as replaced, so it takes over from any module registered above
  // that serves the same class.
  if (realDcsConverter) registerModule(DCS_CONVERTER_MODULE, &CLSID_DcsConverter, &CATID_AssetStoreModule);
  EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  // If the session didn't open, `env` stays null, and inAssetStoresWorld stops before the test
  // body.
  if (session) {
    EXPECT_EQ(1, session->getDefaultDefaultAppEnv(&env)) << takeError();
  }
}

AssetStoresWorld::~AssetStoresWorld() {
  // The order matters: the world's own environment goes first, then those the session keeps, then
  // the world's hold on the session, and the local session itself is released last.
  env = nullptr;
  if (session) session->clearAllAppEnvs();
  session = nullptr;
  CVelmoraSession::releaseLocalVelmoraSession();
}

CInterfacePtr<IAssetAccess> AssetStoresWorld::access(const std::string& name, const std::string& bytes) {
  // An existing file is left alone: a second call with the same name and other bytes gives access
  // to the first content.
  if (!std::filesystem::exists(path(name))) folder.writeFile(name, bytes);
  osFileSpec file(CXString(path(name).c_str()));
  CInterfacePtr<IAssetAccess> made;
  EXPECT_EQ(kcomSuccess, env->assetStoreMgr->createNativeFileAssetAccess(&file, &made)) << name << takeError();
  return made;
}

CInterfacePtr<CAppEnv> AssetStoresWorld::envOf(const std::string& setName) {
  CInterfacePtr<CAppEnv> made;
  EXPECT_EQ(1, session->createAppEnv(CXString(setName.c_str()), 0, &made)) << takeError();
  return made;
}

std::vector<std::string> AssetStoresWorld::sideCarNames(CAppEnv* environment, IAssetAccess* asset) {
  CStdPtrVector<IAssetAccess*> sideCars;
  EXPECT_EQ(1, CAssetHelper::getAllSideCars(environment, asset, &sideCars));
  std::vector<std::string> names;
  for (unsigned index = 0; index < sideCars.size(); ++index) {
    CInterfacePtr<IAssetAccess> sideCar;
    // An entry that can't be fetched is skipped, so the list may be shorter than the vector; the
    // others keep their order.
    if (sideCars.get(index, &sideCar)) names.push_back(nameInContainer(sideCar));
  }
  return names;
}

void inAssetStoresWorld(const std::function<void(AssetStoresWorld&)>& body, bool realDcsConverter) {
  inChildProcess([&] {
    AssetStoresWorld world(realDcsConverter);
    // A failed ASSERT returns from this lambda only: the body is skipped, and the world is still
    // torn down in order.
    ASSERT_TRUE(world.env && world.env->assetStoreMgr);
    body(world);
  });
}

std::string nameInContainer(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  // A null asset and a failed call both give an empty name, so callers can't tell them from an
  // asset whose name is empty.
  if (!asset || asset->getNameInContainer(&units) != kcomSuccess) return std::string();
  const std::string name = utf8Of(CXString(units));
  // The units are the caller's to dispose of, which is done only after the name has been converted
  // into a string of its own.
  uStringDispose(units);
  return name;
}
