// Reading Scitex CT files (ScitexCTReader.h).

#include "ScitexCTReader.h"

#include <cmath>
#include <new>
#include <string>

#include "CByteReader.h"
#include "StreamBytes.h"
#include "uerErrors.h"
#include "upmColorConversion.h"

namespace {

constexpr int kErrorNoMemory = 1000;
constexpr u64 kTypeOffset = 80;
constexpr u64 kParametersOffset = 1024;
// One byte each for units and separations, two for the model, then number texts of 14, 14, 12 and
// 12 characters: 56 bytes in all.
constexpr u64 kParametersBytes = 56;
constexpr u64 kLinesOffset = 2048;
constexpr double kMillimetresPerInch = 25.4;
// The colour spaces of the ICC profile reader (ICCProfile.h).
constexpr tICCColorSpace kColorSpaceRGB = 6, kColorSpaceGrey = 7, kColorSpaceCMYK = 10;

// A number text of `length` characters: digits before an "e" or "E" make
// the mantissa and those after it the exponent; a full stop before the
// exponent starts the decimals; a minus sign makes the mantissa negative
// before the "e" and the exponent after it; other characters are passed
// over. False for a second "e".
bool getFloatFromPtr(const u8* text, u32 length, double* value) {
  double mantissa = 0;
  // The longest text passed in has 14 characters, so the exponent stays far below the range of 64
  // bits.
  u64 exponent = 0;
  unsigned decimals = 0;
  bool inExponent = false, inDecimals = false, negative = false, negativeExponent = false;
  for (u32 i = 0; i < length; ++i) {
    const u8 c = text[i];
    if (c == 'e' || c == 'E') {
      if (inExponent) return false;
      inExponent = true;
    } else if (c >= '0' && c <= '9') {
      if (inExponent) {
        exponent = exponent * 10 + (c - '0');
      } else {
        mantissa = mantissa * 10 + (c - '0');
        if (inDecimals) ++decimals;
      }
    } else if (c == '.' && !inExponent) {
      inDecimals = true;
    } else if (c == '-') {
      (inExponent ? negativeExponent : negative) = true;
    }
  }
  // Traced for "+.20000000E+01": the digits give mantissa 20000000 with 8 decimals, eight
  // divisions make it 0.2, and exponent 1 makes it 2.
  double result = negative ? -mantissa : mantissa;
  for (unsigned i = 0; i < decimals; ++i) result /= 10;
  // Once a value is 0 or infinite, further factors change nothing: an
  // exponent of twelve digits ends there.
  for (u64 i = 0; i < exponent && result != 0 && std::isfinite(result); ++i)
    result = negativeExponent ? result / 10 : result * 10;
  *value = result;
  // A text without digits also ends here, with the value 0; it is the range checks in initialize
  // that turn it down.
  return true;
}

// Whether a count of pixels from the file is a size: at least 1 and within
// 32 bits once truncated.
bool isPixelCount(double value) { return value >= 1 && value < 4294967296.0; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CScitexCTReader, CRasterPixmap)
ORVAN_INTERFACE_PART(CScitexCTReader, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()

CScitexCTReader* CScitexCTReader::newReader() {
  CScitexCTReader* reader = new (std::nothrow) CScitexCTReader;
  if (!reader) uerNoError(kErrorNoMemory);
  return reader;
}

bool CScitexCTReader::isScitexStream(IDataStream* stream) {
  std::string type;
  return streamSizeOf(stream) >= 83 && readStreamRange(stream, kTypeOffset, 2, &type) && type == "CT";
}

// The model is stored before it is checked, but m_initialized is set only after the last check.
// The accessors test that flag, so a reader whose block was refused answers with an error instead
// of half-read values.
bool CScitexCTReader::initialize(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  std::string block;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !isScitexStream(stream) ||
      !readStreamRange(stream, kParametersOffset, kParametersBytes, &block))
    return false;
  CByteReader parameters(block.data(), block.size());
  const u8 units = parameters.readU8();
  m_separationsStored = parameters.readU8();
  m_model = parameters.readBE16();
  double height = 0, width = 0, lines = 0, pixels = 0;
  // Each readBytes call moves on through the block, so the order of these calls is the order of
  // the fields in the file: height before width, lines before pixels. The || operators keep it, as
  // they evaluate from left to right.
  if (!getFloatFromPtr(parameters.readBytes(14), 14, &height) || !getFloatFromPtr(parameters.readBytes(14), 14, &width) ||
      !getFloatFromPtr(parameters.readBytes(12), 12, &lines) || !getFloatFromPtr(parameters.readBytes(12), 12, &pixels))
    return false;
  // From here on sizes are in inches whatever the file used: 254 millimetres become 10.
  if (units == 0) {
    height /= kMillimetresPerInch;
    width /= kMillimetresPerInch;
  }
  if (m_model != kModelRGB && m_model != kModelGrey && m_model != kModelCMYK) return false;
  // Written as !(width > 0) so that a NaN is refused as well as 0 and negative sizes. A text such
  // as "1E999999999" ends as infinity, which the isfinite tests refuse; a finite size above 0 is
  // what getImageSizes needs for its divisions.
  if (!isPixelCount(lines) || !isPixelCount(pixels) || !(width > 0) || !(height > 0) || !std::isfinite(width) ||
      !std::isfinite(height))
    return false;
  // The conversions come after isPixelCount because converting a double outside the range of u32
  // is undefined in C++. Decimals are cut off: 2.9 lines become 2.
  m_width = u32(pixels);
  m_height = u32(lines);
  // Adding 1 and clearing the lowest bit turns 7 into 8 and leaves 8 as it is. The sum is made in
  // 64 bits, since the largest 32-bit width would wrap to 0.
  m_runBytes = (u64(m_width) + 1) & ~u64(1);
  m_size = streamSizeOf(stream);
  // Uses separations(), so m_model must be set by now. An RGB image 3 pixels wide has runs of 4
  // bytes and lines of 12, so the file needs at least 2060 bytes. Later lines are not checked
  // here; a missing one fails when readRows asks for it.
  if (kLinesOffset + m_runBytes * separations() > m_size) return false;
  m_physicalWidth = width;
  m_physicalHeight = height;
  m_stream = stream;
  m_initialized = true;
  // CMYK is described with 24 bits too, because readPixels delivers it converted to RGB.
  describeImage(m_model == kModelGrey ? 8 : 24, m_width, m_height);
  return true;
}

bool CScitexCTReader::getImageSizes(double* width, double* height, double* horizontalResolution,
                                    double* verticalResolution) {
  if (!m_initialized) {
    uerNoError(kErrorPixmapNotReady);
    return false;
  }
  *width = m_physicalWidth;
  *height = m_physicalHeight;
  *horizontalResolution = m_width / m_physicalWidth;
  *verticalResolution = m_height / m_physicalHeight;
  return true;
}

bool CScitexCTReader::getImageFormat(u32* model) {
  if (!m_initialized) {
    uerNoError(kErrorPixmapNotReady);
    return false;
  }
  *model = m_model;
  return true;
}

// The IPixmap side: with `inks` false a CMYK pixel leaves as 3 bytes, matching the 24 bits given
// to describeImage.
tResultCode CScitexCTReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                        unsigned char* out) {
  return readRows(left, top, right, bottom, false, out);
}

