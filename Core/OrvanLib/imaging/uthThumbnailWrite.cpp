// Writing thumbnail packs (uthCompressThumbnail, uthThumbnail.h); the format
// is described in doc/thumbnail_format.md.
//
// Maps whose pixels are colour-table indices (below 8 bits, 8-bit colour)
// and 40-bit maps are stored losslessly with the LZW codec (ulzLZW.h);
// gray and colour pictures as JPEG through the image library bridge
// (jpegLibrary.h), their alpha as a second JPEG inside APP5 segments
// (jpegMarkers.h). The packs of the latest maps are kept and copied for a
// map met again (uthKeptEncodings.h).

#include <climits>

#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "CommHdlOwner.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "jpegLibrary.h"
#include "jpegMarkers.h"
#include "ommMemory.h"
#include "ulzLZW.h"
#include "ummHandles.h"
#include "upkPack.h"
#include "upmHelpers.h"
#include "uthKeptEncodings.h"
#include "uthThumbnail.h"

namespace {

constexpr int kHighQuality = 83;
constexpr int kLowQuality = 50;

// What goes into the pack besides the size and the quality flag.
struct tStoredData {
  CommHdlOwner data;
  u32 depth = 0;
  u32 color = 0;
  tuthCompression compression = kuthCompressionNone;
};

// ---- Depth

// The depth at which an 8-bit gray map loses nothing: 1 when every pixel is
// white or black, 2 when every pixel is one of the four grays of 2 bits,
// else 8.
u32 exactGrayDepth(CPixelMap* map) {
  bool bw = true, fourGrays = true;
  upmPixelsLocked px(map);
  for (u32 y = 0; y < map->height && fourGrays; ++y) {
    const u8* row = px.row(y);
    for (u32 x = 0; x < map->width; ++x) {
      bw = bw && (row[x] == 0 || row[x] == 255);
      fourGrays = fourGrays && row[x] % 85 == 0;
    }
  }
  return bw ? 1 : fourGrays ? 2 : 8;
}

// Whether every pixel of a 24- or 32-bit map has equal first three bytes.
bool holdsOnlyGrays(CPixelMap* map) {
  const u32 step = map->bitsPerPixel / 8;
  upmPixelsLocked px(map);
  for (u32 y = 0; y < map->height; ++y) {
    const u8* pixel = px.row(y);
    for (u32 x = 0; x < map->width; ++x, pixel += step) {
      if (pixel[0] != pixel[1] || pixel[0] != pixel[2]) return false;
    }
  }
  return true;
}

// ---- LZW

// Compresses the map's rows, re-aligned to whole bytes, with the LZW codec.
int compressLZW(CPixelMap* map, tStoredData* stored) {
  if (!map->setAlignment(upmAlignByte)) return 0;
  const u64 size = u64(map->height) * map->rowBytes;
  // The codec needs up to five bytes per input byte, plus 8.
  const u64 room = size * 5 + 8;
  if (size > INT_MAX || room > kommMaxHandleSize) return uerNoError(1000);
  if (!ommNewHdl(u32(room), 0, stored->data.out())) return 0;
  u32 length;
  {
    upmPixelsLocked px(map);
    CommHdlLock lock(stored->data.get());
    unsigned char* source = px.base();
    unsigned char* destination = lock.data();
    length = u32(ulzCompressLZW(&source, &destination, int(size)) - lock.data());
  }
  // The codec writes nothing, not even the clear code, when it cannot get
  // its table.
  if (length == 0 || !ommResizeHdl(stored->data.get(), length)) return 0;
  stored->depth = map->bitsPerPixel;
  stored->color = map->isColor ? 2 : 1;
  stored->compression = kuthCompressionLZW;
  return 1;
}

// ---- JPEG

// Rows of one or three samples per pixel taken from a map's pixels.
struct tSampleRows {
  const CPixelMap* map;
  const u8* base;
  u8* scratch;
  u32 first;       // byte of the pixel that gives the first sample
  u32 components;  // samples taken from there on
  bool invert;     // samples are 255 - the bytes
};

const u8* sampleRow(void* context, u32 y) {
  const auto* rows = static_cast<const tSampleRows*>(context);
  const u32 step = rows->map->bitsPerPixel / 8;
  const u8* pixel = rows->base + u64(y) * rows->map->rowBytes + rows->first;
  u8* out = rows->scratch;
  const u8 flip = rows->invert ? 0xFF : 0;
  for (u32 x = 0; x < rows->map->width; ++x, pixel += step) {
    for (u32 c = 0; c < rows->components; ++c) *out++ = u8(pixel[c] ^ flip);
  }
  return rows->scratch;
}

int appendToHandle(void* data, unsigned size, void* handle) {
  return ummAppendPtrToHdl(data, size, static_cast<unsigned char**>(handle));
}

// Encodes samples of the map's pixels (see tSampleRows) into the empty
// handle.
int encodeSamples(CPixelMap* map, int quality, u32 first, u32 components, bool invert, unsigned char** handle) {
  upmScratch scratch;
  if (!scratch.allocate(u64(map->width) * components)) return 0;
  upmPixelsLocked px(map);
  tSampleRows rows = {map, px.base(), scratch.as<u8>(), first, components, invert};
  const tjpegEncoding encoding = {
      map->width, map->height,      int(components), components == 3 ? JCS_RGB : JCS_GRAYSCALE,
      quality,    sampleRow,        &rows,           appendToHandle,
      handle,     kjpegMaxBlockSize};
  return jpegEncode(encoding);
}

// Adds the alpha of a 16- or 32-bit map to its JPEG data as a second JPEG
// of 255 - alpha in APP5 segments. A failure leaves the data without alpha
// and records nothing.
void addAlpha(CPixelMap* map, int quality, unsigned char** jpeg) {
  CuerSilentScope silent;
  CommHdlOwner alpha;
  if (!ommNewHdl(0, 0, alpha.out()) || !encodeSamples(map, quality, map->bitsPerPixel / 8 - 1, 1, true, alpha.get())) {
    return;
  }
  CommHdlLock lock(alpha.get());
  jpegWriteMarkerDataBuffer(jpeg, kuthAlphaMarker, kuthAlphaSignature, sizeof(kuthAlphaSignature), lock.data(),
                            ommGetHdlSize(alpha.get()));
}

// Encodes the map as JPEG: gray maps (8-bit, 16-bit gray and alpha, 24 and
// 32 bits of equal colour bytes) with one component, colour maps with three,
// and the alpha of 16- and 32-bit maps beside them.
int compressJPEG(CPixelMap* map, int quality, tStoredData* stored) {
  if (!ommNewHdl(0, 0, stored->data.out())) return 0;
  unsigned char** jpeg = stored->data.get();
  const u32 bits = map->bitsPerPixel;
  bool gray = true;
  int encoded;
  if (map->sampleOrder == upmOrderCMYK || map->sampleOrder == upmOrderLab || (bits == 16 && map->isColor)) {
    // Inks, Lab and 1-5-5-5 values are no samples a viewer could show: the
    // stream encoder turns them into red, green and blue.
    gray = false;
    encoded = map->pixelMapToJPEGStream(quality, appendToHandle, jpeg);
  } else if (bits == 8) {
    encoded = map->pixelMapToJPEG(quality, jpeg);
  } else if (bits == 16) {
    encoded = encodeSamples(map, quality, 0, 1, true, jpeg);
  } else {
    // 24 and 32 bits: red, green and blue, or only the first of them.
    gray = holdsOnlyGrays(map);
    encoded = encodeSamples(map, quality, 0, gray ? 1 : 3, false, jpeg);
  }
  if (!encoded) return 0;
  if ((bits == 16 && !map->isColor) || map->sampleOrder == upmOrderRGBA) addAlpha(map, quality, jpeg);
  stored->depth = gray ? 8 : 24;
  stored->color = gray ? 1 : 2;
  stored->compression = kuthCompressionJPEG;
  return 1;
}

// ---- The pack

int storeItems(IPack* pack, const CPixelMap* map, const tStoredData& stored, int highQuality) {
  const unsigned size = ommGetHdlSize(stored.data.get());
  int put;
  {
    CommHdlLock lock(stored.data.get());
    put = !comFailed(pack->putByteArray(kuthKeyData, lock.data(), size));
  }
  return put && !comFailed(pack->putLong(kuthKeyWidth, int(map->width))) &&
         !comFailed(pack->putLong(kuthKeyHeight, int(map->height))) &&
         !comFailed(pack->putLong(kuthKeyDepth, int(stored.depth))) &&
         !comFailed(pack->putLong(kuthKeyColor, int(stored.color))) &&
         !comFailed(pack->putLong(kuthKeyQuality, highQuality ? 1 : 0)) &&
         !comFailed(pack->putLong(kuthKeyCompression, int(stored.compression)));
}

bool storedWithLZW(const CPixelMap* map) {
  return map->bitsPerPixel < 8 || (map->bitsPerPixel == 8 && map->isColor) || map->bitsPerPixel == 40;
}

}  // namespace

