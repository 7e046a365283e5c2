// Outside bytes through the Macintosh icon filter plug-in, created by class
// ID from the built module as the filter manager creates it, behind a host
// whose filter manager serves the built PNG and JPEG filters for embedded
// images (Filters/IcnsImport/tests/IconTestHost.h): the fields and the
// thumbnail into a recording information, then every page of the preview
// (at most 64) read whole. Nothing may crash, recurse without end, or read
// or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzFilterPlugIn.h"
#include "IconTestHost.h"
#include "TestPaths.h"

namespace {

// {8DF0CD1F-3094-4F24-A517-2DED3F140982}
constexpr _GUID kIcnsImportClass = {0x8DF0CD1F, 0x3094, 0x4F24, {0xA5, 0x17, 0x2D, 0xED, 0x3F, 0x14, 0x09, 0x82}};
// {FF23B391-3671-11D6-B624-0050BAEBA6C7}
constexpr _GUID kPngImportClass = {0xFF23B391, 0x3671, 0x11D6, {0xB6, 0x24, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {2B2F4C50-C28B-11D3-8FE3-0080AD80C556}
constexpr _GUID kJpegImportClass = {0x2B2F4C50, 0xC28B, 0x11D3, {0x8F, 0xE3, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};
constexpr unsigned kMostPages = 64;

// The icon filter with its host, the PNG and JPEG filters offered to it;
// null when a module does not load.
IFilter1* startIconFilter() {
  static CIconTestHost host;
  static CMemoryOptions options;
  if (comInit() != 1) return nullptr;
  uerSetMode(kuerModeSilent);
  for (const char* path : {ICNS_FUZZER_COMPONENTS_MODULE, ICNS_FUZZER_MODULE, ICNS_FUZZER_PNG_MODULE,
                           ICNS_FUZZER_JPEG_MODULE}) {
    const osFileSpec module(path);
    if (!comregRegisterModule(&module)) return nullptr;
  }
  for (const _GUID* classID : {&kPngImportClass, &kJpegImportClass}) {
    CInterfacePtr<IPlugInModule> module;
    if (comGetFramework()->CoCreateInstance(*classID, IID_IPlugInModule, reinterpret_cast<void**>(&module)) !=
            kcomSuccess ||
        module->initialize(host.unknown(), &options) != kcomSuccess)
      return nullptr;
    host.offerModule(*classID, module);
  }
  IFilter1* filter = nullptr;
  CInterfacePtr<IPlugInModule> module;
  if (comGetFramework()->CoCreateInstance(kIcnsImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)) !=
          kcomSuccess ||
      filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) != kcomSuccess ||
      module->initialize(host.unknown(), &options) != kcomSuccess)
    return nullptr;
  return filter;
}

void readPages(IFilter1* filter, IAssetAccess* asset) {
  void* out = nullptr;
  if (filter->getPreview(asset, 0, IID_IPixmap, 0, 0, &out) != kcomSuccess) return;
  const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
  static_cast<IPixmap*>(out)->Release();
  CInterfacePtr<IMultiPage> pages;
  unsigned count = 0;
  if (pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)) != kcomSuccess ||
      pages->getPageCount(&count) != kcomSuccess)
    return;
  for (unsigned page = 0; page < count && page < kMostPages; ++page) {
    unsigned bits = 0, width = 0, height = 0;
    if (pages->setPage(page) != kcomSuccess || pixmap->getInfo(&bits, &width, &height) != kcomSuccess) continue;
    if (u64(width) * height > (u64(1) << 20)) continue;
    std::vector<u8> pixels(size_t(pixmapRowBytes(width, bits)) * height + 1);
    pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startIconFilter();
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  const CInterfacePtr<IDataStream> stream = fuzzStreamOf(data, size);
  readFuzzAsset(filter, fields, 1, stream, nullptr, tFuzzPixels::kAnyPixmap);
  CTestStreamAsset* const asset = CTestStreamAsset::create(stream, nullptr);
  readPages(filter, asset);
  asset->Release();
  uerResetError();
  return 0;
}
