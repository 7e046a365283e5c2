// Outside bytes through the web-page filter plug-in, created by class ID
// from the built module as the filter manager creates it: the input is a
// file named x.html, x.xml and x.mht in turn, a memory asset. Every row's
// recognition runs on it, and each row that takes it reads its fields into
// a recording information (Filters/TestSupport) that takes every field of
// the filter. The host offers no asset-store manager, so no page is
// rendered. Nothing may crash, throw, or read or write outside its
// buffers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IPlugInModule.h"
#include "MemoryOptions.h"
#include "MemoryPageAsset.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// {9140C219-EC17-4925-B29F-F3DAE599C4A7}
constexpr _GUID kHtmlImportClass = {0x9140C219, 0xEC17, 0x4925, {0xB2, 0x9F, 0xF3, 0xDA, 0xE5, 0x99, 0xC4, 0xA7}};
constexpr unsigned kRows = 6;  // the five formats and one past them

// A host that offers nothing beyond being there.
class CBareHost final : public IUnknown {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
};

// The filter, initialised once with the host and an option set that live
// as long as the run, in which the settings it writes at its first read
// stay.
IFilter1* startFilter() {
  static CBareHost host;
  static CMemoryOptions options;
  if (comInit() != 1) return nullptr;
  const osFileSpec components(HTML_FILTER_FUZZER_COMPONENTS_MODULE), plugIn(HTML_FILTER_FUZZER_MODULE);
  if (!comregRegisterModule(&components) || !comregRegisterModule(&plugIn)) return nullptr;
  uerSetMode(kuerModeSilent);
  IFilter1* filter = nullptr;
  CInterfacePtr<IPlugInModule> module;
  if (comGetFramework()->CoCreateInstance(kHtmlImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)) !=
          kcomSuccess ||
      filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) != kcomSuccess ||
      module->initialize(&host, &options) != kcomSuccess) {
    return nullptr;
  }
  return filter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFilter();
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"/fuzz/x.html", "/fuzz/x.xml", "/fuzz/x.mht"}) {
    CMemoryPageAsset asset(bytes, name);
    for (unsigned row = 0; row < kRows; ++row) {
      CRecordingAssetInformation info(fields);
      filter->readAssetInformation(&asset, row, &info);
    }
  }
  uerResetError();
  return 0;
}
