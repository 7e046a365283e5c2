// What the camera raw filter's tests share: the fixture that creates the
// plug-in's filter by class ID with the filter tests' host
// (Filters/TestSupport), the reads of a file under every format of the
// filter, and what LibRaw's own programs (raw-identify, dcraw_emu,
// simple_dcraw; libraw-bin) and exiftool read of the same file.

#ifndef RAW_CAMERA_IMPORT_TESTS_RAW_FILTER_TEST_SUPPORT_H
#define RAW_CAMERA_IMPORT_TESTS_RAW_FILTER_TEST_SUPPORT_H

#include <map>
#include <string>
#include <vector>

#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "OrvanTypes.h"
#include "RawTestFiles.h"

// ---- Outside programs

// The standard output of `command`, its errors dropped.
std::string outputOf(const std::string& command);
std::string fileBytes(const std::string& path);
// raw-identify -v of `path`: each "Name: value" line, the value trimmed.
std::map<std::string, std::string> rawIdentify(const std::string& path);
// exiftool's values of `tags` in `path` in their order, "-" for none,
// numbers unformatted (-n).
std::vector<std::string> exiftoolValues(const std::string& path, const std::vector<std::string>& tags);
// Runs exiftool with `arguments` over `path` in place; whether it did.
bool exiftoolWrites(const std::string& path, const std::string& arguments);

// The number of the calling thread's pending error; 0 for none.
unsigned pendingError();

// ---- Pictures

// RGB pixels, rows top to bottom.
struct tRgbPicture {
  unsigned width = 0, height = 0;
  std::vector<u8> rgb;
  const u8* at(unsigned x, unsigned y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};
// The 24-bit pixmap's pixels; empty for another depth.
tRgbPicture pictureOf(IPixmap* pixmap);
// A binary PPM (P6) file's pixels; empty when it is none.
tRgbPicture readPPM(const std::string& path);
// The JPEG file decoded at full size, as the filter's JPEG core does.
tRgbPicture readJPEG(const std::string& path);
// The picture turned upright from EXIF orientation `orientation`.
tRgbPicture upright(const tRgbPicture& stored, unsigned orientation);
// The mean difference of a channel; -1 when the sizes differ.
double meanDifference(const tRgbPicture& a, const tRgbPicture& b);
// Whether the picture's top left corner is the white mark of the test
// files, and nothing else's is.
bool markIsTopLeft(const tRgbPicture& picture);

// ---- The fixture

class RawFilterTest : public FilterPlugInTest {
 protected:
  RawFilterTest();

  // Writes `layout` as `name` in the test's folder; its path.
  std::string raw(const std::string& name, const tRawFileLayout& layout);
  // The format indexes the filter reads the file under, in order, each
  // read into a new information; *first (when given) the first of them.
  std::vector<unsigned> formatsReading(const std::string& path, CRecordingAssetInformation** first = nullptr);
  // The filter's name of format `index`.
  std::string formatName(unsigned index);
};

#endif  // RAW_CAMERA_IMPORT_TESTS_RAW_FILTER_TEST_SUPPORT_H
