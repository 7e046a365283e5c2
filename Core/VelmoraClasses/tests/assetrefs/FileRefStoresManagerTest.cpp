// The Windows and Mac OS file-reference stores over the real asset-store
// manager of a started library with the POSIX file store: the manager
// loads and initialises both stores itself (the Mac OS store needs its
// remote module access), and the references of both resolve to the POSIX
// store's accesses that the manager makes.

#include <gtest/gtest.h>

#include <string>

#include "FileRefStoreTestSupport.h"
#include "TestPaths.h"
#include "assetrefs/AssetStoresWorld.h"

namespace file_ref_stores_manager_test {

class FileRefStoresWithTheManager : public FileRefStoreTest {
 protected:
  void SetUp() override {
    FileRefStoreTest::SetUp();
    folder.makeFolder("shared/dir");
    file = folder.writeFile("shared/dir/a.jpg", "jpeg");
    for (const char* path : {WINDOWS_FILE_STORE_MODULE, MAC_FILE_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module));
    }
  }

  // A reference of `store` for the manager's access of `file`, saved,
  // loaded anew and resolved: the path it resolves to.
  std::string roundTrip(IAssetStore* refStore, IAssetStoreMgr* manager) {
    osFileSpec path(file.c_str());
    CInterfacePtr<IAssetAccess> access;
    EXPECT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&path, &access));
    CInterfacePtr<IAssetRef> ref, loaded;
    MemoryStream stream;
    if (!access || refStore->createAssetRef(access, &ref) != kcomSuccess || ref->saveToStream(&stream) != kcomSuccess ||
        refStore->createAssetRefFromStream(&stream, &loaded) != kcomSuccess) {
      return "-";
    }
    return resolvedOf(loaded);
  }

  std::string file;
};

TEST_F(FileRefStoresWithTheManager, ReferencesResolveThroughTheManagersPosixAccesses) {
  inAssetStoresWorld([&](AssetStoresWorld& world) {
    IAssetStoreMgr* const manager = world.env->assetStoreMgr;
    CInterfacePtr<IPlugInModule> windows;
    ASSERT_EQ(kcomSuccess, manager->getModule(CLSID_WindowsFileStore, &windows));
    CInterfacePtr<IAssetStore> windowsStore;
    ASSERT_EQ(kcomSuccess, windows->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&windowsStore)));
    EXPECT_EQ(file, roundTrip(windowsStore, manager));
    CInterfacePtr<IPlugInModule> mac;
    ASSERT_EQ(kcomSuccess, manager->getModule(CLSID_MacFileStore, &mac));
    CInterfacePtr<IAssetStore> macStore;
    ASSERT_EQ(kcomSuccess, mac->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&macStore)));
    EXPECT_EQ(file, roundTrip(macStore, manager));
  });
}

}  // namespace file_ref_stores_manager_test
