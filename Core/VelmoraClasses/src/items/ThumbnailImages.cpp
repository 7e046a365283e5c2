// The image files of records' stored thumbnails (ThumbnailImages.h).

#include "ThumbnailImages.h"

#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "CUtils.h"
#include "IPack.h"
#include "IRecord.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uthThumbnail.h"

namespace {

// The map, without alpha, in a form the JPEG encoder shows as it looks:
// 8-bit gray and 24-bit colour as they are; the others (1 to 4 bits and
// 8-bit palettes, which it would refuse or take as gray levels) expanded
// to 24-bit colour.
bool readyForJPEG(CPixelMap* map) {
  const u32 bits = map->bitsPerPixel;
  return bits == 24 || (bits == 8 && !map->isColor) || map->setPixelType(24, upmOrderRGB, 1, 0);
}

}  // namespace

int thumbnailBytesOf(IRecord* record, u32 field, std::string* bytes) {
  CuerSilentScope noThumbnailIsNoError;
  int has = 0, undefined = 0, size = 0;
  if (comFailed(record->hasFieldEntry(field, &has)) || !has || comFailed(record->isEntryUndefined(field, &undefined)) ||
      undefined || comFailed(record->getBinary(field, nullptr, &size)) || size <= 0) {
    return 0;
  }
  bytes->resize(size_t(size));
  return !comFailed(record->getBinary(field, reinterpret_cast<unsigned char*>(bytes->data()), &size)) &&
         size_t(size) == bytes->size();
}

int thumbnailImageOf(const std::string& bytes, tThumbnailImage* image) {
  CuerSilentScope noThumbnailIsNoError;
  CInterfacePtr<IPack> pack;
  CPixelMap map;
  if (!createPackInstanceFromPtr(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()),
                                 &pack) ||
      comFailed(pack->swap(0)) || !uthDecompressThumbnail(pack, 0, 0, 1, &map)) {
    return 0;
  }
  image->png = map.bitsPerPixel == 16 || map.bitsPerPixel == 32;
  unsigned char** handle = nullptr;
  if (!ommNewHdl(0, 0, &handle)) return 0;
  const bool encoded = image->png ? map.pixelMapToPNG(handle)
                                  : readyForJPEG(&map) && map.pixelMapToJPEG(kThumbnailImageQuality, handle);
  if (encoded) image->bytes.assign(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
  ommDisposeHdl(handle);
  return encoded;
}
