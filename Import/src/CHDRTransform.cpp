// HDR toning (CHDRTransform.h).

#include "CHDRTransform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr u32 kBlockSize = 74;

float bigEndianFloat(const u8* bytes) {
  const u32 bits = u32(bytes[0]) << 24 | u32(bytes[1]) << 16 | u32(bytes[2]) << 8 | bytes[3];
  return std::bit_cast<float>(bits);
}

}  // namespace

bool CHDRTransform::initFromPtr(const u8* data, u32 size) {
  if (!data || size != kBlockSize || std::memcmp(data, "hdrt", 4) != 0) return false;
  m_method = data[65];
  const float exposure = bigEndianFloat(data + 66);
  const float gamma = bigEndianFloat(data + 70);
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
