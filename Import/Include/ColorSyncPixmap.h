// CColorSyncPixmap: an in-memory pixmap that keeps pixels in their source
// colour space (grey, RGB, CMYK or Lab) together with the ICC profile that
// describes them, for receivers that manage colour themselves. Producers
// (the vector and page-layout filters' previews) fill it through
// IColorSyncPixmapOps or the class operations; consumers read it through
// IICCPixmap, or IColorSyncPixmap, whose platform profile this system does
// not make.
//
// Pixels are rows packed without padding, bits per pixel / 8 bytes a pixel.
// Rectangles are given by their edges (columns left to right - 1, rows top
// to bottom - 1); one outside the image records error 8000 and fails, as
// the other pixmaps of the system do. Compiled into the deliverables that
// make such previews (Import/src); a pixmap counts one live object of its
// deliverable while it lives; one thread uses a pixmap at a time.

#ifndef COLOR_SYNC_PIXMAP_H
#define COLOR_SYNC_PIXMAP_H

#include "COrvanTarget.h"
#include "IPixmap.h"

// {6F1C2D3E-8A47-4B59-9C61-2E7D4A8B0C15}: an identifier of this system's
// own, since none was handed down for the interface.
inline constexpr _GUID IID_IColorSyncPixmapOps = {
    0x6F1C2D3E, 0x8A47, 0x4B59, {0x9C, 0x61, 0x2E, 0x7D, 0x4A, 0x8B, 0x0C, 0x15}};

// The write side of a colour-managed pixmap. setProfile and setInfo take
// the platform's profile and pixel format, which this system does not
// have: both answer kcomNotImplemented.
class IColorSyncPixmapOps : public IUnknown {
 public:
  virtual tResultCode setProfile(void* profile, int flag1, int flag2) = 0;
  virtual tResultCode setInfo(unsigned bitsPerPixel, unsigned width, unsigned height, unsigned format) = 0;
  // Copies packed rows of (right - left) pixels from `buffer` into the
  // rectangle.
  virtual tResultCode setPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                      const void* buffer) = 0;

 protected:
  ~IColorSyncPixmapOps() = default;
};

class CColorSyncPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The deliverable's error for a rectangle outside the image.
  static constexpr int kErrorBadRectangle = 8000;

  // Empty: no pixels, no profile. Counts one live object of the deliverable.
  CColorSyncPixmap();

  // Copies the profile in `profile`, or takes the handle over when `adopt`
  // is non-zero (the caller must not free it then). 0, changing nothing,
  // for a missing or empty handle.
  virtual int setProfileData(unsigned char** profile, int adopt);
  // Copies `size` bytes of profile. 0, changing nothing, for a missing
  // pointer or size 0, or when no memory is left.
  virtual int setProfileData(const void* profile, u32 size);
  // New zero-filled pixels of that geometry, the old ones freed. 0,
  // changing nothing, below 8 bits per pixel, for bits that are not whole
  // bytes and when the pixels do not fit in one handle; 0 without pixels
  // when they cannot be allocated.
  virtual int setInfo(u32 bitsPerPixel, u32 width, u32 height, tICCColorSpace colorSpace);
  // The platform profile of IColorSyncPixmap: none on this system.
  virtual tResultCode getProfile(void** profile);
  // IColorSyncPixmap's pixel format, which this system does not have.
  virtual tResultCode getColorSyncInfo(u32* bitsPerPixel, u32* width, u32* height, u32* format);
  // Copies the rectangle as packed rows into `buffer`; `rowBytes` is not
  // used. 0 (error 8000) for a rectangle outside the image.
  virtual int getPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, u32 rowBytes, void* buffer);
  virtual tResultCode setProfile(void* profile, int flag1, int flag2);
  virtual tResultCode setColorSyncInfo(u32 bitsPerPixel, u32 width, u32 height, u32 format);
  // The reverse copy of getPixelsInRect.
  virtual int setPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, const void* buffer);
  // Always 1: the geometry, 0 before setInfo.
  virtual int getInfo(u32* bitsPerPixel, u32* width, u32* height, tICCColorSpace* colorSpace);
  // 0 bytes without a profile.
  virtual int getProfileSize(u32* size);
  // Copies min(size, profile size) bytes; 0 without a profile.
  virtual int getProfileData(void* buffer, u32 size);
  // Locks the profile on the first call; every call counts. The pointer
  // holds until the matching release. 0 without a profile.
  virtual int getProfileDataPtr(const u8** data);
  // Counts down and unlocks at 0. 0 without a profile or an outstanding
  // pointer.
  virtual int releaseProfileDataPtr();

  void OnFinalRelease() override;

  ORVAN_BEGIN_INTERFACE_PART(IColorSyncPixmap, IColorSyncPixmap)
  tResultCode getProfile(void** profile) override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, unsigned* format) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IColorSyncPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IColorSyncPixmapOps, IColorSyncPixmapOps)
  tResultCode setProfile(void* profile, int flag1, int flag2) override;
  tResultCode setInfo(unsigned bitsPerPixel, unsigned width, unsigned height, unsigned format) override;
  tResultCode setPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                              const void* buffer) override;
  ORVAN_END_INTERFACE_PART(IColorSyncPixmapOps)

  ORVAN_BEGIN_INTERFACE_PART(IICCPixmap, IICCPixmap)
  tResultCode getProfileSize(unsigned* size) override;
  tResultCode getProfileData(void* buffer, unsigned size) override;
  tResultCode getProfileDataPtr(const unsigned char** data) override;
  tResultCode releaseProfileDataPtr() override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IICCPixmap)

 private:
  ~CColorSyncPixmap() override;

  CColorSyncPixmap(const CColorSyncPixmap&) = delete;
  CColorSyncPixmap& operator=(const CColorSyncPixmap&) = delete;

  // The byte offset of the rectangle's first pixel and its row length;
  // false (error 8000) for a rectangle outside the image.
  bool rectangleBytes(u32 left, u32 top, u32 right, u32 bottom, u64* offset, u64* rowLength) const;
  void disposePixels();
  void disposeProfile();

  unsigned char** m_pixels = nullptr;
  u32 m_bytesPerPixel = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  tICCColorSpace m_colorSpace = 0;
  unsigned char** m_profile = nullptr;
  bool m_profileSet = false;
  u32 m_profileLockCount = 0;
};

#endif  // COLOR_SYNC_PIXMAP_H
