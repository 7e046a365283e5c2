// The SMV reader (SMVReader.h). The sound part's format and chunk headers
// and the video header are read whole and decoded through the bounded
// reader; a preview decodes one block's JPEG image.

#include "SMVReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "DataReading.h"
#include "VideoPixmap.h"
#include "jpegUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
// "RIFF", its size, "WAVE" and a "fmt " chunk of 20 bytes.
constexpr u32 kWaveStartSize = 40;
constexpr u32 kWaveFormatSize = 20;
// The last field decoded starts at offset 36 and takes 3 bytes, so 39 bytes cover them all.
constexpr u32 kVideoHeaderSize = 39;
// The length counts units of 3 bytes: 12 puts the data 12 x 3 + 6 = 42 bytes after the header's
// start, behind the 39 bytes read.
constexpr u32 kShortestHeaderLength = 12;
constexpr char kVideoSignature[] = "SMV002000";
constexpr u32 kColourBits = 24;

// Compares without the terminating zero; `bytes` must hold at least as many bytes as the text has
// characters.
bool hasText(const u8* bytes, const char* text) { return std::memcmp(bytes, text, std::strlen(text)) == 0; }

// The low byte is read in a statement of its own because the order in which operands of | are
// evaluated is not fixed. Bytes 40 01 00 (hex) give 0x40 | 0x0001 << 8 = 320.
u32 readLE24(CByteReader* reader) {
  const u32 low = reader->readU8();
  return low | u32(reader->readLE16()) << 8;
}

// Saturates, since converting a double beyond the range of u32 is undefined. A byte rate of
// 0x20000000 times 8 is 2^32 and comes out as 0xFFFFFFFF.
u32 clampedBits(double value) { return value >= 4294967295.0 ? 0xFFFFFFFFu : u32(value); }

// Stays zero for a file without a sound part; getSMVInfo takes a bit rate of 0 as "no sound" when
// it shares out the total.
struct tSound {
  u16 channels = 0;
  u32 sampleRate = 0;
  u32 bitRate = 0;
};

// The sound part from the stream's start, which then stands after its
// "data" chunk.
bool readSound(IDataStream* stream, tSound* sound) {
  u8 bytes[kWaveStartSize];
  if (stream->setPos(0) != kcomSuccess || !CDataReading::moveAndRead8(stream, 0, bytes, sizeof bytes) ||
      !hasText(bytes + 8, "WAVE") || !hasText(bytes + 12, "fmt ")) {
    return false;
  }
  CByteReader reader(bytes, sizeof bytes);
  reader.seek(16);
  // Only with exactly 20 bytes do the 40 bytes read (12 + 8 + 20) end where the next chunk header
  // begins, which the walk below relies on.
  if (reader.readLE32() != kWaveFormatSize) return false;
  reader.skip(2);  // format tag
  sound->channels = reader.readLE16();
  sound->sampleRate = reader.readLE32();
  sound->bitRate = clampedBits(double(reader.readLE32()) * 8);
  // Every chunk read moves the stream on by at least its 8 bytes, so the
  // walk ends at the file's end at the latest.
  for (;;) {
    u8 chunk[8];
    if (!CDataReading::moveAndRead8(stream, 0, chunk, sizeof chunk)) return false;
    CByteReader header(chunk + 4, 4);
    // The payload is skipped before the name is tested, so that on success the stream stands
    // behind the "data" payload, where the video header is expected.
    if (stream->movePos(header.readLE32()) != kcomSuccess) return false;
    if (hasText(chunk, "data")) return true;
  }
}

// The frame's block: at most the block size, and no further than the file.
bool readBlock(IDataStream* stream, const tSMVJPEGInfo& info, u64 block, std::vector<u8>* bytes) {
  u64 size = 0;
  const u64 offset = info.dataStart + block * info.blockSize;
  if (stream->getSize(&size) != kcomSuccess || offset >= size) return false;
  try {
    // The last block may be cut short, as jpegLayout forgives up to 3 missing bytes. With data
    // from 100, blocks of 1000 and a file of 1097 bytes, block 0 is read as 997 bytes.
    bytes->resize(size_t(std::min<u64>(info.blockSize, size - offset)));
  } catch (const std::bad_alloc&) {
    return uerNoError(kOutOfMemory);
  }
  return stream->setPos(offset) == kcomSuccess &&
         CDataReading::moveAndRead8(stream, 0, bytes->data(), u32(bytes->size()));
}

}  // namespace

