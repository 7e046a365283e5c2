// What the fuzz targets share that feed outside bytes to a filter plug-in
// created by class ID from its built module, as the filter manager creates
// it: a host whose managers hand out nothing, the start of the plug-in, a
// memory stream of the input, and the reading of an asset under every
// format: the quick test, the fields and thumbnail into a recording
// information (Filters/TestSupport), and the preview of each format that
// gives one, read whole when it is of a modest size. Nothing may crash,
// throw, or read or write outside its buffers.

#ifndef FUZZ_FUZZ_FILTER_PLUG_IN_H
#define FUZZ_FUZZ_FILTER_PLUG_IN_H

#include <cstddef>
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
#include "TestStreamAsset.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

// Previews of more pixels than this are not read whole.
constexpr u64 kFuzzLargestReadPreview = u64(1) << 20;

// Both managers, answering nothing; living as long as the run.
class CFuzzFilterHost final : public CAssetStoreMgrStub, public CFilterMgrStub {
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

// The filter `classID` of the module `plugIn`, its texts loading through
// the core components `components`, initialised with a host of its own and
// `options` (which must live as long as the run), the thread silenced; null
// when any step fails.
inline IFilter1* fuzzStartFilter(const char* components, const char* plugIn, const _GUID& classID,
                                 CMemoryOptions* options) {
  static CFuzzFilterHost host;
  if (comInit() != 1) return nullptr;
  const osFileSpec componentsModule(components), plugInModule(plugIn);
  if (!comregRegisterModule(&componentsModule) || !comregRegisterModule(&plugInModule)) return nullptr;
  uerSetMode(kuerModeSilent);
  IFilter1* filter = nullptr;
  CInterfacePtr<IPlugInModule> module;
  if (comGetFramework()->CoCreateInstance(classID, IID_IFilter1, reinterpret_cast<void**>(&filter)) != kcomSuccess ||
      filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) != kcomSuccess ||
      module->initialize(static_cast<IAssetStoreMgr*>(&host), options) != kcomSuccess) {
    return nullptr;
  }
  return filter;
}

inline CInterfacePtr<IDataStream> fuzzStreamOf(const void* data, size_t size) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  fuzzCheck(size == 0 || stream->write(data, size) == kcomSuccess);
  fuzzCheck(stream->setPos(0) == kcomSuccess);
  return stream;
}

// The preview of `format`, when there is one, read whole. With `depth`
// other than 0 it must have that many bits a pixel and its pixels must
// read; otherwise it has the depth its data declare (a stored bitmap may
// declare none) and its pixels may fail to read (a stored bitmap cut short
// fails when it is read), only never outside its buffers.
inline void fuzzReadPreview(IFilter1* filter, IAssetAccess* asset, unsigned format, unsigned depth) {
  void* out = nullptr;
  if (filter->getPreview(asset, format, IID_IPixmap, 0, 0, &out) != kcomSuccess) return;
  IPixmap* const preview = static_cast<IPixmap*>(out);
  unsigned bits = 0, width = 0, height = 0;
  fuzzCheck(preview->getInfo(&bits, &width, &height) == kcomSuccess && (depth == 0 || bits == depth));
  if (width && height && u64(width) * height <= kFuzzLargestReadPreview) {
    std::vector<u8> pixels(size_t(pixmapRowBytes(width, bits)) * height);
    const tResultCode read = preview->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
    fuzzCheck(depth == 0 || read == kcomSuccess);
  }
  preview->Release();
}

// The asset of `data` and `fork` (may be null) read under each of the
// first `formats` formats; previews of `depth` bits a pixel (0: any).
inline void fuzzReadAsset(IFilter1* filter, const CStdSet<_GUID>& fields, unsigned formats, IDataStream* data,
                          IDataStream* fork, unsigned depth = 0) {
  CTestStreamAsset* const asset = CTestStreamAsset::create(data, fork);
  for (unsigned format = 0; format < formats; ++format) {
    CRecordingAssetInformation info(fields);
    filter->readAssetInformation(asset, format, &info);
    fuzzReadPreview(filter, asset, format, depth);
  }
  asset->Release();
}

#endif  // FUZZ_FUZZ_FILTER_PLUG_IN_H
