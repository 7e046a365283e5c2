// What the TIFF filter's tests share (TiffTestSupport.h).

#include "TiffTestSupport.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CXString.h"
#include "CommandOutput.h"
#include "RasterFilterOptions.h"
#include "SubFilterClassIDs.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

std::string le16(u16 v) { return {char(v), char(v >> 8)}; }

u8 premultiplied(u8 channel, u8 alpha) { return u8((unsigned(channel) * alpha + 127) / 255); }

}  // namespace

bool runQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string outputOf(const std::string& command) { return commandOutput(command + " 2>/dev/null"); }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool makePicture(const std::string& path, const std::string& options, const std::string& geometry) {
  return runQuietly(std::string(CONVERT_PROGRAM) + " -size " + geometry +
                    " gradient:orange-navy -attenuate 0.4 +noise Uniform " + options + " '" + path + "'");
}

std::vector<std::string> exiftoolValues(const std::string& path, const std::vector<std::string>& tags) {
  std::string command = std::string(EXIFTOOL_PROGRAM) + " -s -s -s -f -charset UTF8";
  for (const std::string& tag : tags) command += " '-" + tag + "'";
  std::istringstream lines(outputOf(command + " '" + path + "'"));
  std::vector<std::string> values;
  for (std::string line; values.size() < tags.size() && std::getline(lines, line);) values.push_back(line);
  values.resize(tags.size(), "-");
  return values;
}

bool tiffset(const std::string& path, unsigned tag, const std::string& value) {
  return runQuietly(std::string(TIFFSET_PROGRAM) + " -s " + std::to_string(tag) + " '" + value + "' '" + path + "'");
}

tRendering libtiffRendering(const std::string& path, unsigned directory) {
  tRendering rendering;
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return rendering;
  if (TIFFSetDirectory(tiff, u16(directory)) && TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &rendering.width) &&
      TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rendering.height)) {
    rendering.pixels.resize(size_t(rendering.width) * rendering.height);
    if (!TIFFReadRGBAImageOriented(tiff, rendering.width, rendering.height, rendering.pixels.data(),
                                   ORIENTATION_TOPLEFT, 1)) {
      rendering = tRendering();
    }
  }
  TIFFClose(tiff);
  return rendering;
}

tPixels pixelsOf(IPixmap* pixmap) {
  tPixels pixels;
  if (!pixmap || pixmap->getInfo(&pixels.bits, &pixels.width, &pixels.height) != kcomSuccess) return tPixels();
  pixels.bytes.resize(size_t(pixmapRowBytes(pixels.width, pixels.bits)) * pixels.height);
  if (pixmap->getPixelsInRect(0, 0, pixels.width, pixels.height, unsigned(pixels.bytes.size()),
                              pixels.bytes.data()) != kcomSuccess) {
    return tPixels();
  }
  return pixels;
}

int worstDifference(const tPixels& pixels, const tRendering& rendering) {
  if (pixels.width != rendering.width || pixels.height != rendering.height ||
      (pixels.bits != 24 && pixels.bits != 32)) {
    return -1;
  }
  const unsigned bytes = pixels.bits / 8;
  int worst = 0;
  for (size_t i = 0; i < rendering.pixels.size(); ++i) {
    const u8* ours = &pixels.bytes[i * bytes];
    const u8 alpha = bytes == 4 ? ours[3] : 255;
    const u32 theirs = rendering.pixels[i];
    const int differences[4] = {
        premultiplied(ours[0], alpha) - int(TIFFGetR(theirs)), premultiplied(ours[1], alpha) - int(TIFFGetG(theirs)),
        premultiplied(ours[2], alpha) - int(TIFFGetB(theirs)), alpha - int(TIFFGetA(theirs))};
    for (const int difference : differences) worst = std::max(worst, std::abs(difference));
  }
  return worst;
}

namespace {

bool writeSolidImage(TIFF* tiff, const tSyntheticImage& image, bool reduced) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, image.height);
  if (reduced) TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
  if (!image.subImages.empty()) {
    const std::vector<toff_t> offsets(image.subImages.size(), 0);
    TIFFSetField(tiff, TIFFTAG_SUBIFD, u16(offsets.size()), offsets.data());
  }
  std::vector<u8> strip(size_t(image.width) * image.height, image.grey);
  if (TIFFWriteEncodedStrip(tiff, 0, strip.data(), tmsize_t(strip.size())) < 0 || !TIFFWriteDirectory(tiff)) {
    return false;
  }
  for (const tSyntheticImage& sub : image.subImages) {
    if (!writeSolidImage(tiff, sub, true)) return false;
  }
  return true;
}

}  // namespace

bool writeSyntheticTiff(const std::string& path, const std::vector<tSyntheticImage>& chain) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  bool written = true;
  for (const tSyntheticImage& image : chain) written = written && writeSolidImage(tiff, image, image.reduced);
  TIFFClose(tiff);
  return written;
}

std::string littleEndian32(u32 v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

std::string handMadeTiff(const std::vector<tHandEntry>& entries, const std::string& pixels, u32 next) {
  const u32 pixelsAt = 8 + 2 + 12 * u32(entries.size()) + 4;
  std::string file = std::string("II*\0", 4) + littleEndian32(8) + le16(u16(entries.size()));
  for (const tHandEntry& entry : entries) {
    const u32 value = entry.tag == 273 && entry.value == kPixelsOffset ? pixelsAt : entry.value;
    file += le16(entry.tag) + le16(entry.type) + littleEndian32(1);
    file += entry.type == 3 ? le16(u16(value)) + le16(0) : littleEndian32(value);
  }
  return file + littleEndian32(next) + pixels;
}

std::vector<tHandEntry> greyEntries(u32 width, u32 height, u32 compression) {
  return {{256, 4, width},         {257, 4, height}, {258, 3, 8},          {259, 3, compression},
          {262, 3, 1},             {273, 4, kPixelsOffset}, {278, 4, height}, {279, 4, width * height}};
}

TiffFilterPlugIn::TiffFilterPlugIn() : FilterPlugInTest(TIFF_IMPORT_MODULE, ORVANCOMPONENTS_MODULE, CLSID_TiffImport) {}

void TiffFilterPlugIn::useThumbnailSize(int size) { options.setOptionIntegerValue(thSizeOptionID, size); }

CInterfacePtr<IPixmap> TiffFilterPlugIn::preview(const std::string& path, unsigned width, unsigned height) {
  CTestFileAsset asset(path);
  void* made = nullptr;
  CInterfacePtr<IPixmap> pixmap;
  if (filter->getPreview(&asset, 0, IID_IPixmap, width, height, &made) == kcomSuccess && made) {
    pixmap = static_cast<IPixmap*>(made);
    pixmap->Release();
  }
  return pixmap;
}
