// The description of a Photoshop document (PhotoshopInfo.h).
//
// Relies on the Photoshop image resources for the header and the
// resolution record, and on the resource-fork reader for old documents.

#include "PhotoshopInfo.h"

#include <cstring>

#include "MacResMgr.h"
#include "PhotoshopResources.h"
#include "ommMemory.h"

namespace {

constexpr u32 kSignature8BPS = 0x38425053;
constexpr u32 kHeaderSize = 26;
constexpr u32 kForkImageInfoSize = 10;
constexpr u32 kResolutionSize = 16;

u32 be16(const u8* p) { return u32(p[0]) << 8 | p[1]; }
u32 be32(const u8* p) { return be16(p) << 16 | be16(p + 2); }

// Reads a big-endian number of `bytes` bytes at the stream's position.
tResultCode readNumber(IDataStream* stream, u32 bytes, u64* value) {
  u8 raw[8] = {};
  const tResultCode result = stream->read(raw, bytes);
  if (result != kcomSuccess) return result;
  *value = 0;
  for (u32 i = 0; i < bytes; ++i) *value = *value << 8 | raw[i];
  return kcomSuccess;
}

tResultCode currentPos(IDataStream* stream, u64* pos) { return stream->getPos(pos); }

// Reads a section's length field of `bytes` bytes, notes where its content
// begins and moves past it.
tResultCode skipSection(IDataStream* stream, u32 bytes, u64* offset, u64* length) {
  tResultCode result = readNumber(stream, bytes, length);
  if (result == kcomSuccess) result = currentPos(stream, offset);
  if (result == kcomSuccess && *length > u64(INT64_MAX)) result = kcomFailure;
  if (result == kcomSuccess) result = stream->movePos(int64(*length));
  return result;
}

bool isResourceForkDocument(IAssetAccess* asset) {
  CMacResFile fork;
  unsigned char** data = nullptr;
  u32 size = 0;
  return fork.open(asset, 0) && fork.get1Resource(kpsdResourceType, kpsdForkImageInfoID, &data) &&
         fork.sizeResource(data, &size) && size == kForkImageInfoSize;
}

// Old documents: the image information of the fork, resolutions read as
// unsigned 16.16 values, and every section empty.
tResultCode describeForkDocument(tPhotoshopInfo* info) {
  CMacResFile fork;
  unsigned char** data = nullptr;
  u32 size = 0;
  if (!fork.open(info->asset, 0) || !fork.get1Resource(kpsdResourceType, kpsdForkImageInfoID, &data) ||
      !fork.sizeResource(data, &size) || size != kForkImageInfoSize) {
    return kcomFailure;
  }
  const u8* fields = *data;
  info->channels = u16(be16(fields));
  info->height = be16(fields + 2);
  info->width = be16(fields + 4);
  info->bitsPerChannel = u16(be16(fields + 6));
  info->colorMode = u16(be16(fields + 8));
  if (fork.get1Resource(kpsdResourceType, kPhotoshopResolutionID, &data) && fork.sizeResource(data, &size) &&
      size == kResolutionSize) {
    info->horizontalResolution = be32(*data) / 65536.0;
    info->verticalResolution = be32(*data + 8) / 65536.0;
  }
  return kcomSuccess;
}

// Reads the image-resource block into memory; a block that cannot be had
// counts as none.
void readImageResources(tPhotoshopInfo* info) {
  IDataStream* stream = info->stream;
  unsigned char** block = nullptr;
  if (info->imageResourcesLength == 0 || !ommNewHdl(info->imageResourcesLength, 0, &block) || !block) {
    info->imageResourcesLength = 0;
    return;
  }
  if (stream->setPos(info->imageResourcesOffset) != kcomSuccess ||
      stream->read(*block, info->imageResourcesLength) != kcomSuccess) {
    ommDisposeHdl(block);
    info->imageResourcesLength = 0;
    return;
  }
  info->imageResources = block;
  tPhotoshopResolution resolution;
  if (photoshopGetResInfo(*block, info->imageResourcesLength, &resolution)) {
    info->horizontalResolution = int32(resolution.horizontal) / 65536.0;
    info->verticalResolution = int32(resolution.vertical) / 65536.0;
  }
}

tResultCode describeDataForkDocument(tPhotoshopInfo* info) {
  IDataStream* stream = info->stream;
  tPhotoshopHeader header;
  static_assert(sizeof header == kHeaderSize);
  tResultCode result = stream->setPos(0);
  if (result == kcomSuccess) result = stream->read(&header, kHeaderSize);
  if (result != kcomSuccess) return result;
  swapPhotoshopHeader(&header);
  info->version = header.version;
  info->channels = header.channels;
  info->height = u32(header.rows[0]) << 16 | header.rows[1];
  info->width = u32(header.columns[0]) << 16 | header.columns[1];
  info->bitsPerChannel = header.depth;
  info->colorMode = header.mode;

  u64 length = 0;
  result = skipSection(stream, 4, &info->colorModeDataOffset, &length);
  info->colorModeDataLength = u32(length);
  if (result == kcomSuccess) result = skipSection(stream, 4, &info->imageResourcesOffset, &length);
  info->imageResourcesLength = u32(length);
  if (result == kcomSuccess)
    result = skipSection(stream, info->isPSB() ? 8 : 4, &info->layerAndMaskOffset, &info->layerAndMaskLength);
  u64 compression = 0;
  if (result == kcomSuccess) result = readNumber(stream, 2, &compression);
  if (result == kcomSuccess) result = currentPos(stream, &info->imageDataOffset);
  if (result != kcomSuccess) return result;
  info->compression = u16(compression);
  readImageResources(info);
  return kcomSuccess;
}

u32 colorModeCategory(u16 mode, u16 channels) {
  switch (mode) {
    case kpsdModeBitmap:
      return 0;
    case kpsdModeGrayscale:
    case kpsdModeDuotone:
      return 1;
    case kpsdModeMultichannel:
      return channels == 3 || channels == 4 ? 2 : 1;
    default:
      return 2;
  }
}

}  // namespace

