// Whole files through the Targa filter's reader: the header test, the
// description, then the pixmap read whole and in part. Images declaring
// more than 2^22 pixels are only described: the harness caps what it
// reads, the reader's own limits are those of the format (a decode needs
// data that can hold its rows). Nothing may crash or read or write
// outside its buffers, and a pixmap must not write past its rectangle.

#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzRasterPixmap.h"
#include "TGAReader.h"
#include "uerErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int silent = uerSetMode(kuerModeSilent);
  (void)silent;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  tTGAHeader header;
  isTGA(&stream, &header);
  CTGAReader* reader = CTGAReader::newReader();
  fuzzCheck(reader != nullptr);
  IPixmap* pixmap = nullptr;
  if (reader->initialize(&asset) &&
      reader->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)) == kcomSuccess) {
    fuzzReadPixmap(pixmap, {8, 24, 32});
    pixmap->Release();
  }
  reader->ExternalRelease();
  uerResetError();
  return 0;
}
