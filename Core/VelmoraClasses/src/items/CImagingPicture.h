// CImagingPicture: the pixels of an imaging pixmap (CImagingPixmap.h)
// together with their colour space and ICC profile: how a preview is read
// into them, the display copy, and the edits. Not synchronised: the
// imaging pixmap holds its lock around every call.
//
// Gray is stored with 0 as black; plain IPixmap previews, whose gray runs
// the other way, are inverted as they are read.
//
// Operations return 1 for success and 0 for failure; only getPixelsInRect
// raises errors of its own.
//
// A picture whose pixel map cannot be allocated while the preview still
// holds its own copy of the pixels goes through a temporary file: load
// writes the preview's rows there, the caller releases the preview, and
// finishLoad reads them back into a map allocated then.

#ifndef VELMORA_CLASSES_ITEMS_C_IMAGING_PICTURE_H
#define VELMORA_CLASSES_ITEMS_C_IMAGING_PICTURE_H

#include <vector>

#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "IDataStream.h"
#include "IPixmap.h"

class CImagingPicture {
 public:
  CImagingPicture() = default;
  CImagingPicture(const CImagingPicture&) = delete;
  CImagingPicture& operator=(const CImagingPicture&) = delete;

  // Replaces the picture with the whole of a preview, read through `icc`
  // when given, else through `plain` (whose depth gives the colour space:
  // 1 one bit, 8 gray, 16 gray with alpha, 24 RGB, 32 RGB with alpha;
  // other depths are refused). The profile of `icc` is kept when it can be
  // read; a 24-bit RGB picture is then converted to sRGB and drops it. On
  // failure no picture is loaded. A picture that had to be spooled is not
  // loaded before finishLoad.
  int load(IICCPixmap* icc, IPixmap* plain);
  // Reads a spooled picture back from its file into a new pixel map; for a
  // picture loaded directly, whether it is loaded. On failure no picture
  // is loaded.
  // REQUIRES: the caller has released the preview given to load.
  int finishLoad();
  bool spooled() const { return bool(m_spool); }
  // Frees the pixels, the profile and the spool file.
  void clear();
  bool loaded() const { return m_loaded; }

  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) const;
  // Columns left to right - 1, rows top to bottom - 1, as packed rows in
  // the picture's layout. Error 25 without a picture; error 28 for a
  // rectangle outside the picture or a buffer below its bytes.
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                      void* buffer) const;
  // The profile's byte count, 0 without one.
  unsigned profileSize() const { return unsigned(m_profile.size()); }
  // The first min(profile size, size) bytes; fails without a profile.
  int getProfileData(void* buffer, unsigned size) const;

  // The display copy: width x height pixels as blue, green, red, alpha.
  // Refused, writing nothing, for a buffer below width x height x 4 bytes.
  int copyTo(void* buffer, unsigned bufferSize) const;

  int scale(unsigned width, unsigned height);
  // 0 mirrors left and right, 1 top and bottom; other values change
  // nothing.
  int flip(int direction);
  int rotate(int quarterTurns);
  int crop(unsigned left, unsigned top, unsigned right, unsigned bottom);

  // The adjustments write the result into `buffer` as blue, green, red,
  // alpha pixels when it is given with a size (at least width x height x 4
  // bytes), else change the picture. A picture below 8 bits becomes 8-bit
  // gray first.
  int adjustColors(const double* adjustments, void* buffer, unsigned bufferSize);
  int adjustGamma(double gamma, int option, void* buffer, unsigned bufferSize);
  int adjustBrightnessContrast(double brightness, double contrast, int option, void* buffer, unsigned bufferSize);
  int filter(upmFilterType type, double first, double second, void* buffer, unsigned bufferSize);

 private:
  // Rows top to bottom - 1 of the preview into `out` (`size` bytes),
  // gray inverted when `invertGray` (plain pixmaps).
  int readRows(IICCPixmap* icc, IPixmap* plain, unsigned top, unsigned bottom, u64 size, u8* out,
               bool invertGray) const;
  // Reads the whole preview into the allocated map.
  int readPixels(IICCPixmap* icc, IPixmap* plain, bool invertGray);
  // Writes the preview's rows, one at a time, to a new temporary file,
  // kept in m_spool.
  int spool(IICCPixmap* icc, IPixmap* plain, bool invertGray);
  // New pixels for the map's description.
  int allocatePixels();
  // Marks the picture loaded and turns profiled RGB into sRGB.
  void complete();
  void readProfile(IICCPixmap* icc);
  void convertToSRGB();
  // Pixel by pixel, without profile; `out` holds width x height x 4 bytes.
  void copyConverted(u8* out) const;
  void setAlphaAfterTransform(u8* out) const;
  // Makes a picture below 8 bits 8-bit gray; 0 without a picture. Returns
  // through *toBuffer whether the adjustment goes to the buffer; fails for
  // a buffer too small.
  int prepareAdjustment(void* buffer, unsigned bufferSize, bool* toBuffer);
  u64 displayBytes() const { return u64(m_map.width) * m_map.height * 4; }

  CPixelMap m_map;
  bool m_loaded = false;
  tICCColorSpace m_colorSpace = 0;
  std::vector<u8> m_profile;
  // The rows of a picture waiting for finishLoad.
  CInterfacePtr<IDataStream> m_spool;
};

#endif  // VELMORA_CLASSES_ITEMS_C_IMAGING_PICTURE_H
