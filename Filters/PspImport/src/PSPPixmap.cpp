// Decoding one image of a Paint Shop Pro file (PSPPixmap.h).

#include "PSPPixmap.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <string>

#include "CByteReader.h"
#include "CPixelMap.h"
#include "StreamBytes.h"
#include "jpegUtils.h"
#include "uerErrors.h"

namespace {

// Turns the located data of one image into rows held in memory, then copies rectangles out of
// them. createPixmap builds the object, initialize picks the pixel kind and channel count, and
// either decodeJpeg or decodeChannels fills m_pixels and the size. readPixels relies on all of
// these, so an object whose decoding fails is released before a caller sees it.
constexpr int kErrorNoMemory = 1000;

// The most output one compressed byte can give: none copies, run-length
// pairs repeat a byte 127 times, deflate blocks reach about 1032 to 1.
u64 expansionLimitOf(u16 compression) {
  // The run-length figure is 127 output bytes from a two-byte pair, 63.5 for each byte, rounded
  // up. An unknown code gives 0, so decodeChannels refuses such an image before allocating.
  switch (compression) {
    case kPSPCompressionNone:
      return 1;
    case kPSPCompressionRLE:
      return 64;
    case kPSPCompressionLZ77:
      return 1032;
    default:
      return 0;
  }
}

// The stored bytes of one row of a channel: 1- and 4-bit rows are padded
// to four bytes, others hold a byte per pixel.
u64 storedRowBytes(u32 width, u16 bitDepth) {
  // Adding 31 before dividing rounds the bits up to whole 32-bit words: 13 pixels of 4 bits are 52
  // bits, (52 + 31) / 32 = 2 words, 8 bytes.
  if (bitDepth == 1 || bitDepth == 4) return (u64(width) * bitDepth + 31) / 32 * 4;
  return width;
}

// Whether the channel's compressed bytes decode to exactly `outSize` bytes.
bool decodeChannel(const std::string& data, u16 compression, u8* out, u64 outSize) {
  switch (compression) {
    case kPSPCompressionNone:
      if (data.size() < outSize) return false;
      std::copy_n(data.data(), outSize, out);
      return true;
    case kPSPCompressionRLE:
      return decodePSPRunLength(reinterpret_cast<const u8*>(data.data()), data.size(), out, outSize);
    case kPSPCompressionLZ77: {
      // zlib takes the room in `out` through `length` and returns the bytes written there. Data
      // that would give more fail in uncompress; data that give fewer are caught by the
      // comparison.
      uLongf length = uLongf(outSize);
      return uncompress(out, &length, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size())) == Z_OK &&
             length == outSize;
    }
    default:
      return false;
  }
}

// Value x of a row of `bitDepth`-bit samples.
u8 sampleAt(const u8* row, u32 x, u16 bitDepth) {
  // Bit 7 is the leftmost pixel: at 1 bit, x = 10 lies in byte 1, shifted right by 7 - 2 = 5. At 4
  // bits an even x takes the high half of its byte.
  switch (bitDepth) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
      return row[x];
  }
}

}  // namespace

bool decodePSPRunLength(const u8* data, u64 size, u8* out, u64 outSize) {
  // The bytes 131, 7, 2, 9, 8 give 7 7 7 9 8: 131 - 128 = 3 repeats, then two bytes copied. Each
  // count is checked before it is written, so `written` stays within outSize and the subtraction
  // cannot wrap.
  CByteReader reader(data, size);
  u64 written = 0;
  while (!reader.atEnd()) {
    const u8 control = reader.readU8();
    if (control > 128) {
      const u64 count = control - 128u;
      const u8 value = reader.readU8();
      if (reader.failed() || count > outSize - written) return false;
      std::fill_n(out + written, count, value);
      written += count;
    } else {
      const u64 count = control == 0 ? 1 : control;
      if (count > outSize - written) return false;
      const u8* bytes = reader.readBytes(count);
      if (!bytes) return false;
      std::copy_n(bytes, count, out + written);
      written += count;
    }
  }
  return written == outSize;
}

bool CPSPPixmap::createPixmap(IDataStream* stream, const tPSPImageData& image, tPSPSlot slot, IPixmap** pixmap) {
  *pixmap = nullptr;
  CPSPPixmap* object = new (std::nothrow) CPSPPixmap;
  if (!object) {
    uerNoError(kErrorNoMemory);
    return false;
  }
  bool decoded = false;
  try {
    decoded = object->initialize(stream, image, slot);
  } catch (const std::bad_alloc&) {
    uerNoError(kErrorNoMemory);
    object->ExternalRelease();
    return false;
  }
  if (!decoded) {
    uerNoError(kErrorPixmapNotReady);
    object->ExternalRelease();
    return false;
  }
  // The query takes the caller's reference and the release drops the one held since construction;
  // the other order would destroy the object first.
  object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap));
  object->ExternalRelease();
  return true;
}

