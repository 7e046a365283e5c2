// What the ZIP store component's tests share: the store created by class
// ID through the component registry from the built plug-in, initialised
// with a manager double as its host and the landed options double as its
// module options, and its interfaces.

#ifndef ZIP_STORE_TESTS_ZIP_STORE_COMPONENT_SUPPORT_H
#define ZIP_STORE_TESTS_ZIP_STORE_COMPONENT_SUPPORT_H

#include "AssetStoreMgrStub.h"
#include "IPlugInModule.h"
#include "OptionsDouble.h"
#include "TestUnknown.h"
#include "ZipStore.h"
#include "ZipStoreTestSupport.h"

// A manager that answers nothing but its identity; the stack owns it.
class ManagerDouble final : public CTestCounted<CAssetStoreMgrStub> {
 public:
  ManagerDouble() : CTestCounted(IID_IAssetStoreMgr) {}
  u32 held() const { return count() - 1; }

 private:
  void released(u32) override {}
};

class ZipStoreComponentTest : public ZipStoreTest {
 protected:
  void SetUp() override {
    ZipStoreTest::SetUp();
    const osFileSpec module(ZIP_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&plugIn)));
    ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, &options));
  }
  void TearDown() override {
    plugIn = nullptr;
    ZipStoreTest::TearDown();
  }

  template <class Interface>
  CInterfacePtr<Interface> as(const _GUID& iid) {
    return part<Interface>(plugIn, iid);
  }
  // The registry-made store's own services to its archives.
  IZipStore* zipStore() {
    if (!services) services = as<IZipStore>(IID_IZipStore);
    return services;
  }
  // The archive file `name` as the store's parser lists it: the paths
  // handed out, or the result of a refused parser.
  tResultCode openParser(const std::string& name, std::vector<std::string>* paths = nullptr) {
    CInterfacePtr<IAssetParser> parser;
    const tResultCode result = as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->openAssetParser(host(name), &parser);
    if (result != kcomSuccess || !paths) return result;
    tAccessRef entry;
    _GUID relation;
    while (parser->getNextRelatedAsset(&entry, &relation) == kcomSuccess) {
      unsigned short* path = nullptr;
      part<IZipAssetAccess>(entry, IID_IZipAssetAccess)->getPathname(&path);
      paths->push_back(takeText(path));
    }
    return result;
  }

  ManagerDouble manager;
  COptionsDouble options;
  CInterfacePtr<IPlugInModule> plugIn;
  CInterfacePtr<IZipStore> services;
};

#endif  // ZIP_STORE_TESTS_ZIP_STORE_COMPONENT_SUPPORT_H
