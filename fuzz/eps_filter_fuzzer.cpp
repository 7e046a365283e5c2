// Outside bytes through the EPS filter plug-in, created by class ID from
// the built module as the filter manager creates it: the input is first
// an EPS or Illustrator file without a resource fork, then the resource
// fork of a small fixed EPS file (so that the 'PICT', 'TEXT' and 'ANPA'
// resources the filter reads come from the input). Each time both formats'
// quick tests run, and each format that takes the file reads its fields
// and thumbnail into a recording information (Filters/TestSupport) that
// takes every field of the filter, with the document text switched on.
// Then both formats are written back into the input as a file: without
// sub-filters the IPTC step fails and the XMP step gets no temporary file,
// so what runs is the quick test in writing mode, the parse and the checks
// that the places it found fit the file and its DOS header.
// The host offers an asset-store manager and a filter manager that hand
// out nothing, so no DCS plate processor, sub-filter or TIFF filter runs.
// Nothing may crash, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "FuzzCheck.h"
#include "FuzzFilterPlugIn.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "MemoryOptions.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "uerErrors.h"

namespace {

// {098021E9-8F63-11D2-8E16-008048FDADA5}
constexpr _GUID kEpsImportClass = {0x098021E9, 0x8F63, 0x11D2, {0x8E, 0x16, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF809-AA29-11D2-8E57-008048FDADA5}: the add-text setting.
constexpr _GUID kAddText = {0x828BF809, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
constexpr unsigned kFormats = 2;

const char kFixedEps[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 54\n%%EndComments\n0 0 moveto\n";

IFilter1* startFilter() {
  static CMemoryOptions options;
  options.setOptionIntegerValue(kAddText, 1);
  options.setOptionIntegerValue(thSizeOptionID, 64);
  return fuzzStartFilter(EPS_FILTER_FUZZER_COMPONENTS_MODULE, EPS_FILTER_FUZZER_MODULE, kEpsImportClass, &options);
}

void readAsset(IFilter1* filter, const CStdSet<_GUID>& fields, IDataStream* data, IDataStream* fork) {
  CTestStreamAsset* const asset = CTestStreamAsset::create(data, fork);
  for (unsigned format = 0; format < kFormats; ++format) {
    CRecordingAssetInformation info(fields);
    filter->readAssetInformation(asset, format, &info);
  }
  asset->Release();
}

void writeAsset(IFilter1* filter, const CStdSet<_GUID>& fields, IDataStream* data) {
  CInterfacePtr<IFilter3> writer;
  fuzzCheck(filter->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&writer)) == kcomSuccess);
  CTestStreamAsset* const asset = CTestStreamAsset::create(data, nullptr);
  for (unsigned format = 0; format < kFormats; ++format) {
    CRecordingAssetInformation info(fields);
    writer->writeAssetInformation(&info, format, asset);
  }
  asset->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFilter();
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readAsset(filter, fields, fuzzStreamOf(data, size), nullptr);
  readAsset(filter, fields, fuzzStreamOf(kFixedEps, sizeof kFixedEps - 1), fuzzStreamOf(data, size));
  writeAsset(filter, fields, fuzzStreamOf(data, size));
  uerResetError();
  return 0;
}
