// The PCX and DCX reader (PCXReader.h). The headers, the directory and the
// run-length data are read through the bounded reader (CByteReader.h);
// sizes from a header are computed in 64 bits and checked against the
// stream before they size anything.

#include "PCXReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "uerErrors.h"
#include "ummBits.h"

namespace {

// Turns a stream of one or several PCX images into pixels, one page at a time. initialize collects
// the page offsets and reads the first header; loadImage then makes a page current in memory, and
// getInfo, getPixelsInRect and setPage go through it first. Loading fills m_header, the palettes
// and, for run-length pages, m_image, which readPixels and writeRow use to produce 1-bit or 24-bit
// rows. Because the stream position and this page state are shared, the functions seek before
// reading and drop the old page before taking the next.
constexpr int kErrorOutOfMemory = 1000;
constexpr u64 kHeaderBytes = 128, kPaletteBytes = 768;
constexpr u8 kPCX = 10, kScreenCapture = 205, kPaletteMark = 12;
// The low six bits of a run's count byte, 0x3F.
constexpr unsigned kLongestRun = 63;

// The default 16-colour palette, for headers whose entries are all alike.
constexpr u8 kSystemMap[48] = {0, 0,   0,   128, 0,   0,   0,   128, 0,   128, 128, 0,   0,   0,   128, 128,
                               0, 128, 0,   128, 128, 128, 128, 128, 192, 192, 192, 255, 0,   0,   0,   255,
                               0, 255, 255, 0,   0,   0,   255, 255, 0,   255, 0,   255, 255, 255, 255, 255};

bool readAt(IDataStream* stream, u64 offset, void* out, u64 count) {
  return !comFailed(stream->setPos(offset)) && !comFailed(stream->read(out, count));
}

bool isManufacturer(u8 byte) { return byte == kPCX || byte == kScreenCapture; }

// The layouts the reader delivers: bits per plane and planes.
bool isKnownLayout(unsigned bits, unsigned planes) {
  // writeRow relies on this list: with these pairs a header palette index stays at 15 or below,
  // inside the 48 palette bytes.
  static const unsigned kLayouts[][2] = {{1, 1}, {1, 3}, {1, 4}, {2, 1}, {4, 1}, {8, 1}, {8, 3}};
  for (const auto& layout : kLayouts) {
    if (layout[0] == bits && layout[1] == planes) return true;
  }
  return false;
}

}  // namespace

// The indices follow the order of kFormats in PcxImport.cpp. Four bytes decide, so a stream
// accepted here can still fail in initialize.
bool isPCXOfFormat(IDataStream* stream, unsigned formatIndex) {
  u64 size = 0;
  u8 head[4];
  if (!stream || comFailed(stream->getSize(&size)) || size < 5 || !readAt(stream, 0, head, 4)) return false;
  switch (formatIndex) {
    case 0:
      return head[0] == kPCX && head[2] < 2;
    case 1:
      return head[0] == kScreenCapture && head[2] < 2;
    case 2:
      return ummReadLE32(head) == kDCXMagic;
    default:
      return false;
  }
}

