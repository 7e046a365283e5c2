// CTiffPixmap: the pages of a TIFF file as one picture of pages (IPixmap,
// and IMultiPage to choose a page), each page upright as its Orientation
// tag describes it, 32 bits with alpha when the page has an alpha sample,
// else 24. Page 0 is current after a successful set-up; asking for a page
// past the count raises error 8000 and keeps the current one.
//
// A pixmap asked for at full size (0 x 0) decodes its rows when they are
// asked for, holding one band of the image (TiffImageDecoder.h), or for a
// page whose rows are columns (orientations 5 to 8) a band of the upright
// picture, filled in one pass over the image; the page's first band is
// decoded when the page is chosen, so that a page whose pixels do not
// decode at all is refused then. Asked for at a size, each
// page is reduced when it is chosen to cover that size (TiffReducedImage.h)
// and held whole.
//
// The pixmap keeps the reader, and with it the data stream. Used by one
// thread at a time.

#ifndef TIFF_IMPORT_READER_TIFF_PIXMAP_H
#define TIFF_IMPORT_READER_TIFF_PIXMAP_H

#include <memory>
#include <vector>

#include "CRasterPixmap.h"
#include "reader/TiffImageDecoder.h"
#include "reader/TiffOrientation.h"
#include "reader/TiffReader.h"
#include "reader/TiffReducedImage.h"

class CTiffPixmap final : public CRasterPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The upright picture's bands of a page whose rows are columns hold at
  // most this many bytes.
  static constexpr u64 kUprightBandBytes = u64(16) << 20;

  // The pages of `reader`, which the pixmap takes, at full size (0 x 0) or
  // each reduced to cover `width` x `height`, handed out as IPixmap with one
  // reference; the first page's failure (its error kept), or error 1000
  // when memory runs out.
  static tResultCode createPixmap(std::unique_ptr<CTiffReader> reader, u32 width, u32 height, IPixmap** out);

  tResultCode getPageCount(unsigned* count);
  tResultCode setPage(unsigned index);
  tResultCode getMaxSizes(unsigned* width, unsigned* height);

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

 private:
  CTiffPixmap() = default;
  // Makes page `index` the one shown; false, with its error, when it
  // cannot be read.
  bool showPage(unsigned index);
  bool showWhole(const tTiffPage& page);
  bool showReduced(const tTiffPage& page);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;
  // The stored rows' band holding `row`, decoded when it is not the held one.
  bool storedBand(u32 row);
  // Fills the upright band that begins at row `first` of a transposed page.
  bool fillUprightBand(u32 first);
  void copyStoredRow(u32 uprightRow, u32 left, u32 right, u8* out);

  std::unique_ptr<CTiffReader> m_reader;
  u32 m_wantedWidth = 0, m_wantedHeight = 0;
  unsigned m_page = 0;
  unsigned m_bytesPerPixel = 3;
  // A page reduced, held whole.
  tTiffPicture m_reduced;
  // A page at full size: its decoder, orientation and held band.
  std::unique_ptr<CTiffImageDecoder> m_decoder;
  tTiffOrientation m_orientation;
  std::vector<u8> m_band;
  u32 m_bandIndex = UINT32_MAX;
  // A transposed page's upright band: its first row and its rows.
  std::vector<u8> m_uprightBand;
  u32 m_uprightFirst = UINT32_MAX, m_uprightRows = 0;
};

#endif  // TIFF_IMPORT_READER_TIFF_PIXMAP_H
