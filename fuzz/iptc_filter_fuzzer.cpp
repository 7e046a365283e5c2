// Arbitrary bytes as an IIM record through the IPTC filter: read into an
// information that takes every field, then a write of a fixed set of
// values (every kind of dataset, with list, line-end and length cases)
// into a memory copy of the bytes. Nothing may crash, throw, or read or
// write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FilterFieldsInformation.h"
#include "FuzzBytesAsset.h"
#include "IptcImport.h"
#include "IptcTestDoubles.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  if (comInit() != 1) return false;
  const osFileSpec module(IPTC_FILTER_FUZZER_COMPONENTS_MODULE);
  comregRegisterModule(&module);
  uerSetMode(kuerModeSilent);
  return true;
}

void setWrittenValues(FieldValues* values) {
  values->knowsEveryField = true;
  values->setText(g_fidKeywords, "one\rtwo\n\nM\xc3\xbcller " + std::string(80, 'k'));
  values->setText(g_fidCaption, "line\r\n\nline " + std::string(2100, 'c'));
  values->setText(g_fidIPTCTimeCreated, "1:05:00 pm");
  values->setText(g_fidReleaseTime, "not a time");
  values->setDate(g_fidIPTCDateCreated, 1173960000);
  values->setEnum(g_fidUrgency, 5);
  values->setEnum(g_fidObjectCycle, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  if (!started || size > 0xFFFFFFFFu) return 0;
  CIptcImport* const filter = new CIptcImport;
  {
    CBytesStream stream(data, size);
    CBytesAsset asset(&stream);
    const CInterfacePtr<IAssetInformation> info = filterFieldsInformation(filter);
    if (info) filter->readAssetInformation(&asset, 0, info);
    FieldValues values;
    setWrittenValues(&values);
    IptcAsset writable(std::string(reinterpret_cast<const char*>(data), size));
    filter->writeAssetInformation(&values, 0, &writable);
  }
  filter->ExternalRelease();
  uerResetError();
  return 0;
}
