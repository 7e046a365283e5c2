// The raw YUV reader (YUVReader.h), over the shared reading primitives and
// the video pixmap.

#include "YUVReader.h"

#include <cmath>
#include <new>
#include <vector>

#include "CXString.h"
#include "DataReading.h"
#include "ExtMatCoeff.h"
#include "TmpFileHandling.h"
#include "VideoPixmap.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
// The length of a name such as a_2x2_1.yuv. The test against it also keeps the subtraction of the
// extension from wrapping below zero.
constexpr size_t kShortestName = 11;
// The last four characters are left out of the scan, whatever they are.
constexpr size_t kExtensionLength = 4;
constexpr unsigned kSeparators = 4;
constexpr unsigned kNeededSeparators = 3;

// A positive even whole number of at most kMaxDimension.
bool dimensionOf(double value, u32* out) {
  // The range is tested before the conversion to u32, and the negated comparison also refuses a
  // value that is not a number.
  if (!(value > 0) || value > CYUVReader::kMaxDimension || value != std::floor(value) || u32(value) % 2 != 0) {
    return false;
  }
  *out = u32(value);
  return true;
}

// Samples of a memory handle of 16-bit samples, made for `count` of them.
struct tPlane {
  // Owned by this struct and disposed with it, so every early return of the preview frees its
  // planes.
  u8** handle = nullptr;
  ~tPlane() {
    if (handle) ommDisposeHdl(handle);
  }
  bool allocate(u64 count) {
    // The limit is tested first because the byte count is then narrowed to 32 bits.
    return count * sizeof(int16_t) <= kommMaxHandleSize && CDataReading::initializeHandle(&handle, u32(count * 2));
  }
  int16_t* samples() const { return reinterpret_cast<int16_t*>(*handle); }
};

}  // namespace

CYUVReader::CYUVReader(IAssetAccess* access) {
  CXString name;
  // Without an asset the name and stream stay empty, and the other methods then return 0.
  if (!access) return;
  if (CTmpFileHandling::getAssetName(access, &name)) m_name = name.getUTF8String();
  access->getDataStream(0, &m_stream);
}

// Reads a decimal number whose separator is a comma. While `weight` is 0 the digits belong to the
// whole part; after the comma it is the worth of the next digit, so "29,97" goes 29, 29.9, 29.97.
double CYUVReader::myAtof(const char* text, int length) {
  if (!text || length <= 0) return 0;
  int at = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    at = 1;
  }
  double value = 0, weight = 0;
  for (; at < length; ++at) {
    const char ch = text[at];
    if (ch == ',' && weight == 0) {
      weight = 0.1;
    } else if (ch >= '0' && ch <= '9' && weight == 0) {
      value = value * 10 + (ch - '0');
    } else if (ch >= '0' && ch <= '9') {
      value += (ch - '0') * weight;
      weight /= 10;
    } else {
      // One foreign character, a point or a second comma included, makes the whole number 0, which
      // parseName refuses.
      return 0;
    }
  }
  return negative ? -value : value;
}

// Splits the name at its separators. In clip_176x144_29.97_a.yuv they stand at 4, 8, 12 and 18,
// giving width 176, height 144 and rate 29.97.
bool CYUVReader::parseName(const std::string& name, u32* width, u32* height, double* frameRate) {
  if (name.size() < kShortestName) return false;
  const size_t scanned = name.size() - kExtensionLength;
  size_t separators[kSeparators];
  unsigned count = 0;
  for (size_t i = 0; i < scanned && count < kSeparators; ++i) {
    // An 'x' separates only width from height, so one in the leading text does no harm. An extra
    // '_' there shifts the fields: my_clip_176x144_25.yuv is refused because "clip" is taken as
    // the width.
    const bool separator = name[i] == '_' || (name[i] == 'x' && count == 1);
    if (!separator) continue;
    // Two separators side by side would leave a field empty.
    if (count > 0 && i == separators[count - 1] + 1) return false;
    separators[count++] = i;
  }
  if (count < kNeededSeparators) return false;
  const size_t rateEnd = count == kSeparators ? separators[3] : scanned;
  std::string rate = name.substr(separators[2] + 1, rateEnd - separators[2] - 1);
  if (rate.size() >= 3) {
    const size_t dot = rate.find('.');
    // myAtof takes only a comma, so the first point is replaced in this copy of the rate.
    if (dot != std::string::npos) rate[dot] = ',';
  }
  u32 w = 0, h = 0;
  const double frames = myAtof(rate.data(), int(rate.size()));
  if (!dimensionOf(myAtof(name.data() + separators[0] + 1, int(separators[1] - separators[0] - 1)), &w) ||
      !dimensionOf(myAtof(name.data() + separators[1] + 1, int(separators[2] - separators[1] - 1)), &h) ||
      !(frames > 0)) {
    return false;
  }
  if (width) *width = w;
  if (height) *height = h;
  if (frameRate) *frameRate = frames;
  return true;
}

