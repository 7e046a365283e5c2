// CHDRTransform: the HDR toning of a 32-bit Photoshop image (image resource
// 1070, PhotoshopResources.h): how a float sample becomes a byte.

#ifndef C_HDR_TRANSFORM_H
#define C_HDR_TRANSFORM_H

#include "OrvanTypes.h"

class CHDRTransform {
 public:
  virtual ~CHDRTransform() = default;

  // Takes the toning of a 74-byte block that begins with "hdrt": the
  // method byte at 65, the exposure (a big-endian float at 66; 0 outside
  // -20 to 20) and the gamma (at 70; 1.0 outside 0.1 to 9.99). Any other
  // block changes nothing and answers false.
  virtual bool initFromPtr(const u8* data, u32 size);
  // The byte of a sample: raised to the gamma under method 1, then scaled
  // to 255 and rounded, clamped to 0 to 255. The exposure is not applied.
  virtual u8 calcPixelValue(float sample) const;

  u8 method() const { return m_method; }
  float exposure() const { return m_exposure; }
  float gamma() const { return m_gamma; }

 private:
  u8 m_method = 1;
  float m_exposure = 0.0f;
  float m_gamma = 1.0f;
};

#endif  // C_HDR_TRANSFORM_H
