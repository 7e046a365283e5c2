// Whole files through the SGI filter's reader: the header test, the
// description, whether the stream holds the pixel data, then the pixmap
// read whole and in part (declared sizes capped by the harness). Nothing
// may crash or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzRasterPixmap.h"
#include "SGIReader.h"
#include "uerErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int silent = uerSetMode(kuerModeSilent);
  (void)silent;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  CSGIReader* reader = CSGIReader::newReader();
  fuzzCheck(reader != nullptr);
  IPixmap* pixmap = nullptr;
  if (reader->initialize(&asset)) {
    fuzzCheck(reader->colorMode() == 1 || reader->colorMode() == 2);
    reader->holdsPixelData();
    if (reader->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)) == kcomSuccess) {
      fuzzReadPixmap(pixmap, {8, 16, 24, 32});
      pixmap->Release();
    }
  }
  reader->ExternalRelease();
  uerResetError();
  return 0;
}
