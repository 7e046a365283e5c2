// The canvas drawing layer (FilterUtil.h) over cairo. Relies on the
// CCGContextPixmap's surface (CDrawingSurface.h) for the pixels and on
// memory handles (ommMemory.h) for polygons.
//
// cairo draws into the surface's own bytes. The surface keeps red, green,
// blue and an unused byte; cairo's RGB24 keeps a native 0x00RRGGBB word,
// blue first in memory on this little-endian host. Each primitive
// therefore swaps red and blue of the pixels around it before cairo draws
// and back afterwards, so that readers of the pixmap always see the
// surface's order.

#include "FilterUtil.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "CCGContextPixmap.h"
#include "CDrawingSurface.h"
#include "ommMemory.h"

// Draws shapes and bitmaps with cairo straight into the bytes of a canvas's surface. A canvas owns
// a pixmap, a surface and a cairo context, made by futCreateCanvas and let go by reset; colours
// and pen position live in the canvas, line width and clip in the context. A primitive first
// brings its coordinates within kReach or gives up, then opens a CDrawingPass, whose constructor
// puts the affected pixels into cairo's order and whose destructor puts them back. Polygons are
// handles of packed points, counted by handle size. Bitmaps are copied when created and converted
// when drawn.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cairo's RGB24 is blue first in memory only here");

// One bitmap with its own copy of the pixels, four bytes each (0, red, green, blue). rowBytes may
// exceed width * 4, so rows must be stepped by rowBytes.
struct futBitmapRec {
  u32 width = 0;
  u32 height = 0;
  u32 rowBytes = 0;
  unsigned char** pixels = nullptr;
};

