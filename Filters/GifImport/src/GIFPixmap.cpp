// A GIF image as a page (GIFPixmap.h).

#include "GIFPixmap.h"

#include <cstring>
#include <new>

#include "uerErrors.h"

// Turns the decoded indices of one GIF image into a page of the logical screen's size. Creation
// puts the rows in display order once, through the interlace passes if the flag is set, so pixel
// reads can address a row directly. Colours are looked up only when pixels are read. With height
// 10, stored rows go to display rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
void adjustInterlacedRows(const u8* source, u8* destination, u32 width, u32 height) {
  struct tPass {
    u32 first, step;
  };
  static const tPass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  for (const tPass& pass : kPasses) {
    for (u32 row = pass.first; row < height; row += pass.step) {
      std::memcpy(destination + u64(row) * width, source, width);
      source += width;
    }
  }
}

bool CGIFPixmap::createPixmapInstance(u32 screenWidth, u32 screenHeight, const tImageDesc& image, const u8* indices,
                                      u32 indexCount, const std::vector<tColorTableEntry>& colorTable,
                                      tColorTableEntry background, int transparentIndex, bool withAlpha,
                                      IPixmap** pixmap) {
  *pixmap = nullptr;
  const u64 pixels = u64(image.width) * image.height;
  if (indexCount < pixels) return false;
  CGIFPixmap* page = new (std::nothrow) CGIFPixmap;
  // An image of no pixels still gets one byte, so a null array means only that memory ran out.
  if (page) page->m_indices.reset(new (std::nothrow) u8[pixels ? pixels : 1]);
  if (!page || !page->m_indices) {
    if (page) page->ExternalRelease();
    uerNoError(1000);
    return false;
  }
  if (image.isInterlaced())
    adjustInterlacedRows(indices, page->m_indices.get(), image.width, image.height);
  else
    std::memcpy(page->m_indices.get(), indices, pixels);
  page->m_image = image;
  page->m_colorTable = colorTable;
  page->m_background = background;
  page->m_transparentIndex = transparentIndex;
  page->m_bytesPerPixel = withAlpha ? 4 : 3;
  page->describeImage(withAlpha ? 32 : 24, screenWidth, screenHeight);
  // The query gives the caller its own reference; the release after it drops the one from
  // creation, which leaves the page with exactly one.
  page->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap));
  page->ExternalRelease();
  return true;
}

tResultCode CGIFPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  const tImageDesc& r = m_image;
  for (unsigned y = top; y < bottom; ++y) {
    const bool rowInside = y >= r.top && y < u32(r.top) + r.height;
    const u8* row = rowInside ? m_indices.get() + u64(y - r.top) * r.width : nullptr;
    for (unsigned x = left; x < right; ++x) {
      const bool inside = row && x >= r.left && x < u32(r.left) + r.width;
      const int index = inside ? row[x - r.left] : -1;
      // Index -1 marks a pixel outside the rectangle. The test for it comes first, as -1 also
      // stands for "no transparent index". With 4 colours and transparent index 2, indices 0, 1
      // and 3 are shown, while 2 and 7 give the background.
      const bool shown = index >= 0 && index != m_transparentIndex && u32(index) < m_colorTable.size();
      const tColorTableEntry& color = shown ? m_colorTable[size_t(index)] : m_background;
      *out++ = color.red;
      *out++ = color.green;
      *out++ = color.blue;
      if (m_bytesPerPixel == 4) *out++ = shown ? 255 : 0;
    }
  }
  return kcomSuccess;
}
