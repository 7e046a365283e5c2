// Whole files through the portable-anymap filter's parser and pixmap: the
// quick test of each format, the header parse, then the pixmap, which
// decodes the raster into its spool (a memory stream of OrvanComponents),
// read whole and in part. The parser's own limits bound the spool: a
// binary raster must lie in the input, an ASCII one take a byte or two a
// sample. Nothing may crash or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzRasterPixmap.h"
#include "PBMPixmap.h"
#include "PBMUtils.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// The error classes and the memory streams of OrvanComponents.
bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PNM_FUZZER_COMPONENTS_MODULE);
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
  for (unsigned index = 0; index < 3; ++index) isPBMOfFormat(&stream, index);
  CPBMPixmap* pixmap = CPBMPixmap::newPixmap();
  fuzzCheck(pixmap != nullptr);
  IPixmap* asPixmap = nullptr;
  if (pixmap->initialize(&asset) == kcomSuccess &&
      pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&asPixmap)) == kcomSuccess) {
    fuzzReadPixmap(asPixmap, {1, 8, 24});
    asPixmap->Release();
  }
  pixmap->ExternalRelease();
  uerResetError();
  return 0;
}
