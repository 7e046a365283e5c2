// The comparison of two pictures (CPixmapCompare.h). It keeps three row
// buffers, each wide enough to widen its row in place to 32 bits, and one
// buffer for the widest margin band; buffers are allocated without
// throwing, so a picture too large for memory fails the call.

#include "CPixmapCompare.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "CInterfacePtr.h"

namespace {

// Pictures this wide or wider are refused: their row buffers, four bytes a
// pixel and one more, keep within 32 bits.
constexpr unsigned kWidthLimit = 1u << 24;
// Two sizes differing by less than this keep no margin band between them.
constexpr unsigned kBandMinimum = 2;

struct tInfo {
  unsigned depth = 0;
  unsigned width = 0;
  unsigned height = 0;
};

bool infoOf(IPixmap* pixmap, tInfo* info) {
  return pixmap && !comFailed(pixmap->getInfo(&info->depth, &info->width, &info->height));
}

// The angle of an aspect ratio as the arctangent series cut after five
// terms (not the exact arctangent: results near the 5-degree limit depend
// on it).
double seriesAngle(double ratio) {
  const double r2 = ratio * ratio;
  return ((((r2 / 9 - 1.0 / 7) * r2 + 0.2) * r2 - 1.0 / 3) * r2 + 1) * ratio;
}

// Whether the second picture's aspect ratio, taken in the first picture's
// orientation, is within about 5 degrees of the first's.
bool nearlySameAspect(const tInfo& first, const tInfo& second) {
  constexpr double kAngleLimit = 0.0873;
  const unsigned shorter = std::min(first.width, first.height);
  const unsigned longer = std::max(first.width, first.height);
  if (!longer || !second.width || !second.height) return false;
  const double firstRatio = double(shorter) / longer;
  const double secondRatio =
      first.width <= first.height ? double(second.width) / second.height : double(second.height) / second.width;
  return std::abs(seriesAngle(firstRatio) - seriesAngle(secondRatio)) < kAngleLimit;
}

bool resultDimensions(const tInfo& first, const tInfo& second, const CPixmapCompareParams& params, tInfo* result,
                      int* scaled) {
  *scaled = 0;
  if (first.width == second.width && first.height == second.height) {
    result->width = first.width;
    result->height = first.height;
  } else if (params.scaleToFit && nearlySameAspect(first, second)) {
    result->width = std::min(first.width, second.width);
    result->height = std::min(first.height, second.height);
    *scaled = 1;
  } else {
    result->width = std::max(first.width, second.width);
    result->height = std::max(first.height, second.height);
  }
  result->depth = std::max(first.depth, second.depth);
  return result->width && result->height && result->depth;
}

typedef std::unique_ptr<unsigned char[]> tBuffer;

tBuffer newBuffer(u64 bytes) { return tBuffer(new (std::nothrow) unsigned char[bytes]); }

unsigned char clampedByte(int value) { return static_cast<unsigned char>(std::clamp(value, 0, 255)); }

// The base colour's channels: noDiffColor, or black (white with invert)
// on a black-or-white base.
struct tBaseColor {
  int channel[3];
};

tBaseColor baseColor(unsigned noDiffColor, int blackOrWhiteBase, int invert) {
  if (blackOrWhiteBase) {
    const int level = invert ? 255 : 0;
    return {{level, level, level}};
  }
  return {{int((noDiffColor >> 16) & 0xFF), int((noDiffColor >> 8) & 0xFF), int(noDiffColor & 0xFF)}};
}

// The colour channels of one output pixel.
void differencePixel(const unsigned char* first, const unsigned char* second, const tBaseColor& base,
                     unsigned toleranceSquared, int blackOrWhiteBase, int invert, unsigned char* out) {
  int d[3];
  for (int k = 0; k < 3; ++k) d[k] = int(first[k]) - int(second[k]);
  if (toleranceSquared) {
    for (int& s : d) s = std::clamp(s, -128, 127);
    if (toleranceSquared > unsigned(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])) d[0] = d[1] = d[2] = 0;
    for (int k = 0; k < 3; ++k) out[k] = clampedByte(invert ? base.channel[k] - d[k] : base.channel[k] + d[k]);
  } else if (blackOrWhiteBase) {
    for (int k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>(invert ? 255 - std::abs(d[k]) : std::abs(d[k]));
  } else {
    for (int k = 0; k < 3; ++k) out[k] = clampedByte(invert ? base.channel[k] - d[k] : base.channel[k] + d[k]);
  }
}

// One comparison run of CPixmapCompare::process.
class tComparison {
 public:
  tComparison(IPixmap* first, IPixmap* second, IPixmap* result, IPixmapOperations* painter,
              const CPixmapCompareParams& params)
      : m_first(first), m_second(second), m_resultPixmap(result), m_result(painter), m_params(params) {}

