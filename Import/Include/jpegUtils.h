// Recognising JPEG data and reading its header: size, depth and resolution.
// The pixel-map coders are CPixelMap::newPixelMapFromJPEG, pixelMapToJPEG and
// pixelMapToJPEGStream (CPixelMap.h), the marker segments are in
// jpegMarkers.h and the lossless transforms in jpegTransform.h.
//
// Functions return 1 or 0. Damaged data makes them fail without reading
// outside the data; the image library's own errors end the call with 0
// without recording an error.

#ifndef JPEG_UTILS_H
#define JPEG_UTILS_H

#include "OrvanTypes.h"

class IDataStream;

// 1 when `size` is above 3 and the data begin with 0xFF 0xD8 0xFF.
int jpegIsJPEGBuffer(const void* data, u32 size);
// The same test on the first 4 bytes of the stream (read from position 0,
// which the stream is then left behind), with errors silenced.
int jpegIsJPEGStream(IDataStream* stream);

// Reads the header of JPEG data: width and height in pixels, bits per pixel
// (8 x the number of components) and, when the data carry a JFIF header
// whose density on that axis is above 1, the resolution in dots per inch
// (dots per centimetre are converted; 0 otherwise). Any output may be null.
int jpegGetInfoBuffer(const void* data, u32 size, u32* width, u32* height, u32* bits, double* xDpi, double* yDpi);
// The same for the JPEG data of a stream, read from position 0.
int jpegGetInfoStream(IDataStream* stream, u32* width, u32* height, u32* bits, double* xDpi, double* yDpi);

#endif  // JPEG_UTILS_H
