// CCanvasPixmap: a component object that owns a drawing canvas
// (FilterUtil.h), offers its drawing operations as virtual methods and
// serves the drawn pixels as an IPixmap. Renderers derive from it and draw
// in their own coordinates (the picture interpreter of the EPS filter);
// the result is handed out as the object's IPixmap.
//
// The pixels are the canvas pixmap object's: 32 bits, red, green, blue and
// an unused byte. Drawing operations answer 1; the pixmap operations 1 or
// 0 (error 8000 without a canvas), which the interface part turns into
// result codes. Compiled into the deliverables that render pictures
// (Import/src); an object counts one live object of its deliverable while
// it lives; one thread uses it at a time.

#ifndef FLT_CCANVAS_PIXMAP_H
#define FLT_CCANVAS_PIXMAP_H

#include "COrvanTarget.h"
#include "FilterUtil.h"
#include "IPixmap.h"

class CCanvasPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr int kErrorNoCanvas = 8000;
  static constexpr int kErrorOutOfMemory = 1000;

  // A new object that takes `canvas` over (the canvas is left empty), in
  // *out as its IPixmap with one reference: 0, or kcomFailure for a
  // missing canvas or one without a pixmap (error 1000 first when no
  // object can be made).
  static tResultCode createPixmapFromCanvas(futCanvas* canvas, IPixmap** out);

  // Without a canvas; counts one live object of the deliverable.
  CCanvasPixmap();

  // Takes `canvas` over (it is left empty) and its pixmap's geometry. 0 or
  // kcomFailure; the object is valid only when that worked.
  virtual tResultCode initialize(futCanvas& canvas);
  // Replaces the canvas by a new white one of width x height. 0 or
  // kcomFailure.
  virtual tResultCode initialize(u32 width, u32 height, int depth);

  // The canvas's drawing operations (FilterUtil.h); each answers 1.
  virtual int moveTo(const futPoint& point);
  virtual int move(const futPoint& distance);
  virtual int getCurrentPoint(futPoint* point);
  virtual int lineTo(const futPoint& point);
  virtual int clipRect(const futRect& rect);
  virtual int drawRect(const futRect& rect, int style);
  // Passes no oval size.
  virtual int drawRoundRect(const futRect& rect, int style);
  virtual int drawEllipse(const futRect& rect, int style);
  virtual int setFillColor(const futColor& color);
  virtual int setFrameColor(const futColor& color);
  virtual int setFrameSize(int32 width);
  virtual int drawPolygon(futPolygon polygon, int style);
  virtual int clipPolygon(futPolygon polygon);
  virtual int drawBitmap(futBitmap bitmap, const futRect& rect);
  virtual int setTextFontName(const u8* name);
  virtual int setTextDirection(futTextDirection direction);
  virtual int setTextSize(int32 size);
  virtual int getTextExtent(const u8* text, int32* width, int32* height);
  virtual int drawText(const u8* text);
  // Store the 8 bytes of the pen, background or fill pattern.
  virtual int setPenPat(const u8 pattern[8]);
  virtual int setBkPat(const u8 pattern[8]);
  virtual int setFillPat(const u8 pattern[8]);

  // The canvas pixmap's geometry; 0 (error 8000) without a canvas.
  virtual int getInfo(u32* bitsPerPixel, u32* width, u32* height);
  // The canvas pixmap's pixels; 0 (error 8000) without a canvas, and 0 as
  // the canvas pixmap answers for a rectangle it refuses.
  virtual int getPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, u32 bufferSize, void* buffer);
  // A hint kept for consumers (1 at first); no other effect.
  virtual int getQuality(int* quality);
  virtual int setQuality(int quality);

  const futCanvas& canvas() const { return m_canvas; }

  void OnFinalRelease() override;

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 protected:
  ~CCanvasPixmap() override;

 private:
  CCanvasPixmap(const CCanvasPixmap&) = delete;
  CCanvasPixmap& operator=(const CCanvasPixmap&) = delete;

  // Takes the geometry from the canvas pixmap's IPixmap; sets the valid
  // flag by the result.
  tResultCode takeGeometry();
  void disposeCanvas();

  int m_quality = 1;
  bool m_valid = false;
  u32 m_bitsPerPixel = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  futCanvas m_canvas;
};

#endif  // FLT_CCANVAS_PIXMAP_H
