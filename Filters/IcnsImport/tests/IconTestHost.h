// CIconTestHost: the host the icon filter's tests initialise it with: as
// the asset-store manager it makes temporary assets over the data it is
// given (TestStreamAsset.h); as the filter manager it hands out the filter
// modules a test offers by class ID, and answers its general preview with
// what the test sets, counting the calls. Every other operation answers
// 0x80000001. It lives on the test's stack: references are counted, never
// deleted. The pictures a filter hands out may hold the host past a test's
// end: the tests keep one host for the whole run.

#ifndef ICNS_IMPORT_TESTS_ICON_TEST_HOST_H
#define ICNS_IMPORT_TESTS_ICON_TEST_HOST_H

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "FilterMgrStub.h"
#include "IPlugInModule.h"
#include "TestStreamAsset.h"

class CIconTestHost final : public CAssetStoreMgrStub, public CFilterMgrStub {
 public:
  IUnknown* unknown() { return static_cast<IAssetStoreMgr*>(this); }

  void offerModule(const _GUID& classID, IPlugInModule* module) { m_modules.emplace_back(classID, module); }
  // Forgets the modules, the general preview and its count.
  void reset() {
    m_modules.clear();
    generalPreview = nullptr;
    generalPreviews = 0;
  }
  // The general preview's answer for an asset; none: 0x80000001.
  std::function<tResultCode(IAssetAccess* asset, void** preview)> generalPreview;
  std::atomic<unsigned> generalPreviews{0};

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetStoreMgr ? static_cast<IAssetStoreMgr*>(this)
           : iid == IID_IFilterMgr                           ? static_cast<void*>(static_cast<IFilterMgr*>(this))
                                                             : nullptr;
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  tResultCode createTempAssetAccessFromData(unsigned short**, IDataStream* data, IDataStream* resource,
                                            unsigned short**, unsigned short**, unsigned short**, unsigned int*,
                                            unsigned int*, IAssetAccess** access) override {
    *access = CTestStreamAsset::create(data, resource);
    return kcomSuccess;
  }
  tResultCode getModule(_GUID classID, IPlugInModule** module) override { return offered(classID, module); }
  tResultCode getModule(const _GUID& classID, IPlugInModule** module) override { return offered(classID, module); }
  tResultCode getPreview(IAssetAccess* asset, _GUID, unsigned, unsigned, void** preview, IAssetAccess**) override {
    ++generalPreviews;
    return generalPreview ? generalPreview(asset, preview) : kcomNotImplemented;
  }

 private:
  tResultCode offered(const _GUID& classID, IPlugInModule** module) {
    for (auto& entry : m_modules) {
      if (entry.first != classID) continue;
      *module = entry.second;
      (*module)->AddRef();
      return kcomSuccess;
    }
    *module = nullptr;
    return kcomFailure;
  }

  std::vector<std::pair<_GUID, CInterfacePtr<IPlugInModule>>> m_modules;
  std::atomic<u32> m_references{1};
};

#endif  // ICNS_IMPORT_TESTS_ICON_TEST_HOST_H
