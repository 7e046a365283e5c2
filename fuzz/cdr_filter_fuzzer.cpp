// Outside bytes through the CorelDRAW filter plug-in, created by class ID
// from the built module as the filter manager creates it: the input is a
// file of the RIFF form (the host hands out no ZIP store, so packages are
// not opened). Every format's reader runs over it, each format that takes
// the input reads its fields and thumbnail into a recording information
// (Filters/TestSupport), and the preview of each format that gives one is
// read whole when it is of a modest size.
// Nothing may crash, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FilterMgrStub.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "MemoryOptions.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// {043B3F93-865D-41A0-B7A5-BB9D4D2B1A25}
constexpr _GUID kCdrImportClass = {0x043B3F93, 0x865D, 0x41A0, {0xB7, 0xA5, 0xBB, 0x9D, 0x4D, 0x2B, 0x1A, 0x25}};
constexpr unsigned kFormats = 3;
constexpr u64 kLargestReadPreview = u64(1) << 20;

// Both managers, answering nothing; living as long as the run.
class CFuzzHost final : public CAssetStoreMgrStub, public CFilterMgrStub {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetStoreMgr ? static_cast<IAssetStoreMgr*>(this)
           : iid == IID_IFilterMgr                           ? static_cast<void*>(static_cast<IFilterMgr*>(this))
                                                             : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
};

IFilter1* startFilter() {
  static CFuzzHost host;
  static CMemoryOptions options;
  if (comInit() != 1) return nullptr;
  const osFileSpec components(CDR_FILTER_FUZZER_COMPONENTS_MODULE), plugIn(CDR_FILTER_FUZZER_MODULE);
  if (!comregRegisterModule(&components) || !comregRegisterModule(&plugIn)) return nullptr;
  uerSetMode(kuerModeSilent);
  IFilter1* filter = nullptr;
  CInterfacePtr<IPlugInModule> module;
  if (comGetFramework()->CoCreateInstance(kCdrImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)) !=
          kcomSuccess ||
      filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) != kcomSuccess ||
      module->initialize(static_cast<IAssetStoreMgr*>(&host), &options) != kcomSuccess) {
    return nullptr;
  }
  return filter;
}

CInterfacePtr<IDataStream> streamOf(const void* data, size_t size) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  fuzzCheck(size == 0 || stream->write(data, size) == kcomSuccess);
  fuzzCheck(stream->setPos(0) == kcomSuccess);
  return stream;
}

void readPreview(IFilter1* filter, IAssetAccess* asset, unsigned format) {
  void* out = nullptr;
  if (filter->getPreview(asset, format, IID_IPixmap, 0, 0, &out) != kcomSuccess) return;
  IPixmap* const preview = static_cast<IPixmap*>(out);
  unsigned depth = 0, width = 0, height = 0;
  fuzzCheck(preview->getInfo(&depth, &width, &height) == kcomSuccess && depth == 24);
  if (width && height && u64(width) * height <= kLargestReadPreview) {
    std::vector<u8> pixels(size_t(width) * height * 3);
    fuzzCheck(preview->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) ==
              kcomSuccess);
  }
  preview->Release();
}

void readAsset(IFilter1* filter, const CStdSet<_GUID>& fields, IDataStream* data, IDataStream* fork) {
  CTestStreamAsset* const asset = CTestStreamAsset::create(data, fork);
  for (unsigned format = 0; format < kFormats; ++format) {
    CRecordingAssetInformation info(fields);
    filter->readAssetInformation(asset, format, &info);
    readPreview(filter, asset, format);
  }
  asset->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFilter();
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readAsset(filter, fields, streamOf(data, size), nullptr);
  uerResetError();
  return 0;
}
