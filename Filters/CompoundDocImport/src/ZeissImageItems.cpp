// The image items of Zeiss microscope images (ZeissImageItems.h).

#include "ZeissImageItems.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CByteReader.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "ICodec.h"
#include "IFileRef.h"
#include "IStructStorage.h"
#include "comsComponentsFactory.h"
#include "jpegUtils.h"

namespace {

constexpr u32 kValidBitsTag = 531;
constexpr u32 kChannelColorTag = 1282;
// The values before the pixels are a few hundred bytes; a header that
// does not end within this window is not one.
constexpr u64 kHeaderWindow = 64 * 1024;
constexpr u8 kZlibMarker[] = {0x00, 0x57, 0x5A, 0x4C};
constexpr u8 kJPEGMarker[] = {0xFF, 0xD8, 0xFF};
constexpr unsigned kInputChunk = 4096;
constexpr unsigned kOutputChunk = 8192;
// Deflate never expands more than this, so an item claiming more is broken.
constexpr u64 kLargestInflateRatio = 1032;
constexpr u64 kLargestInflatedItem = u64(4) << 30;
// Decoded JPEG items are held in memory.
constexpr u32 kLargestJPEGSide = 16384;
constexpr u64 kLargestJPEGItem = u64(1) << 30;

enum tPixelFormat : u32 { kBGR24 = 1, kBGRA32 = 2, kGrey8 = 3, kGrey16 = 4, kBGR48 = 8 };

const unsigned short* wide(const char16_t* name) { return reinterpret_cast<const unsigned short*>(name); }

// The stored bits per pixel of each format of the table; 0 for others.
u32 storedBitsOf(u32 format) {
  switch (format) {
    case kBGR24:
      return 24;
    case kBGRA32:
      return 32;
    case kGrey8:
      return 8;
    case kGrey16:
      return 16;
    case kBGR48:
      return 48;
    default:
      return 0;
  }
}

// An empty read is never asked of the stream: a compound file's empty
// stream has no block table to read through.
bool readAt(IDataStream* stream, u64 position, void* buffer, u64 count) {
  return stream->setPos(position) == kcomSuccess && (count == 0 || stream->read(buffer, count) == kcomSuccess);
}

bool startsWith(const u8* bytes, u64 size, const u8* marker, u64 markerSize) {
  // The size test comes first, so memcmp never reads past a short item.
  return size >= markerSize && std::memcmp(bytes, marker, size_t(markerSize)) == 0;
}

bool parseTags(IStructStorage* storage, tZeissTagProc proc, CTagImageData* tags) {
  CInterfacePtr<IStructStorage> tagStorage;
  if (storage->openStorage(wide(u"Tags"), nullptr, 0, nullptr, 0, &tagStorage) != kcomSuccess) return false;
  return CZeissReader::parseTagStream(tagStorage, "Contents", proc, tags);
}

// Sets `out` only for a tag with this id and an integer value. The result is true either way, so
// it does not tell whether the tag matched.
bool takeIntegerTag(const CTagEntry& tag, u32 id, u32* out) {
  int value = 0;
  if (tag.getTagId() == id && tag.getInt32Value(&value)) *out = u32(value);
  return true;
}

// Delivered grey from a 16-bit sample of `valid` bits: the top eight
// valid bits, inverted as every grey of the pixmap.
u8 grey16(u8 low, u8 high, u32 valid) {
  // With 12 valid bits the sample 0x0ABC gives 0xA0 | 0x0B = 0xAB, delivered as 0x54. Outside 9 to
  // 15 the high byte alone is used.
  if (valid >= 9 && valid <= 15) return u8(~((high << (16 - valid)) | (low >> (valid - 8))));
  return u8(~high);
}

// One delivered byte of a 16-bit colour sample; `valid` counts all three.
u8 colour16(u8 low, u8 high, u32 valid) {
  if (valid >= 25 && valid <= 47) {
    // 36 valid bits are 12 per sample, a shift of 4, so 0x0ABC gives 0xAB, not inverted. The range
    // checked above keeps the shift between 0 and 7.
    const u32 shift = valid / 3 - 8;
    return u8((high << (8 - shift)) | (low >> shift));
  }
  return high;
}

}  // namespace

bool getImageDataStreamParseProc(const CTagEntry& tag, void* context, int*) {
  return takeIntegerTag(tag, kValidBitsTag, &static_cast<CTagImageData*>(context)->validBitsPerPixel);
}

bool getItemDataStreamParseProc(const CTagEntry& tag, void* context, int*) {
  return takeIntegerTag(tag, kChannelColorTag, &static_cast<CTagImageData*>(context)->channelColor);
}

