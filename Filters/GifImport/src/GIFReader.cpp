// The GIF reader (GIFReader.h): the scan of a file's blocks, and each
// image decoded into a page when it is asked for. The header's and the
// descriptors' fields are read through the bounded reader (CByteReader.h).

#include "GIFReader.h"

#include <cstring>
#include <new>

#include "CByteReader.h"
#include "uerErrors.h"

namespace {

// Scans a GIF stream block by block, remembers where each image starts, and decodes an image later
// by going back to that position. Initialization has to succeed before pages can be had, since
// decoding relies on the stream, header and global table it leaves behind. Scan and decoding share
// one stream position, so each helper must leave it just after what it consumed. Choosing a page
// replaces the one kept, and pixel reads are passed on to that page.
constexpr u8 kImageSeparator = 0x2C;
constexpr u8 kExtensionIntroducer = 0x21;
constexpr u8 kTrailer = 0x3B;
constexpr u8 kGraphicControlLabel = 0xF9;
constexpr double kScreenResolution = 72;
// The decoder is given this many indices more than the image holds.
constexpr u32 kIndexSlack = 256;
// Images of more pixels are not decoded: a descriptor claims up to 65535
// squared, which would take 4 GB of indices before a byte is read.
constexpr u64 kMostPixels = u64(1) << 28;

// The 10 bytes of a descriptor: the separator, the rectangle and the flags.
tImageDesc descriptorOf(const u8 (&bytes)[10]) {
  // The fields are read in file order, so the order of these statements matters. The separator is
  // skipped here, and a caller that needs it checked does so itself.
  CByteReader fields(bytes, sizeof bytes);
  fields.skip(1);
  tImageDesc image;
  image.left = fields.readLE16();
  image.top = fields.readLE16();
  image.width = fields.readLE16();
  image.height = fields.readLE16();
  image.flags = fields.readU8();
  return image;
}

// The logical screen's width and height, from the 13 bytes of the header.
u16 screenWidth(const u8 (&header)[13]) {
  CByteReader fields(header, sizeof header);
  // The six signature bytes come first, so the width is at offset 6 and the height at offset 8.
  fields.skip(6);
  return fields.readLE16();
}
u16 screenHeight(const u8 (&header)[13]) {
  CByteReader fields(header, sizeof header);
  fields.skip(8);
  return fields.readLE16();
}

}  // namespace

bool gifHasSignature(const u8* header) {
  // Reads six bytes without a length check, so the caller must have that many.
  return std::memcmp(header, "GIF8", 4) == 0 && (header[4] == '7' || header[4] == '9') && header[5] == 'a';
}

