// Outside bytes through the Scitex CT filter plug-in, created by class ID
// from the built module as the filter manager creates it: the parameter
// block and its number texts, the fields and thumbnail into a recording
// information, the plain preview, and the colour-managed one read whole in
// the file's own colour space, each when it holds at most 2^20 pixels.
// Nothing may crash, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {30875072-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kScitexImportClass = {0x30875072, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

void readManagedPreview(IFilter1* filter, IAssetAccess* asset) {
  void* out = nullptr;
  if (filter->getPreview(asset, 0, IID_IColorSyncPixmap, 0, 0, &out) != kcomSuccess) return;
  IICCPixmap* const icc = static_cast<IICCPixmap*>(out);
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace space = 0;
  fuzzCheck(icc->getInfo(&bits, &width, &height, &space) == kcomSuccess);
  if (width && height && u64(width) * height <= (u64(1) << 20)) {
    std::vector<u8> pixels(size_t(pixmapRowBytes(width, bits)) * height);
    icc->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
  }
  icc->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(kScitexImportClass, SCITEX_FUZZER_COMPONENTS_MODULE, SCITEX_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  const CInterfacePtr<IDataStream> stream = fuzzStreamOf(data, size);
  readFuzzAsset(filter, fields, 1, stream, nullptr, tFuzzPixels::kAnyPixmap);
  CTestStreamAsset* const asset = CTestStreamAsset::create(stream, nullptr);
  readManagedPreview(filter, asset);
  asset->Release();
  uerResetError();
  return 0;
}
