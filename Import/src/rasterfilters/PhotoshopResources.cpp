// The records of a Photoshop image-resource block (PhotoshopResources.h):
// the walk, deleting and inserting, and the getters and setters of the
// resources that the filters read and write. The block's fields are read
// through the bounded reader (CByteReader.h) and written with the base
// library's byte-order helpers (ummBytes.h).

#include "PhotoshopResources.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "CByteReader.h"
#include "CHDRTransform.h"
#include "CSpotColor.h"
#include "CStdMap.h"
#include "ValueHelpers.h"
#include "ommMemory.h"
#include "ummBytes.h"
#include "ummHandles.h"

namespace {

static_assert(std::endian::native == std::endian::little, "block numbers are swapped from big-endian");
static_assert(sizeof(tPhotoshopHeader) == 26 && sizeof(tPhotoshopResolution) == 16 &&
              sizeof(tPhotoshopThumbnailHeader) == 28);

constexpr u32 kRecordHeaderSize = 6;  // signature and ID, before the name
constexpr u8 kCaptionName[] = {7, 'C', 'a', 'p', 't', 'i', 'o', 'n'};
constexpr u8 kEmptyName[] = {0};

// Whether the bytes at the reader's position begin a record.
bool atSignature(const CByteReader& bytes) { return bytes.startsWith("8BIM", 4) || bytes.startsWith("PHUT", 4); }

// One record of a block, by offsets from the block's start.
struct tRecord {
  u32 start;
  u16 id;
  u32 nameOffset;
  u32 dataOffset;
  u32 dataSize;
  u32 end;  // after the padded data, at most the block's size
};

// How a walk ended.
enum class tWalkEnd { kFound, kEnd, kMalformed };

// Walks the records of the block up to the one with `id`. A walk that meets
// an unknown signature or a record that does not fit ends malformed; one
// that runs out of records (4 bytes or fewer left) ends at the end.
tWalkEnd findRecord(const u8* block, u32 size, u16 id, tRecord* record) {
  CByteReader reader(block, size);
  while (reader.left() > 4) {
    const u64 at = reader.offset();
    if (!atSignature(reader) || reader.left() < kRecordHeaderSize + 1) return tWalkEnd::kMalformed;
    reader.skip(4);
    const u16 recordID = reader.readBE16();
    // The name is a Pascal string padded to an even length, its length
    // byte included.
    reader.skip(((u64(reader.readU8()) + 2) & ~u64(1)) - 1);
    const u32 dataSize = reader.readBE32();
    if (reader.failed() || dataSize > reader.left()) return tWalkEnd::kMalformed;
    const u64 dataOffset = reader.offset();
    const u64 end = std::min<u64>(dataOffset + dataSize + (dataSize & 1), size);
    if (recordID == id) {
      *record = {u32(at), id, u32(at + kRecordHeaderSize), u32(dataOffset), dataSize, u32(end)};
      return tWalkEnd::kFound;
    }
    reader.seek(end);
  }
  return tWalkEnd::kEnd;
}

// The record `id` when the walk finds it and what follows it is either
// nothing much or another record.
bool findWellPlaced(const u8* block, u32 size, u16 id, tRecord* record) {
  if (!block || findRecord(block, size, id, record) != tWalkEnd::kFound) return false;
  CByteReader after(block, size);
  after.seek(record->end);
  return after.left() < 4 || atSignature(after);
}

// The data of record `id` and their size.
bool findData(const u8* block, u32 size, u16 id, const u8** data, u32* dataSize) {
  const u8* name = nullptr;
  return getPhotoshopRsrc(block, size, id, &name, data, dataSize);
}

bool copyData(const u8* block, u32 size, u16 id, unsigned char*** out) {
  *out = nullptr;
  const u8* data = nullptr;
  u32 dataSize = 0;
  return findData(block, size, id, &data, &dataSize) && ummNewHdlFromPtr(data, dataSize, out);
}

bool placeOfData(const u8* block, u32 size, u16 id, u32* offset, u32* dataSize) {
  *offset = *dataSize = 0;
  tRecord record;
  if (!findWellPlaced(block, size, id, &record)) return false;
  *offset = record.dataOffset;
  *dataSize = record.dataSize;
  return true;
}

// Replaces record `id` of the block in `handle` by `dataSize` bytes at
// `data` in its place and under its name; `name` when it had none. Only
// deletes when there are no bytes.
bool replaceRecord(u16 id, const void* data, u32 dataSize, const u8* name, unsigned char** handle) {
  u32 offset = 0;
  u8 oldName[256] = {};
  if (!deletePhotoshopRsrc(id, &offset, oldName, handle)) return false;
  if (dataSize == 0) return true;
  return insertPhotoshopRsrc(data, dataSize, id, offset, oldName[0] ? oldName : name, handle);
}

// The same with the bytes of `content`, locked while they are read.
bool replaceRecordFromHandle(u16 id, unsigned char** content, const u8* name, unsigned char** handle) {
  const u32 size = content ? ommGetHdlSize(content) : 0;
  if (size == 0) return replaceRecord(id, nullptr, 0, name, handle);
  const int wasLocked = ommSetHdlLock(content, 1);
  const bool replaced = replaceRecord(id, *content, size, name, handle);
  ommSetHdlLock(content, wasLocked);
  return replaced;
}

// A UTF-16 text of the version information: its count, then that many
// big-endian units, read only when all of them are there.
bool readVersionText(CByteReader* data, CXString* text) {
  CByteReader reader = *data;
  const u64 count = reader.readBE32();
  if (reader.failed() || count * 2 > reader.left()) return false;
  std::u16string units(count, u'\0');
  for (char16_t& unit : units) unit = reader.readBE16();
  *data = reader;
  text->setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(count), 0);
  return true;
}

}  // namespace

