// Renders arbitrary bytes as TIFF data through the TIFF filter's preview
// (Filters/TiffImport TiffPreview.h), then reads the pixmap whole; images
// are capped at 4 megapixels here so that a run stays short (the preview's
// own limit is 2^28). Besides running clean, it checks what the preview
// promises: a pixmap only on success, of 24 bits and within the cap.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IPixmap.h"
#include "TestPaths.h"
#include "TiffPreview.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMaxPixels = u64(1) << 22;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(TIFF_PREVIEW_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream stream(data, size);
  IPixmap* rendered = nullptr;
  const tResultCode result = tiffRenderPreview(&stream, kMaxPixels, &rendered);
  fuzzCheck((result == kcomSuccess) == (rendered != nullptr));
  if (rendered) {
    CInterfacePtr<IPixmap> pixmap(rendered);
    rendered->Release();
    unsigned bits = 0, width = 0, height = 0;
    fuzzCheck(pixmap->getInfo(&bits, &width, &height) == kcomSuccess);
    fuzzCheck(bits == 24 && u64(width) * height <= kMaxPixels);
    std::vector<u8> rgb(size_t(width) * height * 3);
    fuzzCheck(pixmap->getPixelsInRect(0, 0, width, height, unsigned(rgb.size()), rgb.data()) == kcomSuccess);
  }
  uerResetError();
  return 0;
}