int CSMVReader::isSMV(IDataStream* stream) {
  u8 bytes[12], signature[4];
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess ||
      !CDataReading::moveAndRead8(stream, 0, bytes, sizeof bytes) || !hasText(bytes, "RIFF") ||
      !hasText(bytes + 8, "WAVE")) {
    return 0;
  }
  CByteReader reader(bytes + 4, 4);
  // Held in 64 bits so that adding 12 cannot wrap. The RIFF size leaves out its own 8 bytes, hence
  // the signature at 8 + size and its 4 bytes ending at size + 12.
  const u64 riffSize = reader.readLE32();
  return size > riffSize + 12 && stream->setPos(8 + riffSize) == kcomSuccess &&
         CDataReading::moveAndRead8(stream, 0, signature, sizeof signature) && hasText(signature, "SMV0");
}

int CSMVReader::isSMV(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream;
  return access && access->getDataStream(0, &stream) == kcomSuccess && isSMV(stream);
}

int CSMVReader::getSMVInfo(IAssetAccess* access, double* duration, double* frameRate, u32* width, u32* height,
                           u32* bitRate, u32* videoBitRate, u32* audioBitRate, u16* channels, u32* sampleRate,
                           tSMVJPEGInfo* info) {
  CInterfacePtr<IDataStream> stream;
  u8 start[4];
  u64 size = 0;
  if (!access || access->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size > kLargestFile || stream->setPos(0) != kcomSuccess ||
      !CDataReading::moveAndRead8(stream, 0, start, sizeof start)) {
    return 0;
  }
  tSound sound;
  if (hasText(start, "RIFF")) {
    if (!readSound(stream, &sound)) return 0;
    if (channels) *channels = sound.channels;
    if (sampleRate) *sampleRate = sound.sampleRate;
    if (audioBitRate) *audioBitRate = sound.bitRate;
  } else if (stream->setPos(0) != kcomSuccess) {
    return 0;
  }
  // On both paths the stream now stands at the video header: behind the sound part, or back at 0
  // after the four bytes tested. readVideoHeader reads from the current position.
  tSMVVideoHeader header;
  tSMVJPEGInfo layout;
  if (!readVideoHeader(stream, &header) || !jpegLayout(header, size, &layout)) return 0;
  const u64 frames = layout.frames;
  if (frameRate) *frameRate = header.frameRate;
  if (width) *width = header.width;
  if (height) *height = header.height;
  // Without frames or a frame rate, the duration and these bit rates keep the caller's values and
  // the call still succeeds. Otherwise 1,000,000 bytes with 200 frames at 10 per second last 20 s,
  // a total of 400,000 bits per second; sound at 128,000 leaves 272,000 for video.
  if (header.frameRate != 0 && frames != 0) {
    const double length = double(frames) / header.frameRate;
    const u32 total = clampedBits(double(size) / length * 8);
    if (duration) *duration = length;
    if (sound.bitRate == 0 && videoBitRate) *videoBitRate = total;
    if (sound.bitRate != 0 && bitRate) *bitRate = total;
    // The comparison keeps the unsigned difference from wrapping when the sound claims more than
    // the whole file's rate.
    if (sound.bitRate != 0 && videoBitRate) *videoBitRate = total > sound.bitRate ? total - sound.bitRate : 0;
  }
  if (info) *info = layout;
  return 1;
}

int CSMVReader::readVideoHeader(IDataStream* stream, tSMVVideoHeader* header) {
  u8 bytes[kVideoHeaderSize];
  u64 start = 0;
  if (!stream || stream->getPos(&start) != kcomSuccess || !CDataReading::moveAndRead8(stream, 0, bytes, sizeof bytes) ||
      !hasText(bytes, kVideoSignature)) {
    return 0;
  }
  CByteReader reader(bytes, sizeof bytes);
  reader.seek(9);
  header->width = readLE24(&reader);
  header->height = readLE24(&reader);
  const u32 headerLength = readLE24(&reader);
  reader.seek(21);
  header->blockSize = readLE24(&reader);
  header->frameRate = readLE24(&reader);
  header->frames = readLE24(&reader);
  reader.seek(36);
  header->framesPerBlock = readLE24(&reader);
  // The header's position was taken before reading, which makes this an offset from the file's
  // start even behind a sound part.
  header->dataStart = start + u64(headerLength) * 3 + 6;
  // The fields are already stored here, so the header may be filled in although the answer is 0.
  return reader.ok() && headerLength >= kShortestHeaderLength;
}

