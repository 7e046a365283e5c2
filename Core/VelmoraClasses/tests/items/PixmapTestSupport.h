// What the tests of the class library's pixmaps share: memory pixmaps of
// OrvanComponents filled with given pixels, their pixels read back, and a
// paged pixmap double that counts what it is asked.

#ifndef VELMORA_CLASSES_TESTS_ITEMS_PIXMAP_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_ITEMS_PIXMAP_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "IPixmap.h"
#include "OrvanTypes.h"

typedef CInterfacePtr<IPixmap> tPixmapRef;

// A memory pixmap of `depth` bits and the given size holding `pixels`
// (packed rows); with no pixels, zero-filled.
tPixmapRef memoryPixmap(unsigned depth, unsigned width, unsigned height, const std::vector<u8>& pixels = {});
// A memory pixmap whose every pixel is `pixel` (depth / 8 bytes).
tPixmapRef solidPixmap(unsigned depth, unsigned width, unsigned height, const std::vector<u8>& pixel);
// Every pixel of `pixmap`, packed row after row.
std::vector<u8> pixelsOf(IPixmap* pixmap);

// A picture of several pages, each a memory pixmap: IPixmap delivers the
// page set last (page 0 at first). Counts the calls of IPixmap. Without
// `answersPages` it does not answer IMultiPage. Lives on the test's stack;
// its reference count is kept for the tests to read.
class PagedPixmapDouble : public IPixmap, public IMultiPage {
 public:
  explicit PagedPixmapDouble(std::vector<tPixmapRef> pages, bool answersPages = true);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }

  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;

  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;

  u32 references = 0;
  int infoCalls = 0;
  int pixelCalls = 0;
  // When set, getInfo reports this size at 32 bits instead of the page's.
  unsigned reportedSide = 0;

 private:
  std::vector<tPixmapRef> m_pages;
  bool m_answersPages;
  unsigned m_page = 0;
};

#endif  // VELMORA_CLASSES_TESTS_ITEMS_PIXMAP_TEST_SUPPORT_H
