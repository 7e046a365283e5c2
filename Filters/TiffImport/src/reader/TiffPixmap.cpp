// The pages of a TIFF file as a picture (TiffPixmap.h).

#include "reader/TiffPixmap.h"

#include <algorithm>
#include <new>

#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CTiffPixmap, CRasterPixmap)
ORVAN_INTERFACE_PART(CTiffPixmap, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

tResultCode CTiffPixmap::createPixmap(std::unique_ptr<CTiffReader> reader, u32 width, u32 height, IPixmap** out) {
  *out = nullptr;
  CTiffPixmap* pixmap = new (std::nothrow) CTiffPixmap;
  if (!pixmap) {
    uerNoError(kTiffErrorNoMemory);
    return kcomFailure;
  }
  pixmap->m_reader = std::move(reader);
  pixmap->m_wantedWidth = width;
  pixmap->m_wantedHeight = height;
  const bool shown = pixmap->showPage(0);
  if (shown) pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  pixmap->ExternalRelease();
  return shown ? kcomSuccess : kcomFailure;
}

bool CTiffPixmap::showPage(unsigned index) {
  const tTiffPage& page = m_reader->pages()[index];
  m_decoder.reset();
  m_bandIndex = m_uprightFirst = UINT32_MAX;
  std::vector<u8>().swap(m_band);
  std::vector<u8>().swap(m_uprightBand);
  std::vector<u8>().swap(m_reduced.pixels);
  const bool shown = m_wantedWidth == 0 && m_wantedHeight == 0 ? showWhole(page) : showReduced(page);
  if (shown) m_page = index;
  return shown;
}

bool CTiffPixmap::showWhole(const tTiffPage& page) {
  std::unique_ptr<CTiffImageDecoder> decoder(new (std::nothrow) CTiffImageDecoder);
  if (!decoder) {
    uerNoError(kTiffErrorNoMemory);
    return false;
  }
  if (!m_reader->select(page.directory) || !decoder->begin(m_reader.get())) return false;
  u16 orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(m_reader->tiff(), TIFFTAG_ORIENTATION, &orientation);
  m_orientation = tTiffOrientation::of(orientation);
  m_bytesPerPixel = decoder->hasAlpha() ? 4 : 3;
  const u32 width = m_orientation.uprightWidth(decoder->width(), decoder->height());
  const u32 height = m_orientation.uprightHeight(decoder->width(), decoder->height());
  if (m_orientation.transposed) {
    const u64 rowBytes = u64(width) * m_bytesPerPixel;
    if (rowBytes > kUprightBandBytes) {
      uerNoError(kTiffErrorNoMemory);
      return false;
    }
    m_uprightRows = u32(std::min<u64>(kUprightBandBytes / rowBytes, height));
  }
  m_decoder = std::move(decoder);
  // Pixels that do not decode at all fail the page now, not when read.
  if (!storedBand(m_orientation.rowsReversed ? m_decoder->height() - 1 : 0)) {
    m_decoder.reset();
    return false;
  }
  describeImage(m_bytesPerPixel * 8, width, height);
  return true;
}

bool CTiffPixmap::showReduced(const tTiffPage& page) {
  u32 width = 0, height = 0;
  tiffReducedSize(page, m_wantedWidth, m_wantedHeight, tTiffFit::kCovering, &width, &height);
  const tTiffImage& source = tiffSourceImage(page, width, height);
  if (!m_reader->select(source.directory) || !tiffDecodeReduced(m_reader.get(), width, height, &m_reduced)) {
    return false;
  }
  m_bytesPerPixel = m_reduced.bitsPerPixel / 8;
  describeImage(m_reduced.bitsPerPixel, m_reduced.width, m_reduced.height);
  return true;
}

tResultCode CTiffPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                    unsigned char* out) {
  const size_t rowBytes = size_t(right - left) * m_bytesPerPixel;
  for (u32 y = top; y < bottom; ++y, out += rowBytes) {
    if (!m_decoder) {
      std::copy_n(&m_reduced.pixels[(size_t(y) * m_reduced.width + left) * m_bytesPerPixel], rowBytes, out);
    } else if (!m_orientation.transposed) {
      if (!storedBand(m_orientation.rowsReversed ? m_decoder->height() - 1 - y : y)) return kcomFailure;
      copyStoredRow(y, left, right, out);
    } else {
      if ((y < m_uprightFirst || y >= m_uprightFirst + m_uprightRows) && !fillUprightBand(y)) return kcomFailure;
      const u32 width = m_decoder->height();
      std::copy_n(&m_uprightBand[(size_t(y - m_uprightFirst) * width + left) * m_bytesPerPixel], rowBytes, out);
    }
  }
  return kcomSuccess;
}

