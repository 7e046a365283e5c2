// The 24-megapixel RGB photo the pixel converter's benchmarks convert
// (6000 x 4000, smooth gradients with some texture), as bytes and as a
// memory pixmap of the components factory.

#ifndef BENCH_PHOTO_PIXMAP_H
#define BENCH_PHOTO_PIXMAP_H

#include <vector>

#include "CInterfacePtr.h"
#include "IPixmap.h"
#include "comsComponentsFactory.h"

constexpr unsigned kPhotoWidth = 6000;
constexpr unsigned kPhotoHeight = 4000;

inline std::vector<u8> photoPixels() {
  std::vector<u8> made(size_t(kPhotoWidth) * kPhotoHeight * 3);
  for (unsigned y = 0; y < kPhotoHeight; ++y) {
    for (unsigned x = 0; x < kPhotoWidth; ++x) {
      u8* pixel = &made[(size_t(y) * kPhotoWidth + x) * 3];
      pixel[0] = u8(x / 24 + ((x * y) & 7));
      pixel[1] = u8(y / 16 + ((x ^ y) & 3));
      pixel[2] = u8((x + y) / 40);
    }
  }
  return made;
}

// A memory pixmap holding 24-bit rows of the photo's size; false when the
// factory cannot make one (the components framework must have started).
inline bool makePhotoPixmap(const std::vector<u8>& rows, CInterfacePtr<IPixmap>& pixmap) {
  if (createMemoryPixmapInstance(&pixmap) != kcomSuccess) return false;
  CInterfacePtr<IPixmapOperations> operations;
  pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations));
  std::vector<u8> copy = rows;
  return operations && operations->setInfo(24, kPhotoWidth, kPhotoHeight) == kcomSuccess &&
         operations->setPixelsInRect(24, kPhotoWidth, kPhotoHeight, unsigned(copy.size()), copy.data(), 0, 0,
                                     kPhotoWidth, kPhotoHeight) == kcomSuccess;
}

#endif  // BENCH_PHOTO_PIXMAP_H
