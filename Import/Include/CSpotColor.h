// CSpotColor: a colour of Photoshop's alternate spot colours (image
// resource 1067, PhotoshopResources.h): a colour space and four 16-bit
// components, as stored.

#ifndef C_SPOT_COLOR_H
#define C_SPOT_COLOR_H

#include "OrvanTypes.h"

class CSpotColor {
 public:
  // Colour spaces.
  enum : u16 { kRGB = 0, kHSB = 1, kCMYK = 2, kLab = 7, kGray = 8 };

  CSpotColor() = default;
  CSpotColor(u16 space, u16 c1, u16 c2, u16 c3, u16 c4) : m_space(space), m_components{c1, c2, c3, c4} {}

  // Red, green and blue bytes. RGB takes the high bytes; HSB (hue in units
  // of 1/182.04 degree, 65535 counting as 0) and CMYK convert arithmetically;
  // Lab (L x 100 from 0 to 10000, signed a and b x 100 from -12800 to
  // 12700) and grey (0 to 10000) fail out of range. Any other space fails.
  bool getRGB(u8* rgb) const;

  u16 space() const { return m_space; }
  bool operator==(const CSpotColor& other) const = default;

 private:
  bool hsbToRGB(u8* rgb) const;
  bool labToRGB(u8* rgb) const;

  u16 m_space = 0;
  u16 m_components[4] = {};
};

#endif  // C_SPOT_COLOR_H