ORVAN_BEGIN_INTERFACE_MAP(CPCXReader, CRasterPixmap)
ORVAN_INTERFACE_PART(CPCXReader, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

CPCXReader* CPCXReader::newReader() {
  CPCXReader* reader = new (std::nothrow) CPCXReader;
  if (!reader) uerNoError(kErrorOutOfMemory);
  return reader;
}

int CPCXReader::initialize(IAssetAccess* access) {
  m_pages.clear();
  unloadImage();
  m_initialized = false;
  m_maxWidth = m_maxHeight = 0;
  m_stream = nullptr;
  // The size limits serve later arithmetic: above 128 bytes, the subtractions from m_size in
  // readDirectory and readHeader cannot wrap, and up to 0xFFFFFFFF page offsets fit the u32
  // entries of m_pages.
  if (!access || comFailed(access->getDataStream(0, &m_stream)) || comFailed(m_stream->getSize(&m_size)) ||
      m_size <= kHeaderBytes || m_size > 0xFFFFFFFFu || !readDirectory()) {
    return 0;
  }
  // This fills m_header without loading pixels, so getImageSizes and colorMode can answer before
  // loadImage has run.
  m_initialized = readHeader(0, &m_header);
  return m_initialized;
}

// Offsets are stored unchecked; readHeader tests each when its page is read, so one bad offset
// does not reject the directory.
bool CPCXReader::readDirectory() {
  u8 head[4];
  if (!readAt(m_stream, 0, head, 4)) return false;
  if (isManufacturer(head[0])) {
    m_pages.push_back(0);
    return true;
  }
  if (ummReadLE32(head) != kDCXMagic) return false;
  // The directory ends with an offset 0, inside the stream and after at
  // most kLargestPageCount pages.
  const u64 entries = std::min<u64>((m_size - 4) / 4, kLargestPageCount + 1);
  std::vector<u8> bytes(size_t(entries * 4));
  if (!readAt(m_stream, 4, bytes.data(), bytes.size())) return false;
  CByteReader directory(bytes.data(), bytes.size());
  while (directory.left()) {
    const u32 offset = directory.readLE32();
    // A 0 as the first entry means no pages and fails. Entries behind the 0 may be image data and
    // are not interpreted.
    if (!offset) return !m_pages.empty();
    if (m_pages.size() == kLargestPageCount) break;
    m_pages.push_back(offset);
  }
  // Reached when no 0 was found, or when the entry after 1023 pages is not 0. The offsets gathered
  // so far are dropped.
  m_pages.clear();
  return false;
}

bool CPCXReader::readHeader(unsigned page, tPCXHeader* header) const {
  u8 bytes[kHeaderBytes];
  // Subtracting from m_size avoids an overflow in offset + 128. In a stream of 1000 bytes the last
  // offset accepted is 872.
  if (page >= m_pages.size() || m_pages[page] > m_size - kHeaderBytes ||
      !readAt(m_stream, m_pages[page], bytes, kHeaderBytes)) {
    return false;
  }
  // The fields must be read in file order, since each read moves on: the palette takes bytes 16 to
  // 63, byte 64 is skipped, planes is byte 65 and bytesPerLine bytes 66 and 67.
  CByteReader fields(bytes, kHeaderBytes);
  header->manufacturer = fields.readU8();
  fields.skip(1);
  header->encoding = fields.readU8();
  header->bitsPerPlane = fields.readU8();
  header->xMin = fields.readLE16();
  header->yMin = fields.readLE16();
  header->xMax = fields.readLE16();
  header->yMax = fields.readLE16();
  header->horizontalResolution = fields.readLE16();
  header->verticalResolution = fields.readLE16();
  fields.copyBytes(header->palette, sizeof header->palette);
  fields.skip(1);
  header->planes = fields.readU8();
  header->bytesPerLine = fields.readLE16();
  return fields.ok() && isManufacturer(header->manufacturer);
}

bool sizeOfPCX(const tPCXHeader& header, unsigned* width, unsigned* height) {
  // Both corners belong to the image, so x from 0 to 639 is 640 pixels wide. On false the outputs
  // are left untouched.
  if (header.xMax < header.xMin || header.yMax < header.yMin) return false;
  *width = unsigned(header.xMax) - header.xMin + 1;
  *height = unsigned(header.yMax) - header.yMin + 1;
  return true;
}

bool CPCXReader::getImageSizes(unsigned* width, unsigned* height, double* xResolution, double* yResolution) const {
  if (!sizeOfPCX(m_header, width, height)) return false;
  *xResolution = m_header.horizontalResolution < 1 ? 72.0 : m_header.horizontalResolution;
  *yResolution = m_header.verticalResolution < 1 ? 72.0 : m_header.verticalResolution;
  return true;
}

int CPCXReader::colorMode() const { return m_header.bitsPerPlane * m_header.planes == 1 ? 0 : 2; }

// Drops what belongs to one page but keeps the page list, the current page and the largest sizes.
// m_loadedPage and m_bitIsBlack keep old values, which count only while m_loaded is set.
void CPCXReader::unloadImage() {
  m_image.reset();
  m_header = tPCXHeader();
  std::memset(m_palette256, 0, sizeof m_palette256);
  m_hasPalette256 = false;
  m_loaded = false;
}

bool CPCXReader::loadImage(unsigned page) {
  if (m_loaded && m_loadedPage == page) return true;
  unloadImage();
  if (!m_initialized || !readHeader(page, &m_header)) return false;
  const tPCXHeader& h = m_header;
  // With a max below its min these values wrap around; the first tests of `loaded` then refuse the
  // page before they are used.
  const u64 width = u64(h.xMax) - h.xMin + 1, height = u64(h.yMax) - h.yMin + 1;
  // A plane row is rounded up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2.
  const u64 planeRowBytes = (width * h.bitsPerPlane + 7) / 8, imageBytes = rowBytes() * height;
  const u64 start = m_pages[page] + kHeaderBytes;
  // The order matters: decodeRunLength comes last because it allocates and divides by a value
  // derived from rowBytes(), which the earlier tests have shown to be above 0. An uncompressed
  // page is not checked for length here; readPixels does that row by row.
  const bool loaded = h.xMax >= h.xMin && h.yMax >= h.yMin && h.encoding <= 1 &&
                      isKnownLayout(h.bitsPerPlane, h.planes) && h.bytesPerLine >= planeRowBytes &&
                      imageBytes <= 0xFFFFFFFFu && (h.encoding == 0 || decodeRunLength(start, m_size - start));
  if (!loaded) {
    unloadImage();
    return false;
  }
  if (h.encoding == 0 && imageBytes < m_size - start) readPalette(start + imageBytes);
  // Only 4 x 1 and 1 x 4 use all 16 entries. h refers to m_header, so the copied map is what later
  // code sees.
  if (h.bitsPerPlane * h.planes == 4) {
    bool alike = true;
    for (unsigned i = 3; i < sizeof h.palette; ++i) alike = alike && h.palette[i] == h.palette[i % 3];
    if (alike) std::memcpy(m_header.palette, kSystemMap, sizeof kSystemMap);
  }
  // Bit 1 is white unless the header palette colours 0 brighter than 1.
  const auto brightness = [&](unsigned entry) {
    return h.palette[3 * entry] + h.palette[3 * entry + 1] + h.palette[3 * entry + 2];
  };
  // Equal sums give false, so a palette of zeros leaves 1 as white and writeRow inverts the bits.
  m_bitIsBlack = brightness(0) > brightness(1);
  m_loaded = true;
  m_loadedPage = page;
  describeImage(h.bitsPerPlane * h.planes == 1 ? 1 : 24, unsigned(width), unsigned(height));
  return true;
}

bool CPCXReader::decodeRunLength(u64 start, u64 available) {
  // A run gives at most 63 bytes for 2 and ends at its row's end: data too
  // short for the rows fail before anything is sized, and no more than the
  // rows can use is read.
  const u64 row = rowBytes(), height = u64(m_header.yMax) - m_header.yMin + 1;
  const u64 fewestPerRow = std::min(row, 2 * ((row + kLongestRun - 1) / kLongestRun));
  if (available / fewestPerRow < height) return false;
  const u64 encodedBytes = std::min(available, 2 * row * height);
  std::unique_ptr<u8[]> encoded(new (std::nothrow) u8[size_t(encodedBytes)]);
  // A failure after this point leaves a partly filled m_image, which loadImage releases through
  // unloadImage.
  m_image.reset(new (std::nothrow) u8[size_t(row * height)]);
  if (!encoded || !m_image) return uerNoError(kErrorOutOfMemory);
  if (!readAt(m_stream, start, encoded.get(), encodedBytes)) return false;
  CByteReader runs(encoded.get(), encodedBytes);
  u8* out = m_image.get();
  for (u64 y = 0; y < height && runs.ok(); ++y) {
    for (u8* const end = out + row; out < end && runs.ok();) {
      const u8 byte = runs.readU8();
      // Bytes from 0xC0 up are counts: 0xC5 0x20 writes 0x20 five times. A pixel byte of 0xF0
      // therefore has to come as a run of one, 0xC1 0xF0.
      if (byte < 0xC0) {
        *out++ = byte;
        continue;
      }
      // The rest of a run that passes the row's end is dropped.
      const u64 count = std::min<u64>(byte & 0x3F, u64(end - out));
      // The value byte is consumed even if the run is cut short or its count is 0, so the next
      // read starts at the next code.
      const u8 value = runs.readU8();
      std::memset(out, value, size_t(count));
      out += count;
    }
  }
  if (!runs.ok()) return false;
  // The palette is sought where decoding stopped, not at the stream's end, so it is also found for
  // a page with others behind it.
  readPalette(start + runs.offset());
  return true;
}

// A missing palette is no error: m_hasPalette256 stays false and writeRow delivers grey for 8 x 1.
void CPCXReader::readPalette(u64 at) {
  u8 mark = 0;
  if (at >= m_size || m_size - at < 1 + kPaletteBytes || !readAt(m_stream, at, &mark, 1) || mark != kPaletteMark) {
    return;
  }
  m_hasPalette256 = readAt(m_stream, at + 1, m_palette256, kPaletteBytes);
}

tResultCode CPCXReader::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!loadImage(m_currentPage)) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  return CRasterPixmap::getInfo(bitsPerPixel, width, height);
}

