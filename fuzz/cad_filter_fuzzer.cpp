// Outside bytes through the CAD filter plug-in, created by class ID from
// the built module as the filter manager creates it: every format (ArchiCAD
// library part, DWF package, AutoCAD drawing, IsoDraw drawing, SketchUp
// model) reads the input's fields and thumbnail into a recording
// information, and its preview is read whole when modest in size. The
// host's managers hand out nothing, so GIF and TIFF previews are not
// rendered; PNG and bitmap previews are. Nothing may crash, hang, throw, or
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {B809904A-B229-4F04-81EB-9E8A402E887D}
constexpr _GUID kCadImportClass = {0xB809904A, 0xB229, 0x4F04, {0x81, 0xEB, 0x9E, 0x8A, 0x40, 0x2E, 0x88, 0x7D}};
constexpr unsigned kFormats = 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(kCadImportClass, CAD_FILTER_FUZZER_COMPONENTS_MODULE, CAD_FILTER_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kAnyPixmap);
  uerResetError();
  return 0;
}
