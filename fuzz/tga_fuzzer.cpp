// Whole files through the Targa filter's reader: the header test, the
// description, then the pixmap read whole and in part. Images declaring
// more than 2^22 pixels are only described: the harness caps what it
// reads, the reader's own limits are those of the format (a decode needs
// data that can hold its rows). Nothing may crash or read or write
// outside its buffers, and a pixmap must not write past its rectangle.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "TGAReader.h"
#include "uerErrors.h"

namespace {

constexpr u64 kLargestRead = u64(1) << 22;  // pixels

void readWhole(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  fuzzCheck(pixmap->getInfo(&bits, &width, &height) == kcomSuccess);
  fuzzCheck(bits == 8 || bits == 24 || bits == 32);
  if (u64(width) * height > kLargestRead) return;
  const size_t bytes = size_t(pixmapRowBytes(width, bits)) * height;
  std::vector<u8> pixels(bytes + 1, 0x5A);
  if (pixmap->getPixelsInRect(0, 0, width, height, unsigned(bytes), pixels.data()) != kcomSuccess) return;
  fuzzCheck(pixels[bytes] == 0x5A);
  if (width > 2 && height > 2) pixmap->getPixelsInRect(1, 1, width - 1, height - 1, 0, pixels.data());
  fuzzCheck(pixmap->getPixelsInRect(0, 0, width + 1, height, 0, pixels.data()) == kcomFailure);
}

}  // namespace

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
    readWhole(pixmap);
    pixmap->Release();
  }
  reader->ExternalRelease();
  uerResetError();
  return 0;
}
