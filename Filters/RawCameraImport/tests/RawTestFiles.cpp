// Camera raw files for the tests (RawTestFiles.h).

#include "RawTestFiles.h"

#include <tiffio.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace {

// Builds small synthetic raw files with libtiff and patches tags in finished ones. writeRawFile
// puts the camera tags in the first directory, which holds either the sensor data itself or a
// preview whose sub-directory holds the sensor data. Both pictures are computed from the layout:
// colour ramps with a white square at the top left, which shows how a reader has turned them. Once
// libtiff has closed the file, putMark may replace its header bytes. rewriteTagValues works on the
// plain bytes instead, through the little-endian helpers.
constexpr uint16_t kPhotometricCFA = 32803;
constexpr uint16_t kPhotometricLinearRaw = 34892;
constexpr uint16_t kTileSide = 64;
// The largest 12-bit value; samples are stored in 16 bits but stay below this.
constexpr uint16_t kWhite12 = 4095;

// Lets a unique_ptr close the file on every way out of writeRawFile, failures included.
struct tTiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The mark is a square sized from the width alone, so each picture passes its own: 32 pixels a
// side for a width of 256, 40 for 320.
bool inMark(uint32_t x, uint32_t y, uint32_t width) { return x < markSide(width) && y < markSide(width); }

// The 12-bit value of colour `c` (0 red, 1 green, 2 blue) at (x, y).
uint16_t sensorValue(unsigned c, uint32_t x, uint32_t y, const tRawFileLayout& layout) {
  // 4000 is above what either ramp reaches, so the mark stays the brightest part.
  if (inMark(x, y, layout.width)) return kWhite12 - 95;
  // Red rises to the right and blue downwards, from 200 to just under 3800; at x = 128 of 256 red
  // is 200 + 1800 = 2000.
  if (c == 0) return uint16_t(200 + 3600 * x / layout.width);
  if (c == 2) return uint16_t(200 + 3600 * y / layout.height);
  return 1500;
}

bool writePreview(TIFF* tiff, const tRawFileLayout& layout) {
  const bool jpeg = layout.preview == tRawFileLayout::tPreview::kJpeg;
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, layout.previewWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, layout.previewHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // The compression has to be set before the JPEG settings below, as libtiff knows those tags only
  // once the JPEG codec is chosen.
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, jpeg ? COMPRESSION_JPEG : COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
  if (jpeg) {
    // Whole JPEG streams in the strip, as cameras store their previews.
    TIFFSetField(tiff, TIFFTAG_JPEGTABLESMODE, 0);
    // The rows are handed over as RGB; libtiff converts them to the YCbCr that the photometric tag
    // declares.
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
  }
  // One strip holds the whole preview, so a JPEG preview is a single stream.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.previewHeight);
  std::vector<uint8_t> row(size_t(layout.previewWidth) * 3);
  for (uint32_t y = 0; y < layout.previewHeight; ++y) {
    for (uint32_t x = 0; x < layout.previewWidth; ++x) {
      const bool mark = inMark(x, y, layout.previewWidth);
      row[3 * x] = mark ? 255 : uint8_t(255 * x / layout.previewWidth);
      row[3 * x + 1] = mark ? 255 : 96;
      row[3 * x + 2] = mark ? 255 : uint8_t(255 * y / layout.previewHeight);
    }
    if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) return false;
  }
  return true;
}

// The samples of the sensor picture, row by row.
std::vector<uint16_t> sensorSamples(const tRawFileLayout& layout) {
  const unsigned samples = layout.linear ? 3 : 1;
  std::vector<uint16_t> pixels(size_t(layout.width) * layout.height * samples);
  for (uint32_t y = 0; y < layout.height; ++y) {
    for (uint32_t x = 0; x < layout.width; ++x) {
      uint16_t* const pixel = &pixels[(size_t(y) * layout.width + x) * samples];
      if (layout.linear) {
        for (unsigned c = 0; c < 3; ++c) pixel[c] = sensorValue(c, x, y, layout);
      } else {
        // R G / G B.
        const unsigned c = (y & 1) + (x & 1);
        pixel[0] = sensorValue(c, x, y, layout);
      }
    }
  }
  return pixels;
}

bool writeSensorData(TIFF* tiff, const tRawFileLayout& layout) {
  const unsigned samples = layout.linear ? 3 : 1;
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, layout.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, layout.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.linear ? kPhotometricLinearRaw : kPhotometricCFA);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (!layout.linear) {
    const uint16_t repeat[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
  }
  if (layout.dng) {
    // Without a white level a DNG reader takes the full 16-bit range as white, and 12-bit samples
    // would come out nearly black.
    const uint32_t white = kWhite12;
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &white);
  }
  const std::vector<uint16_t> pixels = sensorSamples(layout);
  const size_t rowSamples = size_t(layout.width) * samples;
  if (!layout.tiled) {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.height);
    for (uint32_t y = 0; y < layout.height; ++y) {
      if (TIFFWriteScanline(tiff, const_cast<uint16_t*>(&pixels[y * rowSamples]), y, 0) < 0) return false;
    }
    return true;
  }
  TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTileSide);
  TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTileSide);
  std::vector<uint16_t> tile(size_t(kTileSide) * kTileSide * samples);
  for (uint32_t ty = 0; ty < layout.height; ty += kTileSide) {
    for (uint32_t tx = 0; tx < layout.width; tx += kTileSide) {
      // Clears what the previous tile left, so that the part of an edge tile beyond the picture is
      // zero.
      std::fill(tile.begin(), tile.end(), 0);
      for (uint32_t y = 0; y < kTileSide && ty + y < layout.height; ++y) {
        // Tiles at the right edge copy only the columns that exist: with a width of 100, the tile
        // at 64 takes 36.
        const size_t count = size_t(std::min<uint32_t>(kTileSide, layout.width - tx)) * samples;
        std::copy_n(&pixels[(ty + y) * rowSamples + size_t(tx) * samples], count,
                    &tile[size_t(y) * kTileSide * samples]);
      }
      if (TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) < 0) return false;
    }
  }
  return true;
}