tResultCode quickTest(IAssetAccess* asset, u32 formatIndex, int writable, tPhotoshopInfo* info) {
  info->asset = asset;
  info->isResourceForkDocument = 0;
  if (asset->getDataStream(writable ? 1 : 0, &info->stream) != kcomSuccess || !info->stream) return kcomFailure;
  u64 size = 0;
  u8 start[6] = {};
  bool matches = false;
  if (info->stream->getSize(&size) == kcomSuccess && size >= 7 && info->stream->setPos(0) == kcomSuccess &&
      info->stream->read(start, sizeof start) == kcomSuccess && be32(start) == kSignature8BPS) {
    const u32 version = be16(start + 4);
    matches = (formatIndex == 0 && version == 1) || (formatIndex == 1 && version == 2);
  }
  if (!matches && formatIndex == 0 && isResourceForkDocument(asset)) {
    info->isResourceForkDocument = 1;
    matches = true;
  }
  return matches ? kcomSuccess : kcomFailure;
}

tResultCode getInformation(tPhotoshopInfo* info) {
  const tResultCode result = info->isResourceForkDocument ? describeForkDocument(info) : describeDataForkDocument(info);
  if (result != kcomSuccess) return result;
  if (info->colorMode > kpsdModeLab) return kcomFailure;
  info->colorModeCategory = colorModeCategory(info->colorMode, info->channels);
  return kcomSuccess;
}

void closePhotoshopInfo(tPhotoshopInfo* info) {
  if (info->imageResources) ommDisposeHdl(info->imageResources);
  info->imageResources = nullptr;
  info->imageResourcesLength = 0;
  info->stream = nullptr;
  info->asset = nullptr;
}
