// TIFF pixels to RGBA bands (TiffImageDecoder.h). Every buffer is sized
// from libtiff's own 64-bit sizes and checked against the budget before it
// is allocated; libtiff's reads fail on data that lie or end early.

#include "reader/TiffImageDecoder.h"

#include <algorithm>

#include "CCthThread.h"
#include "reader/TiffReader.h"
#include "uerErrors.h"

namespace {

bool threadIsStopping() {
  CCthThread* thread = cthGetCurrentThread();
  return thread && thread->shouldStop();
}

// A premultiplied channel of libtiff's rendering divided out by its alpha.
u8 straight(u32 channel, u32 alpha) {
  if (alpha == 0) return 0;
  return u8(std::min<u32>(255, (channel * 255 + alpha / 2) / alpha));
}

}  // namespace

CTiffImageDecoder::~CTiffImageDecoder() {
  if (m_renderingBegun) TIFFRGBAImageEnd(&m_rendering);
}

bool CTiffImageDecoder::withinBudget(u64 bytes) {
  if (bytes <= kLargestBuffer) return true;
  m_reader->noteError("The image's rows are too large to decode within the memory a band may take.");
  uerNoError(kTiffErrorNoMemory);
  return false;
}

int CTiffImageDecoder::begin(CTiffReader* reader) {
  m_reader = reader;
  m_tiff = reader->tiff();
  u16 compression = COMPRESSION_NONE, photometric = 0;
  if (!TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &m_width) || !TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &m_height) ||
      m_width == 0 || m_height == 0) {
    reader->failWith("The TIFF directory has no image size.");
    return 0;
  }
  if (!withinBudget(u64(m_width) * 4)) return 0;
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  // libtiff's JPEG codec upsamples and converts JPEG-coded YCbCr itself.
  const bool jpegAsRGB = compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR &&
                         TIFFSetField(m_tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  if (!m_converter.describe(m_tiff, jpegAsRGB)) {
    m_layout = tLayout::kRendered;
  } else {
    u16 planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &planar);
    m_planes = planar == PLANARCONFIG_SEPARATE ? m_converter.samplesPerPixel() : 1;
    m_layout = TIFFIsTiled(m_tiff) ? tLayout::kTiles : m_planes > 1 ? tLayout::kPlaneStrips : tLayout::kScanlines;
    m_hasAlpha = m_converter.hasAlpha();
  }
  if (!chooseLayout()) return 0;
  return withinBudget(u64(m_width) * 4 * m_bandRows);
}

bool CTiffImageDecoder::chooseLayout() {
  const unsigned samples = m_converter.samplesPerPixel();
  u32 rowsPerStrip = m_height;
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<u32>(rowsPerStrip, 1, m_height);
  m_rowsPerStrip = rowsPerStrip;
  u64 storedBytes = 0;
  switch (m_layout) {
    case tLayout::kScanlines:
      storedBytes = TIFFScanlineSize64(m_tiff);
      m_bandRows = u32(std::clamp<u64>(kBandBytes / (u64(m_width) * 4), 1, m_height));
      m_samples.resize(size_t(m_width) * samples);
      break;
    case tLayout::kPlaneStrips:
      storedBytes = TIFFStripSize64(m_tiff);
      m_bandRows = rowsPerStrip;
      m_samples.resize(size_t(m_width) * samples);
      break;
    case tLayout::kTiles: {
      u32 tileHeight = 0;
      if (!TIFFGetField(m_tiff, TIFFTAG_TILEWIDTH, &m_tileWidth) ||
          !TIFFGetField(m_tiff, TIFFTAG_TILELENGTH, &tileHeight) || m_tileWidth == 0 || tileHeight == 0) {
        m_reader->failWith("The TIFF directory has no tile size.");
        return false;
      }
      storedBytes = TIFFTileSize64(m_tiff);
      m_bandRows = tileHeight;
      m_samples.resize(size_t(m_tileWidth) * samples);
      break;
    }
    case tLayout::kRendered: {
      char message[1024] = {};
      if (!TIFFRGBAImageOK(m_tiff, message) || !TIFFRGBAImageBegin(&m_rendering, m_tiff, 1, message)) {
        m_reader->failWith(message);
        return false;
      }
      m_renderingBegun = true;
      // Rows as stored: the orientation is applied by the pixmaps.
      m_rendering.orientation = m_rendering.req_orientation = ORIENTATION_TOPLEFT;
      m_hasAlpha = m_rendering.alpha != 0;
      u32 tileHeight = 0;
      m_bandRows = TIFFIsTiled(m_tiff) && TIFFGetField(m_tiff, TIFFTAG_TILELENGTH, &tileHeight) && tileHeight
                       ? std::min(tileHeight, m_height)
                       : rowsPerStrip;
      m_bandRows = u32(std::clamp<u64>(kLargestBuffer / (u64(m_width) * 4), 1, m_bandRows));
      m_raster.resize(size_t(m_width) * m_bandRows);
      return true;
    }
  }
  if (storedBytes == 0) {
    m_reader->failure();
    return false;
  }
  if (!withinBudget(storedBytes * m_planes)) return false;
  m_stored.assign(m_planes, std::vector<u8>(size_t(storedBytes)));
  return true;
}

