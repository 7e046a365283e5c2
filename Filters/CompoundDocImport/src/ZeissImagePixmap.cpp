// The image of a Zeiss microscope file as a paged pixmap
// (ZeissImagePixmap.h).

#include "ZeissImagePixmap.h"

#include <algorithm>
#include <new>
#include <vector>

#include "IStructStorage.h"
#include "uerErrors.h"

namespace {

// Groups the numbered items of the "Image" storage into pages and channels, then delivers one page
// at a time through IPixmap and IMultiPage. newObject runs initialize, which reads the item
// headers into m_pages and shows page 0. setPage opens channel 0 of a page and, for several
// channels, has compose blend them through addColorChannel into one 24-bit stream. The result
// replaces m_plane, which answers the later size, pixel and quality calls, so these depend on the
// page set last.
constexpr int kErrorOutOfMemory = 1000;
constexpr int kErrorBadImage = 51012;
constexpr u32 kComposedBytesPerPixel = 3;

// Tests the delivered depth, not the stored one, so a 16-bit grey item passes too, since its plane
// delivers 8 bits.
bool isEightBit(CZeissPlane& plane, unsigned* width, unsigned* height) {
  unsigned bits = 0;
  return plane.getInfo(&bits, width, height) == kcomSuccess && bits == 8;
}

}  // namespace

// Leaves `*item` untouched when the page has no such channel.
bool CChannelInfo::getImageID(u32 channel, u32* item) const {
  const auto found = m_items.find(channel);
  if (found == m_items.end()) return false;
  *item = found->second;
  return true;
}

// Weighs both colours by a = t / 255 and cuts the result down to a whole byte. With colour 200,
// old 100 and t 128, a is about 0.502 and the sum 100.4 + 49.8 gives 150.
u8 precalculateAlpha(u8 colour, u8 old, u8 t) {
  const double a = t / 255.0;
  const double blended = std::clamp(colour / 255.0 * a + (1.0 - a) * (old / 255.0), 0.0, 1.0);
  return u8(blended * 255.0);
}

ORVAN_BEGIN_INTERFACE_MAP(CZeissVisionImagePixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CZeissVisionImagePixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CZeissVisionImagePixmap, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

bool CZeissVisionImagePixmap::newObject(IFilterMgr*, IStructStorage* root, IPixmap** pixmap) {
  *pixmap = nullptr;
  CZeissVisionImagePixmap* object = new (std::nothrow) CZeissVisionImagePixmap;
  if (!object) return uerNoError(kErrorOutOfMemory);
  if (object->initialize(root)) {
    object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap));
  } else {
    uerNoError(kErrorBadImage);
  }
  // Drops the reference held since creation. After a successful query the caller's reference keeps
  // the object alive; otherwise this release destroys it.
  object->ExternalRelease();
  return *pixmap != nullptr;
}

bool CZeissVisionImagePixmap::initialize(IStructStorage* root) {
  if (root->openStorage(reinterpret_cast<const unsigned short*>(u"Image"), nullptr, 0, nullptr, 0, &m_image) !=
          kcomSuccess ||
      !m_image) {
    return false;
  }
  // Item numbers run from 0 without gaps: the first item that cannot be opened or whose header
  // cannot be read ends the list, and items after it are not looked at.
  for (u32 n = 0;; ++n) {
    CInterfacePtr<IDataStream> contents;
    tZVIImageHeader header;
    u64 dataStart = 0;
    if (!getImageItem(m_image, n, nullptr, &contents, nullptr) || !readItemHeader(contents, &header, &dataStart)) {
      break;
    }
    m_pages[int(header.pageKey)].addImage(header.channelKey, n);
  }
  // With no item read, m_pages is empty and page 0 is refused, so the object is not handed out.
  return setPage(0) == kcomSuccess;
}

tResultCode CZeissVisionImagePixmap::setPage(unsigned index) {
  if (index >= m_pages.size()) return kcomFailure;
  // m_currentPage is 0 before any page is shown, so the open check is needed to let the first
  // setPage(0) do its work.
  if (index == m_currentPage && m_plane.isOpen()) return kcomSuccess;
  const auto page = m_pages.find(int(index));
  u32 item = 0;
  // The page is built in a local plane, so a failure leaves the page shown before, and its index,
  // as they were.
  CZeissPlane plane;
  if (page == m_pages.end() || !page->second.getImageID(0, &item) || !plane.open(m_image, item)) {
    uerNoError(kErrorBadImage);
    return kcomFailure;
  }
  unsigned width = 0, height = 0;
  CInterfacePtr<IDataStream> composed;
  // Composing is tried only for several channels over an 8-bit channel 0. If it fails, `plane`
  // still holds channel 0 and is shown alone.
  if (page->second.size() > 1 && isEightBit(plane, &width, &height) && compose(page->second, plane, &composed)) {
    plane.adoptComposed(plane.header(), composed);
  }
  m_plane = plane;
  m_quality = 1;
  m_currentPage = index;
  return kcomSuccess;
}