bool CTiffPixmap::storedBand(u32 row) {
  const u32 index = row / m_decoder->bandRows();
  if (index == m_bandIndex) return true;
  m_bandIndex = UINT32_MAX;
  if (!m_decoder->decodeBand(index, &m_band)) return false;
  m_bandIndex = index;
  return true;
}

void CTiffPixmap::copyStoredRow(u32 uprightRow, u32 left, u32 right, u8* out) {
  const u32 width = m_decoder->width();
  const u32 row = m_orientation.rowsReversed ? m_decoder->height() - 1 - uprightRow : uprightRow;
  const u8* stored = &m_band[size_t(row - m_bandIndex * m_decoder->bandRows()) * width * 4];
  for (u32 x = left; x < right; ++x, out += m_bytesPerPixel) {
    const u32 column = m_orientation.columnsReversed ? width - 1 - x : x;
    std::copy_n(stored + size_t(column) * 4, m_bytesPerPixel, out);
  }
}

bool CTiffPixmap::fillUprightBand(u32 first) {
  const u32 storedWidth = m_decoder->width(), storedHeight = m_decoder->height();
  // Upright rows are stored columns, upright columns stored rows.
  const u32 width = storedHeight, rows = std::min(m_uprightRows, storedWidth - first);
  m_uprightFirst = UINT32_MAX;
  m_uprightBand.resize(size_t(width) * rows * m_bytesPerPixel);
  for (u32 index = 0; index < m_decoder->bandCount(); ++index) {
    if (!storedBand(index * m_decoder->bandRows())) return false;
    const u32 bandFirst = index * m_decoder->bandRows();
    const u32 bandRows = u32(m_band.size() / (size_t(storedWidth) * 4));
    for (u32 storedRow = bandFirst; storedRow < bandFirst + bandRows; ++storedRow) {
      const u32 x = m_orientation.rowsReversed ? storedHeight - 1 - storedRow : storedRow;
      const u8* stored = &m_band[size_t(storedRow - bandFirst) * storedWidth * 4];
      for (u32 y = first; y < first + rows; ++y) {
        const u32 column = m_orientation.columnsReversed ? storedWidth - 1 - y : y;
        std::copy_n(stored + size_t(column) * 4, m_bytesPerPixel,
                    &m_uprightBand[(size_t(y - first) * width + x) * m_bytesPerPixel]);
      }
    }
  }
  m_uprightFirst = first;
  return true;
}

tResultCode CTiffPixmap::getPageCount(unsigned* count) {
  *count = unsigned(m_reader->pages().size());
  return kcomSuccess;
}

tResultCode CTiffPixmap::setPage(unsigned index) {
  if (index >= m_reader->pages().size()) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  if (index == m_page) return kcomSuccess;
  const unsigned previous = m_page;
  if (showPage(index)) return kcomSuccess;
  {
    // The page shown before is shown again; its error, if any, would hide
    // the one of the page asked for.
    CuerSilentScope silent;
    showPage(previous);
  }
  return kcomFailure;
}

tResultCode CTiffPixmap::getMaxSizes(unsigned* width, unsigned* height) {
  *width = *height = 0;
  const bool reduced = m_wantedWidth != 0 || m_wantedHeight != 0;
  for (const tTiffPage& page : m_reader->pages()) {
    const tTiffOrientation orientation = tTiffOrientation::of(page.orientation);
    u32 pageWidth = orientation.uprightWidth(page.width, page.height);
    u32 pageHeight = orientation.uprightHeight(page.width, page.height);
    if (reduced) tiffReducedSize(page, m_wantedWidth, m_wantedHeight, tTiffFit::kCovering, &pageWidth, &pageHeight);
    *width = std::max<unsigned>(*width, pageWidth);
    *height = std::max<unsigned>(*height, pageHeight);
  }
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CTiffPixmap, IMultiPage)

tResultCode CTiffPixmap::XIMultiPage::getPageCount(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CTiffPixmap, IMultiPage);
  return pThis->getPageCount(count);
}

tResultCode CTiffPixmap::XIMultiPage::setPage(unsigned index) {
  ORVAN_METHOD_PROLOGUE(CTiffPixmap, IMultiPage);
  return pThis->setPage(index);
}

tResultCode CTiffPixmap::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CTiffPixmap, IMultiPage);
  return pThis->getMaxSizes(width, height);
}
