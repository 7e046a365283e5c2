// Whole files through the DirectDraw Surface filter's reader: the header
// and extension header, the colour mode, whether the stream ends before
// the image data, then the pixmap (a block-compressed image decoded whole)
// read whole and in part, declared sizes capped by the harness. Nothing
// may crash or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "DDSReader.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzRasterPixmap.h"
#include "uerErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int silent = uerSetMode(kuerModeSilent);
  (void)silent;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  isDDSImage(&stream);
  CDDSReader* reader = CDDSReader::newReader();
  fuzzCheck(reader != nullptr);
  if (reader->initialize(&asset)) {
    fuzzCheck(reader->colorMode() == 1 || reader->colorMode() == 2);
    unsigned bits = 0, width = 0, height = 0;
    fuzzCheck(reader->getInfo(&bits, &width, &height) == kcomSuccess);
    reader->endsBeforeItsPixels();
    IPixmap* pixmap = nullptr;
    // The decode of blocks sizes the whole image: the harness caps it.
    if (u64(width) * height <= kFuzzLargestPixmapRead && reader->getPixmap(&pixmap) == kcomSuccess) {
      fuzzReadPixmap(pixmap, {8, 16, 24, 32});
      pixmap->Release();
    }
  }
  reader->ExternalRelease();
  uerResetError();
  return 0;
}