void swapPhotoshopHeader(tPhotoshopHeader* header) {
  header->signature = swap32(header->signature);
  swap16Array(&header->version, 11);
}

bool getPhotoshopRsrc(const u8* block, u32 size, u16 id, const u8** name, const u8** data, u32* dataSize) {
  *name = *data = nullptr;
  *dataSize = 0;
  tRecord record;
  if (!findWellPlaced(block, size, id, &record)) return false;
  *name = block + record.nameOffset;
  *data = block + record.dataOffset;
  *dataSize = record.dataSize;
  return true;
}

bool deletePhotoshopRsrc(u16 id, u32* offset, u8* nameOut, unsigned char** handle) {
  *offset = 0;
  nameOut[0] = 0;
  if (!handle) return false;
  const u8* const block = *handle;
  tRecord record;
  switch (findRecord(block, ommGetHdlSize(handle), id, &record)) {
    case tWalkEnd::kMalformed:
      return false;
    case tWalkEnd::kEnd:
      return true;
    case tWalkEnd::kFound:
      break;
  }
  const u8* const name = block + record.nameOffset;
  std::memcpy(nameOut, name, name[0] + 1u);
  *offset = record.start;
  return ummDeleteBytesFromHandle(handle, int(record.start), record.end - record.start);
}

bool insertPhotoshopRsrc(const void* data, u32 dataSize, u16 id, u32 offset, const u8* name, unsigned char** handle) {
  if (!handle || (!data && dataSize > 0)) return false;
  if (!name) name = kEmptyName;
  std::string record = "8BIM";
  record.push_back(char(id >> 8));
  record.push_back(char(id));
  record.append(reinterpret_cast<const char*>(name), name[0] + 1u);
  if ((name[0] + 1) & 1) record.push_back('\0');
  for (int shift = 24; shift >= 0; shift -= 8) record.push_back(char(dataSize >> shift));
  record.append(static_cast<const char*>(data), dataSize);
  if (dataSize & 1) record.push_back('\0');
  if (record.size() > kommMaxHandleSize) return false;
  return ummInsertBytesIntoHandle(handle, offset, u32(record.size()), record.data());
}

// ---- Getters

bool photoshopGetAnpaHdl(const u8* block, u32 size, unsigned char*** out) {
  return copyData(block, size, kPhotoshopIPTCID, out);
}

