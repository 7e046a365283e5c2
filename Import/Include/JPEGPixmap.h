// The JPEG pixmaps: pictures that decode a JPEG image once, at the size the
// caller asks for, turned upright by its EXIF orientation, and then serve
// rectangles of its pixels.
//
// - CJPEGPixmap (IPixmap): pixels in the base library's conventions, grey
//   levels with 0 as white, CMYK turned into RGB, and colours converted to
//   sRGB through Little CMS when the file embeds an ICC profile.
// - CJPEGColorSyncPixmap (IColorSyncPixmap, IICCPixmap): pixels in the
//   file's own colour space (grey as stored, RGB, CMYK in normal sense)
//   together with the embedded profile, for callers that manage colour
//   themselves.
//
// Both keep the pixels in a memory pixel map (CPixelMap.h), or, when memory
// for it cannot be had, in a temporary file, where the image is stored as
// decoded: the orientation is not applied to a spooled image. Decoding goes
// through the JPEG reader core (JPEGReader.h), which polls the calling
// thread's stop request.
//
// Compiled, with the reader core, into every deliverable that reads JPEG
// data (Import/src). Pixmaps count one live object of their deliverable;
// one thread uses a pixmap at a time. Operations used before a successful
// initialisation record the deliverable's error 8000 and fail.

#ifndef JPEG_PIXMAP_H
#define JPEG_PIXMAP_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CPixelMap.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JPEGReader.h"

class IAssetAccess;

// The row sink that the pixmaps hand through the reader core: where each
// decoded row goes.
struct JPEGParam {
  CPixelMap* pixelMap;
  IDataStream* spool;  // null: the rows go into the pixel map's memory
  int transpose;       // a decoded row becomes a column
  int mirror;          // right to left
  int flip;            // bottom to top
  void* transform;     // a Little CMS transform of each row, or null
};

// What the `source` of CBaseJPEGPixmap::initialize points at.
enum tJPEGInputDataType : u32 {
  kjpegInputStream = 0,  // an IDataStream
  kjpegInputMemory = 1,  // a tJPEGMemoryBlock
};

struct tJPEGMemoryBlock {
  const u8* data;
  u32 size;
};

// Lays out `pixelMap` (described, without pixels) and `param` for a decode
// of the image of `info` at the smallest power-of-two reduction (1/1 to
// 1/8) that is still at least `width` or `height` (0 and 0: the full size),
// a wanted size being meant for the upright image. With `applyOrientation`
// the map is turned by the EXIF orientation (5 to 8: transposed). Bits per
// pixel: 24 with `convert` for 4 components or more, else 8 a component.
// 0 when no pixel map can describe the result.
int setPixmapData(const CJPEGinfo& info, int applyOrientation, int convert, CPixelMap* pixelMap, JPEGParam* param,
                  u32 width, u32 height);

// The reader core's row callback: converts the row through the param's
// transform, then writes it to the spool at its row's offset, or places it
// in the pixel map as the param's flags say. 0 for a row outside the map
// or a failed write.
int copyJPEGBitmap(u8* row, u32 rowIndex, JPEGParam* param);

// The pixels of both pixmaps.
class CBaseJPEGPixmap : public COrvanTarget {
 public:
  // The deliverable's error for a pixmap asked before it was initialised
  // or for a rectangle outside its image.
  static constexpr int kErrorPixmapNotReady = 8000;

  // The depth and size of the (turned, scaled) image. 0 before a
  // successful initialisation.
  virtual int getInfo(u32* bits, u32* width, u32* height);
  // Copies rows top to bottom - 1, columns left to right - 1, each packed
  // to (bits x (right - left) + 7) / 8 bytes. 0 before initialisation, for
  // a rectangle outside the image, and from a spool for depths other than
  // 8, 24 and 32 bits.
  virtual int getPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, u32 reserved, void* out);
  // Decodes the image of `info` from `source` (a tJPEGInputDataType) at the
  // size setPixmapData chooses, into memory or else into a temporary file.
  // With `convert` the pixels take the base library's conventions and are
  // converted to sRGB through an embedded ICC profile of 3 or 4
  // components. Errors raised meanwhile are not shown. 1 on success; on
  // failure the pixmap holds nothing.
  virtual int initialize(void* source, tJPEGInputDataType type, const CJPEGinfo& info, u32 width, u32 height,
                         int convert);

  void OnFinalRelease() override;

  // The embedded ICC profile: the concatenated APP2 chunks, else the
  // profile resource of the Photoshop image resources, in a new handle.
  // 0 and null when the data embed none.
  static int getEmbeddedProfile(void* source, tJPEGInputDataType type, const CJPEGinfo& info, unsigned char*** out);

  // For tests only: while set on a thread, the pixel maps of the pixmaps
  // initialised on it fail to allocate, so that they spool.
  static void setFailPixelMapAllocation(bool fail);

 protected:
  CBaseJPEGPixmap();
  ~CBaseJPEGPixmap() override;

  // Records error 8000 and answers 0 before a successful initialisation.
  bool isReady() const;
  void releasePixels();

  bool m_initialized = false;
  CInterfacePtr<IDataStream> m_spool;
  CPixelMap m_pixelMap;

 private:
  int decode(void* source, tJPEGInputDataType type, const CJPEGinfo& info, JPEGParam* param, int convert);
  int createSpool();
  int readSpooledRect(u32 left, u32 top, u32 right, u32 bottom, u8* out);
};