namespace {

// Points lie back to back in the handle, so index times this is a byte offset.
constexpr u32 kPointBytes = sizeof(futPoint);
// cairo keeps coordinates in 24.8 fixed point, which wraps beyond about 8
// million. Rectangles are cut to this reach, which leaves what shows on any
// surface cairo can make (at most 32767 pixels a side) as it was, frames
// included; other shapes that pass it are not drawn.
constexpr int32 kReach = 1 << 22;
// Keeps frames inside the fixed-point range too: 65536 times cairo's default miter limit of 10 is
// 655360, which added to kReach (4194304) stays well below 8 million.
constexpr int32 kWidestFrame = 1 << 16;

// A right edge of 10000000 becomes 4194304. A rectangle lying wholly beyond the reach collapses to
// no width or height, which futEmptyRect then catches.
futRect withinReach(const futRect& rect) {
  const auto cut = [](int32 value) { return std::clamp(value, -kReach, kReach); };
  return futRect{cut(rect.top), cut(rect.left), cut(rect.bottom), cut(rect.right)};
}

// For shapes that cutting would deform, such as lines, ellipses and polygons. The limits
// themselves still count as inside.
bool inReach(const futRect& rect) {
  for (int32 value : {rect.top, rect.left, rect.bottom, rect.right}) {
    if (value < -kReach || value > kReach) return false;
  }
  return true;
}

// The pixels a primitive may touch: columns left to right - 1, rows top to
// bottom - 1 of the surface.
struct tPixelBox {
  u32 left = 0, top = 0, right = 0, bottom = 0;
};

// Its own inverse: a second run over the same box restores the bytes. The box must lie within the
// surface, since nothing is checked here.
void swapRedAndBlue(CDrawingSurface* surface, const tPixelBox& box) {
  for (u32 row = box.top; row < box.bottom; ++row) {
    u8* pixel = surface->bytes() + u64(row) * surface->bytesPerRow() + u64(box.left) * 4;
    for (u32 column = box.left; column < box.right; ++column, pixel += 4) std::swap(pixel[0], pixel[2]);
  }
}

// Clamping comes before the conversion because a negative double has no defined u32 value. On a
// surface 100 wide, -3 gives 0 and 120 gives 100.
u32 clampToSurface(double value, u32 size) { return u32(std::clamp(value, 0.0, double(size))); }

// One primitive's stay in cairo's byte order, inside a saved graphics state
// so that its colours, rules and line joins do not reach the next one.
// Only the pixels around the primitive's bounds (left, top, right, bottom)
// change order, and cairo is clipped to them: the margin holds a mitred
// frame of the frame size, so the clip cuts nothing that is drawn.
class CDrawingPass {
 public:
  CDrawingPass(futCanvas* canvas, double left, double top, double right, double bottom)
      : m_canvas(canvas), m_cr(canvas ? canvas->context : nullptr) {
    if (!m_cr) return;
    // With a line width of 1 and cairo's default limit of 10 the margin is 12, so a shape starting
    // at column 20 gets a box from column 8.
    const double margin = cairo_get_line_width(m_cr) * cairo_get_miter_limit(m_cr) + 2;
    // A canvas with a context also has a surface, because futCreateCanvas stores the context last.
    CDrawingSurface* const surface = canvas->surface;
    m_box.left = clampToSurface(std::floor(left - margin), surface->width());
    m_box.right = clampToSurface(std::ceil(right + margin), surface->width());
    m_box.top = clampToSurface(std::floor(top - margin), surface->height());
    m_box.bottom = clampToSurface(std::ceil(bottom + margin), surface->height());
    swapRedAndBlue(surface, m_box);
    // The bytes were changed behind cairo's back, and it has to be told before it draws on them.
    cairo_surface_mark_dirty(cairo_get_target(m_cr));
    cairo_save(m_cr);
    // cairo_save does not cover the current path, so leftovers would otherwise join the clip
    // rectangle.
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, m_box.left, m_box.top, m_box.right - m_box.left, m_box.bottom - m_box.top);
    // Intersects with a clip set earlier by futClipRect, and cairo_restore later brings that one
    // back.
    cairo_clip(m_cr);
  }
  ~CDrawingPass() {
    if (!m_cr) return;
    cairo_restore(m_cr);
    cairo_new_path(m_cr);
    // Drawing must have reached the bytes before they are swapped back by hand.
    cairo_surface_flush(cairo_get_target(m_cr));
    // Uses the stored box, since the line width or shape must not change which pixels are swapped
    // back.
    swapRedAndBlue(m_canvas->surface, m_box);
  }
  CDrawingPass(futCanvas* canvas, const futRect& rect)
      : CDrawingPass(canvas, rect.left, rect.top, rect.right, rect.bottom) {}
  // A copy's destructor would swap the same pixels and restore the context a second time.
  CDrawingPass(const CDrawingPass&) = delete;
  CDrawingPass& operator=(const CDrawingPass&) = delete;

  // False for a null canvas or one without a context; no pixels were touched then, and cr() must
  // not be used.
  explicit operator bool() const { return m_cr != nullptr; }
  cairo_t* cr() const { return m_cr; }

 private:
  futCanvas* m_canvas;
  cairo_t* m_cr;
  tPixelBox m_box;
};

void setSource(cairo_t* cr, const futColor& color) {
  cairo_set_source_rgb(cr, color.red / 65535.0, color.green / 65535.0, color.blue / 65535.0);
}

// The rectangle's outline half a frame inside it, so that a frame of the
// frame size covers whole pixels inside the rectangle.
void frameRectangle(cairo_t* cr, const futRect& rect) {
  // With a frame of 2 on a rectangle from 10 to 20, the outline runs from 11 to 19, so the stroke
  // covers 10 to 12 and 18 to 20.
  const double half = cairo_get_line_width(cr) / 2;
  cairo_rectangle(cr, rect.left + half, rect.top + half, futRectWidth(rect) - 2 * half, futRectHeight(rect) - 2 * half);
}

// cairo_fill uses up the path, so a caller that also wants a frame must build the path again.
void fillWith(cairo_t* cr, const futColor& color) {
  setSource(cr, color);
  cairo_fill(cr);
}

void strokeWith(cairo_t* cr, const futColor& color) {
  setSource(cr, color);
  cairo_stroke(cr);
}

