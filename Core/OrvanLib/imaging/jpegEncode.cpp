// JPEG encoding of pixel maps into a handle (CPixelMap::pixelMapToJPEG) and
// through a caller's write function (CPixelMap::pixelMapToJPEGStream). The
// library calls go through jpegEncode (jpegLibrary.h); rows that need
// changing (gray inverted to brightness, other depths turned into RGB or
// gray) are prepared in a scratch row, so the map itself is never changed.

#include "CPixelMap.h"
#include "jpegLibrary.h"
#include "ummHandles.h"
#include "upmColorConversion.h"
#include "upmHelpers.h"

namespace {

// Block sizes of the handle and callback destinations.
constexpr u32 kHandleBlockSize = 2048;
constexpr u32 kCallbackBlockSize = 1024;

// The rows of a locked map and the scratch row they are prepared in.
struct tRowFeed {
  const CPixelMap* map;
  const u8* base;
  u8* scratch;
};

const u8* mapRow(const tRowFeed* feed, u32 y) { return feed->base + u64(y) * feed->map->rowBytes; }

// Row y as it stands.
const u8* rawRow(void* context, u32 y) { return mapRow(static_cast<tRowFeed*>(context), y); }

// Row y of an 8-bit gray map as brightness.
const u8* brightnessRow(void* context, u32 y) {
  auto* feed = static_cast<tRowFeed*>(context);
  const u8* row = mapRow(feed, y);
  for (u32 x = 0; x < feed->map->width; ++x) feed->scratch[x] = u8(255 - row[x]);
  return feed->scratch;
}

// Row y as red, green and blue, whatever the depth and order of the map.
const u8* rgbRow(void* context, u32 y) {
  auto* feed = static_cast<tRowFeed*>(context);
  const CPixelMap* map = feed->map;
  const u8* row = mapRow(feed, y);
  if (map->sampleOrder == upmOrderCMYK || map->sampleOrder == upmOrderLab) {
    const int model = map->sampleOrder == upmOrderCMYK ? kupmModelCMYK : kupmModelLab;
    const u32 step = map->bitsPerPixel / 8;
    for (u32 x = 0; x < map->width; ++x) {
      colorConvertPixelToRGB(model, reinterpret_cast<const char*>(row + u64(x) * step),
                             reinterpret_cast<char*>(feed->scratch + u64(x) * 3));
    }
  } else {
    expandRowToPixels24or32(row, map->width, map->bitsPerPixel, map->colorTable, map->isColor, feed->scratch, 24);
  }
  return feed->scratch;
}

// Row y as gray brightness: the luminance of its RGB form, which for gray
// maps is the gray level itself. In place: pixel x is written at x, below
// the three bytes it is read from.
const u8* grayRow(void* context, u32 y) {
  u8* rgb = const_cast<u8*>(rgbRow(context, y));
  const u32 width = static_cast<tRowFeed*>(context)->map->width;
  for (u32 x = 0; x < width; ++x) rgb[x] = upmLuminance(rgb + u64(x) * 3);
  return rgb;
}

int appendToHandle(void* data, unsigned size, void* handle) {
  return ummAppendPtrToHdl(data, size, static_cast<unsigned char**>(handle));
}

}  // namespace

int CPixelMap::pixelMapToJPEG(int quality, unsigned char** handle) {
  if (bitsPerPixel % 8 != 0 || bitsPerPixel < 8 || bitsPerPixel > 32) return uerNoError(1003);
  if (!pixels || !ommResizeHdl(handle, 0)) return 0;
  const int components = int(bitsPerPixel / 8);
  J_COLOR_SPACE space = JCS_UNKNOWN;
  if (components == 3 && isColor) space = JCS_RGB;
  if (components == 1 && !isColor) space = JCS_GRAYSCALE;
  upmScratch scratch;
  if (space == JCS_GRAYSCALE && !scratch.allocate(width)) return 0;
  upmPixelsLocked px(this);
  tRowFeed feed = {this, px.base(), scratch.as<u8>()};
  const tjpegEncoding encoding = {
      width, height,         components, space,           quality, space == JCS_GRAYSCALE ? brightnessRow : rawRow,
      &feed, appendToHandle, handle,     kHandleBlockSize};
  return jpegEncode(encoding);
}

int CPixelMap::pixelMapToJPEGStream(int quality, upmJPEGWriteProc write, void* context) {
  if (bitsPerPixel > 32) return uerNoError(1003);
  upmScratch scratch;
  if (!pixels || !scratch.allocate(u64(width) * 3)) return 0;
  upmPixelsLocked px(this);
  tRowFeed feed = {this, px.base(), scratch.as<u8>()};
  const tjpegEncoding encoding = {
      width, height,  isColor ? 3 : 1,   isColor ? JCS_RGB : JCS_GRAYSCALE, quality, isColor ? rgbRow : grayRow, &feed,
      write, context, kCallbackBlockSize};
  return jpegEncode(encoding);
}
