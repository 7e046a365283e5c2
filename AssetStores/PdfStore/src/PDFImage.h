// The record of one image XObject (or inline soft mask) that the reader
// fills, the image filters update and the image access consumes.

#ifndef PDF_IMAGE_H
#define PDF_IMAGE_H

#include "COrvanTarget.h"
#include "PDFStream.h"
#include "PDFText.h"

enum tPDFColorKind : u32 { kPDFColorGray = 1, kPDFColorRGB = 2, kPDFColorCMYK = 3, kPDFColorLab = 4 };

// Reference-counted; construction and destruction count towards the
// module's live objects. The creator's reference is released through
// ExternalRelease; the last release frees the streams and the soft mask.
class CPDFImage : public COrvanTarget {
 public:
  CPDFImage();
  ~CPDFImage() override;

  // Takes over one reference on `mask` (may be null), releasing the one
  // held before.
  void setSoftMask(CPDFImage* mask);
  CPDFImage* getSoftMask() const { return m_softMask; }

  tPDFObjID m_objectID = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_bitsPerComponent = 0;
  u32 m_colorKind = 0;
  int32 m_hival = 0;
  bool m_imageMask = false;
  int32 m_softMaskInData = 0;
  bool m_interpolate = false;
  CPDFStream m_palette;
  CPDFText m_intent;
  int32 m_decodeGiven = 0;
  double m_decode[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  bool m_matte = false;
  CPDFStream m_iccProfile;
  bool m_calibrationGiven = false;
  double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double m_gamma[3] = {1, 1, 1};
  double m_whitePoint[3] = {1, 1, 1};
  double m_blackPoint[3] = {0, 0, 0};
  double m_range[4] = {-100, 100, -100, 100};

 private:
  CPDFImage* m_softMask = nullptr;
};

// Holds the creator's reference of a new image record for a scope.
class CPDFImageRef {
 public:
  CPDFImageRef() : m_image(new CPDFImage) {}
  ~CPDFImageRef() {
    if (m_image) m_image->ExternalRelease();
  }
  CPDFImageRef(const CPDFImageRef&) = delete;
  CPDFImageRef& operator=(const CPDFImageRef&) = delete;
  CPDFImage* operator->() const { return m_image; }
  CPDFImage* get() const { return m_image; }
  // Hands the reference to the caller.
  CPDFImage* release() {
    CPDFImage* image = m_image;
    m_image = nullptr;
    return image;
  }

 private:
  CPDFImage* m_image;
};

#endif  // PDF_IMAGE_H