void setCameraTags(TIFF* tiff, const tRawFileLayout& layout) {
  TIFFSetField(tiff, TIFFTAG_MAKE, layout.make.c_str());
  TIFFSetField(tiff, TIFFTAG_MODEL, layout.model.c_str());
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(layout.orientation));
  // A maker's TIFF raw gets no DNG tags, so it is recognisable only by make, model and mark.
  if (!layout.dng) return;
  static const uint8_t version[4] = {1, 4, 0, 0};
  TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
  TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, version);
  TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, (layout.make + " " + layout.model).c_str());
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, identity);
  TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
  // The camera's response to neutral grey; white balance multiplies by the reciprocals, here 2, 1
  // and about 1.43.
  const float neutral[3] = {0.5f, 1.0f, 0.7f};
  TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
}

bool putMark(const std::string& path, const std::string& mark) {
  if (mark.empty()) return true;
  // Opening for both reading and writing keeps the contents. At most four bytes are replaced, so
  // the directory offset at byte 4 survives.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.write(mark.data(), std::streamsize(std::min<size_t>(mark.size(), 4)));
  return bool(file);
}

// Bytes past the end count as zero, so a truncated or empty file yields small numbers instead of
// an invalid read.
uint32_t readLE(const std::string& bytes, size_t at, unsigned size) {
  uint32_t value = 0;
  for (unsigned i = 0; i < size && at + i < bytes.size(); ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
  return value;
}

// Bytes past the end are dropped; the string never grows.
void writeLE(std::string& bytes, size_t at, unsigned size, uint32_t value) {
  for (unsigned i = 0; i < size && at + i < bytes.size(); ++i) bytes[at + i] = char(value >> (8 * i));
}

// The offset of the entry `tag` in the directory at `offset`; 0 for none.
size_t entryOffset(const std::string& bytes, size_t directory, uint16_t tag) {
  const uint32_t count = readLE(bytes, directory, 2);
  for (uint32_t i = 0; i < count; ++i) {
    // A classic TIFF directory is a two-byte count followed by 12-byte entries: tag (2), type (2),
    // count (4), value or offset (4). No entry can start at 0, which leaves 0 free to mean none.
    const size_t entry = directory + 2 + 12 * size_t(i);
    if (readLE(bytes, entry, 2) == tag) return entry;
  }
  return 0;
}

}  // namespace

uint32_t markSide(uint32_t width) { return std::max<uint32_t>(4, width / 8); }

bool writeRawFile(const std::string& path, const tRawFileLayout& layout) {
  {
    // The enclosing block closes the file before putMark opens it again.
    std::unique_ptr<TIFF, tTiffCloser> tiff(TIFFOpen(path.c_str(), "w"));
    if (!tiff) return false;
    setCameraTags(tiff.get(), layout);
    if (layout.preview == tRawFileLayout::tPreview::kNone) {
      if (!writeSensorData(tiff.get(), layout) || !TIFFWriteDirectory(tiff.get())) return false;
    } else {
      uint64_t subDirectory = 0;
      // Announces one sub-directory: libtiff makes the next directory written the child and fills
      // in its offset, so the preview must come first and the sensor data second.
      TIFFSetField(tiff.get(), TIFFTAG_SUBIFD, 1, &subDirectory);
      if (!writePreview(tiff.get(), layout) || !TIFFWriteDirectory(tiff.get()) || !writeSensorData(tiff.get(), layout) ||
          !TIFFWriteDirectory(tiff.get())) {
        return false;
      }
    }
  }
  return putMark(path, layout.mark);
}

// Sets every value of the tag to `value`. Directory 1 means the first sub-directory, any other
// number the first directory. Expects a little-endian classic TIFF; returns false, with the file
// untouched, when the directory or tag isn't found.
bool rewriteTagValues(const std::string& path, unsigned directory, uint16_t tag, uint32_t value) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  size_t at = readLE(bytes, 4, 4);
  if (directory == 1) {
    const size_t sub = entryOffset(bytes, at, TIFFTAG_SUBIFD);
    if (!sub) return false;
    at = readLE(bytes, sub + 8, 4);
  }
  const size_t entry = entryOffset(bytes, at, tag);
  if (!entry) return false;
  const unsigned size = readLE(bytes, entry + 2, 2) == TIFF_SHORT ? 2 : 4;
  const uint32_t count = readLE(bytes, entry + 4, 4);
  // Values that fit in four bytes sit in the entry itself: two SHORTs do, three take 6 bytes and
  // are reached through the offset.
  const size_t values = size_t(count) * size <= 4 ? entry + 8 : readLE(bytes, entry + 8, 4);
  for (uint32_t i = 0; i < count; ++i) writeLE(bytes, values + size_t(i) * size, size, value);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return true;
}
