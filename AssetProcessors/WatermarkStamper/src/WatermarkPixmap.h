// CWatermarkPixmap: the canvas of a watermark run, and the pixmap of a
// watermark image. The picture is decoded once, row by row, into a
// temporary file of the process's own (deleted with the last reference);
// image and text watermarks are composited into that file, and the pixel
// converter then reads the stamped pixels through IPixmap, or through
// IICCPixmap with an sRGB profile when the canvas was made to offer one.
//
// Rows are packed, top row first, (depth x width + 7) / 8 bytes each, in
// the pixmap convention: 1-bit pixels set for black, 8-bit ink values
// (0 white), 16-bit ink and alpha, 24-bit RGB, 32-bit RGBA. Only one row is
// held in memory while decoding and compositing images; text drawing holds
// the whole picture. One thread uses a pixmap at a time.

#ifndef WATERMARKSTAMPER_WATERMARK_PIXMAP_H
#define WATERMARKSTAMPER_WATERMARK_PIXMAP_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IPixmap.h"
#include "OrvanTypes.h"
#include "TextFont.h"

// The largest picture the data form takes: embedded watermark images are
// small, and their size comes from a stored pack.
constexpr u64 kLargestDataPicture = u64(1) << 30;

class CWatermarkPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Compression of the data form.
  enum : u32 { kRawData = 0, kZlibData = 1 };

  // `asset` decoded at full size by the first filter of `host`'s filter
  // manager that gives it as a pixmap; with `expand` the canvas is 24-bit
  // RGB, or 32-bit RGBA for sources with alpha (16 and 32 bits), and a
  // source of another depth than 1, 8, 16, 24 or 32 is error 51012. With
  // `offerProfile` the pixmap answers IICCPixmap. 1 with one reference in
  // *out, or 0 with *out null.
  static int newObject(IAssetAccess* asset, int expand, int offerProfile, IUnknown* host, CWatermarkPixmap** out);
  // The packed rows of `data` (`size` bytes, kRawData or one zlib stream)
  // as a pixmap of `depth` x `width` x `height`; 0 when the data are
  // shorter than the rows or do not inflate, and for a picture of more
  // than kLargestDataPicture bytes.
  static int newObject(const u8* data, u64 size, u32 compression, u32 depth, u32 width, u32 height,
                       CWatermarkPixmap** out);
  static int newObject(const u8* data, u64 size, u32 compression, u32 depth, u32 width, u32 height, IPixmap** out);
  // The image file at `path` decoded through `host`'s managers, not
  // expanded.
  static int newObject(const CXString& path, IUnknown* host, IPixmap** out);

  // ExternalQueryInterface, refusing IICCPixmap (0x80000004) unless the
  // canvas offers a profile.
  tResultCode query(const _GUID& iid, void** out);

  // Composites `watermark` at `opacity` percent (its low byte is taken;
  // above 100 counts as given) in column `horizontal` (0 left, 2 right,
  // else centred) and row `vertical` (0 top, 2 bottom, else middle); what
  // does not fit is cropped. Watermarks of 1, 8, 16, 24 or 32 bits onto a
  // 24- or 32-bit canvas; any other pair is error 51012. 1 or 0.
  int addImage(IPixmap* watermark, u32 opacity, u32 horizontal, u32 vertical);
  // Draws `text` in `font` at grid position `position` with `opacity`
  // percent, its size fitted to the picture when `fitToImage`: through the
  // embedded font data, else the system font of the face name. Carriage
  // returns and line feeds break lines. 24- and 32-bit canvases only
  // (error 51012 otherwise). 1 or 0.
  int addText(const CXString& text, u32 opacity, tTextPosition position, int fitToImage, const CTextFont& font);

  // IPixmap's and IICCPixmap's operations; 1 or 0.
  int getInfo(unsigned* depth, unsigned* width, unsigned* height);
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                      void* buffer);
  int getQuality(int* quality);
  int setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IICCPixmap, IICCPixmap)
  tResultCode getProfileSize(unsigned* size) override;
  tResultCode getProfileData(void* buffer, unsigned size) override;
  tResultCode getProfileDataPtr(const unsigned char** data) override;
  tResultCode releaseProfileDataPtr() override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                      tICCColorSpace* colorSpace) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IICCPixmap)

 private:
  CWatermarkPixmap();
  ~CWatermarkPixmap() override;
  void OnFinalRelease() override;

  // The store of `height` rows of the current depth and width, opened.
  int createStore();
  int initialize(IAssetAccess* asset, int expand, int offerProfile, IUnknown* host);
  int initialize(const u8* data, u64 size, u32 compression);
  int copyRows(IPixmap* source, u32 sourceDepth);
  int inflateRows(const u8* data, u64 size);
  // Draws text through an opened engine onto the whole picture.
  int drawText(CFreeTypeUtilities* engine, const CXString& text, u32 opacity, tTextPosition position,
               int fitToImage, const CTextFont& font);
  // The sRGB profile, made on the first call; 0 when Little CMS fails.
  int assureProfileData();
  u64 rowBytes() const { return pixmapRowBytes(m_width, m_depth); }

  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_depth = 0;
  int m_quality = 1;
  CInterfacePtr<IFileRef> m_file;
  CInterfacePtr<IDataStream> m_store;
  std::vector<u8> m_row;
  int m_offerProfile = 0;
  std::vector<u8> m_profile;
};

#endif  // WATERMARKSTAMPER_WATERMARK_PIXMAP_H