void drawRectangle(futCanvas* canvas, const futRect& shape, int style, cairo_line_join_t join) {
  const futRect rect = withinReach(shape);
  // Tested after cutting, so that a rectangle cut down to nothing does not start a pass.
  if (futEmptyRect(rect)) return;
  CDrawingPass pass(canvas, rect);
  if (!pass) return;
  cairo_t* const cr = pass.cr();
  cairo_set_line_join(cr, join);
  // When both flags are set, painting wins over erasing.
  if (style & (kfutPaint | kfutErase)) {
    cairo_rectangle(cr, rect.left, rect.top, futRectWidth(rect), futRectHeight(rect));
    // The surface has no alpha: erasing gives back its starting white.
    fillWith(cr, (style & kfutPaint) ? canvas->fillColor : futColor{0xFFFF, 0xFFFF, 0xFFFF});
  }
  // Comes after the filling, which would otherwise cover the frame.
  if (style & kfutFrame) {
    frameRectangle(cr, rect);
    strokeWith(cr, canvas->frameColor);
  }
}

// Scales a unit circle to the bounds: 0, 0, 40, 20 gives centre (20, 10) and radii 20 and 10.
void pathOfEllipse(cairo_t* cr, double left, double top, double right, double bottom) {
  cairo_save(cr);
  cairo_translate(cr, (left + right) / 2, (top + bottom) / 2);
  cairo_scale(cr, (right - left) / 2, (bottom - top) / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Undoes the scale but keeps the path. Stroking under the scale would stretch the pen along with
  // the ellipse.
  cairo_restore(cr);
}

// A null polygon has no points, which lets callers skip a separate null test.
u32 pointCount(futPolygon polygon) { return polygon ? ommGetHdlSize(polygon) / kPointBytes : 0; }

// The index is not checked here; callers compare it with pointCount first.
futPoint pointAt(futPolygon polygon, u32 index) {
  futPoint point;
  std::memcpy(&point, *polygon + u64(index) * kPointBytes, kPointBytes);
  return point;
}

void setPointAt(futPolygon polygon, u32 index, const futPoint& point) {
  std::memcpy(*polygon + u64(index) * kPointBytes, &point, kPointBytes);
}

// The smallest rectangle holding the first `count` points (at least one).
futRect boundsOf(futPolygon polygon, u32 count) {
  const futPoint first = pointAt(polygon, 0);
  futRect bounds = futSetRect(first.x, first.y, first.x, first.y);
  for (u32 i = 1; i < count; ++i) {
    const futPoint point = pointAt(polygon, i);
    bounds = futSetRect(std::min(bounds.left, point.x), std::min(bounds.top, point.y), std::max(bounds.right, point.x),
                        std::max(bounds.bottom, point.y));
  }
  return bounds;
}

int appendBytes(futPolygon polygon, const void* bytes, u32 count) {
  const u32 size = ommGetHdlSize(polygon);
  // Compares before adding, so that size + count cannot wrap around 32 bits.
  if (count > 0xFFFFFFFFu - size || !ommResizeHdl(polygon, size + count)) return kfutMemFullErr;
  // *polygon is read again after the resize, which may have moved the block.
  std::memcpy(*polygon + size, bytes, count);
  return kfutNoErr;
}

// One edge mapped from [fromLow, fromHigh] to [toLow, toHigh], in 64 bits
// so that large coordinates do not overflow.
int32 mapEdge(int32 edge, int32 fromLow, int32 fromHigh, int32 toLow, int32 toHigh) {
  const int64 fromSize = int64(fromHigh) - fromLow;
  // A source range of no size would divide by zero; its edges go to toLow.
  if (fromSize == 0) return toLow;
  // Adding half of fromSize rounds to nearest: 5 from [0, 10] to [0, 25] gives (125 + 5) / 10 =
  // 13, where plain division would give 12.
  return int32(toLow + ((int64(edge) - fromLow) * (int64(toHigh) - toLow) + fromSize / 2) / fromSize);
}

void copyPattern(u8 to[8], const u8 from[8]) {
  // A null pattern keeps the one already set.
  if (from) std::memcpy(to, from, 8);
}

}  // namespace

