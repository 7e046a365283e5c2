// The envelope preview of FreeHand 10 and 11 documents
// (FreeHandBMPPixmap.h).

#include "FreeHandBMPPixmap.h"

#include <cstring>
#include <new>

#include "BMPUtils.h"
#include "CByteReader.h"
#include "FreeHandEnvelope.h"
#include "comsComponentsFactory.h"

namespace {

// The file header (14 bytes) and the 40-byte information header.
constexpr u64 kHeadersSize = 54;
// Only the plain 40-byte header is accepted, so the colour table, when there is one, begins at
// byte 54.
constexpr u32 kInformationHeaderSize = 40;

enum class tPreviewKind { kBitmap, kJpeg, kOther };

// `length` is the length of the whole dataset. A "BM" dataset of exactly 54 bytes holds headers
// and no pixels; it counts as kOther and so ends the search instead of being passed over.
tPreviewKind kindOf(const std::string& start, u64 length) {
  if (length >= kHeadersSize + 1 && start.compare(0, 2, "BM") == 0) return tPreviewKind::kBitmap;
  if (start.compare(0, 2, "\xFF\xD8") == 0) return tPreviewKind::kJpeg;
  return tPreviewKind::kOther;
}

// 1 when a BMP of `bitmap` became a pixmap in *out.
int bitmapPixmap(std::string bitmap, IPixmap** out) {
  CFreeHandBMPPixmap* pixmap = new (std::nothrow) CFreeHandBMPPixmap;
  if (!pixmap) return 0;
  // A successful query gives *out its own reference. The release below drops the creating one,
  // which also destroys the pixmap when either step failed.
  const int made = pixmap->initialize(std::move(bitmap)) == kcomSuccess &&
                   pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  pixmap->ExternalRelease();
  return made;
}

}  // namespace

tResultCode CFreeHandBMPPixmap::createFromEnvelope(IDataStream* stream, IPixmap** out) {
  *out = nullptr;
  std::string start;
  if (!readStreamRange(stream, 0, 4, &start) || CByteReader(start.data(), start.size()).readBE32() !=
                                                    kFreeHandEnvelopeStart)
    return kcomFailure;
  for (const tEnvelopeDataset& dataset : readEnvelopeDatasets(stream)) {
    if (!dataset.is(2, 202)) continue;
    std::string data = readDatasetBytes(stream, dataset, dataset.length);
    switch (kindOf(data, dataset.length)) {
      case tPreviewKind::kBitmap:
        // `data` is moved away here, so nothing may use it afterwards. A refused bitmap leaves
        // just the switch, and the loop goes on to the next dataset.
        if (bitmapPixmap(std::move(data), out)) return kcomSuccess;
        break;
      case tPreviewKind::kJpeg:
        return createMemoryPixmapInstanceFromJPEG(data.data(), unsigned(data.size()), 0, 0, out) == kcomSuccess &&
                       *out
                   ? kcomSuccess
                   : kcomFailure;
      case tPreviewKind::kOther:
        return kcomFailure;
    }
  }
  return kcomFailure;
}

tResultCode CFreeHandBMPPixmap::initialize(std::string bitmap) {
  CByteReader reader(bitmap.data(), bitmap.size());
  reader.seek(10);
  const u32 pixelOffset = reader.readLE32();
  const u32 headerSize = reader.readLE32();
  const int32_t width = int32_t(reader.readLE32()), height = int32_t(reader.readLE32());
  const u16 planes = reader.readLE16(), depth = reader.readLE16();
  const u32 compression = reader.readLE32();
  // An 8-bit bitmap needs room for a table between the headers and the pixels, so a pixel offset
  // of exactly 54 refuses it.
  const bool indexed = depth == 8 && pixelOffset > kHeadersSize;
  if (reader.failed() || headerSize != kInformationHeaderSize || planes != 1 || compression != 0 ||
      !(depth == 24 || indexed) || width <= 0 || height <= 0 || pixelOffset < kHeadersSize)
    return kcomFailure;
  // Rows are padded to 32 bits: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12 bytes, 2 pixels
  // of 8 bits give 4.
  const u64 rowLength = (u64(depth) * u32(width) + 31) / 32 * 4;
  // The offset is tested first because the subtraction is unsigned and would wrap. readPixels
  // relies on this test and does no bounds checks of its own.
  if (pixelOffset > bitmap.size() || rowLength * u32(height) > bitmap.size() - pixelOffset) return kcomFailure;
  m_bitmap = std::move(bitmap);
  m_pixelOffset = pixelOffset;
  m_depth = depth;
  m_height = u32(height);
  m_rowLength = rowLength;
  // Table entries are four bytes, so pixels at offset 62 mean (62 - 54) / 4 = 2 entries.
  m_colorEntries = indexed ? (pixelOffset - u32(kHeadersSize)) / 4 : 0;
  describeImage(24, u32(width), u32(height));
  return kcomSuccess;
}

tResultCode CFreeHandBMPPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                           unsigned char* out) {
  const u8* const bytes = reinterpret_cast<const u8*>(m_bitmap.data());
  const u64 rowOut = u64(right - left) * 3;
  for (unsigned y = top; y < bottom; ++y, out += rowOut) {
    // Rows are stored bottom row first.
    const u8* row = bytes + m_pixelOffset + u64(m_height - 1 - y) * m_rowLength;
    if (m_depth == 24) {
      std::memcpy(out, row + u64(left) * 3, rowOut);
      // The file holds blue, green, red; the swap works in place on the copied pixels, leaving
      // m_bitmap unchanged for later reads.
      swapBGR2RGB(out, u32(rowOut));
    } else {
      insertPixelFromColorTableWin(row + left, out, int(right - left), bytes + kHeadersSize, m_colorEntries, 0);
    }
  }
  return kcomSuccess;
}
