// The images of an icon or cursor file as pages (IconCursorPixmap.h).

#include "IconCursorPixmap.h"

#include <algorithm>
#include <bit>
#include <new>

#include "CBMPPixmap.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorOutOfMemory = 1000;
// Entry 2, for example, starts at 6 + 16 x 2 = 38. The 64-bit type keeps the product from wrapping
// for a large index.
constexpr u64 kHeaderBytes = 6, kEntryBytes = 16;

// Fills the value straight from the file, so T must match the stored layout byte for byte. Byte
// order is left to the caller.
template <typename T>
bool readAt(IDataStream* stream, u64 offset, T* value) {
  return !comFailed(stream->setPos(offset)) && !comFailed(stream->read(value, sizeof *value));
}

}  // namespace

bool readIconCursorHeader(IDataStream* stream, tIconCursorHeader* header) {
  if (!readAt(stream, 0, header)) return false;
  // The file stores its numbers low byte first, so only a big-endian machine has to swap them.
  if constexpr (std::endian::native == std::endian::big) swapIconCursorHeader(header);
  return true;
}

bool describeIconCursorImage(IDataStream* stream, bool isIcon, unsigned index, tBitmapInfo* info, unsigned* width,
                             unsigned* height) {
  const u64 at = kHeaderBytes + kEntryBytes * index;
  bool described = false;
  u8 entryWidth = 0, entryHeight = 0;
  if (isIcon) {
    tIconDirectoryEntry entry;
    if (!readAt(stream, at, &entry)) return false;
    if constexpr (std::endian::native == std::endian::big) swapIconDirectoryEntry(&entry);
    entryWidth = entry.width;
    entryHeight = entry.height;
    described = getBitmapInformationFromWinIconEntry(stream, &entry, info);
  } else {
    tCursorDirectoryEntry entry;
    if (!readAt(stream, at, &entry)) return false;
    if constexpr (std::endian::native == std::endian::big) swapCursorDirectoryEntry(&entry);
    entryWidth = entry.width;
    entryHeight = entry.height;
    described = getBitmapInformationFromWinCursorEntry(stream, &entry, info);
  }
  // A width or height byte of 0 stands for 256.
  if (width) *width = entryWidth ? entryWidth : 256;
  // Both sizes are filled in even when the image could not be described, but stay untouched when
  // its entry could not be read.
  if (height) *height = entryHeight ? entryHeight : 256;
  return described;
}

ORVAN_BEGIN_INTERFACE_MAP(CIconCursorPixmap, CRasterPixmap)
ORVAN_INTERFACE_PART(CIconCursorPixmap, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

tResultCode CIconCursorPixmap::createPixmap(IAssetAccess* access, int isIcon, IPixmap** out) {
  *out = nullptr;
  CIconCursorPixmap* pixmap = new (std::nothrow) CIconCursorPixmap;
  if (!pixmap) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  const tResultCode result = pixmap->initialize(access, isIcon);
  // The query takes the caller's reference and the release below drops the one from creation.
  // After a failed set-up that release ends the object and the output stays null.
  if (result == kcomSuccess) pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  pixmap->ExternalRelease();
  return result;
}

tResultCode CIconCursorPixmap::initialize(IAssetAccess* access, int isIcon) {
  m_access = access;
  m_isIcon = isIcon != 0;
  tIconCursorHeader header;
  if (comFailed(access->getDataStream(0, &m_stream)) || !m_stream || !readIconCursorHeader(m_stream, &header))
    return kcomFailure;
  m_imageCount = header.count;
  // Every entry is read now, so a directory cut short fails the set-up even if image 0 is intact,
  // and getMaxSizes later needs no reading.
  for (unsigned i = 0; i < m_imageCount; ++i) {
    // Only single-byte members are used, so no swap is needed here.
    tIconDirectoryEntry entry;  // width and height lead both kinds of entry
    if (!readAt(static_cast<IDataStream*>(m_stream), kHeaderBytes + kEntryBytes * i, &entry)) return kcomFailure;
    // A width or height byte of 0 stands for 256.
    m_maxWidth = std::max(m_maxWidth, entry.width ? entry.width : 256u);
    m_maxHeight = std::max(m_maxHeight, entry.height ? entry.height : 256u);
  }
  // Loads the first image. A count of 0 is refused there, since index 0 is not below it.
  return setPage(0);
}

tResultCode CIconCursorPixmap::setPage(unsigned index) {
  if (index >= m_imageCount) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  // m_currentImage starts at 0, so without the test of m_image the first setPage(0) would report
  // success with no image loaded.
  if (index == m_currentImage && m_image) return kcomSuccess;
  tBitmapInfo info;
  CInterfacePtr<IPixmap> image;
  unsigned bits = 0, width = 0, height = 0;
  if (!describeIconCursorImage(m_stream, m_isIcon, index, &info) ||
      comFailed(CBMPPixmap::createPixmap(m_stream, &info, &image)) || comFailed(image->getInfo(&bits, &width, &height)))
    return kcomFailure;
  // The members change only after the new image was made and measured, so a page that fails leaves
  // the earlier one current.
  m_image = image;
  m_currentImage = index;
  // Keeps the depth and size that getInfo reports in step with the new page.
  describeImage(bits, width, height);
  return kcomSuccess;
}

tResultCode CIconCursorPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                          unsigned char* out) {
  // createPixmap hands out only objects whose setPage(0) succeeded, and no later step clears
  // m_image, so it is set here.
  return m_image->getPixelsInRect(left, top, right, bottom, 0, out);
}

tResultCode CIconCursorPixmap::getQuality(int* quality) {
  if (!m_image) return CRasterPixmap::getQuality(quality);
  return m_image->getQuality(quality);
}

// The quality goes to the current image alone. Changing the page makes a new CBMPPixmap, and
// setPage does not carry the setting over.
tResultCode CIconCursorPixmap::setQuality(int quality) {
  if (!m_image) return CRasterPixmap::setQuality(quality);
  return m_image->setQuality(quality);
}

tResultCode CIconCursorPixmap::getPageCount(unsigned* count) {
  *count = m_imageCount;
  return kcomSuccess;
}

// The two maxima may come from different images: 3 x 5 and 4 x 1 give 4 x 5.
tResultCode CIconCursorPixmap::getMaxSizes(unsigned* width, unsigned* height) {
  *width = m_maxWidth;
  *height = m_maxHeight;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CIconCursorPixmap, IMultiPage)

tResultCode CIconCursorPixmap::XIMultiPage::getPageCount(unsigned* count) {
  // The interface part is a nested object, so the prologue must come first: it provides pThis, the
  // pixmap that contains the part and holds the state.
  ORVAN_METHOD_PROLOGUE(CIconCursorPixmap, IMultiPage);
  return pThis->getPageCount(count);
}

tResultCode CIconCursorPixmap::XIMultiPage::setPage(unsigned index) {
  ORVAN_METHOD_PROLOGUE(CIconCursorPixmap, IMultiPage);
  return pThis->setPage(index);
}

tResultCode CIconCursorPixmap::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CIconCursorPixmap, IMultiPage);
  return pThis->getMaxSizes(width, height);
}
