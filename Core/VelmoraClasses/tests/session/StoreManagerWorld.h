// A store or processor plug-in as the real asset-store manager of the
// built components module loads it: the class library started (in the
// test's child process) over preferences whose asset-handling sets each
// name one store in their storage list, with the manager of the components
// module and the given plug-ins registered, and the asset-store managers
// of those sets (and of the default set, whose modules, when no set names
// any, are every registered one). The including test program defines
// VELMORACOMPONENTS_MODULE_PATH in its TestPaths.h and compiles
// session/SessionTestSupport.cpp.

#ifndef VELMORA_CLASSES_TESTS_SESSION_STORE_MANAGER_WORLD_H
#define VELMORA_CLASSES_TESTS_SESSION_STORE_MANAGER_WORLD_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CAppEnv.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "session/SessionTestSupport.h"

// An asset-handling set named `name` whose storage list names `store`.
inline CInterfacePtr<IPack> storageSet(const char* name, const _GUID& store) {
  CInterfacePtr<IPack> modules, entry, set;
  EXPECT_EQ(kcomSuccess, createPackInstance(&modules));
  EXPECT_EQ(kcomSuccess, modules->initList());
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&entry));
  EXPECT_EQ(kcomSuccess, entry->putString("UID "_4cc, CXString(store)));
  EXPECT_EQ(kcomSuccess, entry->putLong("APMA"_4cc, 1));
  EXPECT_EQ(kcomSuccess, modules->appendPack(entry));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&set));
  EXPECT_EQ(kcomSuccess, set->putString("SNam"_4cc, CXString(name)));
  EXPECT_EQ(kcomSuccess, set->putPack("AAAS"_4cc, modules));
  return set;
}

typedef std::vector<std::pair<const char*, _GUID>> tStorageSets;
// Adds to the root of the preferences tree before the library reads it.
typedef std::function<void(IPack* root)> tMorePreferences;

struct StoreManagerWorld {
  StoreManagerWorld(const tStorageSets& sets, const std::vector<const char*>& modules,
                    const tMorePreferences& morePreferences = nullptr) {
    library.localOptions.tree = preferencesTree(sets);
    if (morePreferences) morePreferences(library.localOptions.tree);
    // The registry keeps a class's first module: the components module
    // registered its manager at the start and serves it again.
    const osFileSpec components(VELMORACOMPONENTS_MODULE_PATH);
    EXPECT_EQ(1, comregRegisterModule(&components));
    EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
    EXPECT_EQ(1, comregRegister(&components, &CLSID_CAssetStoreMgr, nullptr, nullptr, 0, nullptr));
    for (const char* path : modules) {
      const osFileSpec module(path);
      EXPECT_EQ(1, comregRegisterModule(&module)) << path;
    }
    EXPECT_EQ(1, xStringInit());
    EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  }
  ~StoreManagerWorld() {
    if (session) session->clearAllAppEnvs();
    session = nullptr;
    CVelmoraSession::releaseLocalVelmoraSession();
    xStringExit();
  }
  StoreManagerWorld(const StoreManagerWorld&) = delete;
  StoreManagerWorld& operator=(const StoreManagerWorld&) = delete;

  // The manager of the set `set`.
  CInterfacePtr<IAssetStoreMgr> manager(const char* set) {
    CInterfacePtr<CAppEnv> env;
    EXPECT_EQ(1, session->createAppEnv(CXString(set), 0, &env)) << set << " " << takeError();
    CInterfacePtr<IAssetStoreMgr> made;
    if (env) made = env->assetStoreMgr;
    return made;
  }
  // The environment of the default set, or null.
  CInterfacePtr<CAppEnv> defaultEnv() {
    CInterfacePtr<CAppEnv> env;
    if (session) {
      EXPECT_EQ(1, session->getDefaultDefaultAppEnv(&env)) << takeError();
    }
    return env;
  }
  // The module `classID` as the manager of `env` hands it out, initialised
  // by it; null without an environment.
  static CInterfacePtr<IPlugInModule> moduleOf(CAppEnv* env, const _GUID& classID) {
    CInterfacePtr<IPlugInModule> made;
    if (env) {
      EXPECT_EQ(kcomSuccess, env->assetStoreMgr->getModule(classID, &made)) << takeError();
    }
    return made;
  }
  // The manager's access to the file `name` of the folder.
  CInterfacePtr<IAssetAccess> file(IAssetStoreMgr* manager, const std::string& name) {
    return access(manager, folder.path(name));
  }
  // The manager's access to the file or folder at `path`.
  static CInterfacePtr<IAssetAccess> access(IAssetStoreMgr* manager, const std::string& path) {
    osFileSpec native(CXString(path.c_str()));
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&native, &made)) << path << " " << takeError();
    return made;
  }

  StartedLibrary library;
  TestFolder folder;
  CInterfacePtr<CVelmoraSession> session;

 private:
  static CInterfacePtr<IPack> preferencesTree(const tStorageSets& storageSets) {
    CInterfacePtr<IPack> sets, root;
    EXPECT_EQ(kcomSuccess, createPackInstance(&sets));
    EXPECT_EQ(kcomSuccess, sets->initList());
    for (const auto& set : storageSets) EXPECT_EQ(kcomSuccess, sets->appendPack(storageSet(set.first, set.second)));
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&root));
    EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), sets));
    return root;
  }
};

#endif  // VELMORA_CLASSES_TESTS_SESSION_STORE_MANAGER_WORLD_H