int uthCompressThumbnail(CPixelMap* map, int highQuality, IPack** thumbnail) {
  *thumbnail = nullptr;
  if (!map->pixels) return 0;
  CuthKeptEncodings& kept = CuthKeptEncodings::shared();
  CuthKeptEncodings::tKey key;
  const bool keyed = CuthKeptEncodings::keyOf(map, highQuality, &key);
  if (keyed && kept.find(key, thumbnail)) return 1;
  CInterfacePtr<IPack> pack;
  if (comFailed(createRecPackInstance(&pack))) return 0;

  const u32 formerDepth = map->bitsPerPixel;
  const int formerColorTable = map->hasColorTable;
  const u32 depth = formerDepth == 8 && !map->isColor ? exactGrayDepth(map) : formerDepth;
  tStoredData stored;
  int written = depth == formerDepth || map->setPixelType(depth, upmOrderDefault, 0, 1);
  if (written) {
    written = storedWithLZW(map) ? compressLZW(map, &stored)
                                 : compressJPEG(map, highQuality ? kHighQuality : kLowQuality, &stored);
  }
  if (map->bitsPerPixel != formerDepth &&
      !map->setPixelType(formerDepth, upmOrderDefault, formerDepth > 8, formerColorTable)) {
    written = 0;
  }
  if (!written || !storeItems(pack, map, stored, highQuality)) return 0;
  if (keyed) kept.keep(key, pack);
  *thumbnail = pack.detach();
  return 1;
}

int uthNewEmptyThumbnail(unsigned char*** out) { return upkNewRec(out); }

int uthGetThumbnailSize(unsigned char** thumbnail, int* width, int* height) {
  unsigned char hasData = 0;
  if (!upkRecHasKey(thumbnail, kuthKeyData, &hasData)) return 0;
  if (!hasData) {
    *width = *height = 0;
    return 1;
  }
  int32 w = 0, h = 0;
  if (!upkRecGetLong(thumbnail, kuthKeyWidth, &w) || !upkRecGetLong(thumbnail, kuthKeyHeight, &h)) return 0;
  *width = w;
  *height = h;
  return 1;
}
