// Native bitmaps and resource JPEGs (opmNativeBitmap.h): this platform
// offers neither, so the hooks make nothing.

#include "opmNativeBitmap.h"

int opmConvertToNativeBitmap(const CPixelMap*, void** bitmap) {
  if (bitmap) *bitmap = nullptr;
  return 0;
}

void opmDisposeNativeBitmap(void*) {}

int rsrcGetJPEGInBuffer() { return 0; }
