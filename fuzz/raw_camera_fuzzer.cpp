// Outside bytes through the camera raw filter plug-in, created by class ID
// from the built module as the filter manager creates it: under every
// format, the fields and the thumbnail (the embedded preview or the
// developed picture) into a recording information and a preview of 48
// pixels, and the filter's answer to whether the bytes are a raw. The
// host's managers hand out nothing, so the sub-filters are not reached.
// Besides running clean it checks what the filter promises: at most one
// format reads the bytes, a preview only on success and 24 bits deep, and
// the bytes are a raw exactly when a format reads them.

#include <cstddef>
#include <cstdint>

#include "FieldIdentifiers.h"
#include "FuzzFilterPlugIn.h"
#include "ICameraRawFilter.h"
#include "TestPaths.h"

namespace {

constexpr unsigned kPreviewSize = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(CLSID_CameraRawFilter, RAW_CAMERA_FUZZER_COMPONENTS_MODULE, RAW_CAMERA_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  unsigned formats = 0;
  fuzzCheck(filter->countSupportedFormats(&formats) == kcomSuccess);
  CTestStreamAsset* const asset = CTestStreamAsset::create(fuzzStreamOf(data, size), nullptr);
  unsigned read = 0;
  for (unsigned format = 0; format < formats; ++format) {
    CRecordingAssetInformation info(fields);
    if (filter->readAssetInformation(asset, format, &info) == kcomSuccess) ++read;
    void* out = nullptr;
    const tResultCode made = filter->getPreview(asset, format, IID_IPixmap, kPreviewSize, kPreviewSize, &out);
    fuzzCheck((made == kcomSuccess) == (out != nullptr));
    if (!out) continue;
    unsigned depth = 0, width = 0, height = 0;
    IPixmap* const preview = static_cast<IPixmap*>(out);
    fuzzCheck(preview->getInfo(&depth, &width, &height) == kcomSuccess && depth == 24);
    preview->Release();
  }
  fuzzCheck(read <= 1);
  CInterfacePtr<ICameraRawFilter> raw;
  fuzzCheck(filter->QueryInterface(IID_ICameraRawFilter, reinterpret_cast<void**>(&raw)) == kcomSuccess);
  fuzzCheck((raw->isCameraRaw(asset) == kcomSuccess) == (read == 1));
  asset->Release();
  uerResetError();
  return 0;
}
