// Spot colours to RGB (CSpotColor.h).

#include "CSpotColor.h"

#include <algorithm>

#include "upmColorConversion.h"

namespace {

// Converts a spot colour, held as a colour space and 16-bit components, to three RGB bytes. getRGB
// picks the formula by space, since each scales its components differently, and returns false for
// an unhandled space or an out-of-range grey or Lab value. Fractional results are cut off, not
// rounded.
u8 clampedByte(double value) { return u8(std::clamp(value, 0.0, 255.0)); }

}  // namespace

bool CSpotColor::getRGB(u8* rgb) const {
  const u16* const c = m_components;
  switch (m_space) {
    case kRGB:
      for (int i = 0; i < 3; ++i) rgb[i] = u8(c[i] >> 8);
      return true;
    case kHSB:
      return hsbToRGB(rgb);
    case kCMYK: {
      const double k = c[3] / 65535.0;
      // Components are ink amounts, with black taking its share first: without black, cyan 32768
      // leaves red at 127.
      for (int i = 0; i < 3; ++i) rgb[i] = clampedByte(255.0 * (1.0 - (k + c[i] / 65535.0 * (1.0 - k))));
      return true;
    }
    case kLab:
      return labToRGB(rgb);
    case kGray:
      if (c[0] > 10000) return false;
      // Grey runs from 0 to 10000, so 5000 gives 127.
      std::fill_n(rgb, 3, u8(255u * c[0] / 10000));
      return true;
    default:
      return false;
  }
}

bool CSpotColor::hsbToRGB(u8* rgb) const {
  const u16* const c = m_components;
  // Hue becomes a position in six sectors; 65535 would be exactly 6.0, a full turn, and so counts
  // as 0.
  const double hue = c[0] == 65535 ? 0.0 : c[0] / 10922.5;
  const double saturation = c[1] / 65535.0;
  const double brightness = c[2] / 65535.0;
  if (brightness == 0.0) {
    std::fill_n(rgb, 3, u8(0));
    return true;
  }
  if (saturation == 0.0) {
    std::fill_n(rgb, 3, u8(c[2] >> 8));
    return true;
  }
  const int sector = int(hue) % 6;
  const double fraction = hue - int(hue);
  const double v = 255.0 * brightness;
  const double p = v * (1.0 - saturation);
  const double q = v * (1.0 - saturation * fraction);
  const double t = v * (1.0 - saturation * (1.0 - fraction));
  const double sectors[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int i = 0; i < 3; ++i) rgb[i] = clampedByte(sectors[sector][i]);
  return true;
}

bool CSpotColor::labToRGB(u8* rgb) const {
  const int lightness = m_components[0];
  const int a = int16_t(m_components[1]);
  const int b = int16_t(m_components[2]);
  const auto inRange = [](int value) { return value >= -12800 && value <= 12700; };
  if (lightness > 10000 || !inRange(a) || !inRange(b)) return false;
  // Shifts a and b from -12800..12700 to 0..255, so a neutral 0 becomes 128.
  const char lab[3] = {char(clampedByte(255.0 * lightness / 10000)), char(clampedByte(255.0 * (a + 12800) / 25500)),
                       char(clampedByte(255.0 * (b + 12800) / 25500))};
  return colorConvertPixelToRGB(kupmModelLab, lab, reinterpret_cast<char*>(rgb)) == 0;
}