  bool run();

 private:
  bool prepare();
  bool compareRow(unsigned firstLeft, unsigned firstRow, unsigned secondLeft, unsigned secondRow, unsigned width,
                  unsigned resultLeft, unsigned resultRow);
  bool readRow(IPixmap* pixmap, const tInfo& info, unsigned char* row, unsigned left, unsigned top, unsigned width);
  bool copyBlock(IPixmap* source, unsigned depth, unsigned left, unsigned top, unsigned right, unsigned bottom,
                 unsigned toLeft, unsigned toTop);
  bool copyBands(bool alongHeight);
  bool compareOverlap();

  IPixmap* m_first;
  IPixmap* m_second;
  IPixmap* m_resultPixmap;
  IPixmapOperations* m_result;
  const CPixmapCompareParams& m_params;
  tInfo m_firstInfo, m_secondInfo, m_resultInfo;
  unsigned m_depth = 0;  // the depth the rows are compared at
  unsigned m_toleranceSquared = 0;
  tBuffer m_firstRow, m_secondRow, m_outRow, m_band;
  u64 m_bandBytes = 0;
};

bool tComparison::prepare() {
  tInfo needed;
  int scaled = 0;
  if (!infoOf(m_first, &m_firstInfo) || !infoOf(m_second, &m_secondInfo)) return false;
  if (!resultDimensions(m_firstInfo, m_secondInfo, m_params, &needed, &scaled)) return false;
  if (m_resultInfo.depth < needed.depth || m_resultInfo.width != needed.width || m_resultInfo.height != needed.height)
    return false;
  if (m_firstInfo.width >= kWidthLimit || m_secondInfo.width >= kWidthLimit) return false;
  m_depth = needed.depth;
  if (m_depth != 24 && m_depth != 32) return false;
  // A tolerance too large to square in 32 bits admits every pixel, as the
  // largest squared tolerance does.
  m_toleranceSquared = unsigned(std::min<u64>(u64(m_params.tolerance) * m_params.tolerance, UINT32_MAX));

  m_firstRow = newBuffer(u64(m_firstInfo.width) * 4 + 1);
  m_secondRow = newBuffer(u64(m_secondInfo.width) * 4 + 1);
  m_outRow = newBuffer(u64(m_resultInfo.width) * 4 + 1);
  if (!m_firstRow || !m_secondRow || !m_outRow) return false;
  return true;
}

bool tComparison::run() {
  if (!infoOf(m_resultPixmap, &m_resultInfo) || !prepare()) return false;
  const tInfo& a = m_firstInfo;
  const tInfo& b = m_secondInfo;
  if (a.width == b.width && a.height == b.height) {
    for (unsigned y = 0; y < a.height; ++y)
      if (!compareRow(0, y, 0, y, a.width, 0, y)) return false;
    return true;
  }
  // The widest margin band at 4 bytes a pixel: rows of the taller picture or
  // columns of the wider one.
  const tInfo& taller = a.height >= b.height ? a : b;
  const tInfo& wider = a.width >= b.width ? a : b;
  const u64 bandRows = (std::max(a.height, b.height) - std::min(a.height, b.height)) / 2 + 1;
  const u64 bandColumns = (std::max(a.width, b.width) - std::min(a.width, b.width)) / 2 + 1;
  m_bandBytes = std::max(bandRows * taller.width * 4, bandColumns * wider.height * 4);
  if (m_bandBytes > UINT32_MAX || !(m_band = newBuffer(m_bandBytes))) return false;
  return copyBands(true) && copyBands(false) && compareOverlap();
}

bool tComparison::readRow(IPixmap* pixmap, const tInfo& info, unsigned char* row, unsigned left, unsigned top,
                          unsigned width) {
  if (comFailed(pixmap->getPixelsInRect(left, top, left + width, top + 1, info.width * 4 + 1, row))) return false;
  return info.depth == m_depth || CPixmapCompare::expandToRGBA(row, width, info.depth, m_depth);
}

bool tComparison::compareRow(unsigned firstLeft, unsigned firstRow, unsigned secondLeft, unsigned secondRow,
                             unsigned width, unsigned resultLeft, unsigned resultRow) {
  if (!readRow(m_first, m_firstInfo, m_firstRow.get(), firstLeft, firstRow, width) ||
      !readRow(m_second, m_secondInfo, m_secondRow.get(), secondLeft, secondRow, width))
    return false;
  const CPixmapCompareParams& p = m_params;
  if (m_depth == 24)
    CPixmapCompare::calcBuffDifference24(m_firstRow.get(), m_secondRow.get(), width, p.noDiffColor, m_toleranceSquared,
                                         p.blackOrWhiteBase, p.invert, m_outRow.get());
  else
    CPixmapCompare::calcBuffDifference32Alpha(m_firstRow.get(), m_secondRow.get(), width, 0, p.noDiffColor,
                                              m_toleranceSquared, p.blackOrWhiteBase, p.invert, m_outRow.get());
  return !comFailed(m_result->setPixelsInRect(m_depth, width, 1, m_resultInfo.width * 4 + 1, m_outRow.get(), resultLeft,
                                              resultRow, resultLeft + width, resultRow + 1));
}

bool tComparison::copyBlock(IPixmap* source, unsigned depth, unsigned left, unsigned top, unsigned right,
                            unsigned bottom, unsigned toLeft, unsigned toTop) {
  const u64 bytes = pixmapRowBytes(right - left, depth) * (bottom - top);
  if (bytes > m_bandBytes) return false;
  return !comFailed(source->getPixelsInRect(left, top, right, bottom, unsigned(bytes), m_band.get())) &&
         !comFailed(m_result->setPixelsInRect(depth, right - left, bottom - top, unsigned(bytes), m_band.get(), toLeft,
                                              toTop, toLeft + (right - left), toTop + (bottom - top)));
}

// The margins beside the overlap, from the picture larger by at least two
// pixels along one axis: the rows above and below it (`alongHeight`),
// centred horizontally in the result, or the columns left and right of it,
// centred vertically.
bool tComparison::copyBands(bool alongHeight) {
  const auto extent = [alongHeight](const tInfo& info) { return alongHeight ? info.height : info.width; };
  const bool firstLarger = extent(m_firstInfo) >= extent(m_secondInfo) + kBandMinimum;
  const bool secondLarger = extent(m_secondInfo) >= extent(m_firstInfo) + kBandMinimum;
  if (!firstLarger && !secondLarger) return true;
  IPixmap* source = firstLarger ? m_first : m_second;
  const tInfo& big = firstLarger ? m_firstInfo : m_secondInfo;
  const tInfo& small = firstLarger ? m_secondInfo : m_firstInfo;
  // The first band ends where the overlap starts; the second starts where
  // it ends.
  const unsigned start = (extent(big) - extent(small)) / 2;
  const unsigned end = unsigned((u64(extent(big)) + extent(small)) / 2);
  if (alongHeight) {
    const unsigned x = (m_resultInfo.width - std::min(m_resultInfo.width, big.width)) / 2;
    return copyBlock(source, big.depth, 0, 0, big.width, start, x, 0) &&
           copyBlock(source, big.depth, 0, end, big.width, big.height, x, end);
  }
  const unsigned y = (m_resultInfo.height - std::min(m_resultInfo.height, big.height)) / 2;
  return copyBlock(source, big.depth, 0, 0, start, big.height, 0, y) &&
         copyBlock(source, big.depth, end, 0, big.width, big.height, end, y);
}

// The overlap, each picture's part of it centred on the other's.
bool tComparison::compareOverlap() {
  const tInfo& a = m_firstInfo;
  const tInfo& b = m_secondInfo;
  const unsigned x1 = a.width > b.width ? (a.width - b.width) / 2 : 0;
  const unsigned x2 = b.width > a.width ? (b.width - a.width) / 2 : 0;
  const unsigned y1 = a.height > b.height ? (a.height - b.height) / 2 : 0;
  const unsigned y2 = b.height > a.height ? (b.height - a.height) / 2 : 0;
  const unsigned width = std::min(a.width, b.width);
  const unsigned height = std::min(a.height, b.height);
  for (unsigned k = 0; k < height; ++k)
    if (!compareRow(x1, y1 + k, x2, y2 + k, width, std::max(x1, x2), std::max(y1, y2) + k)) return false;
  return true;
}

}  // namespace