// `item`, `contents` and `tags` may each be null when not wanted. The item is handed out last,
// with its reference, so a failure to open the contents leaves `item` untouched.
bool getImageItem(IStructStorage* image, unsigned n, IStructStorage** item, IDataStream** contents,
                  CTagImageData* tags) {
  char name[32];
  std::snprintf(name, sizeof(name), "Item(%u)", n);
  const std::string narrow(name);
  const std::u16string itemName(narrow.begin(), narrow.end());
  CInterfacePtr<IStructStorage> storage;
  if (!image || image->openStorage(wide(itemName.c_str()), nullptr, 0, nullptr, 0, &storage) != kcomSuccess ||
      !storage) {
    return false;
  }
  if (tags) {
    *tags = CTagImageData();
    // Both results are ignored: without a readable tag storage the defaults just set remain. The
    // two callbacks fill different fields, valid bits from the image and channel colour from the
    // item, so neither pass overwrites the other.
    parseTags(image, getImageDataStreamParseProc, tags);
    parseTags(storage, getItemDataStreamParseProc, tags);
  }
  if (contents && storage->openStream(wide(u"Contents"), nullptr, 0, 0, contents) != kcomSuccess) return false;
  if (item) *item = storage.detach();
  return true;
}

bool createTempFileStream(IDataStream** stream) {
  CInterfacePtr<IFileRef> file;
  const CXString prefix("ZeissImage");
  if (createFileRefInstance(&file) != kcomSuccess || !file || file->createAsTempFile(&prefix) != kcomSuccess) {
    return false;
  }
  if (file->openFile(kFileAccessReadWrite, stream) != kcomSuccess || !*stream) {
    // Without a stream nobody could use the new file, so it is removed before the failure is
    // reported.
    file->deleteFile();
    return false;
  }
  return true;
}

bool readItemHeader(IDataStream* contents, tZVIImageHeader* header, u64* dataStart) {
  u64 size = 0;
  if (contents->getSize(&size) != kcomSuccess) return false;
  // The window starts at stream position 0, so the reader's offset after the header is also the
  // position of the pixels in the stream. A stream shorter than 64 KiB gives a smaller window.
  std::vector<u8> window(size_t(std::min(size, kHeaderWindow)));
  if (!readAt(contents, 0, window.data(), window.size())) return false;
  CByteReader reader(window.data(), window.size());
  if (!CZeissReader::readImageHeader(reader, header)) return false;
  *dataStart = reader.offset();
  return true;
}

bool CZeissPlane::open(IStructStorage* image, unsigned n) {
  CInterfacePtr<IDataStream> contents;
  CTagImageData tags;
  tZVIImageHeader header;
  u64 dataStart = 0;
  // Cleared before anything can fail and set again only at the end, so getInfo refuses a plane
  // whose open did not succeed.
  m_open = false;
  if (!getImageItem(image, n, nullptr, &contents, &tags) || !readItemHeader(contents, &header, &dataStart) ||
      header.bitsPerPixel == 0 || header.bitsPerPixel % 8 != 0) {
    return false;
  }
  // The header has to be in place before openPixels, which takes the format, depth and dimensions
  // from the member.
  m_header = header;
  m_picture = nullptr;
  m_pixels = nullptr;
  if (!openPixels(contents, dataStart)) return false;
  // A tag counts only when it narrows the stored depth: 12 for a 16-bit item is kept, while 0, 16
  // or more falls back to 16.
  m_validBits = tags.validBitsPerPixel >= 1 && tags.validBitsPerPixel < header.bitsPerPixel ? tags.validBitsPerPixel
                                                                                           : header.bitsPerPixel;
  m_channelColor = tags.channelColor;
  m_quality = 1;
  m_open = true;
  return true;
}

// Chooses the pixel source by the first bytes: a JPEG is decoded into m_picture, deflated data is
// expanded into a temporary file, and anything else is read in place. JPEG is tested before the
// format check because the decoded picture reports its own depth and does not go through
// convertRow.
bool CZeissPlane::openPixels(IDataStream* contents, u64 dataStart) {
  u8 first[4] = {};
  u64 size = 0;
  if (contents->getSize(&size) != kcomSuccess || size < dataStart) return false;
  const u64 available = std::min<u64>(size - dataStart, sizeof(first));
  if (!readAt(contents, dataStart, first, available)) return false;
  if (startsWith(first, available, kJPEGMarker, sizeof(kJPEGMarker))) return decodeJPEG(contents, dataStart);
  // The conversions read the stored samples of the format's own depth.
  if (storedBitsOf(m_header.pixelFormat) == 0 || storedBitsOf(m_header.pixelFormat) != m_header.bitsPerPixel) {
    return false;
  }
  if (startsWith(first, available, kZlibMarker, sizeof(kZlibMarker))) return inflateItem(contents, dataStart);
  m_pixels = contents;
  m_start = dataStart;
  return true;
}

