// Reading Pixar picture files (PXRReader.h).

#include "PXRReader.h"

#include <algorithm>
#include <new>
#include <string>

#include "CByteReader.h"
#include "StreamBytes.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorNoMemory = 1000;
constexpr u8 kMagic[] = {0x80, 0xE8, 0x00, 0x00};
constexpr u64 kHeaderFieldsOffset = 416;
constexpr u64 kHeaderFieldsBytes = 12;
constexpr u64 kRowsOffset = 1024;
// Storage value 8 selects one byte a pixel; initialize treats any other value as 24-bit colour.
constexpr u16 kGreyStorage = 8;

}  // namespace

// Returns null after reporting error 1000 when memory runs out. A new reader has no image until
// initialize succeeds.
CPXRReader* CPXRReader::newReader() {
  CPXRReader* reader = new (std::nothrow) CPXRReader;
  if (!reader) uerNoError(kErrorNoMemory);
  return reader;
}

// Bytes are compared as u8, since 0x80 and 0xE8 would be negative where char is signed.
bool CPXRReader::isPXRStream(IDataStream* stream) {
  std::string start;
  return readStreamRange(stream, 0, sizeof kMagic, &start) && std::equal(start.begin(), start.end(), kMagic,
                                                                         [](char a, u8 b) { return u8(a) == b; });
}

bool CPXRReader::isPXRAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return asset && asset->getDataStream(0, &stream) == kcomSuccess && isPXRStream(stream);
}

bool CPXRReader::initialize(IAssetAccess* asset) {
  // Dropped first, so a failed call does not leave the stream of an earlier file behind.
  m_stream = nullptr;
  CInterfacePtr<IDataStream> stream;
  std::string fields;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !isPXRStream(stream) ||
      !readStreamRange(stream, kHeaderFieldsOffset, kHeaderFieldsBytes, &fields))
    return false;
  CByteReader header(fields.data(), fields.size());
  // The fields are little-endian, height before width. After four skipped bytes the storage value
  // is read from 416 + 8 = 424.
  const u16 height = header.readLE16();
  const u16 width = header.readLE16();
  header.skip(4);
  const u16 storage = header.readLE16();
  m_bitsPerPixel = storage == kGreyStorage ? 8 : 24;
  m_width = width;
  m_stream = stream;
  m_size = streamSizeOf(stream);
  describeImage(m_bitsPerPixel, width, height);
  return true;
}

// The base class gets local variables, so a caller may pass null for values it does not want, and
// nothing is written on failure.
tResultCode CPXRReader::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  unsigned bits = 0, w = 0, h = 0;
  const tResultCode result = CRasterPixmap::getInfo(&bits, &w, &h);
  if (result != kcomSuccess) return result;
  if (bitsPerPixel) *bitsPerPixel = bits;
  if (width) *width = w;
  if (height) *height = h;
  return kcomSuccess;
}

tResultCode CPXRReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  // An empty rectangle reads nothing, whatever number of rows it spans.
  if (right == left) return kcomSuccess;
  // At 24 bits and width 100 a file row has 300 bytes, so reading from column 10 of row 2 starts
  // at 1024 + 600 + 30 = 1654.
  const u64 fileRowBytes = (u64(m_bitsPerPixel) * m_width + 7) / 8;
  const u64 rowBytes = (u64(right - left) * m_bitsPerPixel + 7) / 8;
  const u64 columnOffset = u64(left) * (m_bitsPerPixel / 8);
  std::string row;
  // Output rows follow each other without padding. A failed read stops the loop, with the rows
  // before it already written.
  for (unsigned y = top; y < bottom; ++y, out += rowBytes) {
    if (!readStreamRange(m_stream, m_size, kRowsOffset + y * fileRowBytes + columnOffset, rowBytes, &row))
      return kcomFailure;
    // Grey values are inverted on the way out: a stored 0 becomes 255.
    if (m_bitsPerPixel == 8)
      std::transform(row.begin(), row.end(), out, [](char v) { return u8(255 - u8(v)); });
    else
      std::copy(row.begin(), row.end(), out);
  }
  return kcomSuccess;
}