// Divides before multiplying, so an incomplete block adds no frames: 100,000 bytes with data from
// 42, blocks of 4096 and 3 frames each give 99,961 div 4096 = 24 blocks, 72 frames.
int CSMVReader::jpegLayout(const tSMVVideoHeader& header, u64 fileSize, tSMVJPEGInfo* info) {
  if (header.blockSize == 0 || header.dataStart > fileSize || fileSize > kLargestFile) return 0;
  // The file's size is checked above, so the subtraction neither goes
  // below 0 nor needs more than 32 bits; the product might.
  const u64 frames = (fileSize - header.dataStart + 3) / header.blockSize * header.framesPerBlock;
  if (frames > 0xFFFFFFFFu) return 0;
  *info = tSMVJPEGInfo{header.dataStart, header.blockSize, u32(frames), header.framesPerBlock};
  return 1;
}

int CSMVReader::getSMVPreview(IAssetAccess* access, IPixmap** out, double frameRate, u32 width, u32 height,
                              tSMVJPEGInfo info, u32 seconds) {
  CInterfacePtr<IDataStream> stream;
  if (!out || info.frames == 0 || !access || access->getDataStream(0, &stream) != kcomSuccess || !stream) return 0;
  // 3 seconds at 12.5 frames per second ask for frame 37. A negative or NaN product fails the test
  // below and becomes 0; the cap of 1.8e19 stays under 2^64, so the conversion is defined.
  const double wanted = std::trunc(double(seconds) * frameRate);
  std::vector<u8> rgb;
  return readFrame(stream, width, height, info, wanted > 0 ? u64(std::min(wanted, 1.8e19)) : 0, &rgb) &&
         CVideoPixmap::newRGB(width, height, rgb.data(), out);
}

int CSMVReader::readFrame(IDataStream* stream, u32 width, u32 height, const tSMVJPEGInfo& info, u64 index,
                          std::vector<u8>* rgb) {
  if (!stream || !rgb || width == 0 || height == 0 || info.frames == 0 || info.blockSize == 0 ||
      info.framesPerBlock == 0) {
    return 0;
  }
  // With 3 frames per block, frame 10 is slice 1 of block 3. The count was checked against 0
  // above, so subtracting 1 cannot wrap.
  const u64 frame = std::min<u64>(index, info.frames - 1);
  std::vector<u8> block;
  u32 imageWidth = 0, imageHeight = 0, bits = 0;
  const u64 rows = u64(height) * info.framesPerBlock;
  // The image's size is checked before decoding, so that a few bytes of
  // JPEG cannot make the decoder allocate more than the frames they should
  // hold, nor more than kLargestBlockImage.
  if (rows * width * 3 > CSMVReader::kLargestBlockImage ||
      !readBlock(stream, info, frame / info.framesPerBlock, &block) ||
      !jpegGetInfoBuffer(block.data(), u32(block.size()), &imageWidth, &imageHeight, &bits, nullptr, nullptr) ||
      imageWidth != width || imageHeight != rows || bits != kColourBits) {
    return 0;
  }
  CPixelMap image;
  // The decoded size is compared as well: rows must carry no padding, because the slice below is
  // copied as one continuous run.
  if (!image.newPixelMapFromJPEG(block.data(), u32(block.size()), upmAlignByte, 0, 0) ||
      image.bitsPerPixel != kColourBits || u64(image.rowBytes) * image.height != rows * width * 3) {
    return 0;
  }
  const u64 frameBytes = u64(width) * height * 3;
  const u8* const pixels = image.lockPixels();
  // Failure is noted rather than returned, so that the pixels are unlocked on both paths.
  bool copied = true;
  try {
    // At 320 x 240 a frame takes 230,400 bytes; slice 1 covers bytes 230,400 up to 460,800.
    rgb->assign(pixels + frame % info.framesPerBlock * frameBytes, pixels + (frame % info.framesPerBlock + 1) * frameBytes);
  } catch (const std::bad_alloc&) {
    copied = uerNoError(kOutOfMemory);
  }
  image.unlockPixels();
  return copied;
}