// Expands the item through two fixed buffers into a temporary file, so memory use does not grow
// with the image. It stops once the size computed from the header has been produced.
bool CZeissPlane::inflateItem(IDataStream* contents, u64 dataStart) {
  COrvanCOM* const framework = comGetFramework();
  CInterfacePtr<ICodec> codec;
  CInterfacePtr<IDataStream> inflated;
  u8 sizeBytes[4] = {};
  // This read leaves the stream just behind the length field, where the compressed data begins.
  // The loop below reads on from there without seeking, so nothing may move `contents` in between.
  if (!readAt(contents, dataStart + sizeof(kZlibMarker), sizeBytes, sizeof(sizeBytes))) return false;
  u64 compressedLeft = CByteReader(sizeBytes, sizeof(sizeBytes)).readLE32();
  u64 expected = pixmapRowBytes(m_header.width, m_header.bitsPerPixel) * m_header.height;
  // The limits are tested before the temporary file is made. A compressed length of 100 allows at
  // most 103200 bytes of pixels, and a length of 0 allows none.
  if (expected > kLargestInflatedItem || expected > kLargestInflateRatio * compressedLeft || !framework ||
      framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(&codec)) != kcomSuccess ||
      !codec || !createTempFileStream(&inflated)) {
    return false;
  }
  std::vector<u8> input(kInputChunk), output(kOutputChunk);
  unsigned held = 0;
  while (expected > 0) {
    // Input the codec left over stays at the front of the buffer, so only the free space behind it
    // is filled, and never past the declared compressed length.
    const unsigned topUp = unsigned(std::min<u64>(kInputChunk - held, compressedLeft));
    if (topUp > 0 && contents->read(input.data() + held, topUp) != kcomSuccess) return false;
    held += topUp;
    compressedLeft -= topUp;
    unsigned consumed = held, produced = kOutputChunk;
    // A call that neither consumes nor produces anything would repeat forever, so it counts as
    // failure; output without new input is progress. The check of `consumed` keeps the subtraction
    // for memmove from wrapping.
    if (codec->decodePart(input.data(), &consumed, output.data(), &produced, compressedLeft == 0) != kcomSuccess ||
        consumed > held || (consumed == 0 && produced == 0) ||
        (produced > 0 && inflated->write(output.data(), produced) != kcomSuccess)) {
      return false;
    }
    // The last chunk may hold more than is still expected: 8192 produced with 100 left must give
    // 0, not wrap around.
    expected -= std::min<u64>(expected, produced);
    std::memmove(input.data(), input.data() + consumed, held - consumed);
    held -= consumed;
  }
  m_pixels = inflated;
  m_start = 0;
  return true;
}

bool CZeissPlane::decodeJPEG(IDataStream* contents, u64 dataStart) {
  u64 size = 0;
  u32 width = 0, height = 0;
  // The subtraction cannot wrap, as openPixels has already refused a stream that ends before
  // dataStart. The limit also makes the later casts to u32 exact.
  if (contents->getSize(&size) != kcomSuccess || size - dataStart > kLargestJPEGItem) return false;
  std::vector<u8> jpeg;
  try {
    jpeg.resize(size_t(size - dataStart));
  } catch (const std::bad_alloc&) {
    return false;
  }
  CInterfacePtr<IPixmap> picture;
  // The dimensions are read from the JPEG data and limited before the full decode, which would
  // allocate for them.
  if (!readAt(contents, dataStart, jpeg.data(), jpeg.size()) ||
      !jpegGetInfoBuffer(jpeg.data(), u32(jpeg.size()), &width, &height, nullptr, nullptr, nullptr) ||
      width > kLargestJPEGSide || height > kLargestJPEGSide ||
      createMemoryPixmapInstanceFromJPEG(jpeg.data(), u32(jpeg.size()), 0, 0, &picture) != kcomSuccess || !picture) {
    return false;
  }
  m_picture = picture;
  return true;
}

// Turns the plane into a view of pixels made elsewhere. The stream must hold, from position 0,
// 24-bit rows of pixmapRowBytes each in the stored byte order, because convertRow still swaps them
// on reading. Width and height come from `base`.
void CZeissPlane::adoptComposed(const tZVIImageHeader& base, const CInterfacePtr<IDataStream>& pixels) {
  m_header = base;
  m_header.pixelFormat = kBGR24;
  m_header.bitsPerPixel = 24;
  m_validBits = 8;
  m_picture = nullptr;
  m_pixels = pixels;
  m_start = 0;
  m_quality = 1;
  m_open = true;
}

