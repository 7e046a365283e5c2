// Decoding JPEG and PNG data into one bitmap representation
// (CDecodedImage.h): JPEG through the pixel map's decoder, PNG through
// libpng's simplified reader, which also expands palettes, low bit depths
// and transparency (libpng is loaded on first use,
// platform/imaging/libpngLibrary.h).

#include "CDecodedImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CPixelMap.h"
#include "jpegUtils.h"
#include "platform/imaging/libpngLibrary.h"
#include "pngUtils.h"
#include "uerErrors.h"

namespace {

constexpr u64 kLargestImage = 0xFFFFFFFEull;

CDecodedImage* decodeJPEG(const void* data, u32 size) {
  CPixelMap map;
  if (!map.newPixelMapFromJPEG(data, size, upmAlignByte, 0, 0)) return nullptr;
  // Gray indices render as RGB brightness; CMYK keeps its inks.
  if (map.bitsPerPixel == 8 && !map.setPixelType(24, upmOrderRGB, 1, 0)) return nullptr;
  const bool cmyk = map.sampleOrder == upmOrderCMYK;
  const u8* rows = map.lockPixels();
  CDecodedImage* image = rows
                             ? CDecodedImage::newFromPixels(map.width, map.height, map.bitsPerPixel,
                                                            cmyk ? kImageColorCMYK : kImageColorRGB, rows, map.rowBytes)
                             : nullptr;
  map.unlockPixels();
  return image;
}

// Frees libpng's reader state whichever way decoding ends.
class CPNGImage {
 public:
  explicit CPNGImage(const tPngCalls* libpng) : m_libpng(libpng) {
    std::memset(&m_image, 0, sizeof m_image);
    m_image.version = PNG_IMAGE_VERSION;
  }
  ~CPNGImage() { m_libpng->png_image_free(&m_image); }
  CPNGImage(const CPNGImage&) = delete;
  CPNGImage& operator=(const CPNGImage&) = delete;
  png_image* operator->() { return &m_image; }
  png_image* get() { return &m_image; }

 private:
  const tPngCalls* const m_libpng;
  png_image m_image;
};

CDecodedImage* decodePNG(const void* data, u32 size) {
  CXString missing;
  const tPngCalls* const libpng = pngCalls(&missing);
  if (!libpng) {
    uerNoErrorParam(2000, &missing);
    return nullptr;
  }
  CPNGImage png(libpng);
  if (!libpng->png_image_begin_read_from_memory(png.get(), data, size)) {
    uerNoError(2020);
    return nullptr;
  }
  const bool wide = png->format & PNG_FORMAT_FLAG_LINEAR;
  const bool alpha = png->format & PNG_FORMAT_FLAG_ALPHA;
  if (!wide) png->format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const u32 channels = PNG_IMAGE_PIXEL_CHANNELS(png->format);
  const u32 bits = channels * (wide ? 16 : 8);
  const tImageColorSpace space = (png->format & PNG_FORMAT_FLAG_COLOR) ? kImageColorRGB : kImageColorGray;
  CRetained<CDecodedImage> image(CDecodedImage::newBlank(png->width, png->height, bits, space));
  if (!image) return nullptr;
  // The row stride counts components, not bytes.
  const png_int_32 stride = png_int_32(u64(png->width) * channels);
  if (!libpng->png_image_finish_read(png.get(), nullptr, image->mutableBytes(), stride, nullptr)) {
    uerNoError(2020);
    return nullptr;
  }
  return image.detach();
}

}  // namespace

CDecodedImage* CDecodedImage::newBlank(u32 width, u32 height, u32 bitsPerPixel, tImageColorSpace space) {
  const u64 rowBytes = (u64(width) * bitsPerPixel + 7) / 8;
  // Compared by division: the product of two untrusted sizes may wrap.
  if (rowBytes > kLargestImage || (height && rowBytes > kLargestImage / height)) {
    uerNoError(1000);
    return nullptr;
  }
  CRetained<CDecodedImage> image(new (std::nothrow) CDecodedImage);
  if (!image) {
    uerNoError(1000);
    return nullptr;
  }
  // An empty image still gets a buffer, so that its bytes are never null.
  image->m_bytes.reset(new (std::nothrow) u8[std::max<u64>(rowBytes * height, 1)]);
  if (!image->m_bytes) {
    uerNoError(1000);
    return nullptr;
  }
  image->m_space = space;
  image->m_bits = bitsPerPixel;
  image->m_width = width;
  image->m_height = height;
  image->m_rowBytes = u32(rowBytes);
  return image.detach();
}

CDecodedImage* CDecodedImage::newFromPixels(u32 width, u32 height, u32 bitsPerPixel, tImageColorSpace space,
                                            const u8* rows, u64 rowBytes) {
  CDecodedImage* image = newBlank(width, height, bitsPerPixel, space);
  if (!image) return nullptr;
  for (u32 y = 0; y < height; ++y) {
    std::memcpy(image->m_bytes.get() + u64(y) * image->m_rowBytes, rows + y * rowBytes, image->m_rowBytes);
  }
  return image;
}

CDecodedImage* CDecodedImage::newFromData(const void* data, u32 size) {
  if (data && jpegIsJPEGBuffer(data, size)) {
    CDecodedImage* image = decodeJPEG(data, size);
    if (!image) uerNoError(2020);
    return image;
  }
  if (data && pngIsPNGBuffer(data, size)) return decodePNG(data, size);
  uerNoError(2020);
  return nullptr;
}
