// The folder thumbnail cache reader (ThumbsDB.h).

#include "ThumbsDB.h"

#include <algorithm>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IStructStorage.h"
#include "SSTEntryPoints.h"
#include "StreamBytes.h"
#include "comsComponentsFactory.h"
#include "jpegUtils.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kBadCache = 51012;
constexpr u32 kCatalogHeaderSize = 16;
// Length, id and the 8 unused bytes before an entry's name.
constexpr u32 kEntryHeaderSize = 16;
// The longest name read of an entry, in bytes (256 units).
constexpr u32 kMaxNameBytes = 512;
constexpr u32 kPictureHeaderSize = 12;
// The caches keep pictures of at most 256 pixels a side; a header that
// declares a far larger one would have the decoder allocate for it.
constexpr u32 kLargestPictureSide = 2048;

bool readStream(IStructStorage* storage, const char16_t* name, std::vector<u8>* bytes) {
  CInterfacePtr<IDataStream> stream;
  return storage->openStream(reinterpret_cast<const unsigned short*>(name), nullptr, 0, 0, &stream) == kcomSuccess &&
         stream && readStreamBytes(stream, bytes);
}

// Whether the zero-terminated name of `count` bytes at `bytes` is `name`.
bool sameName(const u8* bytes, u32 count, const std::u16string& name) {
  CByteReader units(bytes, count);
  std::u16string listed;
  for (char16_t unit = 0; units.left() >= 2 && (unit = units.readLE16()) != 0;) listed.push_back(unit);
  return listed == name;
}

// The id of the catalog entry of `name`; false when none is listed or the
// catalog ends first (error recorded then).
bool findEntry(const std::vector<u8>& catalog, const std::u16string& name, u32* id) {
  CByteReader reader(catalog.data(), catalog.size());
  reader.skip(4);
  const u32 count = reader.readLE32();
  reader.skip(kCatalogHeaderSize - 8);
  // Every entry moves on by at least its length field, so the walk ends
  // with the stream whatever the count says.
  for (u32 index = 0; index < count && reader.ok(); ++index) {
    const u64 start = reader.offset();
    const u32 length = reader.readLE32();
    if (reader.failed()) break;
    if (length > kEntryHeaderSize) {
      const u32 entryId = reader.readLE32();
      reader.skip(8);
      const u32 nameBytes = std::min(length < 18 ? 0 : length - 18, kMaxNameBytes);
      const u8* const listed = reader.readBytes(nameBytes);
      if (reader.ok() && sameName(listed, nameBytes, name)) {
        *id = entryId;
        return true;
      }
    }
    reader.seek(start + std::max<u32>(length, 4));
  }
  if (reader.failed()) uerNoError(kBadCache);
  return false;
}

tResultCode decodePicture(IStructStorage* cache, u32 id, IPixmap** thumbnail) {
  std::vector<u8> bytes;
  if (!readStream(cache, thumbnailStreamName(id).c_str(), &bytes) || bytes.size() <= kPictureHeaderSize) {
    return kcomFailure;
  }
  u8* const jpeg = bytes.data() + kPictureHeaderSize;
  const u32 size = u32(bytes.size() - kPictureHeaderSize);
  u32 width = 0, height = 0;
  IPixmap* pixmap = nullptr;
  if (!jpegGetInfoBuffer(jpeg, size, &width, &height, nullptr, nullptr, nullptr)) return kcomFailure;
  if (width > kLargestPictureSide || height > kLargestPictureSide) {
    uerNoError(kBadCache);
    return kcomFailure;
  }
  if (createMemoryPixmapInstanceFromJPEG(jpeg, size, 0, 0, &pixmap) != kcomSuccess || !pixmap) return kcomFailure;
  *thumbnail = pixmap;
  return kcomSuccess;
}

}  // namespace

std::u16string thumbnailStreamName(u32 id) {
  std::u16string name;
  do {
    name.push_back(char16_t(u'0' + id % 10));
    id /= 10;
  } while (id != 0);
  return name;
}

tResultCode readThumbnailOfName(IStructStorage* cache, const CXString& name, IPixmap** thumbnail) {
  if (!thumbnail) return kcomFailure;
  *thumbnail = nullptr;
  u32 count = 0;
  const unsigned short* const units = name.getUCharPtrReadOnly(&count);
  const std::u16string wanted = units ? std::u16string(units, units + count) : std::u16string();
  std::vector<u8> catalog;
  u32 id = 0;
  if (!cache || wanted.empty()) return kcomFailure;
  if (!readStream(cache, u"Catalog", &catalog)) {
    uerNoError(kBadCache);
    return kcomFailure;
  }
  return findEntry(catalog, wanted, &id) ? decodePicture(cache, id, thumbnail) : kcomFailure;
}

tResultCode readThumbnailOfAsset(IAssetAccess* asset, IPixmap** thumbnail) {
  if (!thumbnail) return kcomFailure;
  *thumbnail = nullptr;
  CInterfacePtr<IAssetAccess> folder, cacheFile;
  unsigned short cacheName[] = {'T', 'h', 'u', 'm', 'b', 's', '.', 'd', 'b', 0};
  if (!asset || asset->getContainer(&folder) != kcomSuccess || !folder ||
      folder->findRelatedAssetByName(ID_AssetRelationContains, cacheName, asset, &cacheFile) != kcomSuccess ||
      !cacheFile) {
    return kcomFailure;
  }
  unsigned isStorage = 0;
  CInterfacePtr<IStructStorage> cache;
  if (sstIsStructuredStorage(cacheFile, &isStorage) != kcomSuccess || !isStorage ||
      sstOpenStorage(cacheFile, nullptr, 0, nullptr, 0, &cache) != kcomSuccess || !cache) {
    uerNoError(kBadCache);
    return kcomFailure;
  }
  unsigned short* ownName = nullptr;
  if (asset->getNameInContainer(&ownName) != kcomSuccess || !ownName) return kcomFailure;
  const CXString name(ownName);
  uStringDispose(ownName);
  return readThumbnailOfName(cache, name, thumbnail);
}