// ---- futCanvas

futCanvas::futCanvas() { reset(); }

futCanvas::~futCanvas() { reset(); }

futCanvas::futCanvas(futCanvas&& other) noexcept { takeFrom(other); }

// takeFrom overwrites the owned pointers without releasing them, so the old ones must go first.
// The self test stops a canvas from emptying itself.
futCanvas& futCanvas::operator=(futCanvas&& other) noexcept {
  if (this != &other) {
    reset();
    takeFrom(other);
  }
  return *this;
}

void futCanvas::takeFrom(futCanvas& other) {
  pixmap = std::exchange(other.pixmap, nullptr);
  surface = std::exchange(other.surface, nullptr);
  context = std::exchange(other.context, nullptr);
  pen = other.pen;
  std::memcpy(fontName, other.fontName, sizeof fontName);
  reserved16 = other.reserved16;
  reserved32 = other.reserved32;
  textDirection = other.textDirection;
  textSize = other.textSize;
  frameColor = other.frameColor;
  fillColor = other.fillColor;
  std::memcpy(penPattern, other.penPattern, 8);
  std::memcpy(backgroundPattern, other.backgroundPattern, 8);
  std::memcpy(fillPattern, other.fillPattern, 8);
  // The owned pointers have been exchanged for null, so this clears plain values and releases
  // nothing.
  other.reset();
}

// The context goes first because it draws into the surface's bytes. The pointers must be null or
// valid on entry; they are null afterwards, so repeated calls do no harm.
void futCanvas::reset() {
  if (context) cairo_destroy(context);
  context = nullptr;
  if (surface) surface->release();
  surface = nullptr;
  if (pixmap) pixmap->ExternalRelease();
  pixmap = nullptr;
  pen = {};
  std::memset(fontName, 0, sizeof fontName);
  reserved16 = 0;
  reserved32 = 0;
  textDirection = kfutTextLeftToRight;
  textSize = 0;
  frameColor = {};
  fillColor = {};
  std::memset(penPattern, 0, 8);
  std::memset(backgroundPattern, 0, 8);
  std::memset(fillPattern, 0, 8);
}

// ---- Values

futPoint futSetPoint(int32 x, int32 y) { return futPoint{x, y}; }

// Arguments run left, top, right, bottom, while futRect stores top, left, bottom, right. Building
// a futRect by hand in argument order would mix up the edges.
futRect futSetRect(int32 left, int32 top, int32 right, int32 bottom) { return futRect{top, left, bottom, right}; }

// Differences beyond 32 bits are held at the ends of the range.
int32 futRectWidth(const futRect& rect) {
  return int32(std::clamp<int64>(int64(rect.right) - rect.left, INT32_MIN, INT32_MAX));
}

int32 futRectHeight(const futRect& rect) {
  return int32(std::clamp<int64>(int64(rect.bottom) - rect.top, INT32_MIN, INT32_MAX));
}

// Rectangles with swapped edges count as empty, just like those without width or height.
int futEmptyRect(const futRect& rect) { return rect.top < rect.bottom && rect.left < rect.right ? 0 : 1; }

void futSetColor(futColor* color, u32 red, u32 green, u32 blue) {
  // One rule covers all three channels: if each is below 256 they are scaled by 257, so 255
  // becomes 65535 and 128 becomes 32896. A single larger channel makes all three count as 16-bit
  // values and stay unscaled.
  const bool eightBit = red < 256 && green < 256 && blue < 256;
  const u32 scale = eightBit ? 257 : 1;
  *color = futColor{u16(red * scale), u16(green * scale), u16(blue * scale)};
}

