// The canvas drawing layer: a small procedural drawing interface, the fut
// functions, over one drawing surface (CDrawingSurface.h) that a
// CCGContextPixmap serves as its pixels. Filters draw points, rectangles,
// round rectangles, ellipses, polygons and one-row bitmaps through it
// without knowing the graphics library behind it (cairo, antialiasing off,
// so that every primitive covers whole pixels).
//
// Coordinates are pixels with (0, 0) the top left corner of the surface
// and y growing downwards; a rectangle covers the columns left to right - 1
// and the rows top to bottom - 1. A frame is drawn inside its rectangle,
// one frame size wide. Text settings are kept but no text is drawn.
//
// Result codes: 0 success, -108 out of memory, -811 not supported or an
// index out of range. One thread uses a canvas at a time.

#ifndef FILTER_UTIL_H
#define FILTER_UTIL_H

#include "OrvanTypes.h"

class CCGContextPixmap;
class CDrawingSurface;
struct _cairo;

enum : int {
  kfutNoErr = 0,
  kfutMemFullErr = -108,
  kfutNotSupportedErr = -811,
};

// The style bits of the drawing primitives.
enum : int {
  kfutPaint = 1,    // fill with the fill colour
  kfutFrame = 2,    // frame with the frame colour
  kfutWinding = 4,  // polygons filled by the non-zero rule (even-odd otherwise)
  kfutErase = 8,    // rectangles erased to the surface's white
  kfutInvert = 16,  // accepted; draws nothing
};

struct futPoint {
  int32 x;
  int32 y;
};

struct futRect {
  int32 top;
  int32 left;
  int32 bottom;
  int32 right;
};

// 16 bits a channel, 0 to 65535.
struct futColor {
  u16 red;
  u16 green;
  u16 blue;
};

typedef int32 futTextDirection;
enum : futTextDirection { kfutTextLeftToRight = 0, kfutTextRightToLeft = 1 };

// A memory handle of futPoints.
typedef unsigned char** futPolygon;

// A bitmap of 32-bit pixels, each a zero byte then red, green and blue.
struct futBitmapRec;
typedef futBitmapRec* futBitmap;

// The drawing state of one surface. A canvas owns its pixmap object and its
// surface from futCreateCanvas until futDisposeCanvas, reset or its end.
// Moving a canvas hands both over: the source is left empty, so that
// disposing of it afterwards is harmless.
class futCanvas {
 public:
  futCanvas();
  virtual ~futCanvas();
  futCanvas(futCanvas&& other) noexcept;
  futCanvas& operator=(futCanvas&& other) noexcept;
  futCanvas(const futCanvas&) = delete;
  futCanvas& operator=(const futCanvas&) = delete;

  // Releases the pixmap object and the surface and clears every setting.
  void reset();

  CCGContextPixmap* pixmap = nullptr;
  CDrawingSurface* surface = nullptr;
  // The cairo context over the surface's bytes.
  _cairo* context = nullptr;
  // The pen position, kept here rather than in cairo's path, which each
  // primitive replaces.
  futPoint pen = {};
  u8 fontName[256] = {};  // length-prefixed
  u16 reserved16 = 0;
  u32 reserved32 = 0;
  futTextDirection textDirection = kfutTextLeftToRight;
  int32 textSize = 0;
  futColor frameColor = {};
  futColor fillColor = {};
  u8 penPattern[8] = {};
  u8 backgroundPattern[8] = {};
  u8 fillPattern[8] = {};

 private:
  void takeFrom(futCanvas& other);
};

// ---- Values

futPoint futSetPoint(int32 x, int32 y);
// A rectangle from its left, top, right and bottom edges.
futRect futSetRect(int32 left, int32 top, int32 right, int32 bottom);
int32 futRectWidth(const futRect& rect);
int32 futRectHeight(const futRect& rect);
// 1 unless top < bottom and left < right.
int futEmptyRect(const futRect& rect);
// Values all below 256 are 8-bit ones and widened (v x 257); others are
// stored as given.
void futSetColor(futColor* color, u32 red, u32 green, u32 blue);
// `rect` mapped edge by edge from `from` to `to`, rounded to the nearest.
// An edge pair of width or height 0 in `from` maps to `to`'s left (or top).
futRect futMapRect(const futRect& rect, const futRect& from, const futRect& to);

// ---- Canvases

