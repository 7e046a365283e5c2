// Whole files through the PCX filter's reader: the quick test of each
// format, the directory and first header, the sizes, colour mode, page
// count and largest sizes, then every page chosen and read whole and in
// part (declared sizes capped by the harness). A run-length page's buffer
// is bounded by the input: its data must be able to fill it. Nothing may
// crash or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzRasterPixmap.h"
#include "PCXReader.h"
#include "uerErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int silent = uerSetMode(kuerModeSilent);
  (void)silent;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  for (unsigned index = 0; index < 3; ++index) isPCXOfFormat(&stream, index);
  CPCXReader* reader = CPCXReader::newReader();
  fuzzCheck(reader != nullptr);
  if (reader->initialize(&asset)) {
    unsigned width = 0, height = 0, pages = 0;
    double xResolution = 0, yResolution = 0;
    if (reader->getImageSizes(&width, &height, &xResolution, &yResolution)) {
      fuzzCheck(xResolution >= 1 && yResolution >= 1);
    }
    fuzzCheck(reader->colorMode() == 0 || reader->colorMode() == 2);
    fuzzCheck(reader->getPageCount(&pages) == kcomSuccess);
    fuzzCheck(pages >= 1 && pages <= CPCXReader::kLargestPageCount);
    reader->getMaxSizes(&width, &height);
    IPixmap* pixmap = nullptr;
    fuzzCheck(reader->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)) == kcomSuccess);
    for (unsigned page = 0; page < pages; ++page) {
      if (reader->setPage(page) == kcomSuccess) fuzzReadPixmap(pixmap, {1, 24});
    }
    fuzzCheck(reader->setPage(pages) == kcomFailure);
    pixmap->Release();
  }
  reader->ExternalRelease();
  uerResetError();
  return 0;
}