// The axes are mapped separately: edges 0 and 50 within 0 to 100 land on 0 and 100 when the target
// runs from 0 to 200.
futRect futMapRect(const futRect& rect, const futRect& from, const futRect& to) {
  futRect mapped;
  mapped.left = mapEdge(rect.left, from.left, from.right, to.left, to.right);
  mapped.right = mapEdge(rect.right, from.left, from.right, to.left, to.right);
  mapped.top = mapEdge(rect.top, from.top, from.bottom, to.top, to.bottom);
  mapped.bottom = mapEdge(rect.bottom, from.top, from.bottom, to.top, to.bottom);
  return mapped;
}

// ---- Canvases

int futCreateCanvas(int, u32 width, u32 height, futCanvas* canvas) {
  // Lets a canvas in use be created anew: its old context, surface and pixmap are released first.
  canvas->reset();
  futSetColor(&canvas->frameColor, 0, 0, 0);
  futSetColor(&canvas->fillColor, 0, 0, 0);
  if (!CCGContextPixmap::newObject(width, height, &canvas->pixmap)) return kfutMemFullErr;
  CDrawingSurface* surface = nullptr;
  if (!canvas->pixmap->getCGContext(&surface) || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
    // The canvas does not hold this surface yet, so reset would not release it.
    if (surface) surface->release();
    canvas->reset();
    return kfutNotSupportedErr;
  }
  canvas->surface = surface;
  cairo_surface_t* target = cairo_image_surface_create_for_data(surface->bytes(), CAIRO_FORMAT_RGB24, int(width),
                                                                int(height), int(surface->bytesPerRow()));
  cairo_t* cr = cairo_create(target);
  // The context holds its own reference to the target, so the canvas need not keep one.
  cairo_surface_destroy(target);
  // cairo_create hands back an object even on failure, so the status is tested rather than the
  // pointer. An error in the target shows up here as well.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    canvas->reset();
    return kfutNotSupportedErr;
  }
  // Without smoothing, a pixel is either drawn in the full colour or left alone.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // A pen of one pixel, as the pictures drawn here expect (cairo starts
  // with two).
  cairo_set_line_width(cr, 1);
  canvas->context = cr;
  return kfutNoErr;
}

void futDisposeCanvas(futCanvas* canvas) {
  if (canvas) canvas->reset();
}

futRect futGetCanvasRect(const futCanvas* canvas) {
  if (!canvas || !canvas->surface) return futRect{};
  return futSetRect(0, 0, int32(canvas->surface->width()), int32(canvas->surface->height()));
}

// ---- Drawing state

void futMoveTo(futCanvas* canvas, const futPoint& point) { canvas->pen = point; }

void futMove(futCanvas* canvas, const futPoint& distance) {
  // Adds in 64 bits and holds the sum at the ends of the range: 2147483647 plus 1 stays
  // 2147483647.
  const auto add = [](int32 a, int32 b) { return int32(std::clamp<int64>(int64(a) + b, INT32_MIN, INT32_MAX)); };
  canvas->pen = futSetPoint(add(canvas->pen.x, distance.x), add(canvas->pen.y, distance.y));
}

futPoint futGetCurrentPoint(futCanvas* canvas) { return canvas->pen; }

void futSetFrameColor(futCanvas* canvas, const futColor& color) { canvas->frameColor = color; }

void futSetFillColor(futCanvas* canvas, const futColor& color) { canvas->fillColor = color; }

void futSetFrameSize(futCanvas* canvas, int32 width) {
  // Zero and negative widths keep the current one. CDrawingPass reads the width back from the
  // context for its margin.
  if (canvas->context && width > 0) cairo_set_line_width(canvas->context, std::min(width, kWidestFrame));
}

void futSetTextFontName(futCanvas* canvas, const u8* name) {
  std::memset(canvas->fontName, 0, sizeof canvas->fontName);
  // The first byte is the name's length, so a name of 9 characters copies 10 bytes. A null name
  // leaves the field cleared.
  if (name) std::memcpy(canvas->fontName, name, 1u + name[0]);
}

void futSetTextDirection(futCanvas* canvas, futTextDirection direction) { canvas->textDirection = direction; }

void futSetTextSize(futCanvas* canvas, int32 size) { canvas->textSize = size; }

