// JPEG decoding: recognising JPEG data, reading its header (jpegUtils.h) and
// decoding it into a pixel map (CPixelMap::newPixelMapFromJPEG). The library
// calls go through CJPEGDecoder (jpegLibrary.h).

#include <cassert>
#include <cstring>

#include "CPixelMap.h"
#include "IDataStream.h"
#include "jpegLibrary.h"
#include "jpegUtils.h"
#include "ummBytes.h"
#include "upmHelpers.h"

namespace {

// The JFIF resolution of one axis in dots per inch, 0 when there is none.
double jfifResolution(const jpeg_decompress_struct& header, unsigned density) {
  if (!header.saw_JFIF_marker || density <= 1) return 0;
  switch (header.density_unit) {
    case 1:
      return density;
    case 2:
      return density * 2.54;
    default:
      return 0;
  }
}

void reportInfo(const jpeg_decompress_struct& header, u32* width, u32* height, u32* bits, double* xDpi, double* yDpi) {
  if (width) *width = header.image_width;
  if (height) *height = header.image_height;
  if (bits) *bits = u32(header.num_components) * 8;
  if (xDpi) *xDpi = jfifResolution(header, header.X_density);
  if (yDpi) *yDpi = jfifResolution(header, header.Y_density);
}

// How a map holds the decoder's output colour space.
struct tOutputKind {
  u32 bits;
  upmSampleOrder order;
  int isColor;
};

bool outputKind(J_COLOR_SPACE space, tOutputKind* kind) {
  switch (space) {
    case JCS_GRAYSCALE:
      *kind = {8, upmOrderByte, 0};
      return true;
    case JCS_RGB:
    case JCS_YCbCr:
      *kind = {24, upmOrderRGB, 1};
      return true;
    case JCS_CMYK:
    case JCS_YCCK:
      *kind = {32, upmOrderCMYK, 1};
      return true;
    default:
      return false;
  }
}

// Rewrites the CMYK rows of `map` as rows of red = C x K / 256, green =
// M x K / 256 and blue = Y x K / 256, packed at `rgbRowBytes`. Works in
// place: every pixel is written at or below where it was read.
void stormCMYKToRGB(const CPixelMap* map, u8* base, u64 rgbRowBytes) {
  for (u32 y = 0; y < map->height; ++y) {
    const u8* in = base + y * u64(map->rowBytes);
    u8* out = base + y * rgbRowBytes;
    for (u32 x = 0; x < map->width; ++x, in += 4, out += 3) {
      const u32 c = in[0], m = in[1], yellow = in[2], k = in[3];
      out[0] = u8((c * k) >> 8);
      out[1] = u8((m * k) >> 8);
      out[2] = u8((yellow * k) >> 8);
    }
  }
}

}  // namespace

int jpegIsJPEGBuffer(const void* data, u32 size) {
  static const u8 kStart[] = {0xFF, 0xD8, 0xFF};
  return size > 3 && std::memcmp(data, kStart, sizeof(kStart)) == 0;
}

int jpegIsJPEGStream(IDataStream* stream) {
  CuerSilentScope silent;
  u8 start[4];
  return stream->setPos(0) == 0 && stream->read(start, sizeof(start)) == 0 && jpegIsJPEGBuffer(start, sizeof(start));
}

int jpegGetInfoBuffer(const void* data, u32 size, u32* width, u32* height, u32* bits, double* xDpi, double* yDpi) {
  CJPEGDecoder decoder;
  if (!decoder.readHeader(data, size)) return 0;
  reportInfo(decoder.header(), width, height, bits, xDpi, yDpi);
  return 1;
}

int jpegGetInfoStream(IDataStream* stream, u32* width, u32* height, u32* bits, double* xDpi, double* yDpi) {
  CJPEGDecoder decoder;
  if (!decoder.readHeader(stream)) return 0;
  reportInfo(decoder.header(), width, height, bits, xDpi, yDpi);
  return 1;
}

int CPixelMap::newPixelMapFromJPEG(const void* data, u32 size, upmAlignment alignment, u32 maxWidth, u32 maxHeight) {
  assert(!pixels);
  CJPEGDecoder decoder;
  if (!decoder.readHeader(data, size)) return 0;
  const jpeg_decompress_struct& header = decoder.header();
  tOutputKind kind;
  if (!decoder.start(jpegReduction(header.image_width, header.image_height, maxWidth, maxHeight)) ||
      !outputKind(header.out_color_space, &kind) || u32(header.output_components) * 8 != kind.bits ||
      !newPixelMap(header.output_width, header.output_height, kind.bits, kind.order, alignment, kind.isColor, 0)) {
    return 0;
  }
  const bool stormRGB = kind.order == upmOrderCMYK && header.jpeg_color_space == JCS_YCCK && decoder.sawStormSegment();
  const u64 rgbRowBytes = calculateRowBytes(width, 24, alignment);
  int decoded;
  {
    upmPixelsLocked px(this);
    decoded = decoder.readRows(px.base(), rowBytes);
    // Gray samples are brightness; a gray map holds 255 - brightness.
    if (decoded && !kind.isColor) ummInvertBytes(px.base(), height * rowBytes);
    if (decoded && stormRGB) stormCMYKToRGB(this, px.base(), rgbRowBytes);
  }
  if (decoded && stormRGB) decoded = setPixelMap(width, height, 24, upmOrderRGB, alignment, 1, 0);
  if (!decoded) disposePixelMap();
  return decoded;
}
