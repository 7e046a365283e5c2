// The host of the ZIP packer in tests: an asset-store manager that makes
// the temporary accesses the packer asks for (the model of a new archive,
// named and typed; a companion over its bytes) and, for callers of the
// packer, hands out the module set in `packer` under CLSID_ZipPacker.

#ifndef ZIP_PACKER_TESTS_PACKER_HOST_H
#define ZIP_PACKER_TESTS_PACKER_HOST_H

#include <string>
#include <utility>

#include "AssetAccessStub.h"
#include "AssetStoreMgrStub.h"
#include "CActionManager.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "SessionFakes.h"

class ModelAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  ModelAsset(std::string name, std::string extension, IDataStream* data)
      : CTestCounted(IID_IAssetAccess), m_name(std::move(name)), m_extension(std::move(extension)), m_data(data) {}
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    if (mode != 0 || !m_data || m_data->setPos(0) != kcomSuccess) return kcomFailure;
    *out = m_data;
    (*out)->AddRef();
    return kcomSuccess;
  }
  tResultCode getNameInContainer(unsigned short** out) override {
    return CXString(m_name.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode getFileNameExtension(unsigned short** out) override {
    return CXString(m_extension.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }

 private:
  void released(u32 count) override {
    if (!count) delete this;
  }
  std::string m_name;
  std::string m_extension;
  CInterfacePtr<IDataStream> m_data;
};

class PackerHost : public CStackCounted<CAssetStoreMgrStub> {
 public:
  PackerHost() : CStackCounted(IID_IAssetStoreMgr) {}
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream*, unsigned short**,
                                            unsigned short**, unsigned short** extension, unsigned int*,
                                            unsigned int*, IAssetAccess** out) override {
    *out = new ModelAsset(CXString(*name).getUTF8String(), extension ? CXString(*extension).getUTF8String() : "",
                          data);
    return kcomSuccess;
  }
  tResultCode getModule(const _GUID& classID, IPlugInModule** module) override {
    if (!(classID == CLSID_ZipPacker) || !packer) return kcomFailure;
    *module = packer;
    (*module)->AddRef();
    return kcomSuccess;
  }

  CInterfacePtr<IPlugInModule> packer;
};

#endif  // ZIP_PACKER_TESTS_PACKER_HOST_H