// Needs channel keys that run from 0 to size - 1: keys 0 and 2 make a size of 2, channel 1 is not
// found and composing fails. `*composed` is set only once every channel is blended.
bool CZeissVisionImagePixmap::compose(const CChannelInfo& page, const CZeissPlane& base,
                                      IDataStream** composed) {
  CInterfacePtr<IDataStream> stream;
  // addColorChannel takes a plane it may change, so the constant base is copied.
  CZeissPlane first = base;
  if (!createTempFileStream(&stream) || !addColorChannel(0, first, base.channelColor(), stream)) return false;
  for (u32 channel = 1; channel < page.size(); ++channel) {
    u32 item = 0;
    unsigned width = 0, height = 0;
    CZeissPlane plane;
    // The rows of all channels share one stream layout, so each further channel must have the size
    // of channel 0.
    if (!page.getImageID(channel, &item) || !plane.open(m_image, item) || !isEightBit(plane, &width, &height) ||
        width != base.header().width || height != base.header().height ||
        !addColorChannel(channel, plane, plane.channelColor(), stream)) {
      return false;
    }
  }
  *composed = stream.detach();
  return true;
}

bool CZeissVisionImagePixmap::addColorChannel(u32 index, CZeissPlane& plane, u32 colour, IDataStream* stream) {
  unsigned width = 0, height = 0;
  if (!isEightBit(plane, &width, &height)) return false;
  // Turns 0x00BBGGRR into the byte order blue, green, red of the composed pixels: 0x00102030 gives
  // 0x10, 0x20, 0x30.
  const u8 colourBytes[kComposedBytesPerPixel] = {u8(colour >> 16), u8(colour >> 8), u8(colour)};
  std::vector<u8> values, accumulated;
  try {
    values.resize(width);
    accumulated.resize(size_t(width) * kComposedBytesPerPixel);
  } catch (const std::bad_alloc&) {
    return uerNoError(kErrorOutOfMemory);
  }
  const u64 rowBytes = accumulated.size();
  for (unsigned y = 0; y < height; ++y) {
    // One row is handled at a time. Channels after the first read back what the earlier ones left,
    // and the second setPos is needed because that read moved the position past the row to be
    // rewritten.
    if (plane.getPixelsInRect(0, y, width, y + 1, width, values.data()) != kcomSuccess ||
        stream->setPos(y * rowBytes) != kcomSuccess ||
        (index > 0 && stream->read(accumulated.data(), rowBytes) != kcomSuccess) ||
        stream->setPos(y * rowBytes) != kcomSuccess) {
      return false;
    }
    for (unsigned x = 0; x < width; ++x) {
      // The delivered value is inverted to get the intensity: 255 gives t = 0 and leaves the pixel
      // alone, 0 gives t = 255 and sets the channel's colour outright.
      const u8 t = u8(255 - values[x]);
      u8* pixel = accumulated.data() + size_t(x) * kComposedBytesPerPixel;
      for (unsigned c = 0; t != 0 && c < kComposedBytesPerPixel; ++c) {
        pixel[c] = t == 255 ? colourBytes[c] : precalculateAlpha(colourBytes[c], pixel[c], t);
      }
    }
    if (stream->write(accumulated.data(), rowBytes) != kcomSuccess) return false;
  }
  return true;
}

// After composing, this reports the 24-bit picture, not the 8-bit channels it was made from.
tResultCode CZeissVisionImagePixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  return m_plane.getInfo(bitsPerPixel, width, height);
}

tResultCode CZeissVisionImagePixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                     unsigned bufferSize, void* buffer) {
  return m_plane.getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

tResultCode CZeissVisionImagePixmap::getQuality(int* quality) { return m_plane.getQuality(quality); }

tResultCode CZeissVisionImagePixmap::setQuality(int quality) { return m_plane.setQuality(quality); }

tResultCode CZeissVisionImagePixmap::getPageCount(unsigned* count) {
  if (!count) return kcomFailure;
  *count = unsigned(m_pages.size());
  return kcomSuccess;
}

tResultCode CZeissVisionImagePixmap::getMaxSizes(unsigned*, unsigned*) { return kcomFailure; }

ORVAN_IMPLEMENT_IUNKNOWN(CZeissVisionImagePixmap, IPixmap)

tResultCode CZeissVisionImagePixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CZeissVisionImagePixmap, IPixmap);
  return pThis->getInfo(bitsPerPixel, width, height);
}

tResultCode CZeissVisionImagePixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                               unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CZeissVisionImagePixmap, IPixmap);
  return pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

tResultCode CZeissVisionImagePixmap::XIPixmap::getQuality(int* quality) {
  ORVAN_METHOD_PROLOGUE(CZeissVisionImagePixmap, IPixmap);
  return pThis->getQuality(quality);
}

tResultCode CZeissVisionImagePixmap::XIPixmap::setQuality(int quality) {
  ORVAN_METHOD_PROLOGUE(CZeissVisionImagePixmap, IPixmap);
  return pThis->setQuality(quality);
}

ORVAN_IMPLEMENT_IUNKNOWN(CZeissVisionImagePixmap, IMultiPage)

tResultCode CZeissVisionImagePixmap::XIMultiPage::getPageCount(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CZeissVisionImagePixmap, IMultiPage);
  return pThis->getPageCount(count);
}

tResultCode CZeissVisionImagePixmap::XIMultiPage::setPage(unsigned index) {
  ORVAN_METHOD_PROLOGUE(CZeissVisionImagePixmap, IMultiPage);
  return pThis->setPage(index);
}

tResultCode CZeissVisionImagePixmap::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CZeissVisionImagePixmap, IMultiPage);
  return pThis->getMaxSizes(width, height);
}
