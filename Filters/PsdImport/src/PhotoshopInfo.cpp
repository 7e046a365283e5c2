// The description of a Photoshop document (PhotoshopInfo.h).
//
// Relies on the Photoshop image resources for the resolution record, on
// the resource-fork reader for old documents and on the bounded reader
// (CByteReader.h) for every field read.

#include "PhotoshopInfo.h"

#include <cstring>

#include "CByteReader.h"
#include "MacResMgr.h"
#include "PhotoshopResources.h"
#include "ommMemory.h"

namespace {

// Recognises a Photoshop document and records where its sections lie, without reading its pixels.
// quickTest opens the stream and decides between the data-fork and resource-fork forms;
// getInformation relies on that decision to choose how the description is filled. The data-fork
// path walks the sections in file order, since each one starts where the one before it ends. Both
// forms share tPhotoshopInfo, which holds the stream, the asset and the resource block until
// closePhotoshopInfo lets go of them.
constexpr u32 kSignature8BPS = 0x38425053;
constexpr u32 kHeaderSize = 26;
constexpr u32 kForkImageInfoSize = 10;
constexpr u32 kResolutionSize = 16;

// Reads a big-endian number of 2, 4 or 8 bytes at the stream's position.
tResultCode readNumber(IDataStream* stream, u32 bytes, u64* value) {
  u8 raw[8] = {};
  const tResultCode result = stream->read(raw, bytes);
  if (result != kcomSuccess) return result;
  CByteReader reader(raw, bytes);
  *value = bytes == 8 ? reader.readBE64() : bytes == 4 ? reader.readBE32() : reader.readBE16();
  return reader.failed() ? kcomFailure : kcomSuccess;
}

tResultCode currentPos(IDataStream* stream, u64* pos) { return stream->getPos(pos); }

// Reads a section's length field of `bytes` bytes, notes where its content
// begins and moves past it.
tResultCode skipSection(IDataStream* stream, u32 bytes, u64* offset, u64* length) {
  // The offset is taken after the length field has been read and before the move, so it points at
  // the first content byte.
  tResultCode result = readNumber(stream, bytes, length);
  if (result == kcomSuccess) result = currentPos(stream, offset);
  // movePos takes a signed distance. An 8-byte length above INT64_MAX would turn negative and move
  // the stream backwards.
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
  // The fork is opened again because quickTest keeps only a flag, so the resource and its size are
  // checked once more here.
  CMacResFile fork;
  unsigned char** data = nullptr;
  u32 size = 0;
  if (!fork.open(info->asset, 0) || !fork.get1Resource(kpsdResourceType, kpsdForkImageInfoID, &data) ||
      !fork.sizeResource(data, &size) || size != kForkImageInfoSize) {
    return kcomFailure;
  }
  // Five u16 fields fill the 10 bytes, with the height ahead of the width.
  CByteReader fields(*data, size);
  info->channels = fields.readBE16();
  info->height = fields.readBE16();
  info->width = fields.readBE16();
  info->bitsPerChannel = fields.readBE16();
  info->colorMode = fields.readBE16();
  // A resolution record that is absent or not 16 bytes long is no error; the description then
  // keeps its default of 72.
  if (fork.get1Resource(kpsdResourceType, kPhotoshopResolutionID, &data) && fork.sizeResource(data, &size) &&
      size == kResolutionSize) {
    CByteReader resolution(*data, size);
    info->horizontalResolution = resolution.readBE32() / 65536.0;
    // Steps over the two 2-byte unit fields between the resolutions. A stored 0x00480000 divided
    // by 65536 gives 72.0.
    resolution.skip(4);
    info->verticalResolution = resolution.readBE32() / 65536.0;
  }
  return kcomSuccess;
}

// Reads the image-resource block into memory; a block that cannot be had
// counts as none.
void readImageResources(tPhotoshopInfo* info) {
  IDataStream* stream = info->stream;
  unsigned char** block = nullptr;
  if (info->imageResourcesLength == 0 || !ommNewHdl(info->imageResourcesLength, 0, &block) || !block) {
    // Length and handle are kept in step: wherever no block is held, the length becomes 0 too, so
    // a reader of the description does not trust the length from the file.
    info->imageResourcesLength = 0;
    return;
  }
  if (stream->setPos(info->imageResourcesOffset) != kcomSuccess ||
      stream->read(*block, info->imageResourcesLength) != kcomSuccess) {
    ommDisposeHdl(block);
    info->imageResourcesLength = 0;
    return;
  }
  // From here the description owns the block, and closePhotoshopInfo frees it.
  info->imageResources = block;
  tPhotoshopResolution resolution;
  if (photoshopGetResInfo(*block, info->imageResourcesLength, &resolution)) {
    info->horizontalResolution = int32(resolution.horizontal) / 65536.0;
    info->verticalResolution = int32(resolution.vertical) / 65536.0;
  }
}

tResultCode describeDataForkDocument(tPhotoshopInfo* info) {
  IDataStream* stream = info->stream;
  u8 raw[kHeaderSize];
  // quickTest left the stream behind the signature and version, so the header is read from the
  // start again.
  tResultCode result = stream->setPos(0);
  if (result == kcomSuccess) result = stream->read(raw, kHeaderSize);
  if (result != kcomSuccess) return result;
  // Signature, version, 6 reserved bytes, channels, rows, columns, depth
  // and mode.
  CByteReader header(raw, kHeaderSize);
  header.skip(4);
  info->version = header.readBE16();
  header.skip(6);
  info->channels = header.readBE16();
  info->height = header.readBE32();
  info->width = header.readBE32();
  info->bitsPerChannel = header.readBE16();
  info->colorMode = header.readBE16();

  u64 length = 0;
  result = skipSection(stream, 4, &info->colorModeDataOffset, &length);
  // The field was 4 bytes wide, so narrowing it to u32 loses nothing.
  info->colorModeDataLength = u32(length);
  if (result == kcomSuccess) result = skipSection(stream, 4, &info->imageResourcesOffset, &length);
  info->imageResourcesLength = u32(length);
  if (result == kcomSuccess)
    result = skipSection(stream, info->isPSB() ? 8 : 4, &info->layerAndMaskOffset, &info->layerAndMaskLength);
  u64 compression = 0;
  if (result == kcomSuccess) result = readNumber(stream, 2, &compression);
  // Taken after the compression word, so the offset points at the image data itself.
  if (result == kcomSuccess) result = currentPos(stream, &info->imageDataOffset);
  if (result != kcomSuccess) return result;
  info->compression = u16(compression);
  // Runs last because it moves the stream, when the offsets that depend on its position are
  // already noted. Its failure leaves the document usable without resources.
  readImageResources(info);
  return kcomSuccess;
}

// Multichannel documents count as colour only with 3 or 4 channels; with 2 or 5 they count as
// grey. Indexed, RGB, CMYK, HSL, HSB and Lab fall to the default.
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

// The caller has to call closePhotoshopInfo even after a mismatch, since the asset and an opened
// stream stay in the description.
tResultCode quickTest(IAssetAccess* asset, u32 formatIndex, int writable, tPhotoshopInfo* info) {
  info->asset = asset;
  info->isResourceForkDocument = 0;
  if (asset->getDataStream(writable ? 1 : 0, &info->stream) != kcomSuccess || !info->stream) return kcomFailure;
  u64 size = 0;
  u8 start[6] = {};
  bool matches = false;
  if (info->stream->getSize(&size) == kcomSuccess && size >= 7 && info->stream->setPos(0) == kcomSuccess &&
      info->stream->read(start, sizeof start) == kcomSuccess) {
    CByteReader fields(start, sizeof start);
    const u32 signature = fields.readBE32(), version = fields.readBE16();
    matches = signature == kSignature8BPS && ((formatIndex == 0 && version == 1) || (formatIndex == 1 && version == 2));
  }
  // Only index 0 tries the fork, and only after the data fork has failed to match, so a valid PSD
  // header wins over a fork resource.
  if (!matches && formatIndex == 0 && isResourceForkDocument(asset)) {
    info->isResourceForkDocument = 1;
    matches = true;
  }
  return matches ? kcomSuccess : kcomFailure;
}

tResultCode getInformation(tPhotoshopInfo* info) {
  const tResultCode result = info->isResourceForkDocument ? describeForkDocument(info) : describeDataForkDocument(info);
  if (result != kcomSuccess) return result;
  // Checked before the category is chosen, because the default there would take an unknown mode
  // for colour.
  if (info->colorMode > kpsdModeLab) return kcomFailure;
  info->colorModeCategory = colorModeCategory(info->colorMode, info->channels);
  return kcomSuccess;
}

// The handle is cleared after it is freed, so a second call does nothing more.
void closePhotoshopInfo(tPhotoshopInfo* info) {
  if (info->imageResources) ommDisposeHdl(info->imageResources);
  info->imageResources = nullptr;
  info->imageResourcesLength = 0;
  info->stream = nullptr;
  info->asset = nullptr;
}
