// The built ZIP store as the real asset-store manager of the built
// components module loads it, in a child process that starts the class
// library over preferences with two asset-handling sets: "Archives", whose
// storage list names the ZIP store, and "Files", whose list does not. The
// manager keeps the ZIP store off as a store unless a set's list names it;
// other plug-ins reach its typed openers through getModule either way.

#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IPlugInModule.h"
#include "IZipStore.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "ZipTestSupport.h"
#include "session/StoreManagerWorld.h"
#include "uStringUtils.h"

namespace zip_store_manager_test {

// The library started over the two sets, with the real manager, the POSIX
// file store and the ZIP store registered.
struct ManagerWorld : StoreManagerWorld {
  ManagerWorld()
      : StoreManagerWorld({{"Archives", CLSID_ZipStore}, {"Files", CLSID_PosixFileStore}},
                          {POSIX_FILE_STORE_MODULE, ZIP_STORE_MODULE}) {}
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

    const CInterfacePtr<IAssetAccess> host = world.file(manager, "pack.zip");
    ASSERT_TRUE(host);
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
