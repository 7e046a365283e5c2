// IPixmap: the read-only picture that the whole system passes around
// (previews of filters, picture fields of items, the input of the pixel
// converters and the thumbnail coder), and IPixmapOperations, the write
// interface of the pixmaps that can be changed (the memory pixmap of
// OrvanComponents, made by the components factory). Also the extensions of
// the filters' pixmaps: IMultiPage for images with pages, IColorSyncPixmap
// and IICCPixmap for pixels in the file's own colour space with its ICC
// profile.
//
// Pixel layouts follow the bits per pixel: 8 a gray index (0 white, 255
// black, as in CPixelMap.h), 16 a gray index and alpha, 24 red, green, blue,
// 32 red, green, blue, alpha. Rectangles are given by their edges: columns
// left to right - 1, rows top to bottom - 1.
//
// Every operation returns 0, or kcomFailure (0x80000008). The slot order
// below is the interfaces' contract.

#ifndef I_PIXMAP_H
#define I_PIXMAP_H

#include "IUnknown.h"

class IDataStream;
class IPack;

// {A3636B80-61E5-11D2-8F22-0000C0E166DC}
inline constexpr _GUID IID_IPixmap = {0xA3636B80, 0x61E5, 0x11D2, {0x8F, 0x22, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {A3636B81-61E5-11D2-8F22-0000C0E166DC}
inline constexpr _GUID IID_IPixmapOperations = {
    0xA3636B81, 0x61E5, 0x11D2, {0x8F, 0x22, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// {4A421AF1-E10E-11D6-B6C4-0050BAEBA6C7}
inline constexpr _GUID IID_IMultiPage = {0x4A421AF1, 0xE10E, 0x11D6, {0xB6, 0xC4, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {2A9DB090-0C6B-11D3-A012-0000C0E166DC}
inline constexpr _GUID IID_IColorSyncPixmap = {
    0x2A9DB090, 0x0C6B, 0x11D3, {0xA0, 0x12, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {B1DF5FA5-6D4A-4E7E-AC56-8546B8EDF69D}: an identifier of this system's
// own, since none was handed down for the interface.
inline constexpr _GUID IID_IICCPixmap = {0xB1DF5FA5, 0x6D4A, 0x4E7E, {0xAC, 0x56, 0x85, 0x46, 0xB8, 0xED, 0xF6, 0x9D}};

// The colour space of pixels delivered as stored: the ICC colour-space codes
// of the profile reader (ICCProfile.h; 6 RGB, 7 grey, 10 CMYK among them).
typedef u32 tICCColorSpace;

// The bytes of one packed row of `width` pixels of `bitsPerPixel` bits, as
// getPixelsInRect and setPixelsInRect lay rows out.
inline u64 pixmapRowBytes(u64 width, unsigned bitsPerPixel) { return (width * bitsPerPixel + 7) / 8; }

class IPixmap : public IUnknown {
 public:
  virtual tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) = 0;
  // Copies the rectangle into `buffer` as packed rows of
  // (bitsPerPixel x (right - left) + 7) / 8 bytes, row after row. Fails,
  // writing nothing, for a rectangle that does not lie within the picture
  // and for a `bufferSize` below the rows' bytes.
  virtual tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                      void* buffer) = 0;
  // A hint for consumers (1 in a new pixmap), kept but not used by the
  // pixmap itself.
  virtual tResultCode getQuality(int* quality) = 0;
  virtual tResultCode setQuality(int quality) = 0;

 protected:
  ~IPixmap() = default;
};

// The neighbourhood filters of IPixmapOperations::filter: types 0 blur, 1
// median, 2 Gaussian blur, 3 sharpen, 4 Gaussian sharpen, 5 noise
// (upmFilterType, CPixelMap.h).
struct tIPixmapFilterParams {
  u32 type;
  double radius;
  double amount;
};

class IPixmapOperations : public IUnknown {
 public:
  // Without pixels: new zero-filled pixels of that depth and size. With
  // pixels: the pixels resampled to them.
  virtual tResultCode setInfo(unsigned bitsPerPixel, unsigned width, unsigned height) = 0;
  // Paints the whole `source`, scaled, into the rectangle.
  virtual tResultCode setPixmapInRect(IPixmap* source, unsigned left, unsigned top, unsigned right,
                                      unsigned bottom) = 0;
  // Stretches the levels to the full range.
  virtual tResultCode optimize() = 0;
  // Quarter turns clockwise.
  virtual tResultCode rotate(int quarterTurns) = 0;
  // Copies a caller buffer of bufferWidth x bufferHeight pixels of
  // `bufferBits` bits (rows of (bufferBits x bufferWidth + 7) / 8 bytes,
  // `bufferSize` bytes in all) into the rectangle, scaled and converted.
  virtual tResultCode setPixelsInRect(unsigned bufferBits, unsigned bufferWidth, unsigned bufferHeight,
                                      unsigned bufferSize, void* buffer, unsigned left, unsigned top, unsigned right,
                                      unsigned bottom) = 0;
  // A native bitmap of the platform; there is none on this system.
  virtual tResultCode convertToNativeBitmap(void** bitmap) = 0;
  // A thumbnail pack (uthThumbnail.h) with one reference for the caller.
  virtual tResultCode compressToPack(IPack** thumbnail) = 0;
  // Replaces the contents of `stream` with the pixels as JPEG at `quality`
  // (0.0 to 1.0).
  virtual tResultCode compressToJPEG(double quality, IDataStream* stream) = 0;
  // Mean and mean absolute deviation of the luminance (0 black, 255 white).
  virtual tResultCode measurePixmap(int* mean, int* deviation) = 0;
  virtual tResultCode flip(int horizontal, int vertical) = 0;
  virtual tResultCode filter(const tIPixmapFilterParams& params) = 0;

 protected:
  ~IPixmapOperations() = default;
};

// The pages of an image with several (a document's layers, say); the
// pixmap shows the page set last, page 0 at first.
class IMultiPage : public IUnknown {
 public:
  virtual tResultCode getPageCount(unsigned* count) = 0;
  virtual tResultCode setPage(unsigned index) = 0;
  // The largest width and height of the pages.
  virtual tResultCode getMaxSizes(unsigned* width, unsigned* height) = 0;

 protected:
  ~IMultiPage() = default;
};

// Pixels in the file's colour space with a platform colour-management
// profile; this system makes no such profiles.
class IColorSyncPixmap : public IUnknown {
 public:
  virtual tResultCode getProfile(void** profile) = 0;
  virtual tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, unsigned* format) = 0;
  virtual tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                      void* buffer) = 0;

 protected:
  ~IColorSyncPixmap() = default;
};

// Pixels in the file's colour space (grey and CMYK as stored) together with
// the file's ICC profile.
class IICCPixmap : public IUnknown {
 public:
  // 0 without a profile.
  virtual tResultCode getProfileSize(unsigned* size) = 0;
  // Copies at most `size` bytes of the profile.
  virtual tResultCode getProfileData(void* buffer, unsigned size) = 0;
  // The profile's bytes, held until the matching releaseProfileDataPtr.
  virtual tResultCode getProfileDataPtr(const unsigned char** data) = 0;
  virtual tResultCode releaseProfileDataPtr() = 0;
  virtual tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                              tICCColorSpace* colorSpace) = 0;
  virtual tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                      void* buffer) = 0;

 protected:
  ~IICCPixmap() = default;
};

#endif  // I_PIXMAP_H
