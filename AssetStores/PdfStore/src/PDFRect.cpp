// The rectangle's written form and rounded sizes.

#include "PDFRect.h"

#include <cmath>
#include <cstdio>

#include "PDFUtils.h"

namespace {

// The result is clamped because converting a value outside the u32 range is undefined; the negated
// test sends NaN to 0 along with negative extents. 612.5 gives 613, 612.4 gives 612.
u32 roundHalfUp(double value) {
  const double rounded = std::floor(value + 0.5);
  if (!(rounded > 0)) return 0;
  return rounded >= 4294967295.0 ? 0xFFFFFFFFu : u32(rounded);
}

}  // namespace

int CPDFRect::writeObjectData(IDataStream* stream) {
  char numbers[4][kPDFNumberSize];
  // Left and bottom come first in the written array, unlike the order in which the fields are
  // declared.
  const double values[4] = {m_left, m_bottom, m_right, m_top};
  for (int i = 0; i < 4; ++i) double2CStr(values[i], m_precision, numbers[i], kPDFNumberSize);
  char text[4 * kPDFNumberSize + 16];
  snprintf(text, sizeof text, "[ %s %s %s %s ]", numbers[0], numbers[1], numbers[2], numbers[3]);
  return writeChars(stream, text);
}

u32 CPDFRect::getWidth() const { return roundHalfUp(getWidthF()); }

u32 CPDFRect::getHeight() const { return roundHalfUp(getHeightF()); }