// Reports the delivered depth, not the stored one: 16-bit grey becomes 8 and 48-bit colour 24.
// getPixelsInRect sizes its rows by this value.
tResultCode CZeissPlane::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!m_open) return kcomFailure;
  if (m_picture) return m_picture->getInfo(bitsPerPixel, width, height);
  if (bitsPerPixel) {
    *bitsPerPixel = m_header.pixelFormat == kGrey16 ? 8 : m_header.pixelFormat == kBGR48 ? 24 : m_header.bitsPerPixel;
  }
  if (width) *width = m_header.width;
  if (height) *height = m_header.height;
  return kcomSuccess;
}

tResultCode CZeissPlane::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                         unsigned bufferSize, void* buffer) {
  if (m_picture) return m_picture->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
  unsigned bits = 0, width = 0, height = 0;
  // `right` and `bottom` are exclusive, so an empty rectangle is refused. getInfo also rejects a
  // plane that is not open.
  if (getInfo(&bits, &width, &height) != kcomSuccess || !buffer || left >= right || top >= bottom ||
      right > width || bottom > height) {
    return kcomFailure;
  }
  const u64 rowBytes = pixmapRowBytes(right - left, bits);
  if (rowBytes * (bottom - top) > bufferSize) return kcomFailure;
  u8* out = static_cast<u8*>(buffer);
  for (unsigned y = top; y < bottom; ++y, out += rowBytes) {
    // A failure part way leaves the rows already converted in the buffer.
    if (readRow(y, left, right, out) != kcomSuccess) return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CZeissPlane::readRow(unsigned y, unsigned left, unsigned right, u8* out) {
  const u64 bytesPerPixel = m_header.bitsPerPixel / 8;
  const u64 storedRow = pixmapRowBytes(m_header.width, m_header.bitsPerPixel);
  const u64 stored = (right - left) * bytesPerPixel;
  // Samples of 16 bits take twice the space of the output, so they are read into m_stored first.
  // The other formats are read straight into `out` and converted in place.
  const bool wide16 = m_header.pixelFormat == kGrey16 || m_header.pixelFormat == kBGR48;
  if (wide16) {
    try {
      m_stored.resize(size_t(stored));
    } catch (const std::bad_alloc&) {
      return kcomFailure;
    }
  }
  u8* const target = wide16 ? m_stored.data() : out;
  // Only the requested columns are read: for row 2 from column 5 of a 24-bit item the position is
  // m_start + 2 * storedRow + 15.
  if (!readAt(m_pixels, m_start + y * storedRow + left * bytesPerPixel, target, stored)) return kcomFailure;
  convertRow(target, right - left, out);
  return kcomSuccess;
}

void CZeissPlane::convertRow(const u8* stored, unsigned pixels, u8* out) const {
  switch (m_header.pixelFormat) {
    case kBGR24:
    case kBGRA32: {
      const unsigned step = m_header.bitsPerPixel / 8;
      // Exchanges the first and third byte of each pixel; the fourth byte of a 32-bit pixel stays.
      for (unsigned i = 0; i < pixels; ++i) std::swap(out[i * step], out[i * step + 2]);
      return;
    }
    case kGrey8:
      for (unsigned i = 0; i < pixels; ++i) out[i] = u8(~out[i]);
      return;
    case kGrey16:
      for (unsigned i = 0; i < pixels; ++i) out[i] = grey16(stored[2 * i], stored[2 * i + 1], m_validBits);
      return;
    // Only kBGR48 arrives here, since openPixels refuses formats that storedBitsOf does not know.
    default:
      for (unsigned i = 0; i < pixels; ++i) {
        const u8* sample = stored + 6 * i;
        // The three samples are taken in reverse: output byte 0 comes from stored bytes 4 and 5,
        // byte 2 from bytes 0 and 1.
        for (unsigned c = 0; c < 3; ++c) out[3 * i + c] = colour16(sample[4 - 2 * c], sample[5 - 2 * c], m_validBits);
      }
      return;
  }
}

tResultCode CZeissPlane::getQuality(int* quality) {
  if (m_picture) return m_picture->getQuality(quality);
  if (!quality) return kcomFailure;
  *quality = m_quality;
  return kcomSuccess;
}

// Without a decoded picture the value is only remembered for getQuality; reading rows does not
// depend on it.
tResultCode CZeissPlane::setQuality(int quality) {
  if (m_picture) return m_picture->setQuality(quality);
  m_quality = quality;
  return kcomSuccess;
}
