// The IworkStore tests' fixture (IWorkTestSupport.h).

#include "IWorkTestSupport.h"

#include "CXString.h"

namespace iwork_test {

void IworkStoreTest::SetUp() {
  InstalledLocales::SetUp();
  ASSERT_EQ(1, xStringInit());
  ASSERT_TRUE(folder.ok());
  for (const char* path : {ERROR_CLASSES_MODULE, ZIP_STORE_MODULE, POSIX_FILE_STORE_MODULE, IWORK_STORE_MODULE}) {
    const osFileSpec module(path);
    ASSERT_EQ(1, comregRegisterModule(&module)) << path;
  }
  CInterfacePtr<IPlugInModule> store;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&store)));
  ASSERT_EQ(kcomSuccess, store->initialize(host.unknown(), &storeOptions));
  host.offerModule(CLSID_ZipStore, store);
  ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IArchiveAssetStore, reinterpret_cast<void**>(&zip)));
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                             reinterpret_cast<void**>(&fileStore)));
}

void IworkStoreTest::TearDown() {
  zip = nullptr;
  fileStore = nullptr;
  xStringExit();
  InstalledLocales::TearDown();
}

tAccessRef IworkStoreTest::fileOf(const std::string& path) {
  tAccessRef access;
  EXPECT_EQ(kcomSuccess, fileStore->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
  CInterfacePtr<IUnixFileAssetAccess2> unix;
  if (access) access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&unix));
  EXPECT_TRUE(unix);
  if (unix) {
    EXPECT_EQ(kcomSuccess, unix->setPathname(std::string(path).data()));
  }
  return access;
}

}  // namespace iwork_test
