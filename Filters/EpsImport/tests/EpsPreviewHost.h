// The host of the preview tests: as IAssetStoreMgr it makes the temporary
// assets the previews ask for (over the stream given, counted) and hands
// out a DCS plate processor; as IFilterMgr it hands out one filter module
// by class ID. The DCS plate processor's stand-in hands out the plates it
// holds, one per conversion command. Both live on the test's stack:
// references are counted, never deleted.

#ifndef EPS_PREVIEW_HOST_H
#define EPS_PREVIEW_HOST_H

#include <map>
#include <string>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FilterMgrStub.h"
#include "IAssetConvert.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "TestStreamAsset.h"

class CPlateProcessorDouble final : public IPlugInModule, public IAssetConvert {
 public:
  // The plate each command ("GetCyan" ...) hands out; missing ones fail.
  std::map<std::string, IDataStream*> plates;
  unsigned conversions = 0;

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IPlugInModule) *out = static_cast<IPlugInModule*>(this);
    if (iid == IID_IAssetConvert) *out = static_cast<IAssetConvert*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  unsigned held() const { return m_references - 1; }

  tResultCode initialize(IUnknown*, IOptions*) override { return kcomSuccess; }
  tResultCode getUIName(unsigned int, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getVersion(unsigned int*) override { return kcomNotImplemented; }
  tResultCode showAboutDialog() override { return kcomNotImplemented; }
  tResultCode hasSetup() override { return 1; }
  tResultCode showSetupDialog(int*) override { return kcomNotImplemented; }

  tResultCode showConversionParameterDialog(IAssetAccess*, unsigned short**) override { return kcomNotImplemented; }
  tResultCode convertAsset(IAssetAccess*, int, unsigned short* parameters, IAssetAccess** converted) override {
    ++conversions;
    *converted = nullptr;
    const auto plate = plates.find(CXString(parameters).getUTF8String());
    if (plate == plates.end()) return kcomFailure;
    *converted = CTestStreamAsset::create(plate->second, nullptr);
    return kcomSuccess;
  }

 private:
  u32 m_references = 1;
};

class CPreviewHost final : public CAssetStoreMgrStub, public CFilterMgrStub {
 public:
  // The filter module getFilterModuleByClassID hands out for `classID`.
  _GUID filterClassID = {};
  IPlugInModule* filter = nullptr;
  // Whether the DCS plate processor is active.
  bool plateProcessorActive = true;
  CPlateProcessorDouble plateProcessor;
  unsigned temporaryAssets = 0;

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetStoreMgr) *out = static_cast<IAssetStoreMgr*>(this);
    if (iid == IID_IFilterMgr) *out = static_cast<IFilterMgr*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  unsigned held() const { return m_references - 1; }

  tResultCode createTempAssetAccessFromData(unsigned short**, IDataStream* data, IDataStream* resource,
                                            unsigned short**, unsigned short**, unsigned short**, unsigned int*,
                                            unsigned int*, IAssetAccess** access) override {
    ++temporaryAssets;
    *access = CTestStreamAsset::create(data, resource);
    return kcomSuccess;
  }
  tResultCode isModuleActive(const _GUID& classID, tASMModuleType type, int* active) override {
    *active = classID == CLSID_DcsConverter && type == kASMAssetProcessor && plateProcessorActive;
    return kcomSuccess;
  }
  tResultCode getModule(const _GUID& classID, IPlugInModule** module) override {
    *module = nullptr;
    if (classID != CLSID_DcsConverter) return kcomFailure;
    plateProcessor.AddRef();
    *module = &plateProcessor;
    return kcomSuccess;
  }
  using CFilterMgrStub::getModule;
  tResultCode getFilterModuleByClassID(_GUID classID, IPlugInModule** module) override {
    *module = nullptr;
    if (!filter || classID != filterClassID) return kcomFailure;
    filter->AddRef();
    *module = filter;
    return kcomSuccess;
  }

 private:
  u32 m_references = 1;
};

#endif  // EPS_PREVIEW_HOST_H
