// librsvg 2 and the cairo it draws with, loaded when the first SVG or icon
// picture is drawn rather than linked (libraryOnFirstUse.h): a process
// that draws none never maps them nor the text and GLib libraries they
// pull in. They are opened by the file names that Debian 12 ships:
// librsvg-2.so.2, libgobject-2.0.so.0, libglib-2.0.so.0 and libcairo.so.2.
#ifndef LIBRSVG_LIBRARY_H
#define LIBRSVG_LIBRARY_H

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "platform/libraryOnFirstUse.h"

// The calls the picture drawing (upmPictureDrawing.h) makes.
#define LIBRSVG_CALLS(CALL)                                \
  CALL(glib, g_error_free)                                 \
  CALL(gobject, g_object_unref)                            \
  CALL(cairo, cairo_image_surface_create_for_data)         \
  CALL(cairo, cairo_image_surface_create_from_png_stream)  \
  CALL(cairo, cairo_image_surface_get_width)               \
  CALL(cairo, cairo_image_surface_get_height)              \
  CALL(cairo, cairo_surface_status)                        \
  CALL(cairo, cairo_surface_flush)                         \
  CALL(cairo, cairo_surface_destroy)                       \
  CALL(cairo, cairo_create)                                \
  CALL(cairo, cairo_destroy)                               \
  CALL(cairo, cairo_status)                                \
  CALL(cairo, cairo_translate)                             \
  CALL(cairo, cairo_scale)                                 \
  CALL(cairo, cairo_set_source_surface)                    \
  CALL(cairo, cairo_get_source)                            \
  CALL(cairo, cairo_pattern_set_filter)                    \
  CALL(cairo, cairo_pattern_set_extend)                    \
  CALL(cairo, cairo_rectangle)                             \
  CALL(cairo, cairo_fill)                                  \
  CALL(rsvg, rsvg_handle_new_from_data)                    \
  CALL(rsvg, rsvg_handle_set_dpi)                          \
  CALL(rsvg, rsvg_handle_get_intrinsic_size_in_pixels)     \
  CALL(rsvg, rsvg_handle_render_document)

// Pointers to the calls, typed as the headers declare them.
struct tLibrsvgCalls {
  LIBRSVG_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when a library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tLibrsvgCalls* librsvgCalls(CXString* message);

#endif  // LIBRSVG_LIBRARY_H