bool CPSPPixmap::initialize(IDataStream* stream, const tPSPImageData& image, tPSPSlot slot) {
  if (!image.present || image.damaged) return false;
  unsigned channels = 1;
  if (image.greyscale) {
    m_kind = tPixelKind::kGrey;
    m_bytesPerPixel = 1;
  } else if (image.bitDepth == 24) {
    m_kind = tPixelKind::kRGB;
    m_bytesPerPixel = 3;
    channels = 3;
  } else if (image.bitDepth >= 1 && image.bitDepth <= 8) {
    if (image.palette.count == 0) return false;
    m_kind = tPixelKind::kIndexed;
    m_bytesPerPixel = 1;
    // All 256 entries exist, so readPixels can look up any stored byte without a check. A 4-bit
    // image takes at most 16 palette entries, whose blue, green, red order is reversed here.
    m_colorTable.assign(256 * 3, 0);
    for (u32 i = 0; i < std::min<u32>(image.palette.count, 1u << image.bitDepth); ++i) {
      const u8* entry = &image.palette.entries[size_t(i) * 4];
      m_colorTable[i * 3] = entry[2];
      m_colorTable[i * 3 + 1] = entry[1];
      m_colorTable[i * 3 + 2] = entry[0];
    }
  } else {
    return false;
  }
  m_invertGrey = slot == kPSPCompositeSlot;
  const bool decoded = image.compression == kPSPCompressionJPEG ? decodeJpeg(stream, image)
                                                                 : decodeChannels(stream, image, channels);
  if (!decoded) return false;
  // Comes last because decodeJpeg may change m_kind and both decoders set the size.
  describeImage(m_kind == tPixelKind::kGrey ? 8 : 24, m_width, m_height);
  return true;
}

bool CPSPPixmap::decodeJpeg(IDataStream* stream, const tPSPImageData& image) {
  std::string data;
  CPixelMap map;
  u32 width = 0, height = 0;
  // The stream must be the image its attributes describe: its header alone
  // would size the pixel map.
  if (!image.hasJpeg || !readStreamRange(stream, image.jpegPosition, image.jpegLength, &data) ||
      !jpegGetInfoBuffer(data.data(), u32(data.size()), &width, &height, nullptr, nullptr, nullptr) ||
      int64_t(width) != image.width || int64_t(height) != image.height ||
      !map.newPixelMapFromJPEG(data.data(), u32(data.size()), upmAlignByte, 0, 0))
    return false;
  // A grey stream gives grey, any other one must have become RGB.
  const unsigned bytesPerPixel = map.bitsPerPixel / 8;
  if (bytesPerPixel != 1 && bytesPerPixel != 3) return false;
  m_kind = bytesPerPixel == 1 ? tPixelKind::kGrey : tPixelKind::kRGB;
  m_bytesPerPixel = bytesPerPixel;
  m_width = map.width;
  m_height = map.height;
  const u64 rowBytes = u64(m_width) * bytesPerPixel;
  // Grows before the map is locked, so an allocation failure cannot leave it locked.
  m_pixels.resize(rowBytes * m_height);
  const u8* rows = map.lockPixels();
  if (!rows) return false;
  for (u32 y = 0; y < m_height; ++y) std::copy_n(rows + u64(y) * map.rowBytes, rowBytes, &m_pixels[y * rowBytes]);
  map.unlockPixels();
  // A grey pixel map holds 255 - brightness; the image keeps brightness,
  // as its channels do.
  if (m_kind == tPixelKind::kGrey)
    for (u8& sample : m_pixels) sample = u8(255 - sample);
  return true;
}

bool CPSPPixmap::decodeChannels(IDataStream* stream, const tPSPImageData& image, unsigned channels) {
  if (image.width <= 0 || image.height <= 0 || image.channelCount < channels) return false;
  m_width = u32(image.width);
  m_height = u32(image.height);
  const u64 rowBytes = storedRowBytes(m_width, image.bitDepth);
  // Both sides are positive 32-bit values, so the product fits 64 bits.
  const u64 needed = rowBytes * m_height;
  const u64 expansion = expansionLimitOf(image.compression);
  if (image.channels[0].uncompressedLength < needed) return false;
  // A run-length channel of 10000 bytes can give at most 640000, so an 8-bit image of 1000 by 1000
  // pixels is refused here, before its buffers are allocated.
  for (unsigned c = 0; c < channels; ++c)
    if (needed > u64(image.channels[c].compressedLength) * expansion) return false;

  // Channels are decoded into consecutive planes of `needed` bytes, in file order and without
  // looking at channelType; the loop below interleaves them and drops the row padding.
  std::vector<u8> parts(needed * channels);
  std::string data;
  for (unsigned c = 0; c < channels; ++c) {
    const tPSPChannel& channel = image.channels[c];
    if (!readStreamRange(stream, channel.position, channel.compressedLength, &data) ||
        !decodeChannel(data, image.compression, &parts[c * needed], needed))
      return false;
  }
  m_pixels.resize(u64(m_width) * m_height * m_bytesPerPixel);
  u8* out = m_pixels.data();
  for (u32 y = 0; y < m_height; ++y) {
    for (u32 x = 0; x < m_width; ++x) {
      for (unsigned c = 0; c < channels; ++c) *out++ = sampleAt(&parts[c * needed + y * rowBytes], x, image.bitDepth);
    }
  }
  return true;
}

tResultCode CPSPPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  for (unsigned y = top; y < bottom; ++y) {
    // The caller must keep the rectangle inside the image, as nothing here checks it. Output is
    // packed, with no padding between rows.
    const u8* row = &m_pixels[(u64(y) * m_width + left) * m_bytesPerPixel];
    const unsigned count = right - left;
    switch (m_kind) {
      case tPixelKind::kRGB:
        out = std::copy_n(row, u64(count) * 3, out);
        break;
      case tPixelKind::kGrey:
        // Both decoders leave brightness in m_pixels, so the composite's inversion happens here
        // alone: a sample of 200 goes out as 55.
        for (unsigned x = 0; x < count; ++x) *out++ = m_invertGrey ? u8(255 - row[x]) : row[x];
        break;
      case tPixelKind::kIndexed:
        for (unsigned x = 0; x < count; ++x) out = std::copy_n(&m_colorTable[row[x] * 3u], 3, out);
        break;
    }
  }
  return kcomSuccess;
}
