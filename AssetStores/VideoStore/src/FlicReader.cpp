// The FLIC reader (FlicReader.h), through the bounded reader over the
// header's bytes.

#include "FlicReader.h"

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "DataReading.h"

namespace {

constexpr u16 kFliMagic = 0xAF11;
constexpr u16 kFlcMagic = 0xAF12;

struct tFlicHeader {
  u32 fileSize;
  u16 frames, width, height;
  u32 speed;
  u16 aspectX, aspectY;
};

// The header at the stream's start, when it fits the stream.
bool readHeader(IDataStream* stream, tFlicHeader* header) {
  u8 bytes[CFlicReader::kHeaderSize];
  u64 size = 0;
  // The getSize answer comes first, so a stream shorter than the 128 bytes is refused before
  // anything is read from it.
  if (!stream || stream->getSize(&size) != kcomSuccess || size < CFlicReader::kHeaderSize ||
      stream->setPos(0) != kcomSuccess || !CDataReading::moveAndRead8(stream, 0, bytes, sizeof bytes)) {
    return false;
  }
  CByteReader reader(bytes, sizeof bytes);
  header->fileSize = reader.readLE32();
  const u16 magic = reader.readLE16();
  header->frames = reader.readLE16();
  header->width = reader.readLE16();
  header->height = reader.readLE16();
  // Twelve bytes have been read so far (4 + 4 x 2). This seek and the one to 38 pass header bytes
  // that are not needed here.
  reader.seek(16);
  header->speed = reader.readLE32();
  reader.seek(38);
  header->aspectX = reader.readLE16();
  header->aspectY = reader.readLE16();
  // The magic is only two bytes, so the size field must also match: a file cut short or with bytes
  // appended is not accepted.
  return reader.ok() && (magic == kFliMagic || magic == kFlcMagic) && header->fileSize == size;
}

// A null access gives an empty pointer, which readHeader answers with failure, so callers need no
// check of their own.
CInterfacePtr<IDataStream> streamOf(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream;
  if (access) access->getDataStream(0, &stream);
  return stream;
}

template <class Value>
void fillUnset(Value* out, Value value) {
  // A null output is skipped, and a header value of 0 leaves the output at 0.
  if (out && *out == 0) *out = value;
}

}  // namespace

int CFlicReader::isFlic(IDataStream* stream) {
  tFlicHeader header;
  return readHeader(stream, &header);
}

int CFlicReader::isFlic(IAssetAccess* access) { return isFlic(streamOf(access)); }

int CFlicReader::getFlicMetadata(IAssetAccess* access, u32* width, u32* height, u16* aspectX, u16* aspectY,
                                 double* duration, double* frameRate, u32* bitRate) {
  tFlicHeader header;
  if (!readHeader(streamOf(access), &header)) return 0;
  fillUnset<u32>(width, header.width);
  fillUnset<u32>(height, header.height);
  fillUnset<u16>(aspectX, header.aspectX);
  fillUnset<u16>(aspectY, header.aspectY);
  // A speed or frame count of 0 would divide by zero: those values then
  // stay unknown.
  if (header.speed == 0 || header.frames == 0) return 1;
  // The speed counts milliseconds per frame: 100 frames at 40 give 4 seconds and 25 frames per
  // second.
  if (duration && !(*duration > 0)) *duration = double(header.frames) / 1000 * header.speed;
  if (frameRate && !(*frameRate > 0)) *frameRate = 1000.0 / header.speed;
  // Bits per millisecond equal kilobits per second: 1,000,000 bytes over 100 frames at speed 40
  // give 10,000 x 8 / 40 = 2000.
  fillUnset<u32>(bitRate, u32(double(header.fileSize) / header.frames * 8 / header.speed));
  return 1;
}
