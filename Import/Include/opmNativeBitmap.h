// The hooks through which imaging code reaches what a desktop platform
// offers natively: bitmaps of the platform's drawing system and JPEG images
// kept as resources. This platform has neither, so the hooks make nothing
// and callers take their portable paths.

#ifndef OPM_NATIVE_BITMAP_H
#define OPM_NATIVE_BITMAP_H

class CPixelMap;

// A native bitmap of the pixel map: none is made here. *bitmap becomes null;
// returns 0.
int opmConvertToNativeBitmap(const CPixelMap* map, void** bitmap);
// Frees a bitmap opmConvertToNativeBitmap made; does nothing here.
void opmDisposeNativeBitmap(void* bitmap);
// A resource JPEG in a buffer: none is found here. Returns 0.
int rsrcGetJPEGInBuffer();

#endif  // OPM_NATIVE_BITMAP_H
