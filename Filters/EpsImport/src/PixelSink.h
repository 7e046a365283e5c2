// The pixel sinks of the EPS previews: the image decoders hand their rows
// to a sink band by band, so that one decoder fills both a memory pixmap
// converted to RGB (CDataPixelSinkOps) and a colour-managed pixmap that
// keeps the source colour space (CDataPixelSink).
//
// Colour spaces of the decoders: 1 one-bit bitmap, 2 greyscale, 3 RGB, 4
// CMYK (255 = full ink), 5 Lab (a and b offset by 128), the colour-usage
// kinds of epsInfoRec. Grey and one-bit data arrive with 0 as black; the
// memory pixmaps keep 0 as white, so the RGB sink inverts them.

#ifndef EPS_PIXEL_SINK_H
#define EPS_PIXEL_SINK_H

#include "CInterfacePtr.h"
#include "FilterUtil.h"
#include "IPixmap.h"
#include "OrvanTypes.h"

class CColorSyncPixmap;

enum : u32 { kepsSpaceBitmap = 1, kepsSpaceGrey, kepsSpaceRGB, kepsSpaceCMYK, kepsSpaceLab };

// Takes the image and ignores its rows.
class CPixelSink {
 public:
  CPixelSink() = default;
  virtual ~CPixelSink() = default;
  CPixelSink(const CPixelSink&) = delete;
  CPixelSink& operator=(const CPixelSink&) = delete;

  // Announces an image of `width` x `height` pixels of `bitsPerPixel` in
  // `colorSpace`. The band values are the decoder's proposals, which a
  // sink may change. 0 or a failure code.
  virtual tResultCode initialize(u32 colorSpace, u32 bitsPerPixel, u32 width, u32 height, u32* bandWidth,
                                 u32* rowsPerBand);
  // Whether the sink wants the rows of `band`.
  virtual bool shouldShipout(const futRect& band);
  // The rows of `band`, `rowBytes` apart, in the colour space announced.
  // The sink may change the bytes. 0 or a failure code.
  virtual tResultCode shipoutData(const futRect& band, u8* rows, u32 rowBytes);

 protected:
  u32 m_colorSpace = 0;
  futRect m_image = {};
};

// Converts the rows to RGB (through the file's ICC profile when it has
// one, else pixel by pixel with the base library's tables) into a memory
// pixmap: one-bit images stay one-bit, grey ones 8 bits, the others 24.
class CDataPixelSinkOps : public CPixelSink {
 public:
  // `profile` is the file's ICC profile handle or none; not owned, it must
  // outlive the sink.
  CDataPixelSinkOps(IPixmapOperations* pixmap, unsigned char** profile);
  ~CDataPixelSinkOps() override;

  tResultCode initialize(u32 colorSpace, u32 bitsPerPixel, u32 width, u32 height, u32* bandWidth,
                         u32* rowsPerBand) override;
  tResultCode shipoutData(const futRect& band, u8* rows, u32 rowBytes) override;

 private:
  void releaseTransform();
  // RGB, CMYK and Lab rows into packed 3-byte pixels, in place.
  void convertRows(u8* rows, u32 rowBytes, u32 width, u32 height, u32 bytesPerPixel);

  CInterfacePtr<IPixmapOperations> m_pixmap;
  unsigned char** m_profile;
  void* m_transform = nullptr;
};

// Stores the rows unconverted in a colour-managed pixmap; one-bit images
// are refused, as that pixmap holds whole bytes only.
class CDataPixelSink : public CPixelSink {
 public:
  // Not owned; it must outlive the sink.
  explicit CDataPixelSink(CColorSyncPixmap* pixmap);

  tResultCode initialize(u32 colorSpace, u32 bitsPerPixel, u32 width, u32 height, u32* bandWidth,
                         u32* rowsPerBand) override;
  tResultCode shipoutData(const futRect& band, u8* rows, u32 rowBytes) override;

 private:
  CColorSyncPixmap* m_pixmap;
};

#endif  // EPS_PIXEL_SINK_H
