// Feeds arbitrary bytes to the Illustrator thumbnail pixmap
// (Filters/EpsImport AIThumbnailPixmap.h) under arbitrary declared sizes.
// The input is the declared width and height (32-bit little-endian each)
// and bits per pixel (one byte), then the thumbnail's bytes. A pixmap that
// is made must answer its declared geometry and serve its pixels: all of
// them up to 4 Mpx, else its first and last rows, and no rectangle outside
// the image.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "AIThumbnailPixmap.h"
#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u32 kHeaderBytes = 9;
constexpr u64 kWholeReadPixels = u64(1) << 22;

// The error classes, so that the errors the pixmap raises are recorded.
bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(AI_THUMBNAIL_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void readRows(IPixmap* pixmap, u32 width, u32 top, u32 bottom) {
  std::vector<u8> pixels(size_t(width) * (bottom - top) * 3 + 1, 0x5A);
  fuzzCheck(pixmap->getPixelsInRect(0, top, width, bottom, 0, pixels.data()) == kcomSuccess);
  fuzzCheck(pixels.back() == 0x5A);
}

void checkPixmap(IPixmap* pixmap, u32 width, u32 height) {
  unsigned bits = 0, servedWidth = 0, servedHeight = 0;
  fuzzCheck(pixmap->getInfo(&bits, &servedWidth, &servedHeight) == kcomSuccess);
  fuzzCheck(bits == 24 && servedWidth == width && servedHeight == height);
  if (u64(width) * height <= kWholeReadPixels) {
    readRows(pixmap, width, 0, height);
  } else {
    readRows(pixmap, width, 0, 1);
    readRows(pixmap, width, height - 1, height);
  }
  u8 outside[3 * 2];
  fuzzCheck(pixmap->getPixelsInRect(width, 0, width + 1, 1, 0, outside) == kcomFailure);
  fuzzCheck(pixmap->getPixelsInRect(0, height - 1, 1, height + 1, 0, outside) == kcomFailure);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CByteReader header(data, size);
  if (header.left() < kHeaderBytes || header.left() - kHeaderBytes > 0xFFFFFFFFu) return 0;
  const u32 width = header.readLE32();
  const u32 height = header.readLE32();
  const u32 bits = header.readU8();
  CInterfacePtr<IPixmap> pixmap;
  const tResultCode result =
      CAIThumbnailPixmap::createPixmap(data + kHeaderBytes, u32(size - kHeaderBytes), width, height, bits, &pixmap);
  fuzzCheck((result == kcomSuccess) == (pixmap != nullptr));
  if (pixmap) checkPixmap(pixmap, width, height);
  uerResetError();
  return 0;
}