int CYUVReader::getYUVInfo(double* duration, double* frameRate, u32* width, u32* height, u32* bitRate) {
  u32 w = 0, h = 0;
  double rate = 0;
  u64 size = 0;
  if (!parseName(m_name, &w, &h, &rate) || !m_stream || m_stream->getSize(&size) != kcomSuccess) return 0;
  const u64 frame = frameSize(w, h);
  if (size % frame != 0) return 0;
  // Kept for getYUVPreview, which returns 0 until this call has succeeded on a file that is not
  // empty.
  m_size = size;
  if (duration) *duration = double(size / frame) / rate;
  if (frameRate) *frameRate = rate;
  if (width) *width = w;
  if (height) *height = h;
  // In thousands of bits per second: 38016-byte frames at 25 per second give 7603.2, cut to 7603.
  if (bitRate) *bitRate = u32(std::trunc(double(frame) * rate * 8 / 1000));
  return 1;
}

int CYUVReader::getYUVPreview(IPixmap** out, u32 width, u32 height, double frameRate, u32 seconds) {
  u32 w = 0, h = 0;
  if (!out || !m_stream || m_size == 0 || !dimensionOf(width, &w) || !dimensionOf(height, &h)) return 0;
  const u64 frame = frameSize(w, h), pixels = u64(w) * h, chroma = pixels / 4;
  const double wanted = std::trunc(double(seconds) * frameRate);
  // A time past the end shows the first frame: at 25 per second, 3 seconds ask for frame 75, which
  // a file of 60 frames replaces with 0.
  u64 index = wanted > 0 && wanted < double(m_size / frame) ? u64(wanted) : 0;
  if (m_size < (index + 1) * frame) index = 0;
  std::vector<u8> bytes;
  tPlane luminance, blue, red;
  try {
    bytes.resize(size_t(frame));
  } catch (const std::bad_alloc&) {
    uerNoError(kOutOfMemory);
    return 0;
  }
  if (m_stream->setPos(index * frame) != kcomSuccess ||
      !CDataReading::moveAndRead8(m_stream, 0, bytes.data(), u32(frame))) {
    return 0;
  }
  // The chroma planes also get one sample per pixel, although the file holds only a quarter as
  // many.
  if (!luminance.allocate(pixels) || !blue.allocate(pixels) || !red.allocate(pixels)) return 0;
  for (u64 i = 0; i < pixels; ++i) luminance.samples()[i] = bytes[i];
  CDataReading::setValues(bytes.data() + pixels, blue.samples(), w / 2, h / 2);
  CDataReading::setValues(bytes.data() + pixels + chroma, red.samples(), w / 2, h / 2);
  CVideoPixmap* const pixmap = CVideoPixmap::create();
  if (!pixmap) {
    uerNoError(kOutOfMemory);
    return 0;
  }
  const bool made = pixmap->initialize(w, h, luminance.handle, blue.handle, red.handle, g_extMatCoeff) == kcomSuccess &&
                    pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Gives up the reference from create. On success the caller's own reference, obtained by the
  // query above, keeps the pixmap alive.
  pixmap->ExternalRelease();
  return made;
}
