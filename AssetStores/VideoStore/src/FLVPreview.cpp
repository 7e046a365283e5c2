// The preview half of the FLV reader (FLVReader.h): the key-frame search,
// the Sorenson frames through the MPEG reader's decoder, and the Screen
// Video decoder. A Screen Video frame (after the frame-type byte, most
// significant first): 4 bits block width code b (blocks (b + 1) x 16
// pixels wide), 12 bits image width, 4 bits block height code, 12 bits
// image height, then per block a 16-bit size and that many bytes of a zlib
// stream (size 0: unchanged). Blocks run row by row from the bottom row,
// left to right; the right column and top row are cut to the image. A
// block's pixels run in rows from its bottom up, blue, green, red.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "CByteReader.h"
#include "DataReading.h"
#include "FLVReader.h"
#include "MPEGReader.h"
#include "VideoPixmap.h"
#include "VideoReader.h"

namespace {

constexpr u32 kTagHeader = 11;
constexpr u32 kTagTrailer = 4;
constexpr u32 kKeyFrame = 1;
// The largest block, 256 x 256 pixels of three bytes, and the most
// compressed bytes its 16-bit size can announce.
constexpr u32 kMaxBlockPixels = 256 * 256 * 3;
constexpr u32 kMaxBlockData = 0xFFFF;

struct tScreenHeader {
  u32 raw;
  u32 blockWidth, width, blockHeight, height;
  u32 columns() const { return (width + blockWidth - 1) / blockWidth; }
  u32 rows() const { return (height + blockHeight - 1) / blockHeight; }
};

bool readAt(IDataStream* stream, u64 position, u8* bytes, u32 count) {
  return stream->setPos(position) == kcomSuccess && CDataReading::moveAndRead8(stream, 0, bytes, count);
}

// The frame header at the stream position; a picture of no pixels is none.
bool readScreenHeader(IDataStream* stream, tScreenHeader* header) {
  u8 bytes[4];
  if (!CDataReading::moveAndRead8(stream, 0, bytes, sizeof bytes)) return false;
  CByteReader reader(bytes, sizeof bytes);
  header->raw = reader.readBE32();
  header->blockWidth = ((header->raw >> 28) + 1) * 16;
  header->width = (header->raw >> 16) & 0xFFF;
  header->blockHeight = (((header->raw >> 12) & 0xF) + 1) * 16;
  header->height = header->raw & 0xFFF;
  return header->width != 0 && header->height != 0;
}

// One block's pixels (rows from the bottom, blue, green, red) into the
// picture (rows from the top, red, green, blue).
void copyBlock(const u8* pixels, u32 left, u32 bottom, u32 width, u32 height, u32 imageWidth, u32 imageHeight,
               u8* image) {
  for (u32 row = 0; row < height; ++row) {
    u8* out = image + (u64(imageHeight - 1 - (bottom + row)) * imageWidth + left) * 3;
    const u8* in = pixels + u64(row) * width * 3;
    for (u32 x = 0; x < width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
}

}  // namespace

int CFLVReader::getPreview(IAssetAccess* access, double frameRate, u32 seconds, IPixmap** out) {
  CInterfacePtr<IDataStream> stream;
  if (!access || access->getDataStream(0, &stream) != kcomSuccess || !stream) return 0;
  CFLVReader reader(stream);
  return reader.getPreview(out, frameRate, seconds);
}

int CFLVReader::getPreview(IPixmap** out, double frameRate, u32 seconds) {
  if (!out) return 0;
  const double step = frameRate > 0 ? 1 / frameRate : 0;
  double time = -step, keyTime = -std::numeric_limits<double>::infinity();
  u32 codec = 0;
  u64 position = 0, keyPosition = 0;
  if (m_stream && checkHeader(m_stream, m_size, nullptr, &position) &&
      findVideoID(step, seconds, &position, &time, &keyTime, &codec, &keyPosition)) {
    if (codec == kCodecSorenson) {
      CMPEGReader decoder(m_stream);
      if (decoder.readSorensonH263Frame(keyPosition, out)) return 1;
    } else if (codec == kCodecScreenVideo && m_stream->setPos(keyPosition) == kcomSuccess &&
               readScreenVideoFrame(out, seconds, step, keyTime)) {
      return 1;
    }
  }
  return CVideoReader::getEmptyPreview(out, m_width, m_height);
}

int CFLVReader::findVideoID(double step, double target, u64* position, double* time, double* keyTime, u32* codec,
                            u64* keyPosition) {
  int found = 0;
  tFLVTag tag{};
  for (; *position < m_size && readTag(m_stream, *position, m_size, &tag); *position = tag.next) {
    if (tag.type != kTagVideo) continue;
    *time += step;
    // The previous key frame is nearer the target than this frame.
    if (*time - target > target - *keyTime) break;
    u8 first = 0;
    if (tag.dataSize == 0 || !readAt(m_stream, tag.dataStart, &first, 1)) break;
    *codec = first & 0x0F;
    const bool key = (first >> 4) == kKeyFrame;
    if (key) {
      *keyTime = *time;
      *keyPosition = tag.dataStart + 1;
      found = 1;
    }
    if ((key || *codec == kCodecScreenVideo) && target <= *time + step) break;
  }
  return found;
}

int CFLVReader::readScreenVideoFrame(IPixmap** out, double target, double step, double time) {
  tScreenHeader key{};
  u64 position = 0;
  if (m_stream->getPos(&position) != kcomSuccess || position == 0 || !readScreenHeader(m_stream, &key)) return 0;
  m_width = key.width;
  m_height = key.height;
  const CInterfacePtr<ICodec> codec = CVideoReader::newZlibCodec();
  m_image.assign(u64(key.width) * key.height * 3, 0);
  if (!codec || !decodeCurrentScreenVideoFrame(m_stream, codec, key.width, key.height, key.blockWidth,
                                               key.blockHeight, key.columns() * key.rows(), &m_image)) {
    return 0;
  }
  // `position` stands at the frame-type byte of the frame being decoded.
  for (--position; !(target <= time + step);) {
    int found = 0, endReached = 0;
    if (!findScreenVideoFrame(m_stream, m_size, 1, &position, nullptr, &found, &endReached)) return 0;
    if (endReached) break;
    time += step;
    position += kTagHeader;
    tScreenHeader next{};
    if (m_stream->setPos(position + 1) != kcomSuccess || !readScreenHeader(m_stream, &next) ||
        next.raw != key.raw ||
        !decodeCurrentScreenVideoFrame(m_stream, codec, key.width, key.height, key.blockWidth, key.blockHeight,
                                       key.columns() * key.rows(), &m_image)) {
      return 0;
    }
  }
  return CVideoPixmap::newRGB(key.width, key.height, m_image.data(), out);
}

int CFLVReader::decodeScreenVideoFrame(IDataStream* stream, u64 size, u32 frames, u64* position,
                                       std::vector<u8>* image, int* isKeyFrame, int* endReached) {
  int ended = endReached ? *endReached : 0;
  const CInterfacePtr<ICodec> codec = CVideoReader::newZlibCodec();
  if (!stream || !position || !image || !codec) return 0;
  for (u32 frame = 0; frame < frames && !ended; ++frame) {
    u8 first = 0;
    tScreenHeader header{};
    if (!readAt(stream, *position, &first, 1) || !readScreenHeader(stream, &header)) return 0;
    if (isKeyFrame) *isKeyFrame = (first >> 4) == kKeyFrame;
    if (image->empty()) {
      m_width = header.width;
      m_height = header.height;
      image->assign(u64(header.width) * header.height * 3, 0);
    }
    int found = 0;
    if (header.width != m_width || header.height != m_height ||
        !decodeCurrentScreenVideoFrame(stream, codec, header.width, header.height, header.blockWidth,
                                       header.blockHeight, header.columns() * header.rows(), image) ||
        !findScreenVideoFrame(stream, size, 1, position, nullptr, &found, &ended)) {
      return 0;
    }
    if (found) *position += kTagHeader;
  }
  if (endReached) *endReached = ended;
  return 1;
}

int CFLVReader::decodeCurrentScreenVideoFrame(IDataStream* stream, ICodec* codec, u32 width, u32 height,
                                              u32 blockWidth, u32 blockHeight, u32 blocks,
                                              std::vector<u8>* image) {
  if (!stream || !codec || !image || width == 0 || height == 0 || blockWidth == 0 || blockHeight == 0 ||
      blockWidth * blockHeight * 3 > kMaxBlockPixels || image->size() != u64(width) * height * 3) {
    return 0;
  }
  const u32 columns = (width + blockWidth - 1) / blockWidth;
  if (blocks != columns * ((height + blockHeight - 1) / blockHeight)) return 0;
  std::vector<u8> compressed(kMaxBlockData), pixels(kMaxBlockPixels);
  for (u32 block = 0; block < blocks; ++block) {
    const u32 left = block % columns * blockWidth, bottom = block / columns * blockHeight;
    const u32 w = std::min(blockWidth, width - left), h = std::min(blockHeight, height - bottom);
    u16 size = 0;
    if (!CDataReading::moveReadAndSwap16(stream, 0, &size, 1)) return 0;
    if (size == 0) continue;
    if (!CDataReading::moveAndRead8(stream, 0, compressed.data(), size)) return 0;
    unsigned consumed = size, produced = unsigned(pixels.size());
    const u32 wanted = w * h * 3;
    const bool decoded = codec->decode(compressed.data(), &consumed, pixels.data(), &produced) == kcomSuccess ||
                         produced == wanted;
    if (!decoded || produced < wanted) return 0;
    copyBlock(pixels.data(), left, bottom, w, h, width, height, image->data());
  }
  return 1;
}

int CFLVReader::findScreenVideoFrame(IDataStream* stream, u64 size, int atData, u64* position, int* isKeyFrame,
                                     int* found, int* endReached) {
  tFLVTag tag{};
  if (!stream || !position || (atData && *position < kTagHeader)) return 0;
  const u64 start = atData ? *position - kTagHeader : *position;
  if (!readTag(stream, start, size, &tag)) return 0;
  if (isKeyFrame) {
    u8 first = 0;
    if (tag.dataSize == 0 || !readAt(stream, tag.dataStart, &first, 1)) return 0;
    *isKeyFrame = (first >> 4) == kKeyFrame;
  }
  for (u64 at = tag.next;; at = tag.next) {
    if (at >= size || size - at <= kTagTrailer) {
      if (endReached) *endReached = 1;
      *position = at;
      return 1;
    }
    if (!readTag(stream, at, size, &tag)) {
      // A tag reaching past the file ends the walk at its last byte.
      if (endReached) *endReached = 1;
      *position = size - 1;
      return 1;
    }
    if (tag.type == kTagVideo) {
      if (found) *found = 1;
      *position = at;
      return 1;
    }
  }
}
