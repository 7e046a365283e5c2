// CAIThumbnailPixmap: the thumbnail that Illustrator writes into its files
// as a "%AI7_Thumbnail:" comment, served as an IPixmap of 24-bit RGB
// pixels. The comment's bytes, once the EPS preview code has turned its hex
// back into bytes, are:
//
//   768 bytes  the palette: 256 entries of red, green, blue
//   "RLE"
//   the run-length-coded colour indexes, row after row, one byte a pixel
//
// Run-length code: FD is the escape. FD FD stands for one literal FD; FD n
// v (n not FD) for n copies of v; every other byte for itself. A lone FD as
// the very last byte is a literal FD; FD n with nothing after it is
// dropped. Decoding stops when the input or the image is exhausted, and a
// run is cut at the end of the image; rows the data does not reach are
// palette entry 0.
//
// Illustrator writes 8 bits per index only; other depths are refused, as
// are empty images and images of more than 2^28 bytes of indexes. The
// pixmap counts one live object of its deliverable while it lives; one
// thread uses it at a time.

#ifndef AI_THUMBNAIL_PIXMAP_H
#define AI_THUMBNAIL_PIXMAP_H

#include "COrvanTarget.h"
#include "IPixmap.h"

class CAIThumbnailPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr u32 kPaletteBytes = 768;
  // The largest block of indexes a thumbnail may declare.
  static constexpr u64 kMaxIndexBytes = u64(1) << 28;
  // The deliverable's errors: a pixmap asked before it was initialised or
  // for a rectangle outside its image; no memory for the object.
  static constexpr int kErrorPixmapNotReady = 8000;
  static constexpr int kErrorOutOfMemory = 1000;

  // A new pixmap of the thumbnail `data` declaring `width` x `height` at
  // `bitsPerPixel`, in *out with one reference: 0, or kcomFailure (error
  // 1000 first when no object can be made) when the data are not a
  // thumbnail of that geometry.
  static tResultCode createPixmap(const void* data, u32 length, u32 width, u32 height, u32 bitsPerPixel,
                                  IPixmap** out);
  // The same over the bytes of a handle, locked while they are read.
  static tResultCode createPixmap(unsigned char** data, u32 width, u32 height, u32 bitsPerPixel, IPixmap** out);

  // Uninitialised; counts one live object of the deliverable.
  CAIThumbnailPixmap();

  // Takes the palette and decodes the indexes. 1, or 0 leaving the pixmap
  // invalid: data of 768 bytes or fewer, no "RLE" behind the palette, a
  // depth other than 8, a width or height of 0, more than kMaxIndexBytes
  // of indexes, or no memory for them.
  virtual int initialize(const void* data, u32 length, u32 width, u32 height, u32 bitsPerPixel);
  // 24, the width and the height; 0 (error 8000) when not initialised.
  virtual int getInfo(u32* bitsPerPixel, u32* width, u32* height);
  // The palette colours of the rectangle's indexes as packed rows of
  // (right - left) x 3 bytes; `rowBytes` is not used. 0 (error 8000) when
  // not initialised or for a rectangle outside the image.
  virtual int getPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, u32 rowBytes, void* buffer);
  // A hint kept for consumers (1 at first); no other effect.
  virtual int getQuality(int* quality);
  virtual int setQuality(int quality);

  void OnFinalRelease() override;

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 private:
  ~CAIThumbnailPixmap() override;

  CAIThumbnailPixmap(const CAIThumbnailPixmap&) = delete;
  CAIThumbnailPixmap& operator=(const CAIThumbnailPixmap&) = delete;

  void disposeIndexes();

  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_rowBytes = 0;
  u8 m_palette[kPaletteBytes] = {};
  int m_quality = 1;
  bool m_valid = false;
  unsigned char** m_indexes = nullptr;
};

#endif  // AI_THUMBNAIL_PIXMAP_H
