// Feeds arbitrary bytes as the layout tool's Photoshop file to the
// OPI-server filter's pixmap (Filters/ImageServerImport PhotoshopPixmap.h).
// Besides running clean, it checks that a pixmap made answers 1, 8 or 24
// bits, serves its pixels (all of them up to 1 Mpx, else its first and
// last rows) without writing past them, and refuses rectangles outside the
// image.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "PhotoshopPixmap.h"
#include "uerErrors.h"

namespace {

constexpr u64 kWholeImagePixels = u64(1) << 20;
constexpr u8 kGuard = 0xA5;

// The rectangle's pixels into a buffer with a guard byte behind them.
void readRect(CPhotoshopPixmap* pixmap, unsigned bits, unsigned width, unsigned top, unsigned bottom) {
  const u64 bytes = pixmapRowBytes(width, bits) * (bottom - top);
  std::vector<u8> buffer(size_t(bytes) + 1, kGuard);
  pixmap->getPixelsInRect(0, top, width, bottom, 0, buffer.data());
  fuzzCheck(buffer.back() == kGuard);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silent = (uerSetMode(kuerModeSilent), true);
  (void)silent;
  CBytesStream stream(data, size);
  CPhotoshopPixmap* const pixmap = new CPhotoshopPixmap;
  unsigned bits = 0, width = 0, height = 0;
  if (pixmap->initialize(&stream) == kcomSuccess && pixmap->getInfo(&bits, &width, &height) == kcomSuccess) {
    fuzzCheck(bits == 1 || bits == 8 || bits == 24);
    if (width > 0 && height > 0) {
      if (u64(width) * height <= kWholeImagePixels) {
        readRect(pixmap, bits, width, 0, height);
      } else if (u64(width) <= kWholeImagePixels) {
        readRect(pixmap, bits, width, 0, 1);
        readRect(pixmap, bits, width, height - 1, height);
      }
    }
    u8 pixel[4] = {};
    fuzzCheck(pixmap->getPixelsInRect(0, 0, width + 1, 1, 0, pixel) == kcomFailure);
    fuzzCheck(pixmap->getPixelsInRect(0, height, 1, height + 1, 0, pixel) == kcomFailure);
  }
  pixmap->ExternalRelease();
  uerResetError();
  return 0;
}
