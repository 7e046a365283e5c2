// Whole files through the bitmap filter's readers, as a .bmp, a bare
// bitmap, an .ico and a .cur: the description, then the pixmap of the
// bitmap or of every image read whole. Declared sizes are capped here, so
// that a run stays short; the readers' own limits are those of the format.
// The file is served by a stream over the input's bytes. Nothing may crash
// or read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BMPUtils.h"
#include "CBMPPixmap.h"
#include "CInterfacePtr.h"
#include "FuzzBytesAsset.h"
#include "IAssetAccess.h"
#include "IconCursorPixmap.h"

namespace {

// Images whose stored rows or output exceed a few megabytes are skipped.
bool withinCap(const tBitmapInfo& info) {
  const u64 rows = u64(info.height < 0 ? -int64(info.height) : int64(info.height));
  const u64 pixels = u64(info.width > 0 ? info.width : 0) * rows;
  return pixels <= (1u << 22) && bitmapStride(info.bitsPerPixel, u64(info.width > 0 ? info.width : 0)) * rows <=
                                     (1u << 26);
}

void readWhole(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return;
  std::vector<u8> pixels((size_t(width) * bits + 7) / 8 * height + 1);
  pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
  if (width > 2 && height > 2) pixmap->getPixelsInRect(1, 1, width - 1, height - 1, 0, pixels.data());
}

void readBitmap(IDataStream* stream, int bare) {
  tBitmapInfo info;
  if (!getBitmapInformation(stream, bare, &info) || !withinCap(info)) return;
  CInterfacePtr<IPixmap> pixmap;
  if (CBMPPixmap::createPixmap(stream, &info, &pixmap) == kcomSuccess) readWhole(pixmap);
}

void readImages(CBytesStream* stream, bool isIcon) {
  tIconCursorHeader header;
  tBitmapInfo info;
  if (!readIconCursorHeader(stream, &header) || !describeIconCursorImage(stream, isIcon, 0, &info) ||
      !withinCap(info))
    return;
  CBytesAsset asset(stream);
  CInterfacePtr<IPixmap> pixmap;
  if (CIconCursorPixmap::createPixmap(&asset, isIcon, &pixmap) != kcomSuccess) return;
  CInterfacePtr<IMultiPage> pages;
  if (pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)) != kcomSuccess) return;
  unsigned count = 0, width = 0, height = 0;
  pages->getPageCount(&count);
  pages->getMaxSizes(&width, &height);
  for (unsigned page = 0; page < count && page < 16; ++page) {
    if (!describeIconCursorImage(stream, isIcon, page, &info) || !withinCap(info)) continue;
    if (pages->setPage(page) == kcomSuccess) readWhole(pixmap);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int bare : {0, 1}) {
    CBytesStream stream(data, size);
    readBitmap(&stream, bare);
  }
  for (bool isIcon : {true, false}) {
    CBytesStream stream(data, size);
    readImages(&stream, isIcon);
  }
  return 0;
}
