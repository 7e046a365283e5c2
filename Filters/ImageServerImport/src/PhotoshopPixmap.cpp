// The pixmap of uncompressed Photoshop documents (PhotoshopPixmap.h); the
// header and section lengths are read through the bounded reader
// (CByteReader.h) and checked against the stream's size before use.

#include "PhotoshopPixmap.h"

#include <cstring>

#include "CByteReader.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// The fixed header: 4 bytes of signature, 2 of version, 6 reserved, 2 of channels, 4 of rows, 4 of
// columns, 2 of depth and 2 of mode make 26.
constexpr unsigned kHeaderBytes = 26;
constexpr u32 kSignature = 0x38425053;  // "8BPS"
constexpr u32 kColorTableBytes = 768;
enum : u16 { kModeBitmap = 0, kModeGrayscale = 1, kModeIndexed = 2, kModeRGB = 3 };

// `count` bytes at `position` of a stream of `size` bytes.
bool readAt(IDataStream* stream, u64 size, u64 position, u64 count, u8* out) {
  // `count` is compared with the bytes left rather than position + count with the size, so a huge
  // count cannot wrap the sum; the first test must come first, as size - position would wrap for a
  // position past the end. A count of 0 succeeds without a read.
  return position <= size && count <= size - position && stream->setPos(position) == kcomSuccess &&
         (count == 0 || stream->read(out, count) == kcomSuccess);
}

// The 32-bit big-endian length at *position, which moves behind it.
bool readLength(IDataStream* stream, u64 size, u64* position, u32* length) {
  u8 bytes[4];
  // On failure neither *position nor *length has changed.
  if (!readAt(stream, size, *position, 4, bytes)) return false;
  *length = CByteReader(bytes, 4).readBE32();
  *position += 4;
  return true;
}

tResultCode notReady() {
  uerNoError(CPhotoshopPixmap::kErrorPixmapNotReady);
  return kcomFailure;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPhotoshopPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CPhotoshopPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CPhotoshopPixmap::CPhotoshopPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the increase in the constructor; the two must stay paired for the count of live objects
// to come out right.
CPhotoshopPixmap::~CPhotoshopPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

int CPhotoshopPixmap::readHeader(IDataStream* stream) {
  u64 size = 0;
  u8 bytes[kHeaderBytes];
  if (!stream || stream->getSize(&size) != kcomSuccess || size <= kHeaderBytes ||
      !readAt(stream, size, 0, kHeaderBytes, bytes)) {
    return 0;
  }
  // Each read starts where the last one ended, so these lines must keep the order of the fields in
  // the file.
  CByteReader header(bytes, kHeaderBytes);
  m_header.signature = header.readBE32();
  m_header.version = header.readBE16();
  for (u16& word : m_header.reserved) word = header.readBE16();
  m_header.channels = header.readBE16();
  for (u16& word : m_header.rows) word = header.readBE16();
  for (u16& word : m_header.columns) word = header.readBE16();
  m_header.depth = header.readBE16();
  m_header.mode = header.readBE16();
  // A bitmap has 1 bit a pixel, the other modes a byte a sample: rows of
  // another depth would not hold the pixels the modes read from them.
  if (m_header.signature != kSignature || m_header.version != 1 || m_header.mode > kModeRGB ||
      m_header.depth != (m_header.mode == kModeBitmap ? 1 : 8)) {
    return 0;
  }
  u64 position = kHeaderBytes;
  u32 length = 0;
  if (!readLength(stream, size, &position, &length)) return 0;
  if (m_header.mode == kModeIndexed) {
    // The lookup reads three tables of 256 entries.
    if (length < kColorTableBytes) return 0;
    // A longer colour section is accepted, but only its first 768 bytes are kept.
    m_colorTable.resize(kColorTableBytes);
    if (!readAt(stream, size, position, kColorTableBytes, m_colorTable.data())) return 0;
  }
  // Moves by the length the file gives, not by the 768 bytes read. A length past the end is caught
  // by the next readLength, which compares the position with the size.
  position += length;
  // Image resources, then layer and mask data: both are skipped unread.
  for (int section = 0; section < 2; ++section) {
    if (!readLength(stream, size, &position, &length)) return 0;
    position += length;
  }
  u8 compression[2];
  if (!readAt(stream, size, position, 2, compression) || CByteReader(compression, 2).readBE16() != 0) return 0;
  // With section lengths c, r and l this is 26 + (4 + c) + (4 + r) + (4 + l) + 2 = 40 + c + r + l;
  // an indexed image with c = 768 and two empty sections has its rows at 808.
  m_dataPosition = position + 2;
  return 1;
}

tResultCode CPhotoshopPixmap::initialize(IDataStream* stream) {
  // Taken back first, so that a failed second call leaves the pixmap refusing reads, even though
  // m_stream still holds the earlier stream.
  m_ready = 0;
  m_colorTable.clear();
  if (!readHeader(stream)) {
    m_colorTable.clear();
    return kcomFailure;
  }
  // Indexed by the mode, which readHeader has limited to 0 to 3. An indexed image counts 24 bits
  // because convertRow replaces each index by its colour.
  static constexpr u32 kBitsPerPixel[] = {1, 8, 24, 24};
  m_bitsPerPixel = kBitsPerPixel[m_header.mode];
  // Follows the mode, not the header's channel count: a fourth channel of an RGB image lies behind
  // the first three and is never read.
  m_planes = m_header.mode == kModeRGB ? 3 : 1;
  // The high half comes first: 0x0001 and 0x0002 give 0x00010002, 65538 rows.
  m_height = u32(m_header.rows[0]) << 16 | m_header.rows[1];
  m_width = u32(m_header.columns[0]) << 16 | m_header.columns[1];
  m_stream = stream;
  m_ready = 1;
  return kcomSuccess;
}

tResultCode CPhotoshopPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!m_ready) return notReady();
  *bitsPerPixel = m_bitsPerPixel;
  *width = m_width;
  *height = m_height;
  return kcomSuccess;
}

