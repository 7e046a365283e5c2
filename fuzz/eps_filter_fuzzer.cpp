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

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FilterMgrStub.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "MemoryOptions.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// {098021E9-8F63-11D2-8E16-008048FDADA5}
constexpr _GUID kEpsImportClass = {0x098021E9, 0x8F63, 0x11D2, {0x8E, 0x16, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF809-AA29-11D2-8E57-008048FDADA5}: the add-text setting.
constexpr _GUID kAddText = {0x828BF809, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
constexpr unsigned kFormats = 2;

const char kFixedEps[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 54\n%%EndComments\n0 0 moveto\n";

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
  const osFileSpec components(EPS_FILTER_FUZZER_COMPONENTS_MODULE), plugIn(EPS_FILTER_FUZZER_MODULE);
  if (!comregRegisterModule(&components) || !comregRegisterModule(&plugIn)) return nullptr;
  uerSetMode(kuerModeSilent);
  options.setOptionIntegerValue(kAddText, 1);
  options.setOptionIntegerValue(thSizeOptionID, 64);
  IFilter1* filter = nullptr;
  CInterfacePtr<IPlugInModule> module;
  if (comGetFramework()->CoCreateInstance(kEpsImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)) !=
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
  readAsset(filter, fields, streamOf(data, size), nullptr);
  readAsset(filter, fields, streamOf(kFixedEps, sizeof kFixedEps - 1), streamOf(data, size));
  writeAsset(filter, fields, streamOf(data, size));
  uerResetError();
  return 0;
}