CPixmapCompareParams& CPixmapCompareParams::operator=(const CPixmapCompareParams& other) {
  noDiffColor = other.noDiffColor;
  tolerance = other.tolerance;
  scaleToFit = other.scaleToFit;
  blackOrWhiteBase = other.blackOrWhiteBase;
  invert = other.invert;
  reserved = other.reserved;
  return *this;
}

void CPixmapCompareParams::reset() { *this = CPixmapCompareParams(); }

int CPixmapCompare::getResultDimensions(IPixmap* first, IPixmap* second, const CPixmapCompareParams& params,
                                        unsigned* depth, unsigned* width, unsigned* height, int* scaled) {
  tInfo a, b, result;
  int isScaled = 0;
  if (!infoOf(first, &a) || !infoOf(second, &b) || !resultDimensions(a, b, params, &result, &isScaled)) return 0;
  if (depth) *depth = result.depth;
  if (width) *width = result.width;
  if (height) *height = result.height;
  if (scaled) *scaled = isScaled;
  return 1;
}

int CPixmapCompare::process(IPixmap* first, IPixmap* second, const CPixmapCompareParams& params, IPixmap* result) {
  if (!first || !second || !result) return 0;
  CInterfacePtr<IPixmapOperations> operations;
  if (comFailed(result->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) || !operations)
    return 0;
  return tComparison(first, second, result, operations, params).run() ? 1 : 0;
}

