// The pixmap over a decoded image (CNSImagePixmap.h).

#include "CNSImagePixmap.h"

#include <cstring>
#include <new>

#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "platform/imaging/CDecodedImage.h"
#include "uerErrors.h"

// Serves the pixels of an already decoded image through IPixmap without copying them up front.
// Both newObject forms end in initialize, which accepts the image, retains it and notes its size
// and depth. getPixelsInRect then copies rows straight out of the image, which therefore has to
// stay retained until OnFinalRelease.
ORVAN_BEGIN_INTERFACE_MAP(CNSImagePixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CNSImagePixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CNSImagePixmap::CNSImagePixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CNSImagePixmap::~CNSImagePixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

int CNSImagePixmap::newObject(CDecodedImage* image, IPixmap** out) {
  *out = nullptr;
  if (!image) return 0;
  CNSImagePixmap* const object = new (std::nothrow) CNSImagePixmap;
  if (!object) return uerNoError(1000);
  if (!object->initialize(image)) {
    object->ExternalRelease();
    return 0;
  }
  *out = &object->m_xIPixmap;
  // The creation reference passes to the caller with this pointer, so nothing is released on
  // success.
  return 1;
}

int CNSImagePixmap::newObject(const void* data, unsigned size, IPixmap** out) {
  *out = nullptr;
  // This holder gives up its reference on return; the pixmap lives on the one initialize takes.
  CRetained<CDecodedImage> image(CDecodedImage::newFromData(data, size));
  return image && newObject(image.get(), out);
}

int CNSImagePixmap::initialize(CDecodedImage* image) {
  // Integer samples, alpha last, one plane: what the decoded image always
  // holds. The colour space and depth decide.
  const bool accepted =
      image->colorSpace() == kImageColorRGB && (image->bitsPerPixel() == 24 || image->bitsPerPixel() == 32);
  // Refusing comes before retain, so a failed call leaves no reference to give back.
  if (!accepted || m_image) return 0;
  image->retain();
  m_image = image;
  m_bitsPerPixel = image->bitsPerPixel();
  m_width = image->width();
  m_height = image->height();
  return 1;
}

int CNSImagePixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!m_image) return 0;
  if (bitsPerPixel) *bitsPerPixel = m_bitsPerPixel;
  if (width) *width = m_width;
  if (height) *height = m_height;
  return 1;
}

int CNSImagePixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                    void* buffer) {
  if (!m_image || !buffer) return 0;
  const unsigned bits = m_bitsPerPixel;
  // right and bottom are exclusive, so equal edges pass and copy nothing.
  if (left > right || top > bottom || right > m_width || bottom > m_height) return 0;
  const u64 rowBytes = pixmapRowBytes(right - left, bits);
  if (rowBytes * (bottom - top) > bufferSize) return 0;
  u8* out = static_cast<u8*>(buffer);
  for (unsigned y = top; y < bottom; ++y, out += rowBytes) {
    // Source rows lie bytesPerRow apart, output rows rowBytes apart. At 24 bits, left = 5 starts 5
    // * 24 / 8 = 15 bytes into the row.
    std::memcpy(out, m_image->bytes() + u64(y) * m_image->bytesPerRow() + u64(left) * bits / 8, rowBytes);
  }
  return 1;
}

int CNSImagePixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CNSImagePixmap::setQuality(int quality) {
  // The value is only stored for getQuality; copying pixels ignores it.
  m_quality = quality;
  return 1;
}

void CNSImagePixmap::OnFinalRelease() {
  if (m_image) m_image->release();
  m_image = nullptr;
  COrvanTarget::OnFinalRelease();
}

ORVAN_IMPLEMENT_IPIXMAP_PART(CNSImagePixmap)