tResultCode CPCXReader::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                        unsigned bufferSize, void* buffer) {
  if (!loadImage(m_currentPage)) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  return CRasterPixmap::getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

// Needs a loaded page. right and bottom are exclusive, and a null m_image marks an uncompressed
// page, read through a buffer of one row.
tResultCode CPCXReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  const u64 row = rowBytes();
  const bool oneBit = m_header.bitsPerPlane * m_header.planes == 1;
  const u64 outRowBytes = pixmapRowBytes(right - left, oneBit ? 1 : 24);
  std::unique_ptr<u8[]> stored;
  if (!m_image) {
    stored.reset(new (std::nothrow) u8[size_t(row)]);
    if (!stored) {
      uerNoError(kErrorOutOfMemory);
      return kcomFailure;
    }
  }
  const u64 start = m_pages[m_loadedPage] + kHeaderBytes;
  for (unsigned y = top; y < bottom; ++y, out += outRowBytes) {
    if (m_image) {
      writeRow(m_image.get() + y * row, left, right, out);
      continue;
    }
    // Rows past the stream's end are refused before they are read.
    if (start + (y + 1) * row > m_size || !readAt(m_stream, start + y * row, stored.get(), row)) {
      uerNoError(kErrorPixmapNotReady);
      return kcomFailure;
    }
    writeRow(stored.get(), left, right, out);
  }
  return kcomSuccess;
}

