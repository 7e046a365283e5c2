// Feeds arbitrary bytes to the EPS header parse (Filters/EpsImport
// flt_EPS.h) through its line reader over a memory stream, once reading
// only the header and once scanning to the end. Besides running clean, it
// checks what the parse promises: a failure leaves no handle, and every
// place it records lies within the input.

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "flt_EPS.h"
#include "flt_PostScript.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(EPS_HEADER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

u32 namesIn(unsigned char** handle) {
  u32 count = 0;
  const u32 size = ommGetHdlSize(handle);
  for (u32 at = 0; at < size; at += 1u + (*handle)[at]) ++count;
  return count;
}

void checkRecord(const epsInfoRec& info, size_t size) {
  fuzzCheck(info.fontCount == namesIn(info.fonts));
  fuzzCheck(info.customColorCount == namesIn(info.customColors));
  fuzzCheck(info.requiredFileCount == namesIn(info.requiredFiles));
  fuzzCheck(ommGetHdlSize(info.iccProfile) <= size / 2);
  if (info.photoshopResources) {
    fuzzCheck(ommGetHdlSize(info.photoshopResources) <= size / 2);
    fuzzCheck(info.photoshopBlockOffset + info.photoshopBlockLength <= size);
  }
  fuzzCheck(info.xmpLength == 0 || info.xmpOffset <= size);
}

void parse(IDataStream* stream, size_t size, bool scanToEnd) {
  CPSData* const reader = new CPSData;
  if (reader->setStream(stream)) {
    epsInfoRec info;
    info.scanToEnd = scanToEnd;
    if (epsGetInfo(reader, &info) == 0) {
      checkRecord(info, size);
    } else {
      fuzzCheck(!info.fonts && !info.customColors && !info.requiredFiles && !info.iccProfile &&
                !info.photoshopResources);
    }
    epsDisposeInfo(&info);
  }
  reader->ExternalRelease();
  uerResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  fuzzCheck(size == 0 || stream->write(data, size) == kcomSuccess);
  parse(stream, size, false);
  parse(stream, size, true);
  return 0;
}