ORVAN_BEGIN_INTERFACE_MAP(CGIFReader, CRasterPixmap)
ORVAN_INTERFACE_PART(CGIFReader, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

CGIFReader* CGIFReader::newReader() {
  CGIFReader* reader = new (std::nothrow) CGIFReader;
  if (!reader) uerNoError(1000);
  return reader;
}

// Dropping the kept page matters as much as clearing the tables: getPixmap hands out a kept page
// before it looks at m_initialized. The alpha choice is left alone, as initialize sets it anew.
void CGIFReader::resetMembers() {
  m_stream = nullptr;
  m_asset = nullptr;
  m_page = nullptr;
  m_globalTable.clear();
  m_images.clear();
  m_initialized = false;
  m_currentPage = 0;
}

bool CGIFReader::initialize(IAssetAccess* asset, bool withAlpha) {
  resetMembers();
  m_asset = asset;
  m_withAlpha = withAlpha;
  // The order counts: the scan needs the stream, and the sizes below need the header that the scan
  // reads. On failure everything is reset, so no half-filled image list stays behind.
  if (asset && !comFailed(asset->getDataStream(0, &m_stream)) && m_stream && scan()) {
    m_initialized = true;
    describeImage(withAlpha ? 32 : 24, screenWidth(m_header), screenHeight(m_header));
    return true;
  }
  resetMembers();
  return false;
}

bool CGIFReader::readByte(u8* byte) { return !comFailed(m_stream->read(byte, 1)); }

// Sub-blocks are a length byte and that many bytes, ended by a length of 0. For 03 a b c 02 d e 00
// it moves by 3, then by 2, and stops just after the 00.
bool CGIFReader::skipSubBlocks() {
  for (u8 length = 0;;) {
    if (!readByte(&length)) return false;
    if (length == 0) return true;
    if (comFailed(m_stream->movePos(length))) return false;
  }
}

bool CGIFReader::readColorTable(u32 entries, std::vector<tColorTableEntry>* table) {
  // The file's bytes go straight into the entries, so tColorTableEntry must stay three bytes in
  // the order red, green, blue.
  table->resize(entries);
  return !comFailed(m_stream->read(table->data(), u64(entries) * sizeof(tColorTableEntry)));
}

bool CGIFReader::scan() {
  if (comFailed(m_stream->setPos(0)) || comFailed(m_stream->read(m_header, sizeof m_header)) ||
      !gifHasSignature(m_header))
    return false;
  // Bit 7 of the flags says that a global table follows, and the low three bits give its size:
  // 0x81 means 2 << 1 = 4 entries, 12 bytes. The table has to be read here even if no image uses
  // it, because the first block starts after it.
  if ((m_header[10] & 0x80) && !readColorTable(2u << (m_header[10] & 7), &m_globalTable)) return false;
  // Collects what a graphic control extension says until the next image takes it. It is then
  // reset, so that one image's transparent index doesn't carry over to the next.
  tGifImageEntry pending;
  for (u8 byte = 0;;) {
    if (!readByte(&byte)) return false;
    switch (byte) {
      case kImageSeparator:
        if (!scanImage(pending)) return false;
        pending = tGifImageEntry{};
        break;
      case kExtensionIntroducer:
        if (!scanExtension(&pending)) return false;
        break;
      case 0:
        break;
      case kTrailer:
        // The one way to succeed: data that end before a trailer fail at readByte, and a trailer
        // with no image before it is refused too.
        return !m_images.empty();
      default:
        return false;
    }
  }
}

bool CGIFReader::scanImage(const tGifImageEntry& pending) {
  u64 position = 0;
  u8 descriptor[10];
  if (comFailed(m_stream->getPos(&position)) || position == 0) return false;
  tGifImageEntry entry = pending;
  // The separator has already been read, so the descriptor starts one byte back. getPixmap relies
  // on this position to find the separator again.
  entry.position = position - 1;
  if (comFailed(m_stream->setPos(entry.position)) || comFailed(m_stream->read(descriptor, sizeof descriptor)))
    return false;
  const tImageDesc image = descriptorOf(descriptor);
  if (image.hasLocalTable() && comFailed(m_stream->movePos(int64(image.localTableEntries()) * 3))) return false;
  // Extensions between the descriptor and the data are passed over.
  u8 byte = 0;
  for (;;) {
    if (!readByte(&byte)) return false;
    if (byte != kExtensionIntroducer) break;
    if (!readByte(&byte) || !skipSubBlocks()) return false;
  }
  // The byte that ended the loop is the code size, which isn't checked until decoding. The image
  // is recorded only once its data have been passed over to their end.
  if (!skipSubBlocks()) return false;
  m_images.push_back(entry);
  return true;
}

bool CGIFReader::scanExtension(tGifImageEntry* pending) {
  u8 label = 0;
  if (!readByte(&label)) return false;
  if (label != kGraphicControlLabel) return skipSubBlocks();
  for (u8 length = 0;;) {
    if (!readByte(&length)) return false;
    if (length == 0) return true;
    if (length == 4) {
      u8 control[4];
      if (comFailed(m_stream->read(control, sizeof control))) return false;
      // For the control bytes 09 00 00 05, bit 0 is set, so index 5 is transparent, and (9 >> 2) &
      // 7 gives disposal method 2. With bit 0 clear the index byte is ignored and -1 is stored.
      pending->transparentIndex = (control[0] & 1) ? control[3] : -1;
      pending->disposalMethod = u8((control[0] >> 2) & 7);
    } else if (comFailed(m_stream->movePos(length))) {
      return false;
    }
  }
}

bool CGIFReader::getImageSizes(u32* width, u32* height, double* horizontalResolution,
                               double* verticalResolution) const {
  if (!m_initialized) return false;
  *width = screenWidth(m_header);
  *height = screenHeight(m_header);
  *horizontalResolution = *verticalResolution = kScreenResolution;
  return true;
}

bool CGIFReader::getColorMode(int* mode) const {
  if (!m_initialized) return false;
  *mode = 2;
  return true;
}

bool CGIFReader::getImageCount(u32* count) const {
  if (!m_initialized) return false;
  *count = u32(m_images.size());
  return true;
}

// Expects the stream just after the descriptor and any local table. Data that end early in a
// proper terminator still succeed.
bool CGIFReader::decodeImageData(u32 pixels, std::unique_ptr<u8[]>* indices) {
  u8 codeSize = 0;
  // Zero bytes and extensions before the data are passed over.
  for (;;) {
    if (!readByte(&codeSize)) return false;
    if (codeSize == kExtensionIntroducer) {
      u8 label = 0;
      if (!readByte(&label) || !skipSubBlocks()) return false;
    } else if (codeSize != 0) {
      break;
    }
  }
  if (!CGifCodecLZW::acceptsCodeSize(codeSize)) return false;
  // Can't overflow, because getPixmap refuses more than 2^28 pixels first.
  const u32 capacity = pixels + kIndexSlack;
  // The parentheses zero the array, so pixels that the data don't reach have index 0 instead of
  // stray memory.
  indices->reset(new (std::nothrow) u8[capacity]());
  const std::unique_ptr<CGifCodecLZW> codec(new (std::nothrow) CGifCodecLZW(codeSize));
  if (!*indices || !codec) {
    uerNoError(1000);
    return false;
  }
  u8 block[255];
  u32 produced = 0;
  for (u8 length = 0;;) {
    if (!readByte(&length)) return false;
    if (length == 0) return true;
    if (comFailed(m_stream->read(block, length))) return false;
    // Once the buffer is full, later blocks are still read up to the terminator but no longer
    // decoded.
    for (u32 at = 0; at < length && produced < capacity;) {
      // Both values go in as what is available and come back as what was used. If 120 of 200 bytes
      // are consumed and 300 indices made, the next turn starts at byte 120 and index 300.
      u32 consumed = length - at, room = capacity - produced;
      if (!codec->decodePart(block + at, &consumed, indices->get() + produced, &room, false)) return false;
      if (consumed == 0 && room == 0) break;  // the end code was read
      at += consumed;
      produced += room;
    }
  }
}

bool CGIFReader::getPixmap(u32 index, IPixmap** pixmap) {
  *pixmap = nullptr;
  // Without a kept page, m_currentPage says nothing yet, so both are tested. A page decoded below
  // isn't kept here; currentPage and setPage do that.
  if (index == m_currentPage && m_page) {
    m_page->AddRef();
    *pixmap = m_page;
    return true;
  }
  if (!m_initialized || index >= m_images.size()) return false;
  const tGifImageEntry& entry = m_images[index];
  u8 descriptor[10];
  if (comFailed(m_stream->setPos(entry.position)) || comFailed(m_stream->read(descriptor, sizeof descriptor)) ||
      descriptor[0] != kImageSeparator)
    return false;
  const tImageDesc image = descriptorOf(descriptor);
  std::vector<tColorTableEntry> localTable;
  if (image.hasLocalTable() && !readColorTable(image.localTableEntries(), &localTable)) return false;
  const u64 pixels = u64(image.width) * image.height;
  std::unique_ptr<u8[]> indices;
  if (pixels > kMostPixels || !decodeImageData(u32(pixels), &indices)) return false;
  const u8 backgroundIndex = m_header[11];
  // The background comes from the global table even when the image has a local one. It is white if
  // the index lies beyond the table, as it does when there is none.
  const tColorTableEntry background =
      backgroundIndex < m_globalTable.size() ? m_globalTable[backgroundIndex] : tColorTableEntry{255, 255, 255};
  return CGIFPixmap::createPixmapInstance(screenWidth(m_header), screenHeight(m_header), image, indices.get(),
                                          u32(pixels) + kIndexSlack, image.hasLocalTable() ? localTable : m_globalTable,
                                          background, entry.transparentIndex, m_withAlpha, pixmap);
}

IPixmap* CGIFReader::currentPage() {
  if (!m_page) {
    IPixmap* first = nullptr;
    if (!getPixmap(0, &first)) return nullptr;
    m_page = first;
    // m_page holds its own reference by now, so the one from getPixmap is given back.
    first->Release();
    m_currentPage = 0;
  }
  return m_page;
}

tResultCode CGIFReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  IPixmap* page = currentPage();
  if (!page) return kcomFailure;
  // Must match the page's pixel size, which comes from the same m_withAlpha. A part 100 wide and
  // 10 high takes 400 * 10 = 4000 bytes with alpha and 3000 without.
  const u64 rowBytes = u64(right - left) * (m_withAlpha ? 4 : 3);
  return page->getPixelsInRect(left, top, right, bottom, unsigned(rowBytes * (bottom - top)), out);
}

