// What the fuzz targets of filter plug-ins share: a host whose asset-store
// and filter managers hand out nothing, the plug-in created by class ID
// from the built module as the filter manager creates it and initialised
// with that host, memory streams over the input, and the reading of every
// format of an asset: fields and thumbnail into a recording information
// (Filters/TestSupport), then the preview, read whole when it is of a
// modest size. Header-only, for the targets that include it.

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

// The filter of `classID` from the plug-in module `plugIn`, on the core
// components `components`, errors silenced, initialised with `options`
// (empty ones when null), which must live as long as the run; null when it
// cannot be had.
inline IFilter1* startFuzzFilter(const _GUID& classID, const char* components, const char* plugIn,
                                 IOptions* options = nullptr) {
  static CFuzzFilterHost host;
  static CMemoryOptions noOptions;
  if (comInit() != 1) return nullptr;
  const osFileSpec componentsModule(components), plugInModule(plugIn);
  if (!comregRegisterModule(&componentsModule) || !comregRegisterModule(&plugInModule)) return nullptr;
  uerSetMode(kuerModeSilent);
  IFilter1* filter = nullptr;
  CInterfacePtr<IPlugInModule> module;
  if (comGetFramework()->CoCreateInstance(classID, IID_IFilter1, reinterpret_cast<void**>(&filter)) !=
          kcomSuccess ||
      filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) != kcomSuccess ||
      module->initialize(static_cast<IAssetStoreMgr*>(&host), options ? options : &noOptions) != kcomSuccess) {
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

// What a preview must be. kRgbPixels: 24 bits deep, its pixels readable.
// kDrawnPixels, for filters that draw their previews on a drawing surface
// (CCGContextPixmap.h): 32 bits deep, its pixels readable. kAnyPixmap, for
// filters that hand out the pixmaps of embedded images: any depth, and
// pixmaps over data that end early (bitmaps over the file) may refuse
// their pixels, with an error, but must not read past them.
enum class tFuzzPixels { kRgbPixels, kDrawnPixels, kAnyPixmap };

// The preview of `format`, when the filter gives one, and its pixels read
// when it holds at most 2^20 of them.
inline void readFuzzPreview(IFilter1* filter, IAssetAccess* asset, unsigned format, tFuzzPixels pixelsCheck) {
  constexpr u64 kLargestReadPreview = u64(1) << 20;
  void* out = nullptr;
  if (filter->getPreview(asset, format, IID_IPixmap, 0, 0, &out) != kcomSuccess) return;
  IPixmap* const preview = static_cast<IPixmap*>(out);
  unsigned depth = 0, width = 0, height = 0;
  const bool strict = pixelsCheck != tFuzzPixels::kAnyPixmap;
  const unsigned strictDepth = pixelsCheck == tFuzzPixels::kDrawnPixels ? 32 : 24;
  fuzzCheck(preview->getInfo(&depth, &width, &height) == kcomSuccess && (depth == strictDepth || !strict));
  if (width && height && u64(width) * height <= kLargestReadPreview) {
    std::vector<u8> pixels(size_t(pixmapRowBytes(width, depth)) * height);
    const tResultCode read = preview->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
    fuzzCheck(read == kcomSuccess || !strict);
  }
  preview->Release();
}

// Every one of the `formats` formats of the data (with the resource fork
// `fork`, when not null): information, then preview.
inline void readFuzzAsset(IFilter1* filter, const CStdSet<_GUID>& fields, unsigned formats, IDataStream* data,
                          IDataStream* fork, tFuzzPixels pixelsCheck) {
  CTestStreamAsset* const asset = CTestStreamAsset::create(data, fork);
  for (unsigned format = 0; format < formats; ++format) {
    CRecordingAssetInformation info(fields);
    filter->readAssetInformation(asset, format, &info);
    readFuzzPreview(filter, asset, format, pixelsCheck);
  }
  asset->Release();
}

#endif  // FUZZ_FUZZ_FILTER_PLUG_IN_H
