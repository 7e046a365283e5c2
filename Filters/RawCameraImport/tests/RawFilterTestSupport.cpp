// What the camera raw filter's tests share (RawFilterTestSupport.h).

#include "RawFilterTestSupport.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CommandOutput.h"
#include "ICameraRawFilter.h"
#include "TestPaths.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Text of blanks alone gives an empty string. A carriage return is dropped only at the end: in "
// ab \r" the first kept character is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters remain.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Standard error is discarded, so a tool's warnings never mix with the lines the callers parse.
std::string outputOf(const std::string& command) { return commandOutput(command + " 2>/dev/null"); }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> rawIdentify(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream lines(outputOf(std::string(RAW_IDENTIFY_PROGRAM) + " -v '" + path + "'"));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    // Lines that start with a tab or have no colon are skipped. The split is at the first colon,
    // so a value such as a time keeps its own colons.
    if (colon == std::string::npos || line.empty() || line[0] == '\t') continue;
    // emplace keeps the first value when a name comes up twice.
    values.emplace(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
  }
  return values;
}

// The result has one entry for each tag, in the order asked, so tests can index it by position.
// The -f option prints "-" for a missing tag, which keeps the later lines in step, and the resize
// adds the same mark when the tool prints too few lines.
std::vector<std::string> exiftoolValues(const std::string& path, const std::vector<std::string>& tags) {
  std::string command = std::string(EXIFTOOL_PROGRAM) + " -s -s -s -f -n -charset UTF8";
  for (const std::string& tag : tags) command += " '-" + tag + "'";
  std::istringstream lines(outputOf(command + " '" + path + "'"));
  std::vector<std::string> values;
  for (std::string line; values.size() < tags.size() && std::getline(lines, line);) values.push_back(line);
  values.resize(tags.size(), "-");
  return values;
}

// The arguments reach the shell as they are, so the caller must quote values with spaces or a '#'.
// True means that the command exited with 0.
bool exiftoolWrites(const std::string& path, const std::string& arguments) {
  return std::system((std::string(EXIFTOOL_PROGRAM) + " -q -q -overwrite_original " + arguments + " '" + path +
                      "' >/dev/null 2>&1")
                         .c_str()) == 0;
}

unsigned pendingError() {
  unsigned number = 0;
  uerGetError(&number);
  return number;
}

// Only 24-bit pixmaps are read. A null pixmap, another depth or a failed call gives an empty
// picture of width 0, which a test's size check then reports.
tRgbPicture pictureOf(IPixmap* pixmap) {
  tRgbPicture picture;
  unsigned bits = 0;
  if (!pixmap || pixmap->getInfo(&bits, &picture.width, &picture.height) != kcomSuccess || bits != 24) {
    return tRgbPicture();
  }
  picture.rgb.resize(size_t(picture.width) * picture.height * 3);
  if (pixmap->getPixelsInRect(0, 0, picture.width, picture.height, unsigned(picture.rgb.size()), picture.rgb.data()) !=
      kcomSuccess) {
    return tRgbPicture();
  }
  return picture;
}

tRgbPicture readPPM(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  unsigned width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Reading the maximum stops before the one whitespace byte that ends the header. Exactly that
  // byte is taken here: left in place it would shift every sample by one, and skipping more could
  // swallow samples that look like whitespace.
  in.get();
  tRgbPicture picture;
  if (magic != "P6" || maximum != 255 || !in) return picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(size_t(width) * height * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
  // A file with fewer samples than its header promises gives an empty picture, not a partly filled
  // one.
  return in ? picture : tRgbPicture();
}

tRgbPicture readJPEG(const std::string& path) {
  const std::string bytes = fileBytes(path);
  tRgbPicture picture;
  tjhandle decoder = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (decoder &&
      tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling, &colorspace) == 0) {
    picture.width = unsigned(width);
    picture.height = unsigned(height);
    picture.rgb.resize(size_t(width) * height * 3);
    // The pitch of 0 asks for rows without padding, which is the layout the buffer was sized for.
    if (tjDecompress2(decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<unsigned long>(bytes.size()), picture.rgb.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_ACCURATEDCT) != 0) {
      picture = tRgbPicture();
    }
  }
  if (decoder) tjDestroy(decoder);
  return picture;
}