void futSetPenPat(futCanvas* canvas, const u8 pattern[8]) { copyPattern(canvas->penPattern, pattern); }

void futSetBkPat(futCanvas* canvas, const u8 pattern[8]) { copyPattern(canvas->backgroundPattern, pattern); }

void futSetFillPat(futCanvas* canvas, const u8 pattern[8]) { copyPattern(canvas->fillPattern, pattern); }

// ---- Primitives

void futLineTo(futCanvas* canvas, const futPoint& point) {
  const futPoint from = canvas->pen;
  // The pen moves before the checks below, so a line that is not drawn still sets the start of the
  // next one.
  canvas->pen = point;
  const futRect ends =
      futSetRect(std::min(from.x, point.x), std::min(from.y, point.y), std::max(from.x, point.x), std::max(from.y, point.y));
  if (!inReach(ends)) return;
  // A pixel at x reaches to x + 1: a line from (2, 3) to (5, 3) covers columns 2 to 5, so its
  // right bound is 6.
  CDrawingPass pass(canvas, ends.left, ends.top, ends.right + 1.0, ends.bottom + 1.0);
  if (!pass) return;
  cairo_t* const cr = pass.cr();
  // Through the pixel centres with square ends, so that both end pixels
  // are drawn whatever the direction.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
  cairo_line_to(cr, point.x + 0.5, point.y + 0.5);
  strokeWith(cr, canvas->frameColor);
}

void futDrawRect(futCanvas* canvas, const futRect& rect, int style) {
  drawRectangle(canvas, rect, style, CAIRO_LINE_JOIN_MITER);
}

void futDrawRoundRect(futCanvas* canvas, const futRect& rect, int32, int32, int style) {
  drawRectangle(canvas, rect, style, CAIRO_LINE_JOIN_ROUND);
}

void futDrawEllipse(futCanvas* canvas, const futRect& rect, int style) {
  // Erasing alone draws nothing here. The shape is refused rather than cut, since new bounds would
  // give a different curve.
  if (!(style & (kfutPaint | kfutFrame)) || futEmptyRect(rect) || !inReach(rect)) return;
  CDrawingPass pass(canvas, rect);
  if (!pass) return;
  cairo_t* const cr = pass.cr();
  if (style & kfutPaint) {
    pathOfEllipse(cr, rect.left, rect.top, rect.right, rect.bottom);
    fillWith(cr, canvas->fillColor);
  }
  if (style & kfutFrame) {
    const double half = cairo_get_line_width(cr) / 2;
    pathOfEllipse(cr, rect.left + half, rect.top + half, rect.right - half, rect.bottom - half);
    strokeWith(cr, canvas->frameColor);
  }
}

