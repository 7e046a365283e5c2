// CMemoryPixmap: a pixmap (IPixmap.h) whose pixels are a pixel map in
// memory (CPixelMap.h), changed through IPixmapOperations. Thumbnails and
// previews are decoded into it, composed, transformed and encoded again as
// thumbnail packs or JPEG streams. It is made only through the components
// factory: empty, from a thumbnail pack or from JPEG data.
//
// Errors (this module's): 10 for a rectangle outside the map, a buffer too
// small for its rectangle or a filter type above 5; 14 when setInfo cannot
// make the pixel map; 19 for an operation that needs pixels on a pixmap
// without any. The pixel map's own errors (1000 and up) pass through.
//
// No lock: one thread uses a pixmap at a time.

#ifndef CMEMORY_PIXMAP_H
#define CMEMORY_PIXMAP_H

#include "COrvanTarget.h"
#include "CPixelMap.h"
#include "IPixmap.h"

class CMemoryPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Each hands out the new pixmap as IPixmap with one reference in *out and
  // returns 1, or returns 0 with *out null.
  // An empty pixmap (no pixels). Error 1000 when it cannot be made.
  static int newObject(IPixmap** out);
  // The pixels of a thumbnail pack (uthThumbnail.h), decoded within the
  // limits (0: none), with the alpha plane when `withAlpha` is set; 2- and
  // 4-bit maps become 8-bit gray, 8-bit palette and 16-bit colour maps
  // 24-bit colour, and rows are byte-aligned. Error 10 for a null pack.
  static int newObject(IPack* thumbnail, unsigned maxWidth, unsigned maxHeight, int withAlpha, IPixmap** out);
  // JPEG data decoded at 1/2, 1/4 or 1/8 of their size when that still
  // reaches a limit (0: none), with byte-aligned rows. Error 10 for null
  // data; the JPEG library's errors record nothing.
  static int newObject(void* data, unsigned size, unsigned maxWidth, unsigned maxHeight, IPixmap** out);

  // IPixmap (IPixmap.h). getInfo and getPixelsInRect need pixels.
  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, void* buffer);

  // IPixmapOperations (IPixmap.h). Every operation but setInfo,
  // setPixmapInRect's source reading, convertToNativeBitmap and
  // measurePixmap needs pixels.
  int setInfo(unsigned bitsPerPixel, unsigned width, unsigned height);
  // Reads the source in bands (fewer rows when so much memory cannot be
  // had) and paints each, scaled, into its share of the rectangle's rows:
  // bands of at most 64 KiB for a reduction that averages rows in order (a
  // thumbnail's) and for a copy at the source's own size, at most 50 MiB
  // for any other. A rectangle outside the map fails without an error;
  // an empty rectangle or source succeeds without painting. The first
  // failing read or write ends the painting.
  int setPixmapInRect(IPixmap* source, unsigned left, unsigned top, unsigned right, unsigned bottom);
  int optimize();
  int rotate(int quarterTurns);
  // Error 10 when `bufferSize` is below the buffer's rows.
  int setPixelsInRect(unsigned bufferBits, unsigned bufferWidth, unsigned bufferHeight, unsigned bufferSize,
                      void* buffer, unsigned left, unsigned top, unsigned right, unsigned bottom);
  // A thumbnail pack, with the low byte of the quality as its high-quality
  // flag (so the default quality 1 asks for high quality).
  int compressToPack(IPack** thumbnail);
  // The quality is clamped to 0.0-1.0 (not a number: 1.0) and encoded as
  // trunc(quality x 100). On success the stream holds exactly the JPEG
  // data, from position 0.
  int compressToJPEG(double quality, IDataStream* stream);
  // 0 and 0 for a pixmap without pixels.
  int measurePixmap(int* mean, int* deviation);
  int flip(int horizontal, int vertical);
  int filter(const tIPixmapFilterParams& params);

  void OnFinalRelease() override;

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IPixmapOperations, IPixmapOperations)
  tResultCode setInfo(unsigned bitsPerPixel, unsigned width, unsigned height) override;
  tResultCode setPixmapInRect(IPixmap* source, unsigned left, unsigned top, unsigned right, unsigned bottom) override;
  tResultCode optimize() override;
  tResultCode rotate(int quarterTurns) override;
  tResultCode setPixelsInRect(unsigned bufferBits, unsigned bufferWidth, unsigned bufferHeight, unsigned bufferSize,
                              void* buffer, unsigned left, unsigned top, unsigned right, unsigned bottom) override;
  tResultCode convertToNativeBitmap(void** bitmap) override;
  tResultCode compressToPack(IPack** thumbnail) override;
  tResultCode compressToJPEG(double quality, IDataStream* stream) override;
  tResultCode measurePixmap(int* mean, int* deviation) override;
  tResultCode flip(int horizontal, int vertical) override;
  tResultCode filter(const tIPixmapFilterParams& params) override;
  ORVAN_END_INTERFACE_PART(IPixmapOperations)

 private:
  CMemoryPixmap();
  ~CMemoryPixmap() override;

  // A new empty pixmap, or null after error 1000.
  static CMemoryPixmap* create();
  // Hands `pixmap` out as IPixmap when `made` is set, else releases it.
  static int handOut(CMemoryPixmap* pixmap, int made, IPixmap** out);
  // 1 when the map has pixels, else 0 after error 19.
  int requirePixels() const;
  // Brings a decoded thumbnail map to the depths the pixmap serves.
  int normaliseThumbnailMap();
  // 1 when the rectangle lies within the map.
  bool containsRect(unsigned left, unsigned top, unsigned right, unsigned bottom) const;

  int m_hasPixels = 0;
  int m_quality = 1;
  CPixelMap m_map;
};

#endif  // CMEMORY_PIXMAP_H