// Goes over the turned picture and looks up the stored pixel for each place. With orientation 6 a
// stored 4 by 3 picture becomes 3 by 4: turned (0, 0) takes column 0, row 3 - 1 - 0 = 2, the
// stored bottom left, and turned (2, 0) takes the stored top left. Orientation 1, or a value
// outside 1 to 8, copies the picture unchanged.
tRgbPicture upright(const tRgbPicture& stored, unsigned orientation) {
  const bool transposed = orientation >= 5 && orientation <= 8;
  const bool columnsReversed = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
  const bool rowsReversed = orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
  tRgbPicture turned;
  turned.width = transposed ? stored.height : stored.width;
  turned.height = transposed ? stored.width : stored.height;
  turned.rgb.resize(stored.rgb.size());
  for (unsigned y = 0; y < turned.height; ++y) {
    for (unsigned x = 0; x < turned.width; ++x) {
      const unsigned a = transposed ? y : x, b = transposed ? x : y;
      const unsigned column = columnsReversed ? stored.width - 1 - a : a;
      const unsigned row = rowsReversed ? stored.height - 1 - b : b;
      std::copy_n(stored.at(column, row), 3, &turned.rgb[(size_t(y) * turned.width + x) * 3]);
    }
  }
  return turned;
}

// The mean is over samples, not pixels: (10, 20, 30) against (13, 20, 24) gives 9 / 3 = 3.
// Pictures of different sizes, or empty ones, give -1, which a check for an upper bound alone
// would accept.
double meanDifference(const tRgbPicture& a, const tRgbPicture& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return -1;
  double total = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) total += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return total / double(a.rgb.size());
}

// Samples one pixel in from each corner. The other three corners must not be white, so an
// all-white picture fails, as does one whose mark was turned or mirrored into another corner.
bool markIsTopLeft(const tRgbPicture& picture) {
  if (picture.width < 8 || picture.height < 8) return false;
  const auto white = [&](unsigned x, unsigned y) {
    const u8* pixel = picture.at(x, y);
    return pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200;
  };
  const unsigned right = picture.width - 2, bottom = picture.height - 2;
  return white(1, 1) && !white(right, 1) && !white(1, bottom) && !white(right, bottom);
}

RawFilterTest::RawFilterTest()
    : FilterPlugInTest(RAW_CAMERA_IMPORT_MODULE, ORVANCOMPONENTS_MODULE, CLSID_CameraRawFilter) {}

// The path is returned even when writing failed; the test is then marked as failed but goes on.
std::string RawFilterTest::raw(const std::string& name, const tRawFileLayout& layout) {
  const std::string path = folder.path(name);
  EXPECT_TRUE(writeRawFile(path, layout)) << name;
  return path;
}

// Each format gets its own information and asset, so values left by a refused read cannot show up
// in the next. `first` is set only by the first format that reads the file and is left untouched
// when none does, so the caller must initialise it.
std::vector<unsigned> RawFilterTest::formatsReading(const std::string& path, CRecordingAssetInformation** first) {
  std::vector<unsigned> formats;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  for (unsigned i = 0; i < count; ++i) {
    CRecordingAssetInformation* info = fresh();
    CTestFileAsset asset(path);
    if (filter->readAssetInformation(&asset, i, info) == kcomSuccess) {
      if (formats.empty() && first) *first = info;
      formats.push_back(i);
    }
  }
  return formats;
}

std::string RawFilterTest::formatName(unsigned index) {
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, filter->getIndSupportedFormat(index, 0, &name));
  // The text is copied before the name is disposed of; a null name gives an empty string.
  const std::string text = name ? CXString(name).getUTF8String() : "";
  uStringDispose(name);
  return text;
}
