// The metafile headers (MetafileHeaders.h).

#include "MetafileHeaders.h"

#include <algorithm>
#include <string>

#include "StreamBytes.h"

namespace {

// Sizes and ends are in bytes from the start of the file. The plain header's 18 bytes are the 9
// words that its own size field must state.
constexpr u64 kPlainHeaderSize = 18;
constexpr u64 kEnhHeaderSize = 88;
// The optional parts follow the 88 basic bytes: three 32-bit fields end at 100, and two more end
// at 108.
constexpr u64 kEnhPixelFormatEnd = 100;
constexpr u64 kEnhMicrometresEnd = 108;
constexpr u64 kPlaceableHeaderSize = 22;
constexpr u16 kPlainHeaderWords = 9;
// The header record's type, and where the signature lies in it.
constexpr u32 kEnhHeaderRecordType = 1;
// The type and header size take 8 bytes and the two rectangles 16 each, which gives 40.
constexpr u64 kEnhSignatureOffset = 40;

}  // namespace

// Takes 16 bytes from the reader's position. The casts bring back the sign: 0xFFFFFFFF becomes -1.
tLRect readLRect(CByteReader* bytes) {
  tLRect rect;
  rect.left = int32(bytes->readLE32());
  rect.top = int32(bytes->readLE32());
  rect.right = int32(bytes->readLE32());
  rect.bottom = int32(bytes->readLE32());
  return rect;
}

tLSize readLSize(CByteReader* bytes) {
  tLSize size;
  size.width = int32(bytes->readLE32());
  size.height = int32(bytes->readLE32());
  return size;
}

// Returns 0 with *header untouched when fewer than 88 bytes exist or the read fails. The type and
// signature are handed over as read, for the caller to judge.
int readEnhMetafileHeader(IDataStream* stream, tEnhMetaHeader* header) {
  const u64 size = streamSizeOf(stream);
  std::string head;
  if (size < kEnhHeaderSize || !readStreamRange(stream, size, 0, std::min(size, kEnhMicrometresEnd), &head)) {
    return 0;
  }
  CByteReader bytes(head.data(), head.size());
  *header = tEnhMetaHeader();
  header->recordType = bytes.readLE32();
  header->headerSize = bytes.readLE32();
  header->bounds = readLRect(&bytes);
  header->frame = readLRect(&bytes);
  header->signature = bytes.readLE32();
  header->version = bytes.readLE32();
  header->fileSize = bytes.readLE32();
  header->recordCount = bytes.readLE32();
  header->handleCount = bytes.readLE16();
  header->reserved = bytes.readLE16();
  header->descriptionLength = bytes.readLE32();
  header->descriptionOffset = bytes.readLE32();
  header->paletteEntries = bytes.readLE32();
  header->device = readLSize(&bytes);
  header->millimetres = readLSize(&bytes);
  // Both the file and the header's stated size must reach this far. With a stated size of 88, the
  // bytes from 88 on belong to what follows the header, and these fields keep their defaults.
  if (size >= kEnhPixelFormatEnd && header->headerSize >= kEnhPixelFormatEnd) {
    header->pixelFormatSize = bytes.readLE32();
    header->pixelFormatOffset = bytes.readLE32();
    header->openGL = bytes.readLE32();
  }
  // Reaching 108 implies that the fields up to 100 were read above, so the reader already stands
  // at the right place.
  if (size >= kEnhMicrometresEnd && header->headerSize >= kEnhMicrometresEnd) {
    header->micrometres = readLSize(&bytes);
  } else {
    // In 64 bits: a millimetre size from the file may not fit 1000 times.
    header->micrometres.width = int32(int64(header->millimetres.width) * 1000);
    header->micrometres.height = int32(int64(header->millimetres.height) * 1000);
  }
  return bytes.ok();
}

// Fills the fields in file order; the key and checksum are passed on without being compared. A
// stream under 22 bytes returns 0 and leaves *header as it was.
int readPlaceableMetafileHeader(IDataStream* stream, tPlaceableMetaHeader* header) {
  const u64 size = streamSizeOf(stream);
  std::string head;
  if (size < kPlaceableHeaderSize || !readStreamRange(stream, size, 0, kPlaceableHeaderSize, &head)) return 0;
  CByteReader bytes(head.data(), head.size());
  header->key = bytes.readLE32();
  header->handle = bytes.readLE16();
  // Coordinates are signed 16-bit values: 0xFFF6 is -10.
  header->left = int16_t(bytes.readLE16());
  header->top = int16_t(bytes.readLE16());
  header->right = int16_t(bytes.readLE16());
  header->bottom = int16_t(bytes.readLE16());
  header->unitsPerInch = bytes.readLE16();
  header->reserved = bytes.readLE32();
  header->checksum = bytes.readLE16();
  return bytes.ok();
}

int isWMFStream(IDataStream* stream) {
  const u64 size = streamSizeOf(stream);
  std::string head;
  if (size < kPlainHeaderSize || !readStreamRange(stream, size, 0, kPlainHeaderSize, &head)) return 0;
  CByteReader bytes(head.data(), head.size());
  const u16 type = bytes.readLE16();
  const u16 headerWords = bytes.readLE16();
  bytes.skip(2);  // version
  const u64 fileWords = bytes.readLE32();
  // The header counts the file in 16-bit words, so a file of 1,000 bytes must state 500. The
  // product is taken in 64 bits and cannot wrap.
  return bytes.ok() && type <= 1 && headerWords == kPlainHeaderWords && fileWords * 2 == size;
}

// Looks only at the leading bytes and does not compare lengths as isWMFStream does, so a truncated
// metafile is still recognised. The stream must not be null, and its position is moved.
bool beginsAsMetafile(IDataStream* stream, bool enhanced) {
  u8 head[kEnhSignatureOffset + 4];
  const u64 count = enhanced ? sizeof head : kPlainHeaderSize;
  if (stream->setPos(0) != kcomSuccess || stream->read(head, count) != kcomSuccess) return false;
  CByteReader bytes(head, count);
  if (enhanced) {
    const u32 type = bytes.readLE32();
    bytes.seek(kEnhSignatureOffset);
    // The signature is read at the position just sought, and ok() comes last so that it covers
    // every read before it.
    return type == kEnhHeaderRecordType && bytes.readLE32() == kEnhMetafileSignature && bytes.ok();
  }
  const u16 type = bytes.readLE16();
  return type <= 1 && bytes.readLE16() == kPlainHeaderWords && bytes.ok();
}
