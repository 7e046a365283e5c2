// Outside bytes through the Photo CD filter plug-in, created by class ID
// from the built module as the filter manager creates it: as an image pack
// and as an overview pack, the fields and the thumbnail into a recording
// information, then the preview of each image-pack resolution the preview
// option can choose (and of the sheet), read whole. Nothing may crash, or
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {74729BC1-510A-11D5-B555-0050BAEBA6C7}
constexpr _GUID kPhotoCdImportClass = {0x74729BC1, 0x510A, 0x11D5, {0xB5, 0x55, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {1AD1AAB1-5BD2-11D5-B55E-0050BAEBA6C7}: the image kind of the preview.
constexpr _GUID kPreviewSizeOption = {0x1AD1AAB1, 0x5BD2, 0x11D5, {0xB5, 0x5E, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
constexpr unsigned kFormats = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMemoryOptions options;
  static IFilter1* const filter =
      startFuzzFilter(kPhotoCdImportClass, PHOTOCD_FUZZER_COMPONENTS_MODULE, PHOTOCD_FUZZER_MODULE, &options);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  const CInterfacePtr<IDataStream> stream = fuzzStreamOf(data, size);
  readFuzzAsset(filter, fields, kFormats, stream, nullptr, tFuzzPixels::kRgbPixels);
  CTestStreamAsset* const asset = CTestStreamAsset::create(stream, nullptr);
  for (int kind : {1, 2}) {
    options.setOptionIntegerValue(kPreviewSizeOption, kind);
    readFuzzPreview(filter, asset, 0, tFuzzPixels::kRgbPixels);
  }
  asset->Release();
  uerResetError();
  return 0;
}