// `row` holds the planes one after another, `line` bytes each; `out` receives the pixels from left
// up to, but without, right.
void CPCXReader::writeRow(const u8* row, unsigned left, unsigned right, u8* out) const {
  const unsigned bits = m_header.bitsPerPlane, planes = m_header.planes, line = m_header.bytesPerLine;
  if (bits * planes == 1) {
    ummCopyBits(row, left, out, 0, right - left);
    if (!m_bitIsBlack) {
      for (u64 i = 0; i < pixmapRowBytes(right - left, 1); ++i) out[i] = u8(~out[i]);
    }
    return;
  }
  for (unsigned x = left; x < right; ++x, out += 3) {
    const u8* colour = nullptr;
    if (bits == 8 && planes == 3) {
      // With a line of 80 bytes, pixel 5 takes its red, green and blue from bytes 5, 85 and 165.
      out[0] = row[x], out[1] = row[line + x], out[2] = row[2 * line + x];
      continue;
    }
    if (bits == 8) {
      if (m_hasPalette256) {
        colour = m_palette256 + 3 * row[x];
      } else {
        out[0] = out[1] = out[2] = row[x];
        continue;
      }
    } else if (bits == 1) {
      unsigned index = 0;
      // Plane k supplies bit k: set bits in planes 0 and 2 give index 5, the colour at palette
      // byte 15.
      for (unsigned k = 0; k < planes; ++k) index |= unsigned(ummTestBit(row + k * line, x) != 0) << k;
      colour = m_header.palette + 3 * index;
    } else {
      colour = m_header.palette + 3 * ummGetBits(row, x * bits, bits);
    }
    std::memcpy(out, colour, 3);
  }
}

tResultCode CPCXReader::getPageCount(unsigned* count) {
  if (!m_initialized) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  *count = unsigned(m_pages.size());
  return kcomSuccess;
}

tResultCode CPCXReader::setPage(unsigned index) {
  if (!m_initialized || index >= m_pages.size()) {
    unloadImage();
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  // Set before loading, so a page that fails to load stays current and later getInfo calls try it
  // again.
  m_currentPage = index;
  if (loadImage(index)) return kcomSuccess;
  uerNoError(kErrorPixmapNotReady);
  return kcomFailure;
}

tResultCode CPCXReader::getMaxSizes(unsigned* width, unsigned* height) {
  if (!m_initialized) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  // Read once: a width of 0 means the sizes are not known yet.
  unsigned widest = 0, highest = 0;
  // Headers go into a local variable, leaving the loaded page alone. A valid page is at least 1
  // wide, so 0 cannot be a real result; a failure stores nothing and the next call starts over.
  for (unsigned page = 0; !m_maxWidth && page < m_pages.size(); ++page) {
    tPCXHeader header;
    unsigned pageWidth = 0, pageHeight = 0;
    if (!readHeader(page, &header) || !sizeOfPCX(header, &pageWidth, &pageHeight)) {
      uerNoError(kErrorPixmapNotReady);
      return kcomFailure;
    }
    // The maxima are independent: pages of 100 x 300 and 200 x 50 give 200 x 300, a size neither
    // has.
    widest = std::max(widest, pageWidth);
    highest = std::max(highest, pageHeight);
  }
  if (!m_maxWidth) m_maxWidth = widest, m_maxHeight = highest;
  *width = m_maxWidth;
  *height = m_maxHeight;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CPCXReader, IMultiPage)

tResultCode CPCXReader::XIMultiPage::getPageCount(unsigned* count) {
  // pThis is the reader that contains this interface part; the work is done by its method of the
  // same name.
  ORVAN_METHOD_PROLOGUE(CPCXReader, IMultiPage);
  return pThis->getPageCount(count);
}

tResultCode CPCXReader::XIMultiPage::setPage(unsigned index) {
  ORVAN_METHOD_PROLOGUE(CPCXReader, IMultiPage);
  return pThis->setPage(index);
}

tResultCode CPCXReader::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CPCXReader, IMultiPage);
  return pThis->getMaxSizes(width, height);
}
