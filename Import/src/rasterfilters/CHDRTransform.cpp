// HDR toning (CHDRTransform.h), its block read through the bounded reader
// (CByteReader.h).

#include "CHDRTransform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "CByteReader.h"

namespace {

constexpr u32 kBlockSize = 74;

}  // namespace

bool CHDRTransform::initFromPtr(const u8* data, u32 size) {
  if (!data || size != kBlockSize || std::memcmp(data, "hdrt", 4) != 0) return false;
  CByteReader fields(data, size);
  fields.skip(65);
  m_method = fields.readU8();
  const float exposure = std::bit_cast<float>(fields.readBE32());
  const float gamma = std::bit_cast<float>(fields.readBE32());
  // The comparisons also turn a NaN into the default.
  m_exposure = exposure >= -20.0f && exposure <= 20.0f ? exposure : 0.0f;
  m_gamma = gamma >= 0.1f && gamma <= 9.99f ? gamma : 1.0f;
  return true;
}

u8 CHDRTransform::calcPixelValue(float sample) const {
  const double toned = m_method == 1 ? std::pow(double(sample), double(m_gamma)) : double(sample);
  const double scaled = toned * 255.0 + 0.5;
  // A NaN (a negative sample under a fractional gamma) gives 0.
  return scaled >= 0.0 ? u8(std::min(scaled, 255.0)) : 0;
}
