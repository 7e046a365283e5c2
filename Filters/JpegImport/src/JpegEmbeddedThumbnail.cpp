// Embedded thumbnails of JPEG files (JpegEmbeddedThumbnail.h). The sizes
// come from the file: an item is used only when it holds every pixel its
// header promises.

#include "JpegEmbeddedThumbnail.h"

#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "CommHdlOwner.h"
#include "IDataStream.h"
#include "MemoryPixmaps.h"
#include "IPixmap.h"
#include "JPEGReader.h"
#include "PhotoshopResources.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

namespace {

// 256 entries of three bytes each, so every value of a one-byte index has its entry.
constexpr u32 kPaletteBytes = 768;
constexpr u32 kRGBBits = 24;

// Each palette index of the pixels behind the palette, expanded to RGB.
std::vector<u8> expandedPalette(const std::vector<u8>& item, u32 pixels) {
  // The caller has checked that the item holds the palette and `pixels` index bytes behind it;
  // nothing is checked here again.
  std::vector<u8> rgb(u64(pixels) * 3);
  for (u32 i = 0; i < pixels; ++i) {
    // Index 2 picks bytes 6 to 8 of the item, index 255 the last entry, bytes 765 to 767.
    const u8* entry = item.data() + 3 * u32(item[kPaletteBytes + i]);
    rgb[3 * i] = entry[0];
    rgb[3 * i + 1] = entry[1];
    rgb[3 * i + 2] = entry[2];
  }
  return rgb;
}

// Exchanges red and blue of every 24-bit pixel of the pixmap.
int swapRedAndBlue(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  CInterfacePtr<IPixmapOperations> operations;
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return 0;
  // Pixels of another depth are left as they are and count as success, so that the caller keeps
  // the pixmap.
  if (bits != kRGBBits) return 1;
  std::vector<u8> pixels(u64(width) * height * 3);
  if (pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) != kcomSuccess ||
      pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)) != kcomSuccess) {
    return 0;
  }
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
  return operations->setPixelsInRect(kRGBBits, width, height, unsigned(pixels.size()), pixels.data(), 0, 0, width,
                                     height) == kcomSuccess;
}

}  // namespace

int jpegMakeJFIFThumbnail(IDataStream* stream, const CJPEGinfo& info, IPixmap** out) {
  *out = nullptr;
  u64 offset = 0;
  u32 length = 0;
  if (!info.m_thumbnails.get(0, &offset, &length) || length == 0) return 0;
  std::vector<u8> item(length);
  if (stream->setPos(offset) != kcomSuccess || stream->read(item.data(), length) != kcomSuccess) return 0;
  const u32 width = info.m_thumbnailWidth, height = info.m_thumbnailHeight;
  // Multiplied in 64 bits, as the product of two 32-bit sides may not fit in 32.
  const u64 pixels = u64(width) * height;
  switch (info.m_thumbnailKind) {
    case kjpegThumbnailJPEG:
      // The width and height of the record play no part here: JPEG data carry their own.
      return createMemoryPixmapInstanceFromJPEG(item.data(), length, 0, 0, out) == kcomSuccess;
    case kjpegThumbnailRGB:
      if (pixels == 0 || length < pixels * 3) return 0;
      // Bytes behind the last pixel are cut off, so that the buffer matches the stated size
      // exactly.
      item.resize(pixels * 3);
      return newMemoryPixmap(kRGBBits, width, height, item, out) == kcomSuccess;
    case kjpegThumbnailPalette: {
      // 160 x 120 pixels need 19200 + 768 = 19968 bytes. Passing this test also means that
      // `pixels` is below the 32-bit `length`, so the cast below loses nothing.
      if (pixels == 0 || length < pixels + kPaletteBytes) return 0;
      std::vector<u8> rgb = expandedPalette(item, u32(pixels));
      return newMemoryPixmap(kRGBBits, width, height, rgb, out) == kcomSuccess;
    }
    default:
      return 0;
  }
}

int jpegMakePhotoshopThumbnail(const u8* block, u32 size, u32 maxSide, IPixmap** out) {
  *out = nullptr;
  unsigned char** data = nullptr;
  if (!ommNewHdl(0, 0, &data)) return 0;
  // From here on each return releases the handle, which only carries the compressed data to the
  // decoder.
  const CommHdlOwner owner(data);
  bool isOldForm = false;
  tPhotoshopThumbnailHeader header = {};
  if (!photoshopGetJPEGThumbnail(block, size, &isOldForm, data, &header) || ommGetHdlSize(data) == 0) return 0;
  CInterfacePtr<IPixmap> pixmap;
  // The exchange works on the decoded pixels. When it fails the pixmap is given up, as its colours
  // would be wrong; `detach` hands over the reference only after both steps.
  if (createMemoryPixmapInstanceFromJPEG(*data, ommGetHdlSize(data), maxSide, maxSide, &pixmap) != kcomSuccess ||
      (isOldForm && !swapRedAndBlue(pixmap))) {
    return 0;
  }
  *out = pixmap.detach();
  return 1;
}
