// Feeds arbitrary bytes as a DCS main file to the plug-in's header reader
// (AssetProcessors/DcsConverter DcsPlateHeader.h), through an asset whose
// data stream serves the input. Besides running clean, it checks what the
// reader promises: names of at most 255 bytes, and none when the bytes are
// no PostScript.

#include <cstddef>
#include <cstdint>

#include "COrvanCOM.h"
#include "DcsPlateHeader.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(DCS_HEADER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  tDcsHeader header;
  const tResultCode result = readPostScriptHeader(&asset, &header);
  fuzzCheck(header.title.size() <= 255);
  for (const std::string& plate : header.plates) {
    fuzzCheck(plate.size() <= 255);
    fuzzCheck(result == kcomSuccess || plate.empty());
  }
  uerResetError();
  return 0;
}
