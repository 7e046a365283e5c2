// Feeds arbitrary bytes as the content of an XML metadata side-car
// (XmdSideCarFormat.h) to the side-car read, then, for what it reads, to
// the record read of a catalog the pack holds and of one it never holds,
// to the listing of its record references, and to a write of the record
// into a memory stream, which must read back.
// Whatever the bytes (entities, DTDs, deep nesting, instructions before the
// document element), the read ends with a result, never a crash, and
// nothing is read from outside the input.
//
// The information is the fuzzer's own (FuzzMetadataInformation.h). Packs
// and the DOM are objects of OrvanComponents, which the fuzzer registers
// (XMD_SIDECAR_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "FuzzMetadataInformation.h"
#include "IPack.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "XmdSideCarFormat.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(XMD_SIDECAR_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size > 0x7FFFFFFF) return 0;
  MemoryStream sideCar;
  sideCar.bytes.assign(reinterpret_cast<const char*>(data), size);
  CInterfacePtr<IPack> pack;
  if (!xmdReadPack(&sideCar, &pack)) {
    fuzzCheck(pack == nullptr);
    uerResetError();
    return 0;
  }
  fuzzCheck(pack != nullptr);
  if (fuzzReadListAndWriteRecord(pack)) {
    MemoryStream written;
    if (xmdWriteStream(pack, CXString("/a b\"c?>.xsl"), &written)) {
      CInterfacePtr<IPack> reread;
      fuzzCheck(xmdReadPack(&written, &reread) == 1);
    }
  }
  uerResetError();
  return 0;
}
