// The pixel work of the Java pixmaps (PixmapRendering.h), on the base
// library's pixel maps (CPixelMap.h), thumbnail decoder (uthThumbnail.h)
// and component packs (IPack.h).

#include "PixmapRendering.h"

#include <algorithm>
#include <cstring>

#include "CPixelMap.h"
#include "IPack.h"
#include "IUnknown.h"
#include "uthThumbnail.h"

namespace {

// Reads the map's rows as they are described and lays them out again with
// byte alignment; the pixels do not change.
int alignRowsToBytes(CPixelMap* map) {
  if (map->alignment == upmAlignByte) return 1;
  const u64 packed = CPixelMap::calculateRowBytes(map->width, map->bitsPerPixel, upmAlignByte);
  unsigned char* const rows = map->lockPixels();
  if (!rows) return 0;
  for (u32 y = 1; y < map->height; ++y) std::memmove(rows + y * packed, rows + u64(y) * map->rowBytes, packed);
  map->unlockPixels();
  return map->setPixelMap(map->width, map->height, map->bitsPerPixel, map->sampleOrder, upmAlignByte, map->isColor,
                          map->hasColorTable);
}

// Turns the depths the encoders do not take into ones they do.
int normalise(CPixelMap* map) {
  const u32 bits = map->bitsPerPixel;
  int converted = 1;
  if (bits == 2 || bits == 4)
    converted = map->setPixelType(8, upmOrderDefault, 0, 1);
  else if ((bits == 8 && map->isColor && map->hasColorTable) || (bits == 16 && map->isColor))
    converted = map->setPixelType(24, upmOrderDefault, 1, 0);
  return converted && alignRowsToBytes(map);
}

int hasLong(IPack* pack, u32 key) {
  int value = 0;
  return !comFailed(pack->getLong(key, &value));
}

u8 channel(u32 color, int shift) { return u8(color >> shift); }

bool isGray(u32 color) { return channel(color, 16) == channel(color, 8) && channel(color, 8) == channel(color, 0); }

// `value` over `background` at `alpha`, at most 255.
u8 blend(u32 value, u32 background, u32 alpha) {
  return u8(std::min<u32>(255, (value * alpha + background * (255 - alpha)) / 255));
}

// The grid's colour under pixel (x, y).
class CGridColors {
 public:
  explicit CGridColors(const tTransparencyGrid& grid) : m_grid(grid), m_size(grid.size ? grid.size : 8) {}
  u32 at(u32 x, u32 y) const { return (x / m_size + y / m_size) % 2 == 0 ? m_grid.first : m_grid.second; }

 private:
  const tTransparencyGrid& m_grid;
  unsigned m_size;
};

// Each pixel (gray index, alpha) becomes one gray index, in place.
int flattenGrayAlpha(CPixelMap* map, const CGridColors& colors) {
  unsigned char* const rows = map->lockPixels();
  if (!rows) return 0;
  for (u32 y = 0; y < map->height; ++y) {
    const unsigned char* in = rows + u64(y) * map->rowBytes;
    unsigned char* out = rows + u64(y) * map->width;
    for (u32 x = 0; x < map->width; ++x, in += 2)
      out[x] = u8(255 - blend(255u - in[0], channel(colors.at(x, y), 0), in[1]));
  }
  map->unlockPixels();
  return map->setPixelMap(map->width, map->height, 8, upmOrderByte, upmAlignByte, 0, 1);
}

// Each pixel (R, G, B, A) becomes (R, G, B) over the grid, in place.
int flattenRGBA(CPixelMap* map, const CGridColors& colors) {
  unsigned char* const rows = map->lockPixels();
  if (!rows) return 0;
  for (u32 y = 0; y < map->height; ++y) {
    const unsigned char* in = rows + u64(y) * map->rowBytes;
    unsigned char* out = rows + u64(y) * map->width * 3;
    for (u32 x = 0; x < map->width; ++x, in += 4, out += 3) {
      const u32 under = colors.at(x, y);
      for (int c = 0; c < 3; ++c) out[c] = blend(in[c], channel(under, 16 - 8 * c), in[3]);
    }
  }
  map->unlockPixels();
  return map->setPixelMap(map->width, map->height, 24, upmOrderRGB, upmAlignByte, 1, 0);
}

}  // namespace

int jcJPEGQuality(int quality) {
  const u32 product = u32(quality) * 10u;
  return product <= 1 ? 1 : product <= 100 ? int(product) : 100;
}

void jcFitSize(u32 size, u32* width, u32* height) {
  if (size >= *width && size >= *height) return;
  const auto scaled = [size](u32 side, u32 longest) { return std::max<u32>(1, u32(u64(size) * side / longest)); };
  if (*width >= *height) {
    *height = scaled(*height, *width);
    *width = size;
  } else {
    *width = scaled(*width, *height);
    *height = size;
  }
}

int jcDecodeThumbnail(IPack* pack, u32 size, CPixelMap* map) {
  int width = 0;
  int height = 0;
  if (!pack || !hasLong(pack, kuthKeyDepth) || !hasLong(pack, kuthKeyCompression) ||
      comFailed(pack->getLong(kuthKeyWidth, &width)) || comFailed(pack->getLong(kuthKeyHeight, &height)))
    return 0;
  const u32 limit = size ? size : u32(std::max(std::max(width, height), 0));
  return uthDecompressThumbnail(pack, limit, limit, 1, map) && normalise(map);
}

int jcFitAndRotate(CPixelMap* map, u32 size, tOneBitMaps oneBit, int rotation) {
  u32 width = map->width;
  u32 height = map->height;
  if (size) jcFitSize(size, &width, &height);
  const bool resized = width != map->width || height != map->height;
  const bool toGray = map->bitsPerPixel == 1 && (resized || oneBit == kjcOneBitToGray);
  const u32 bits = toGray ? 8 : map->bitsPerPixel;
  if ((resized || toGray) && !map->scale(bits, upmOrderDefault, width, height)) return 0;
  return (rotation & 3) == 0 || map->rotatePixelMap(rotation & 3);
}

int jcFlattenTransparency(CPixelMap* map, const tTransparencyGrid& grid) {
  const CGridColors colors(grid);
  if (map->bitsPerPixel == 16 && !map->isColor) {
    if (isGray(grid.first) && isGray(grid.second)) return flattenGrayAlpha(map, colors);
    if (!map->setPixelType(32, upmOrderRGBA, 1, 0)) return 0;
  }
  // 32-bit maps of inks (CMYK) hold no alpha: the encoder converts them.
  return map->bitsPerPixel == 32 && map->sampleOrder == upmOrderRGBA ? flattenRGBA(map, colors) : 1;
}