// A white canvas of width x height; the depth is not used (the surface has
// 32 bits). -108 without memory, -811 when no surface can be drawn on,
// leaving the canvas reset either way.
int futCreateCanvas(int depth, u32 width, u32 height, futCanvas* canvas);
void futDisposeCanvas(futCanvas* canvas);
// (0, 0, height, width); an empty rectangle for an empty canvas.
futRect futGetCanvasRect(const futCanvas* canvas);

// ---- Drawing state

void futMoveTo(futCanvas* canvas, const futPoint& point);
void futMove(futCanvas* canvas, const futPoint& distance);
// The pen position; (0, 0) before any move.
futPoint futGetCurrentPoint(futCanvas* canvas);
void futSetFrameColor(futCanvas* canvas, const futColor& color);
void futSetFillColor(futCanvas* canvas, const futColor& color);
void futSetFrameSize(futCanvas* canvas, int32 width);
// `name` is length-prefixed.
void futSetTextFontName(futCanvas* canvas, const u8* name);
void futSetTextDirection(futCanvas* canvas, futTextDirection direction);
void futSetTextSize(futCanvas* canvas, int32 size);
void futSetPenPat(futCanvas* canvas, const u8 pattern[8]);
void futSetBkPat(futCanvas* canvas, const u8 pattern[8]);
void futSetFillPat(futCanvas* canvas, const u8 pattern[8]);

// ---- Primitives
// Each draws with the canvas's colours and leaves the clip, the pen
// position and the frame size as they were.

// A line from the pen position to `point` in the frame colour; the pen
// moves to `point`.
void futLineTo(futCanvas* canvas, const futPoint& point);
void futDrawRect(futCanvas* canvas, const futRect& rect, int style);
// As futDrawRect with round joins; the oval size is not used.
void futDrawRoundRect(futCanvas* canvas, const futRect& rect, int32 ovalWidth, int32 ovalHeight, int style);
// Paint and frame only; erase and invert draw nothing.
void futDrawEllipse(futCanvas* canvas, const futRect& rect, int style);
// Nothing unless painted or framed, nor for fewer than two points.
void futDrawPolygon(futCanvas* canvas, futPolygon polygon, int style);
// Intersects the clip with `rect`, for every later primitive.
void futClipRect(futCanvas* canvas, const futRect& rect);
// Accepted; does not clip.
void futClipPolygon(futPolygon polygon);
// 0 x 0: no text is drawn.
void futGetTextExtent(futCanvas* canvas, const u8* text, int32* width, int32* height);
void futDrawText(futCanvas* canvas, const u8* text);
// The bitmap scaled into `rect` (nearest pixel), clipped as the primitives.
void futDrawBitmap(futCanvas* canvas, futBitmap bitmap, const futRect& rect);

// ---- Polygons

int futCreatePolygon(futPolygon* polygon);
void futDisposePolygon(futPolygon polygon);
void futResetPolygon(futPolygon polygon);
u32 futGetPolygonPointCount(futPolygon polygon);
// -811 for an index at or past the point count.
int futGetPointFromPolygon(futPolygon polygon, u32 index, futPoint* point);
// A point equal to the last one is not added; one on the line through the
// last two replaces the last.
int futAppendPointToPolygon(futPolygon polygon, const futPoint& point);
int futAppendPolygonToPolygon(futPolygon polygon, futPolygon other);
// Appends the first point; -811 for an empty polygon.
int futClosePolygon(futPolygon polygon);

// ---- Bitmaps

// A copy of `height` rows of `rowBytes` bytes at `pixels`. Depth 24 (32-bit
// pixels, a zero byte then red, green, blue) only, with rowBytes at least 4
// x width; other depths and sizes -811, no memory -108. The colour table is
// not used.
int futCreateBitmap(int depth, u32 width, u32 height, u32 rowBytes, const void* pixels, const void* colorTable,
                    futBitmap* bitmap);
void futDisposeBitmap(futBitmap bitmap);
// Changing a bitmap after its creation is not supported: -811.
int futSetBitmapHeight(futBitmap bitmap, u32 height);
int futSetBitmapColorTable(futBitmap bitmap, const void* colorTable);
int futBitmapToNativeFormat(futBitmap bitmap);
// Does nothing.
void futSetBitmapBits(futBitmap bitmap, const void* pixels);
// The bitmap's pixels and row length; none and 0 for no bitmap.
const void* futGetBitmapBits(futBitmap bitmap);
u32 futGetBitmapRowBytes(futBitmap bitmap);

#endif  // FILTER_UTIL_H
