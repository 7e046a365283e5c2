// The built ZIP store as the real asset-store manager of the built
// components module loads it, in a child process that starts the class
// library over preferences with two asset-handling sets: "Archives", whose
// storage list names the ZIP store, and "Files", whose list does not. The
// manager keeps the ZIP store off as a store unless a set's list names it;
// other plug-ins reach its typed openers through getModule either way.

#include <gtest/gtest.h>

#include <string>

#include "CAppEnv.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "IZipStore.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "ZipTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "scSessionContext.h"
#include "session/SessionTestSupport.h"
#include "uStringUtils.h"

namespace zip_store_manager_test {

CInterfacePtr<IPack> storageSet(const char* name, const _GUID& store) {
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

CInterfacePtr<IPack> preferencesTree() {
  CInterfacePtr<IPack> sets, root;
  EXPECT_EQ(kcomSuccess, createPackInstance(&sets));
  EXPECT_EQ(kcomSuccess, sets->initList());
  EXPECT_EQ(kcomSuccess, sets->appendPack(storageSet("Archives", CLSID_ZipStore)));
  EXPECT_EQ(kcomSuccess, sets->appendPack(storageSet("Files", CLSID_PosixFileStore)));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&root));
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), sets));
  return root;
}

void registerModule(const char* path) {
  const osFileSpec module(path);
  EXPECT_EQ(1, comregRegisterModule(&module)) << path;
}

// The library started over the two sets, with the real manager, the POSIX
// file store and the ZIP store registered.
struct ManagerWorld {
  ManagerWorld() {
    library.localOptions.tree = preferencesTree();
    // The registry keeps a class's first module: the components module
    // registered its manager at the start and serves it again.
    const osFileSpec components(VELMORACOMPONENTS_MODULE_PATH);
    EXPECT_EQ(1, comregRegisterModule(&components));
    EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
    EXPECT_EQ(1, comregRegister(&components, &CLSID_CAssetStoreMgr, nullptr, nullptr, 0, nullptr));
    registerModule(POSIX_FILE_STORE_MODULE);
    registerModule(ZIP_STORE_MODULE);
    EXPECT_EQ(1, xStringInit());
    EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  }
  ~ManagerWorld() {
    if (session) session->clearAllAppEnvs();
    session = nullptr;
    CVelmoraSession::releaseLocalVelmoraSession();
    xStringExit();
  }
  CInterfacePtr<IAssetStoreMgr> manager(const char* set) {
    CInterfacePtr<CAppEnv> env;
    EXPECT_EQ(1, session->createAppEnv(CXString(set), 0, &env)) << set << " " << takeError();
    CInterfacePtr<IAssetStoreMgr> made;
    if (env) made = env->assetStoreMgr;
    return made;
  }

  StartedLibrary library;
  TestFolder folder;
  CInterfacePtr<CVelmoraSession> session;
};

TEST(ZipStoreManager, ReachedThroughGetModuleItReadsMembersOfFiles) {
  inChildProcess([] {
    ManagerWorld world;
    ASSERT_TRUE(world.session);
    ASSERT_TRUE(pythonIn(world.folder,
                         "z = zipfile.ZipFile('pack.zip', 'w')\n"
                         "z.writestr('docs/a.txt', 'alpha member')\nz.close()\n"));
    const CInterfacePtr<IAssetStoreMgr> manager = world.manager("Archives");
    ASSERT_TRUE(manager);
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, manager->getModule(CLSID_ZipStore, &module)) << takeError();
    CInterfacePtr<IArchiveAssetStore> archives;
    ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IArchiveAssetStore, reinterpret_cast<void**>(&archives)));
    // The manager initialised the store with itself as the host.
    CInterfacePtr<IZipStore> services;
    ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IZipStore, reinterpret_cast<void**>(&services)));
    CInterfacePtr<IAssetStoreMgr> kept;
    EXPECT_EQ(kcomSuccess, services->getAssetStoreMgr(&kept));
    EXPECT_TRUE(kept);

    osFileSpec file(CXString(world.folder.path("pack.zip").c_str()));
    CInterfacePtr<IAssetAccess> host;
    ASSERT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&file, &host)) << takeError();
    CInterfacePtr<IAssetAccess> member;
    const CXString name("docs/a.txt");
    ASSERT_EQ(kcomSuccess, archives->getContainedAsset(
                               host, const_cast<unsigned short*>(name.getUCharPtrReadOnlyTerminated()), &member));
    CInterfacePtr<IDataStream> data;
    ASSERT_EQ(kcomSuccess, member->getDataStream(0, &data));
    EXPECT_EQ("alpha member", streamBytes(data));
  });
}

TEST(ZipStoreManager, OfferedAsAStoreOnlyWhereTheSetNamesIt) {
  inChildProcess([] {
    ManagerWorld world;
    ASSERT_TRUE(world.session);
    struct Case {
      const char* set;
      int active;
    } cases[] = {{"Archives", 1}, {"Files", 0}};
    for (const Case& c : cases) {
      const CInterfacePtr<IAssetStoreMgr> manager = world.manager(c.set);
      ASSERT_TRUE(manager) << c.set;
      int active = -1;
      EXPECT_EQ(kcomSuccess, manager->isModuleActive(CLSID_ZipStore, kASMAssetStore, &active)) << c.set;
      EXPECT_EQ(c.active, active) << c.set;
      CInterfacePtr<IPlugInModule> store;
      const tResultCode asked = manager->getActiveModule(CLSID_ZipStore, kASMAssetStore, &store);
      EXPECT_EQ(c.active == 1, asked == kcomSuccess && store) << c.set;
      takeError();
      // The typed openers stay reachable for other plug-ins.
      CInterfacePtr<IPlugInModule> module;
      EXPECT_EQ(kcomSuccess, manager->getModule(CLSID_ZipStore, &module)) << c.set;
    }
  });
}

}  // namespace zip_store_manager_test