void CPixmapCompare::calcBuffDifference24(const unsigned char* first, const unsigned char* second, unsigned width,
                                          unsigned noDiffColor, unsigned toleranceSquared, int blackOrWhiteBase,
                                          int invert, unsigned char* out) {
  const tBaseColor base = baseColor(noDiffColor, blackOrWhiteBase, invert);
  for (u64 i = 0; i < u64(width) * 3; i += 3)
    differencePixel(first + i, second + i, base, toleranceSquared, blackOrWhiteBase, invert, out + i);
}

void CPixmapCompare::calcBuffDifference32Alpha(const unsigned char* first, const unsigned char* second, unsigned width,
                                               int alphaFirst, unsigned noDiffColor, unsigned toleranceSquared,
                                               int blackOrWhiteBase, int invert, unsigned char* out) {
  const tBaseColor base = baseColor(noDiffColor, blackOrWhiteBase, invert);
  if (alphaFirst) {
    *out++ = std::max(*first++, *second++);
  }
  for (u64 i = 0; i < u64(width) * 4; i += 4) {
    differencePixel(first + i, second + i, base, toleranceSquared, blackOrWhiteBase, invert, out + i);
    out[i + 3] = std::max(first[i + 3], second[i + 3]);
  }
}

int CPixmapCompare::expandToRGBA(unsigned char* row, unsigned width, unsigned fromDepth, unsigned toDepth) {
  if (!row) return 0;
  const unsigned from = fromDepth / 8;
  const unsigned to = toDepth / 8;
  const bool grey = fromDepth == 8 || fromDepth == 16;
  const bool known = (grey && (toDepth == 24 || toDepth == 32)) || (fromDepth == 24 && toDepth == 32);
  if (!known) return 0;
  // From the last pixel to the first: a widened pixel lies at or after its
  // source, so no unread pixel is overwritten.
  for (u64 i = width; i-- > 0;) {
    const unsigned char* in = row + i * from;
    unsigned char pixel[4];
    pixel[0] = in[0];
    pixel[1] = grey ? in[0] : in[1];
    pixel[2] = grey ? in[0] : in[2];
    pixel[3] = fromDepth == 16 ? in[1] : 255;
    std::copy(pixel, pixel + to, row + i * to);
  }
  return 1;
}
