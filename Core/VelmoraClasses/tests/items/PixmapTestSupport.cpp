// Memory pixmaps for the pixmap tests, and the paged pixmap double
// (PixmapTestSupport.h).

#include "items/PixmapTestSupport.h"

#include <algorithm>
#include <utility>

#include "comsComponentsFactory.h"

// Makes memory pixmaps for the tests, reads their pixels back, and answers for a picture of
// several pages. memoryPixmap creates an instance, sets depth and size through IPixmapOperations
// and then writes the pixels over the whole rectangle; solidPixmap repeats one pixel and goes the
// same way, and pixelsOf is the reverse path. The double forwards quality, pixels and normally the
// size to the page that setPage chose last, so a test must set the page before it reads. Those
// calls index the page list directly and need at least one page.
tPixmapRef memoryPixmap(unsigned depth, unsigned width, unsigned height, const std::vector<u8>& pixels) {
  tPixmapRef made;
  EXPECT_EQ(kcomSuccess, createMemoryPixmapInstance(&made));
  CInterfacePtr<IPixmapOperations> operations;
  EXPECT_EQ(kcomSuccess, made->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  EXPECT_EQ(kcomSuccess, operations->setInfo(depth, width, height));
  if (!pixels.empty()) {
    // setPixelsInRect is given a writable pointer, which the const argument cannot supply.
    std::vector<u8> copy = pixels;
    EXPECT_EQ(kcomSuccess, operations->setPixelsInRect(depth, width, height, unsigned(copy.size()), copy.data(), 0, 0,
                                                       width, height));
  }
  return made;
}

tPixmapRef solidPixmap(unsigned depth, unsigned width, unsigned height, const std::vector<u8>& pixel) {
  std::vector<u8> pixels;
  for (size_t i = 0; i < size_t(width) * height; ++i) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
  return memoryPixmap(depth, width, height, pixels);
}

std::vector<u8> pixelsOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&depth, &width, &height));
  // Each row is rounded up to whole bytes before the height multiplies it: 10 pixels of 1 bit take
  // (10 + 7) / 8 = 2 bytes, so 3 rows take 6.
  std::vector<u8> pixels((size_t(width) * depth + 7) / 8 * height);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()));
  return pixels;
}

PagedPixmapDouble::PagedPixmapDouble(std::vector<tPixmapRef> pages, bool answersPages)
    : m_pages(std::move(pages)), m_answersPages(answersPages) {}

tResultCode PagedPixmapDouble::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // The result leaves as void*, so the cast must pick the base the caller will use; IUnknown is
  // answered through IPixmap, which keeps one identity for the object.
  if (iid == IID_IPixmap || iid == IID_IUnknown) *out = static_cast<IPixmap*>(this);
  if (iid == IID_IMultiPage && m_answersPages) *out = static_cast<IMultiPage*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

tResultCode PagedPixmapDouble::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  ++infoCalls;
  // Only the reported size changes: getPixelsInRect still reads the real page, and the call has
  // already been counted.
  if (reportedSide) {
    *bitsPerPixel = 32, *width = reportedSide, *height = reportedSide;
    return kcomSuccess;
  }
  return m_pages[m_page]->getInfo(bitsPerPixel, width, height);
}

tResultCode PagedPixmapDouble::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                               unsigned bufferSize, void* buffer) {
  ++pixelCalls;
  return m_pages[m_page]->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

tResultCode PagedPixmapDouble::getQuality(int* quality) { return m_pages[m_page]->getQuality(quality); }

tResultCode PagedPixmapDouble::setQuality(int quality) { return m_pages[m_page]->setQuality(quality); }

tResultCode PagedPixmapDouble::getPageCount(unsigned* count) {
  *count = unsigned(m_pages.size());
  return kcomSuccess;
}

tResultCode PagedPixmapDouble::setPage(unsigned index) {
  // A refused index leaves the current page as it was; with 3 pages, 2 is the last one accepted.
  if (index >= m_pages.size()) return kcomIndexOutOfRange;
  m_page = index;
  return kcomSuccess;
}

tResultCode PagedPixmapDouble::getMaxSizes(unsigned* width, unsigned* height) {
  *width = *height = 0;
  // Width and height are maximised separately, so pages of 10 x 40 and 30 x 20 give 30 x 40, a
  // size neither page has. The pages are asked directly, which leaves infoCalls and reportedSide
  // out of it.
  for (const tPixmapRef& page : m_pages) {
    unsigned depth = 0, w = 0, h = 0;
    page->getInfo(&depth, &w, &h);
    *width = std::max(*width, w);
    *height = std::max(*height, h);
  }
  return kcomSuccess;
}