// The IPixmap of a JPEG image.
class CJPEGPixmap : public CBaseJPEGPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Each hands out a new pixmap of the image, decoded at least at `width` x
  // `height` (0 and 0: full size), in *out with one reference, and answers
  // 0; kcomFailure, with error 1000 when no object can be made, when the
  // data cannot be scanned or decoded. The first two take data scanned
  // already, the next two scan them first (a stream from its start through
  // a 4096-byte loader), the last reads the asset's data stream.
  static tResultCode createPixmap(IDataStream* stream, const CJPEGinfo& info, u32 width, u32 height, IPixmap** out);
  static tResultCode createPixmap(const void* data, u32 size, const CJPEGinfo& info, u32 width, u32 height,
                                  IPixmap** out);
  static tResultCode createPixmap(IDataStream* stream, u32 width, u32 height, IPixmap** out);
  static tResultCode createPixmap(const void* data, u32 size, u32 width, u32 height, IPixmap** out);
  static tResultCode createPixmap(IAssetAccess* access, u32 width, u32 height, IPixmap** out);

  // The quality hint: 1 at first, kept as given.
  virtual int getQuality(int* quality);
  virtual int setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  // Uninitialised; createPixmap is the way to a pixmap with pixels.
  CJPEGPixmap() = default;

 private:
  ~CJPEGPixmap() override = default;

  // Initialises at the wanted size; when that fails for a wanted size and
  // the calling thread is not being stopped, once more at full size. Then
  // hands out the IPixmap.
  static tResultCode createPixmapInternal(void* source, tJPEGInputDataType type, const CJPEGinfo& info, u32 width,
                                          u32 height, IPixmap** out);

  int m_quality = 1;
};

// The pixels of a JPEG image in its own colour space, with its profile.
class CJPEGColorSyncPixmap : public CBaseJPEGPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Hands out the new pixmap's IColorSyncPixmap (its IICCPixmap when that
  // is refused) in *out with one reference, and answers 0. An image
  // without profile that is not CMYK answers kcomNotImplemented; no object
  // (error 1000) or a failed decode kcomFailure.
  static tResultCode createPixmap(IDataStream* stream, const CJPEGinfo& info, u32 width, u32 height, void** out);

  // Takes the embedded profile; without one only a CMYK image goes on.
  // Decodes without conversion: grey as stored, CMYK in normal sense.
  int initialize(void* source, tJPEGInputDataType type, const CJPEGinfo& info, u32 width, u32 height,
                 int convert) override;
  void OnFinalRelease() override;

  // The platform profile and pixel format of IColorSyncPixmap, which this
  // system does not make: 0 (the interface answers kcomFailure). Named
  // apart from the getInfo below, whose colour space is a u32 as well.
  virtual int getColorSyncInfo(u32* bits, u32* width, u32* height, u32* format);
  virtual int getProfile(void** profile);
  using CBaseJPEGPixmap::getInfo;
  // With the colour space: 7 grey for one component, 10 CMYK for four, 6
  // RGB otherwise.
  virtual int getInfo(u32* bits, u32* width, u32* height, tICCColorSpace* colorSpace);
  // 0 bytes without a profile.
  virtual int getProfileSize(u32* size);
  // Copies min(length, profile size) bytes; 0 without a profile.
  virtual int getProfileData(void* buffer, u32 length);
  // Locks the profile on the first call; later calls only count. 0 without
  // a profile.
  virtual int getProfileDataPtr(const u8** data);
  // Counts down; unlocks when the count reaches 0.
  virtual int releaseProfileDataPtr();

  ORVAN_BEGIN_INTERFACE_PART(IColorSyncPixmap, IColorSyncPixmap)
  tResultCode getProfile(void** profile) override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, unsigned* format) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IColorSyncPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IICCPixmap, IICCPixmap)
  tResultCode getProfileSize(unsigned* size) override;
  tResultCode getProfileData(void* buffer, unsigned size) override;
  tResultCode getProfileDataPtr(const unsigned char** data) override;
  tResultCode releaseProfileDataPtr() override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IICCPixmap)

  // Uninitialised; createPixmap is the way to a pixmap with pixels.
  CJPEGColorSyncPixmap() = default;

 private:
  ~CJPEGColorSyncPixmap() override;

  void disposeProfile();

  tICCColorSpace m_colorSpace = 6;
  unsigned char** m_profile = nullptr;
  u32 m_profileLockCount = 0;
};

#endif  // JPEG_PIXMAP_H