int CTiffImageDecoder::decodeBand(u32 index, std::vector<u8>* rgba) {
  if (threadIsStopping()) return 0;
  const u32 first = index * m_bandRows, rows = std::min(m_bandRows, m_height - first);
  rgba->resize(size_t(m_width) * rows * 4);
  bool decoded = false;
  switch (m_layout) {
    case tLayout::kScanlines:
      decoded = decodeScanlines(first, rows, rgba->data());
      break;
    case tLayout::kPlaneStrips:
      decoded = decodePlaneStrips(first, rows, rgba->data());
      break;
    case tLayout::kTiles:
      decoded = decodeTiles(first, rows, rgba->data());
      break;
    case tLayout::kRendered:
      decoded = decodeRendered(first, rows, rgba->data());
      break;
  }
  if (!decoded) m_reader->failWith("The TIFF image data cannot be decoded.");
  return decoded;
}

void CTiffImageDecoder::convertSamples(u32 pixels, u8* rgba) { m_converter.convert(m_samples.data(), pixels, rgba); }

bool CTiffImageDecoder::decodeScanlines(u32 first, u32 rows, u8* rgba) {
  const unsigned samples = m_converter.samplesPerPixel(), bits = m_converter.bitsPerSample();
  // libtiff's codecs decode a strip's rows in order only: a band that does
  // not follow the last one is reached from its strip's first row.
  const u32 stripFirst = first / m_rowsPerStrip * m_rowsPerStrip;
  u32 row = m_nextRow >= stripFirst && m_nextRow <= first ? m_nextRow : stripFirst;
  m_nextRow = UINT32_MAX;
  for (; row < first; ++row) {
    if (TIFFReadScanline(m_tiff, m_stored[0].data(), row, 0) < 0) return false;
  }
  for (u32 band = 0; band < rows; ++band) {
    if (TIFFReadScanline(m_tiff, m_stored[0].data(), first + band, 0) < 0) return false;
    CTiffSampleConverter::unpack(m_stored[0].data(), m_width * samples, bits, m_samples.data(), 1);
    convertSamples(m_width, rgba + size_t(band) * m_width * 4);
  }
  m_nextRow = first + rows;
  return true;
}

bool CTiffImageDecoder::decodePlaneStrips(u32 first, u32 rows, u8* rgba) {
  const unsigned samples = m_converter.samplesPerPixel(), bits = m_converter.bitsPerSample();
  const u64 rowBytes = TIFFScanlineSize64(m_tiff);
  for (unsigned plane = 0; plane < samples; ++plane) {
    const u32 strip = TIFFComputeStrip(m_tiff, first, u16(plane));
    const tmsize_t read = TIFFReadEncodedStrip(m_tiff, strip, m_stored[plane].data(), -1);
    if (read < 0 || u64(read) < rowBytes * rows) return false;
  }
  for (u32 row = 0; row < rows; ++row) {
    for (unsigned plane = 0; plane < samples; ++plane) {
      CTiffSampleConverter::unpack(m_stored[plane].data() + row * rowBytes, m_width, bits, m_samples.data() + plane,
                                   samples);
    }
    convertSamples(m_width, rgba + size_t(row) * m_width * 4);
  }
  return true;
}

bool CTiffImageDecoder::decodeTiles(u32 first, u32 rows, u8* rgba) {
  const unsigned samples = m_converter.samplesPerPixel(), bits = m_converter.bitsPerSample();
  const unsigned planes = m_planes;
  const u64 rowBytes = TIFFTileRowSize64(m_tiff);
  for (u32 left = 0; left < m_width; left += m_tileWidth) {
    for (unsigned plane = 0; plane < planes; ++plane) {
      if (TIFFReadTile(m_tiff, m_stored[plane].data(), left, first, 0, u16(plane)) < 0) return false;
    }
    const u32 pixels = std::min(m_tileWidth, m_width - left);
    for (u32 row = 0; row < rows; ++row) {
      if (planes == 1) {
        CTiffSampleConverter::unpack(m_stored[0].data() + row * rowBytes, pixels * samples, bits, m_samples.data(),
                                     1);
      } else {
        for (unsigned plane = 0; plane < planes; ++plane) {
          CTiffSampleConverter::unpack(m_stored[plane].data() + row * rowBytes, pixels, bits,
                                       m_samples.data() + plane, samples);
        }
      }
      convertSamples(pixels, rgba + (size_t(row) * m_width + left) * 4);
    }
  }
  return true;
}

bool CTiffImageDecoder::decodeRendered(u32 first, u32 rows, u8* rgba) {
  m_rendering.row_offset = int(first);
  m_rendering.col_offset = 0;
  if (!TIFFRGBAImageGet(&m_rendering, m_raster.data(), m_width, rows)) return false;
  for (size_t i = 0; i < size_t(m_width) * rows; ++i) {
    const u32 pixel = m_raster[i], alpha = TIFFGetA(pixel);
    u8* out = rgba + 4 * i;
    const bool divide = m_hasAlpha && alpha != 255;
    out[0] = divide ? straight(TIFFGetR(pixel), alpha) : u8(TIFFGetR(pixel));
    out[1] = divide ? straight(TIFFGetG(pixel), alpha) : u8(TIFFGetG(pixel));
    out[2] = divide ? straight(TIFFGetB(pixel), alpha) : u8(TIFFGetB(pixel));
    out[3] = m_hasAlpha ? u8(alpha) : 255;
  }
  return true;
}
