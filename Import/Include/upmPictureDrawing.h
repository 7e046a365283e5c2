// Pictures held as SVG documents or PNG files drawn into a drawing surface
// (CDrawingSurface.h): vector renderings and file icons. A picture fills as
// much of the surface as its aspect ratio allows, centred, and is composed
// over what the surface holds (its white, for a new one), so transparent
// parts show it. The base library draws through librsvg and cairo, loaded
// on first use.
//
// Both answer 1, or 0 with error 2020 for data that is not a picture of
// their kind and error 2000 (naming the library) when the libraries
// cannot be loaded; the surface may then hold part of the picture. Safe
// on any thread; one thread draws into a surface at a time.

#ifndef UPM_PICTURE_DRAWING_H
#define UPM_PICTURE_DRAWING_H

#include "OrvanTypes.h"

class CDrawingSurface;

// An SVG document. One that states its size in absolute units is scaled
// from that size; one that states only a view box fits the view box into
// the surface as its preserveAspectRatio says.
int upmDrawSVG(const void* data, u64 size, CDrawingSurface* surface);
// A PNG file, scaled with a filtering of neighbouring pixels.
int upmDrawPNG(const void* data, u64 size, CDrawingSurface* surface);

#endif  // UPM_PICTURE_DRAWING_H