bool photoshopGetExifHdl(const u8* block, u32 size, unsigned char*** out) {
  return copyData(block, size, kPhotoshopEXIFID, out);
}

bool photoshopGetICCProfile(const u8* block, u32 size, unsigned char*** out) {
  return copyData(block, size, kPhotoshopICCProfileID, out);
}

bool photoshopGetXMPMetadata(const u8* block, u32 size, unsigned char*** out) {
  return copyData(block, size, kPhotoshopXMPID, out);
}

bool photoshopGetAnpaInfo(const u8* block, u32 size, u32* offset, u32* dataSize) {
  return placeOfData(block, size, kPhotoshopIPTCID, offset, dataSize);
}

bool photoshopGetExifInfo(const u8* block, u32 size, u32* offset, u32* dataSize) {
  return placeOfData(block, size, kPhotoshopEXIFID, offset, dataSize);
}

bool photoshopGetXMPInfo(const u8* block, u32 size, u32* offset, u32* dataSize) {
  return placeOfData(block, size, kPhotoshopXMPID, offset, dataSize);
}

bool photoshopGetResInfo(const u8* block, u32 size, tPhotoshopResolution* out) {
  const u8* data = nullptr;
  u32 dataSize = 0;
  if (!findData(block, size, kPhotoshopResolutionID, &data, &dataSize) || dataSize != 16) return false;
  // The braces read their fields in order.
  CByteReader fields(data, dataSize);
  *out = {fields.readBE32(), fields.readBE16(), fields.readBE16(),
          fields.readBE32(), fields.readBE16(), fields.readBE16()};
  return true;
}

bool photoshopGetURLString(const u8* block, u32 size, CXString* out) {
  const u8* data = nullptr;
  u32 dataSize = 0;
  if (!findData(block, size, kPhotoshopURLID, &data, &dataSize)) return false;
  const std::string bytes(reinterpret_cast<const char*>(data), dataSize);
  out->setChars(bytes.c_str());
  return true;
}

bool photoshopGetClippingPath(const u8* block, u32 size, u8* pascalOut) {
  pascalOut[0] = 0;
  const u8* data = nullptr;
  u32 dataSize = 0;
  if (!findData(block, size, kPhotoshopClippingPathID, &data, &dataSize) || dataSize == 0) return false;
  // The length byte may promise more than the record holds.
  const u32 length = std::min<u32>(data[0], dataSize - 1);
  pascalOut[0] = u8(length);
  std::memcpy(pascalOut + 1, data + 1, length);
  return true;
}

bool photoshopCountPaths(const u8* block, u32 size, u32* count) {
  const u8* data = nullptr;
  u32 dataSize = 0;
  *count = 0;
  while (*count < kPhotoshopMaxPaths && findData(block, size, u16(kPhotoshopFirstPathID + *count), &data, &dataSize)) {
    ++*count;
  }
  return true;
}

bool photoshopGetPath(const u8* block, u32 size, u32 index, const u8** name, void** pathData, u32* pathSize) {
  *pathData = nullptr;
  *pathSize = 0;
  *name = nullptr;
  const u8* data = nullptr;
  u32 dataSize = 0;
  if (index >= kPhotoshopMaxPaths ||
      !getPhotoshopRsrc(block, size, u16(kPhotoshopFirstPathID + index), name, &data, &dataSize)) {
    return false;
  }
  if (!ommNewPtr(dataSize, pathData)) return false;
  std::memcpy(*pathData, data, dataSize);
  *pathSize = dataSize;
  return true;
}

bool photoshopGetVersionInfo(const u8* block, u32 size, tVersionInfo* out) {
  *out = tVersionInfo();
  const u8* data = nullptr;
  u32 dataSize = 0;
  if (!findData(block, size, kPhotoshopVersionInfoID, &data, &dataSize)) return false;
  // Each field is read while the data hold it; the first that they do not
  // hold ends the reading.
  CByteReader fields(data, dataSize);
  if (dataSize < 5) {
    if (dataSize == 4) out->version = fields.readBE32();
    return true;
  }
  out->version = fields.readBE32();
  out->hasRealMergedData = fields.readU8();
  if (readVersionText(&fields, &out->writer) && readVersionText(&fields, &out->reader) && fields.left() >= 4) {
    out->fileVersion = fields.readBE32();
  }
  return true;
}