tResultCode CGIFReader::getPageCount(unsigned* count) {
  if (!m_initialized) return kcomFailure;
  *count = unsigned(m_images.size());
  return kcomSuccess;
}

tResultCode CGIFReader::setPage(unsigned index) {
  IPixmap* page = nullptr;
  // The new page is decoded before anything changes, so a bad index or broken image leaves the
  // current page as it was.
  if (!getPixmap(index, &page)) return kcomFailure;
  m_page = page;
  page->Release();
  m_currentPage = index;
  return kcomSuccess;
}

// Each page is made at the logical screen's size, whatever its image's rectangle, so that size is
// also the largest.
tResultCode CGIFReader::getMaxSizes(unsigned* width, unsigned* height) {
  if (!m_initialized) return kcomFailure;
  *width = screenWidth(m_header);
  *height = screenHeight(m_header);
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CGIFReader, IMultiPage)

tResultCode CGIFReader::XIMultiPage::getPageCount(unsigned* count) {
  // The macro supplies pThis, the reader this interface part belongs to, and the work is done by
  // the reader's own method.
  ORVAN_METHOD_PROLOGUE(CGIFReader, IMultiPage);
  return pThis->getPageCount(count);
}

tResultCode CGIFReader::XIMultiPage::setPage(unsigned index) {
  ORVAN_METHOD_PROLOGUE(CGIFReader, IMultiPage);
  return pThis->setPage(index);
}

tResultCode CGIFReader::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CGIFReader, IMultiPage);
  return pThis->getMaxSizes(width, height);
}