// Writes the pixels from left to right and top to bottom without padding between rows. The
// rectangle and the room behind `out` are not checked here, so callers must have done that. When a
// line cannot be read, the rows before it are already in `out`.
tResultCode CScitexCTReader::readRows(unsigned left, unsigned top, unsigned right, unsigned bottom, bool inks,
                                      unsigned char* out) {
  const unsigned runs = separations();
  const u64 lineBytes = m_runBytes * runs;
  std::string line;
  for (unsigned y = top; y < bottom; ++y) {
    const u64 start = kLinesOffset + u64(y) * lineBytes;
    // Grey has a single run per line, so the wanted columns lie side by side and the rest of the
    // line need not be read.
    if (m_model == kModelGrey) {
      if (!readStreamRange(m_stream, m_size, start + left, right - left, &line)) return kcomFailure;
      for (char sample : line) *out++ = u8(~u8(sample));
      continue;
    }
    // The samples of one pixel are spread over the runs, so the whole line is read once. With runs
    // of 4 bytes, pixel 1 of an RGB line is at bytes 1, 5 and 9.
    if (!readStreamRange(m_stream, m_size, start, lineBytes, &line)) return kcomFailure;
    const u8* samples = reinterpret_cast<const u8*>(line.data());
    for (unsigned x = left; x < right; ++x) {
      if (m_model == kModelRGB) {
        for (unsigned run = 0; run < 3; ++run) *out++ = samples[run * m_runBytes + x];
        continue;
      }
      u8 cmyk[4];
      // ~ works on an int, so the cast is needed to get back to one byte: 3 becomes 252.
      for (unsigned run = 0; run < 4; ++run) cmyk[run] = u8(~samples[run * m_runBytes + x]);
      if (inks) {
        for (u8 ink : cmyk) *out++ = ink;
      } else {
        colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(cmyk), reinterpret_cast<char*>(out));
        out += 3;
      }
    }
  }
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CScitexCTReader, IICCPixmap)

tResultCode CScitexCTReader::XIICCPixmap::getProfileSize(unsigned* size) {
  *size = 0;
  // Success with size 0 says that there is no profile, which is not an error.
  return kcomSuccess;
}

tResultCode CScitexCTReader::XIICCPixmap::getProfileData(void*, unsigned) { return kcomNotImplemented; }

tResultCode CScitexCTReader::XIICCPixmap::getProfileDataPtr(const unsigned char**) { return kcomNotImplemented; }

tResultCode CScitexCTReader::XIICCPixmap::releaseProfileDataPtr() { return kcomNotImplemented; }

// Describes the pixels as getPixelsInRect of this interface delivers them, so CMYK has 32 bits
// here but 24 through IPixmap.
tResultCode CScitexCTReader::XIICCPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                  tICCColorSpace* colorSpace) {
  ORVAN_METHOD_PROLOGUE(CScitexCTReader, IICCPixmap);
  if (!pThis->m_initialized) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  const u32 model = pThis->m_model;
  *bitsPerPixel = model == kModelGrey ? 8 : model == kModelRGB ? 24 : 32;
  *width = pThis->m_width;
  *height = pThis->m_height;
  *colorSpace = model == kModelGrey ? kColorSpaceGrey : model == kModelRGB ? kColorSpaceRGB : kColorSpaceCMYK;
  return kcomSuccess;
}

tResultCode CScitexCTReader::XIICCPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                          unsigned, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CScitexCTReader, IICCPixmap);
  // Right and bottom are exclusive, so they may equal the width and height. A rectangle with top
  // equal to bottom passes and succeeds without reading a line.
  if (!pThis->m_initialized || right > pThis->m_width || bottom > pThis->m_height || left > right || top > bottom ||
      !buffer) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  return pThis->readRows(left, top, right, bottom, true, static_cast<unsigned char*>(buffer));
}