bool photoshopGetJPEGThumbnail(const u8* block, u32 size, bool* isOldForm, unsigned char** thumbnail,
                               tPhotoshopThumbnailHeader* header) {
  if (!thumbnail || !ommResizeHdl(thumbnail, 0)) return false;
  const u8* data = nullptr;
  u32 dataSize = 0;
  *isOldForm = findData(block, size, kPhotoshopOldThumbnailID, &data, &dataSize) && dataSize >= 28;
  if (!*isOldForm && !(findData(block, size, kPhotoshopThumbnailID, &data, &dataSize) && dataSize >= 28)) {
    return false;
  }
  CByteReader fields(data, dataSize);
  *header = {fields.readBE32(), fields.readBE32(), fields.readBE32(), fields.readBE32(),
             fields.readBE32(), fields.readBE32(), fields.readBE16(), fields.readBE16()};
  return ummAppendPtrToHdl(fields.current(), u32(fields.left()), thumbnail);
}

bool photoshopGetAlternateSpotColors(const u8* block, u32 size, CStdMap<int, CSpotColor>* map) {
  const u8* data = nullptr;
  u32 dataSize = 0;
  if (!findData(block, size, kPhotoshopSpotColorsID, &data, &dataSize) || dataSize <= 4) return false;
  // Version, count, then per colour its ID, colour space and four
  // components.
  CByteReader fields(data, dataSize);
  fields.skip(2);
  const u32 count = fields.readBE16();
  if (u64(count) * 14 > fields.left()) return true;
  if (!map->clear()) return false;
  for (u32 i = 0; i < count; ++i) {
    const int id = int(fields.readBE32());
    u16 values[5];
    for (u16& value : values) value = fields.readBE16();
    if (!map->put(id, CSpotColor(values[0], values[1], values[2], values[3], values[4]))) return false;
  }
  return true;
}

bool photoshopGetHDRTransform(const u8* block, u32 size, CHDRTransform* transform) {
  const u8* data = nullptr;
  u32 dataSize = 0;
  return findData(block, size, kPhotoshopHDRToningID, &data, &dataSize) && transform->initFromPtr(data, dataSize);
}

// ---- Setters

bool photoshopSetAnpaHdl(unsigned char** iptc, unsigned char** handle) {
  return replaceRecordFromHandle(kPhotoshopIPTCID, iptc, kCaptionName, handle);
}

bool photoshopSetExifHdl(unsigned char** exif, unsigned char** handle) {
  return replaceRecordFromHandle(kPhotoshopEXIFID, exif, nullptr, handle);
}

bool photoshopSetXMPMetadata(unsigned char** xmp, unsigned char** handle) {
  return replaceRecordFromHandle(kPhotoshopXMPID, xmp, nullptr, handle);
}

bool photoshopSetURLString(const CXString& url, unsigned char** handle) {
  const char* const bytes = url.isEmpty() ? nullptr : url.getCharBuf();
  return replaceRecord(kPhotoshopURLID, bytes, bytes ? u32(std::strlen(bytes)) : 0, nullptr, handle);
}

bool photoshopSetResInfo(const tPhotoshopResolution& resolution, unsigned char** handle) {
  u8 record[16];
  ummWriteBE32(record, resolution.horizontal);
  ummWriteBE16(record + 4, resolution.horizontalUnit);
  ummWriteBE16(record + 6, resolution.widthUnit);
  ummWriteBE32(record + 8, resolution.vertical);
  ummWriteBE16(record + 12, resolution.verticalUnit);
  ummWriteBE16(record + 14, resolution.heightUnit);
  return replaceRecord(kPhotoshopResolutionID, record, sizeof record, nullptr, handle);
}
