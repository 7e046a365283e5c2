// Reading thumbnail packs (uthDecompressThumbnail, uthThumbnail.h); the
// format is described in doc/thumbnail_format.md.
//
// The pack is walked twice: getThumbnailInfo collects and checks the
// describing items, then decodeThumbnailData decodes "TDat" by its kind.
// Every decoder stays within the item's bytes: LZW through the codec's
// bounded form, JPEG and PNG through memory sources of the item's size. A
// map is only allocated for an image that data of the item's size can hold.
// The maps of the latest packs are kept and copied for a pack met again
// (uthKeptDecodings.h).

#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>

#include "CPixelMap.h"
#include "CommHdlOwner.h"
#include "IPack.h"
#include "jpegMarkers.h"
#include "jpegUtils.h"
#include "ommMemory.h"
#include "pngUtils.h"
#include "ulzLZW.h"
#include "upmHelpers.h"
#include "uthKeptDecodings.h"
#include "uthThumbnail.h"

namespace {

constexpr u32 kByteType = "Byte"_4cc;
constexpr u32 kLongType = "Long"_4cc;

// An LZW code has at least 9 bits and stands for at most this many bytes
// (the longest string a table between two clear codes can hold).
constexpr u64 kLongestLZWString = 4094;
// Deflate, under PNG, expands its input at most 1032 times; a decoded row
// is at most 32 times its row in the file (1-bit palette indices as RGBA).
constexpr u64 kMostPNGExpansion = 1032 * 32;
// A Huffman-coded JPEG block, 64 samples of one component, takes at least
// one bit, and upsampling makes a block at most 4 x 4 times as many output
// samples.
constexpr u64 kMostJPEGExpansion = 64 * 8 * 16;

// What the first walk found.
struct tThumbnailInfo {
  bool hasData = false;
  u32 width = 0;
  u32 height = 0;
  u32 depth = 0;
  u32 color = 0;
  u32 compression = 0;
};

// The request and result of the second walk.
struct tDecoding {
  const tThumbnailInfo* info;
  u32 maxWidth;
  u32 maxHeight;
  bool withAlpha;
  CPixelMap* map;
};

bool readLong(u32 type, u32 size, const unsigned char* data, u32* value) {
  if (type != kLongType || size < 4) return false;
  std::memcpy(value, data, 4);
  return true;
}

unsigned char getThumbnailInfo(unsigned key, unsigned type, unsigned size, const unsigned char* data, void* context,
                               unsigned char*) {
  auto* info = static_cast<tThumbnailInfo*>(context);
  switch (key) {
    case kuthKeyData:
      info->hasData = true;
      return type == kByteType;
    case kuthKeyWidth:
      return readLong(type, size, data, &info->width);
    case kuthKeyHeight:
      return readLong(type, size, data, &info->height);
    case kuthKeyDepth:
      return readLong(type, size, data, &info->depth);
    case kuthKeyColor:
      return readLong(type, size, data, &info->color);
    case kuthKeyCompression:
      return readLong(type, size, data, &info->compression);
    case kuthKeyQuality: {
      u32 unused;
      return readLong(type, size, data, &unused);
    }
    default:
      return 1;
  }
}

// ---- Maps of the stored depth

// Whether `size` bytes of data of the compression can hold `imageBytes`.
bool dataCanHold(u32 compression, u32 size, u64 imageBytes) {
  switch (compression) {
    case kuthCompressionNone:
      return imageBytes <= size;
    case kuthCompressionLZW:
      return imageBytes <= u64(size) * 8 / 9 * kLongestLZWString;
    case kuthCompressionJPEG:
      return imageBytes <= size * kMostJPEGExpansion;
    default:
      return imageBytes <= size * kMostPNGExpansion;
  }
}

// Gives the map pixels of the stored size and depth, byte-aligned, when the
// data can hold them.
int newStoredMap(const tThumbnailInfo& info, u32 size, CPixelMap* map) {
  const u64 rowBytes = CPixelMap::calculateRowBytes(info.width, info.depth, upmAlignByte);
  if (!upmImageFits(info.height, rowBytes) || !dataCanHold(info.compression, size, info.height * rowBytes)) return 0;
  const bool color = info.color == 2 && info.depth >= 8;
  return map->newPixelMap(info.width, info.height, info.depth, upmOrderDefault, upmAlignByte, color, info.depth <= 8);
}

// Gray data hold brightness; a gray map holds 255 - brightness.
void invertGray(CPixelMap* map) {
  if (map->bitsPerPixel != 8 && map->bitsPerPixel != 16) return;
  const u32 step = map->bitsPerPixel / 8;
  upmPixelsLocked px(map);
  for (u32 y = 0; y < map->height; ++y) {
    u8* pixel = px.row(y);
    for (u32 x = 0; x < map->width; ++x, pixel += step) *pixel = u8(~*pixel);
  }
}

int decodeRaw(const tThumbnailInfo& info, const unsigned char* data, u32 size, CPixelMap* map) {
  if (!newStoredMap(info, size, map)) return 0;
  {
    upmPixelsLocked px(map);
    std::memcpy(px.base(), data, u64(map->height) * map->rowBytes);
  }
  if (info.color != 2) invertGray(map);
  return 1;
}

// 24-bit LZW data are stored blue, green, red.
void swapRedAndBlue(CPixelMap* map) {
  upmPixelsLocked px(map);
  for (u32 y = 0; y < map->height; ++y) {
    u8* pixel = px.row(y);
    for (u32 x = 0; x < map->width; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
  }
}

int decodeLZW(const tThumbnailInfo& info, const unsigned char* data, u32 size, CPixelMap* map) {
  if (!newStoredMap(info, size, map)) return 0;
  const u64 imageBytes = u64(map->height) * map->rowBytes;
  int decoded;
  {
    upmPixelsLocked px(map);
    decoded = imageBytes <= INT32_MAX && ulzDecompressLZWBounded(data, size, px.base(), int(imageBytes));
  }
  if (decoded && map->bitsPerPixel == 24) swapRedAndBlue(map);
  return decoded;
}

int decodePNG(const tThumbnailInfo& info, const unsigned char* data, u32 size, CPixelMap* map) {
  return newStoredMap(info, size, map) && pngDecodeIntoPixelMap(data, size, map);
}

// ---- JPEG with alpha

// Decodes the alpha JPEG of the APP5 segments into an 8-bit map that holds
// the alpha itself, as long as it is a one-component image of the main
// image's size. Records no error.
void decodeAlpha(const unsigned char* data, u32 size, const tDecoding& request, CPixelMap* alpha) {
  CuerSilentScope silent;
  CommHdlOwner joined;
  u32 width = 0, height = 0, alphaWidth = 0, alphaHeight = 0, alphaBits = 0;
  if (!jpegReadMarkerDataBuffer(data, size, kuthAlphaMarker, kuthAlphaSignature, joined.out()) ||
      !jpegGetInfoBuffer(data, size, &width, &height, nullptr, nullptr, nullptr)) {
    return;
  }
  CommHdlLock lock(joined.get());
  const u32 alphaSize = ommGetHdlSize(joined.get());
  if (!jpegGetInfoBuffer(lock.data(), alphaSize, &alphaWidth, &alphaHeight, &alphaBits, nullptr, nullptr) ||
      alphaWidth != width || alphaHeight != height || alphaBits != 8) {
    return;
  }
  // The samples are 255 - alpha, which the gray map inverts into alpha.
  alpha->newPixelMapFromJPEG(lock.data(), alphaSize, upmAlignByte, request.maxWidth, request.maxHeight);
}

// Makes each pixel of the 8-bit gray or 24-bit RGB map its gray or colour
// bytes followed by the alpha byte. Works in place from the last pixel back:
// every pixel moves to where it or a later pixel was.
int addAlphaChannel(CPixelMap* map, CPixelMap* alpha) {
  const u32 step = map->bitsPerPixel / 8;
  const u64 oldRowBytes = map->rowBytes;
  if (!map->setPixelMap(map->width, map->height, map->bitsPerPixel + 8, upmOrderDefault, upmAlignByte, map->isColor,
                        0)) {
    return 0;
  }
  upmPixelsLocked px(map);
  upmPixelsLocked alphaPx(alpha);
  for (u32 y = map->height; y-- > 0;) {
    const u8* colors = px.base() + y * oldRowBytes;
    const u8* alphas = alphaPx.row(y);
    u8* row = px.row(y);
    for (u32 x = map->width; x-- > 0;) {
      std::memmove(row + u64(x) * (step + 1), colors + u64(x) * step, step);
      row[u64(x) * (step + 1) + step] = alphas[x];
    }
  }
  return 1;
}

// Whether the image the JPEG header declares is one that `size` bytes of
// JPEG data can hold.
bool jpegDataCanHold(const unsigned char* data, u32 size) {
  u32 width = 0, height = 0, bits = 0;
  if (!jpegGetInfoBuffer(data, size, &width, &height, &bits, nullptr, nullptr)) return false;
  const u64 rowBytes = CPixelMap::calculateRowBytes(width, bits, upmAlignByte);
  return upmImageFits(height, rowBytes) && dataCanHold(kuthCompressionJPEG, size, height * rowBytes);
}

int decodeJPEG(const unsigned char* data, u32 size, const tDecoding& request, CPixelMap* map) {
  if (!jpegDataCanHold(data, size)) return 0;
  CPixelMap alpha;
  if (request.withAlpha) decodeAlpha(data, size, request, &alpha);
  if (!map->newPixelMapFromJPEG(data, size, upmAlignByte, request.maxWidth, request.maxHeight)) return 0;
  const bool takesAlpha = map->sampleOrder == upmOrderByte || map->sampleOrder == upmOrderRGB;
  if (alpha.pixels && takesAlpha && alpha.width == map->width && alpha.height == map->height) {
    return addAlphaChannel(map, &alpha);
  }
  return 1;
}

unsigned char decodeThumbnailData(unsigned key, unsigned, unsigned size, const unsigned char* data, void* context,
                                  unsigned char* more) {
  if (key != kuthKeyData) return 1;
  *more = 0;
  const auto* request = static_cast<const tDecoding*>(context);
  const tThumbnailInfo& info = *request->info;
  switch (info.compression) {
    case kuthCompressionNone:
      return decodeRaw(info, data, size, request->map);
    case kuthCompressionLZW:
      return decodeLZW(info, data, size, request->map);
    case kuthCompressionJPEG:
      return decodeJPEG(data, size, *request, request->map);
    case kuthCompressionPNG:
      return decodePNG(info, data, size, request->map);
    default:
      return 0;
  }
}

}  // namespace

int uthDecompressThumbnail(IPack* thumbnail, unsigned maxWidth, unsigned maxHeight, int withAlpha, CPixelMap* map) {
  assert(!map->pixels);
  CuthKeptDecodings& kept = CuthKeptDecodings::shared();
  CuthKeptDecodings::tKey key;
  const bool keyed = CuthKeptDecodings::keyOf(thumbnail, maxWidth, maxHeight, withAlpha, &key);
  if (keyed && kept.find(key, map)) return 1;
  tThumbnailInfo info;
  if (comFailed(thumbnail->enumerateRec(getThumbnailInfo, &info)) || !info.hasData || info.width == 0 ||
      info.height == 0) {
    return 0;
  }
  const tDecoding request = {&info, maxWidth, maxHeight, withAlpha != 0, map};
  if (comFailed(thumbnail->enumerateRec(decodeThumbnailData, const_cast<tDecoding*>(&request)))) {
    map->disposePixelMap();
    return 0;
  }
  if (keyed) kept.keep(key, map);
  return 1;
}