void futDrawPolygon(futCanvas* canvas, futPolygon polygon, int style) {
  const u32 count = pointCount(polygon);
  // Two points already make a line that can be framed; this test also ensures that boundsOf has a
  // first point to read.
  if (!(style & (kfutPaint | kfutFrame)) || count < 2) return;
  const futRect bounds = boundsOf(polygon, count);
  if (!inReach(bounds)) return;
  CDrawingPass pass(canvas, bounds);
  if (!pass) return;
  cairo_t* const cr = pass.cr();
  // The path is left open. Filling closes it by itself, but a frame lacks its last edge unless
  // futClosePolygon has repeated the first point.
  for (u32 i = 0; i < count; ++i) {
    const futPoint point = pointAt(polygon, i);
    if (i == 0) {
      cairo_move_to(cr, point.x, point.y);
    } else {
      cairo_line_to(cr, point.x, point.y);
    }
  }
  cairo_set_fill_rule(cr, (style & kfutWinding) ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  if (style & kfutPaint) {
    setSource(cr, canvas->fillColor);
    // Keeps the path for the frame below, which a plain cairo_fill would have used up.
    cairo_fill_preserve(cr);
  }
  if (style & kfutFrame) strokeWith(cr, canvas->frameColor);
}

void futClipRect(futCanvas* canvas, const futRect& rect) {
  cairo_t* const cr = canvas->context;
  if (!cr) return;
  const futRect clip = withinReach(rect);
  cairo_new_path(cr);
  // Swapped edges become an empty area, which shuts out all later drawing.
  cairo_rectangle(cr, clip.left, clip.top, std::max(0, futRectWidth(clip)), std::max(0, futRectHeight(clip)));
  // Set outside a pass, so it holds for later primitives. Clips intersect: 0 to 100 followed by 50
  // to 200 leaves 50 to 100, so a clip can shrink but not grow again.
  cairo_clip(cr);
}

void futClipPolygon(futPolygon) {}

void futGetTextExtent(futCanvas*, const u8*, int32* width, int32* height) {
  *width = 0;
  *height = 0;
}

void futDrawText(futCanvas*, const u8*) {}

void futDrawBitmap(futCanvas* canvas, futBitmap bitmap, const futRect& rect) {
  if (!bitmap || futEmptyRect(rect) || !inReach(rect)) return;
  CDrawingPass pass(canvas, rect);
  if (!pass) return;
  // The bitmap's 0, red, green, blue bytes as cairo's native words.
  const u32 stride = bitmap->width * 4;
  u8* words = nullptr;
  // The product fits 32 bits because futCreateBitmap limits rowBytes * height, and stride is no
  // larger than rowBytes. If memory runs out, the pass still restores the pixel order on return.
  if (!ommNewPtr(stride * bitmap->height, reinterpret_cast<void**>(&words))) return;
  for (u32 row = 0; row < bitmap->height; ++row) {
    // Source rows may carry padding, while the converted rows are tightly packed.
    const u8* from = *bitmap->pixels + u64(row) * bitmap->rowBytes;
    u8* to = words + u64(row) * stride;
    for (u32 column = 0; column < bitmap->width; ++column, from += 4, to += 4) {
      // Bytes 0, 10, 20, 30 become 30, 20, 10, 0, which cairo reads as the word 0x000A141E.
      to[0] = from[3];
      to[1] = from[2];
      to[2] = from[1];
      to[3] = 0;
    }
  }
  cairo_surface_t* image = cairo_image_surface_create_for_data(words, CAIRO_FORMAT_RGB24, int(bitmap->width),
                                                               int(bitmap->height), int(stride));
  cairo_t* const cr = pass.cr();
  cairo_rectangle(cr, rect.left, rect.top, futRectWidth(rect), futRectHeight(rect));
  // Clips in canvas coordinates, so it must come before the translation and scale below.
  cairo_clip(cr);
  cairo_translate(cr, rect.left, rect.top);
  // A bitmap 10 pixels wide in a rectangle 30 wide is scaled by 3.
  cairo_scale(cr, double(futRectWidth(rect)) / bitmap->width, double(futRectHeight(rect)) / bitmap->height);
  cairo_set_source_surface(cr, image, 0, 0);
  // Takes the nearest source pixel, so scaling does not blend neighbouring colours.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  // The context lets go of the image before its bytes are freed.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_surface_destroy(image);
  ommDisposePtr(words);
}

// ---- Polygons

int futCreatePolygon(futPolygon* polygon) { return ommNewHdl(0, 0, polygon) ? kfutNoErr : kfutMemFullErr; }

void futDisposePolygon(futPolygon polygon) {
  if (polygon) ommDisposeHdl(polygon);
}

void futResetPolygon(futPolygon polygon) {
  // Removes the points but keeps the handle, which can be filled again.
  if (polygon) ommResizeHdl(polygon, 0);
}

u32 futGetPolygonPointCount(futPolygon polygon) { return pointCount(polygon); }

int futGetPointFromPolygon(futPolygon polygon, u32 index, futPoint* point) {
  // Also catches a null polygon, whose count is 0; *point is then left as it was.
  if (index >= pointCount(polygon)) return kfutNotSupportedErr;
  *point = pointAt(polygon, index);
  return kfutNoErr;
}

// Keeps the polygon short, so success does not mean that the count grew. A point equal to the last
// one is dropped, and one in line with the last edge replaces its end.
int futAppendPointToPolygon(futPolygon polygon, const futPoint& point) {
  const u32 count = pointCount(polygon);
  if (count >= 1) {
    const futPoint last = pointAt(polygon, count - 1);
    if (last.x == point.x && last.y == point.y) return kfutNoErr;
    if (count >= 2) {
      const futPoint previous = pointAt(polygon, count - 2);
      // Equal cross products mean that the three points are in line: after (0, 0) and (5, 0),
      // adding (9, 0) compares 4 * 0 with 0 * 5, and (5, 0) becomes (9, 0).
      if ((int64(point.x) - last.x) * (int64(last.y) - previous.y) ==
          (int64(point.y) - last.y) * (int64(last.x) - previous.x)) {
        setPointAt(polygon, count - 1, point);
        return kfutNoErr;
      }
    }
  }
  return appendBytes(polygon, &point, kPointBytes);
}

int futAppendPolygonToPolygon(futPolygon polygon, futPolygon other) {
  const u32 count = pointCount(other);
  if (count == 0) return kfutNoErr;
  // appendBytes resizes the target before it reads from *other, so that block must stay in place
  // meanwhile.
  const CommHdlLock lock(other);
  return appendBytes(polygon, *other, count * kPointBytes);
}

int futClosePolygon(futPolygon polygon) {
  if (pointCount(polygon) == 0) return kfutNotSupportedErr;
  const futPoint first = pointAt(polygon, 0);
  // Appends directly, because futAppendPointToPolygon would replace the last corner if the closing
  // point were in line with the edge before it.
  return appendBytes(polygon, &first, kPointBytes);
}

// ---- Bitmaps

int futCreateBitmap(int depth, u32 width, u32 height, u32 rowBytes, const void* pixels, const void*,
                    futBitmap* bitmap) {
  *bitmap = nullptr;
  // Despite the depth of 24, pixels take four bytes: a width of 10 needs rowBytes of at least 40.
  // Dividing avoids overflow in width * 4, and the width limit keeps the stride within an int for
  // cairo.
  if (depth != 24 || width == 0 || height == 0 || !pixels || rowBytes / 4 < width || width > 0x7FFFFFF ||
      u64(rowBytes) * height > 0xFFFFFFFEu || height > 0x7FFFFFFF) {
    return kfutNotSupportedErr;
  }
  futBitmapRec* made = new (std::nothrow) futBitmapRec;
  if (!made || !ommNewHdl(rowBytes * height, 0, &made->pixels)) {
    // Frees the record if only the pixel block failed; deleting a null pointer does nothing.
    delete made;
    return kfutMemFullErr;
  }
  // The caller's pixels are copied and may be freed after the call.
  std::memcpy(*made->pixels, pixels, u64(rowBytes) * height);
  made->width = width;
  made->height = height;
  made->rowBytes = rowBytes;
  *bitmap = made;
  return kfutNoErr;
}

void futDisposeBitmap(futBitmap bitmap) {
  if (!bitmap) return;
  // The handle is reachable only through the record, so it has to go first.
  ommDisposeHdl(bitmap->pixels);
  delete bitmap;
}

int futSetBitmapHeight(futBitmap, u32) { return kfutNotSupportedErr; }

int futSetBitmapColorTable(futBitmap, const void*) { return kfutNotSupportedErr; }

int futBitmapToNativeFormat(futBitmap) { return kfutNotSupportedErr; }

void futSetBitmapBits(futBitmap, const void*) {}

// Points into the bitmap's own copy, laid out in rows of futGetBitmapRowBytes bytes, and ends with
// futDisposeBitmap.
const void* futGetBitmapBits(futBitmap bitmap) { return bitmap ? *bitmap->pixels : nullptr; }

u32 futGetBitmapRowBytes(futBitmap bitmap) { return bitmap ? bitmap->rowBytes : 0; }
