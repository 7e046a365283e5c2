// Feeds arbitrary bytes as the content of a native pack side-car
// (TagSideCarFormat.h) to the side-car read, then, for what it reads, to
// the record read of a catalog the pack holds and of one it never holds,
// to the listing of its record references, and to a write of the record
// into a memory stream, which must read back as the same bytes once more.
// Whatever the bytes (packs in host order, cut short, nested too deep,
// lists in place of records), the read ends with a result, never a crash,
// and content that is no record pack in stream order is never handed on.
//
// The information is the fuzzer's own (FuzzMetadataInformation.h). Packs
// are objects of OrvanComponents, which the fuzzer registers
// (TAG_SIDECAR_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "FuzzMetadataInformation.h"
#include "IPack.h"
#include "TagSideCarFormat.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(TAG_SIDECAR_FUZZER_COMPONENTS_MODULE);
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
  if (!tagReadPack(&sideCar, &pack)) {
    fuzzCheck(pack == nullptr);
    uerResetError();
    return 0;
  }
  fuzzCheck(pack != nullptr);
  if (fuzzReadListAndWriteRecord(pack)) {
    MemoryStream written;
    fuzzCheck(tagWriteStream(pack, &written) == 1);
    CInterfacePtr<IPack> reread;
    fuzzCheck(tagReadPack(&written, &reread) == 1);
    MemoryStream again;
    fuzzCheck(tagWriteStream(reread, &again) == 1);
    fuzzCheck(again.bytes == written.bytes);
  }
  uerResetError();
  return 0;
}
