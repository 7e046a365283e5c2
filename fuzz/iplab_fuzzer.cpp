// Outside bytes through the IPLab filter plug-in, created by class ID from
// the built module as the filter manager creates it: the header, the
// fields and thumbnail into a recording information, then every frame of
// the preview (at most 64) read whole when it holds at most 2^20 pixels.
// Nothing may crash, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {89A2B19E-4F94-4915-A91C-7C590F6EAA78}
constexpr _GUID kIplImportClass = {0x89A2B19E, 0x4F94, 0x4915, {0xA9, 0x1C, 0x7C, 0x59, 0x0F, 0x6E, 0xAA, 0x78}};
constexpr unsigned kMostPages = 64;

void readFrames(IFilter1* filter, IAssetAccess* asset) {
  void* out = nullptr;
  if (filter->getPreview(asset, 0, IID_IPixmap, 0, 0, &out) != kcomSuccess) return;
  const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
  static_cast<IPixmap*>(out)->Release();
  CInterfacePtr<IMultiPage> pages;
  unsigned count = 0, bits = 0, width = 0, height = 0;
  if (pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)) != kcomSuccess ||
      pages->getPageCount(&count) != kcomSuccess || pixmap->getInfo(&bits, &width, &height) != kcomSuccess ||
      u64(width) * height > (u64(1) << 20))
    return;
  std::vector<u8> pixels(size_t(pixmapRowBytes(width, bits)) * height + 1);
  for (unsigned page = 0; page < count && page < kMostPages; ++page)
    if (pages->setPage(page) == kcomSuccess)
      pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFuzzFilter(kIplImportClass, IPLAB_FUZZER_COMPONENTS_MODULE, IPLAB_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  const CInterfacePtr<IDataStream> stream = fuzzStreamOf(data, size);
  readFuzzAsset(filter, fields, 1, stream, nullptr, tFuzzPixels::kAnyPixmap);
  CTestStreamAsset* const asset = CTestStreamAsset::create(stream, nullptr);
  readFrames(filter, asset);
  asset->Release();
  uerResetError();
  return 0;
}
