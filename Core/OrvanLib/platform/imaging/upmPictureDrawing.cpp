// SVG documents and PNG files drawn into drawing surfaces
// (upmPictureDrawing.h) through librsvg and cairo, loaded on first use
// (librsvgLibrary.h). cairo draws into the surface's own bytes: its 24-bit
// format keeps blue, green and red in memory order where the surface keeps
// red, green and blue, so the two are swapped around the drawing.

#include "upmPictureDrawing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "CDrawingSurface.h"
#include "CXString.h"
#include "librsvgLibrary.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorLibraries = 2000;
constexpr int kErrorNotAPicture = 2020;
// CSS pixels: an SVG length of 1 inch is 96 pixels.
constexpr double kSvgResolution = 96;

void swapRedAndBlue(CDrawingSurface* surface) {
  u8* pixel = surface->bytes();
  const u64 count = u64(surface->width()) * surface->height();
  for (u64 i = 0; i < count; ++i, pixel += 4) std::swap(pixel[0], pixel[2]);
}

// A cairo context over a surface's bytes for the life of the object, the
// channel order cairo's while it lives.
class CSurfaceContext {
 public:
  CSurfaceContext(const tLibrsvgCalls* calls, CDrawingSurface* surface) : m_calls(calls), m_surface(surface) {
    if (surface->width() > 0x7FFFFFFF || surface->height() > 0x7FFFFFFF) return;
    swapRedAndBlue(surface);
    m_target = calls->cairo_image_surface_create_for_data(surface->bytes(), CAIRO_FORMAT_RGB24, int(surface->width()),
                                                          int(surface->height()), int(surface->bytesPerRow()));
    m_context = calls->cairo_create(m_target);
  }
  ~CSurfaceContext() {
    if (!m_target) return;
    m_calls->cairo_destroy(m_context);
    m_calls->cairo_surface_flush(m_target);
    m_calls->cairo_surface_destroy(m_target);
    swapRedAndBlue(m_surface);
  }
  CSurfaceContext(const CSurfaceContext&) = delete;
  CSurfaceContext& operator=(const CSurfaceContext&) = delete;

  // Null when the surface cannot be drawn on.
  cairo_t* get() const {
    return m_context && m_calls->cairo_status(m_context) == CAIRO_STATUS_SUCCESS ? m_context : nullptr;
  }

 private:
  const tLibrsvgCalls* const m_calls;
  CDrawingSurface* const m_surface;
  cairo_surface_t* m_target = nullptr;
  cairo_t* m_context = nullptr;
};

const tLibrsvgCalls* loadedCalls() {
  CXString missing;
  const tLibrsvgCalls* const calls = librsvgCalls(&missing);
  if (!calls) uerNoErrorParam(kErrorLibraries, &missing);
  return calls;
}

// Moves and scales `context` so that a picture of width x height fills
// the surface as far as its aspect ratio allows, centred.
void fitInto(const tLibrsvgCalls* calls, cairo_t* context, const CDrawingSurface* surface, double width,
             double height) {
  const double scale = std::min(surface->width() / width, surface->height() / height);
  calls->cairo_translate(context, (surface->width() - width * scale) / 2, (surface->height() - height * scale) / 2);
  calls->cairo_scale(context, scale, scale);
}

// PNG bytes read by cairo from memory.
struct tPngSource {
  const u8* at;
  u64 left;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
  tPngSource* const source = static_cast<tPngSource*>(closure);
  if (length > source->left) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, source->at, length);
  source->at += length;
  source->left -= length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

int upmDrawSVG(const void* data, u64 size, CDrawingSurface* surface) {
  const tLibrsvgCalls* const calls = loadedCalls();
  if (!calls) return 0;
  if (!data || !surface) return uerNoError(kErrorNotAPicture);
  GError* error = nullptr;
  RsvgHandle* const handle = calls->rsvg_handle_new_from_data(static_cast<const guint8*>(data), gsize(size), &error);
  if (error) calls->g_error_free(error);
  if (!handle) return uerNoError(kErrorNotAPicture);
  calls->rsvg_handle_set_dpi(handle, kSvgResolution);
  int drawn = 0;
  {
    const CSurfaceContext context(calls, surface);
    if (cairo_t* const cr = context.get()) {
      double width = 0, height = 0;
      RsvgRectangle viewport = {0, 0, double(surface->width()), double(surface->height())};
      if (calls->rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0) {
        fitInto(calls, cr, surface, width, height);
        viewport = RsvgRectangle{0, 0, width, height};
      }
      error = nullptr;
      drawn = calls->rsvg_handle_render_document(handle, cr, &viewport, &error) ? 1 : 0;
      if (error) calls->g_error_free(error);
    }
  }
  calls->g_object_unref(handle);
  return drawn ? 1 : uerNoError(kErrorNotAPicture);
}

int upmDrawPNG(const void* data, u64 size, CDrawingSurface* surface) {
  const tLibrsvgCalls* const calls = loadedCalls();
  if (!calls) return 0;
  if (!data || !surface) return uerNoError(kErrorNotAPicture);
  tPngSource source = {static_cast<const u8*>(data), size};
  cairo_surface_t* const picture = calls->cairo_image_surface_create_from_png_stream(readPng, &source);
  int drawn = 0;
  const int width = calls->cairo_image_surface_get_width(picture);
  const int height = calls->cairo_image_surface_get_height(picture);
  if (calls->cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS && width > 0 && height > 0) {
    const CSurfaceContext context(calls, surface);
    if (cairo_t* const cr = context.get()) {
      fitInto(calls, cr, surface, width, height);
      // The picture's own rectangle filled, its edge pixels padded: a
      // scaled picture neither bleeds past its box nor fades at its edges.
      calls->cairo_set_source_surface(cr, picture, 0, 0);
      calls->cairo_pattern_set_filter(calls->cairo_get_source(cr), CAIRO_FILTER_GOOD);
      calls->cairo_pattern_set_extend(calls->cairo_get_source(cr), CAIRO_EXTEND_PAD);
      calls->cairo_rectangle(cr, 0, 0, width, height);
      calls->cairo_fill(cr);
      drawn = calls->cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
  }
  calls->cairo_surface_destroy(picture);
  return drawn ? 1 : uerNoError(kErrorNotAPicture);
}
