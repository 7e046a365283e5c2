// Renders arbitrary bytes as the TIFF data of an asset through the TIFF
// filter's preview (Filters/TiffImport TiffPreview.h), then reads the
// pixmap whole. Besides running clean, it checks what the preview
// promises: a pixmap only on success, of 24 bits and no more than the
// largest image rendered.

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
  CBytesAsset asset(&stream);
  void* preview = nullptr;
  const tResultCode result = tiffGetPreview(&asset, IID_IPixmap, &preview);
  fuzzCheck((result == kcomSuccess) == (preview != nullptr));
  if (preview) {
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
    pixmap->Release();
    unsigned bits = 0, width = 0, height = 0;
    fuzzCheck(pixmap->getInfo(&bits, &width, &height) == kcomSuccess);
    fuzzCheck(bits == 24 && u64(width) * height <= kTiffPreviewMaxPixels);
    std::vector<u8> rgb(size_t(width) * height * 3);
    fuzzCheck(pixmap->getPixelsInRect(0, 0, width, height, unsigned(rgb.size()), rgb.data()) == kcomSuccess);
  }
  uerResetError();
  return 0;
}