void CPhotoshopPixmap::convertRow(const u8* row, unsigned plane, unsigned left, unsigned right, u8* out) const {
  const unsigned count = right - left;
  switch (m_header.mode) {
    case kModeBitmap:
      for (unsigned i = 0; i < count; ++i) {
        // With left = 10 and i = 0, bit 10 is mask 0x20 of row[1] and goes to mask 0x80 of out[0].
        // Only set bits are written, so `out` must be zeroed beforehand.
        const unsigned bit = left + i;
        if (row[bit / 8] & (0x80 >> (bit % 8))) out[i / 8] |= u8(0x80 >> (i % 8));
      }
      break;
    case kModeGrayscale:
      // A file value of 200 becomes 55.
      for (unsigned i = 0; i < count; ++i) out[i] = u8(255 - row[left + i]);
      break;
    case kModeIndexed:
      for (unsigned i = 0; i < count; ++i) {
        const u8 index = row[left + i];
        // The table is planar, the output interleaved: index 5 takes entries 5, 261 and 517 into
        // three neighbouring bytes.
        for (unsigned c = 0; c < 3; ++c) out[3 * i + c] = m_colorTable[256 * c + index];
      }
      break;
    default:
      // One call fills every third byte: plane 1 and i = 2 write out[7]. A pixel is complete after
      // the calls for all three planes.
      for (unsigned i = 0; i < count; ++i) out[3 * i + plane] = row[left + i];
      break;
  }
}

tResultCode CPhotoshopPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned,
                                              void* pixels) {
  // Empty rectangles are refused too; this keeps right - left from wrapping and convertRow within
  // the file row.
  if (!m_ready || left >= right || top >= bottom || right > m_width || bottom > m_height) return notReady();
  // A file row is the full width of one plane, an output row only the wanted columns: columns 10
  // to 19 of an RGB image 100 wide need 100 bytes read and 30 written.
  const u64 fileRow = pixmapRowBytes(m_width, m_header.depth);
  const u64 outRow = pixmapRowBytes(right - left, m_bitsPerPixel);
  u64 size = 0;
  // A row longer than the whole stream cannot be read: nothing is
  // allocated for it.
  if (m_stream->getSize(&size) != kcomSuccess || fileRow > size) return kcomFailure;
  std::vector<u8> row(fileRow);
  u8* const out = static_cast<u8*>(pixels);
  // Bits of a bitmap row are or-ed in.
  std::memset(out, 0, size_t(outRow * (bottom - top)));
  for (unsigned plane = 0; plane < m_planes; ++plane) {
    for (unsigned y = top; y < bottom; ++y) {
      // For width 100, height 50, plane 2 and y = 3 the row lies (2 x 50 + 3) x 100 = 10300 bytes
      // behind the first. The cast makes the product 64 bits wide.
      const u64 position = m_dataPosition + (u64(plane) * m_height + y) * fileRow;
      // A failure part way leaves the buffer partly filled.
      if (!readAt(m_stream, size, position, fileRow, row.data())) return kcomFailure;
      convertRow(row.data(), plane, left, right, out + (y - top) * outRow);
    }
  }
  return kcomSuccess;
}

tResultCode CPhotoshopPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return kcomSuccess;
}

tResultCode CPhotoshopPixmap::setQuality(int quality) {
  m_quality = quality;
  return kcomSuccess;
}

// Expands to more than one statement, the last a return, so it has to be the whole body of a
// method.
#define PHOTOSHOP_PIXMAP_CALL(call)                 \
  ORVAN_METHOD_PROLOGUE(CPhotoshopPixmap, IPixmap); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CPhotoshopPixmap, IPixmap)

tResultCode CPhotoshopPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  PHOTOSHOP_PIXMAP_CALL(getInfo(bitsPerPixel, width, height));
}
tResultCode CPhotoshopPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                        unsigned bufferSize, void* buffer) {
  PHOTOSHOP_PIXMAP_CALL(getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
tResultCode CPhotoshopPixmap::XIPixmap::getQuality(int* quality) { PHOTOSHOP_PIXMAP_CALL(getQuality(quality)); }
tResultCode CPhotoshopPixmap::XIPixmap::setQuality(int quality) { PHOTOSHOP_PIXMAP_CALL(setQuality(quality)); }

#undef PHOTOSHOP_PIXMAP_CALL
