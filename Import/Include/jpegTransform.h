// Lossless rotation and mirroring of JPEG data: the compressed coefficients
// are rearranged, not decoded and encoded again, so the image loses nothing.
// Every marker segment of the source is kept.
//
// Functions return 1 or 0. An unknown transform code, or a stream form given
// the same stream as source and destination, records error 505; damaged
// data make the image library fail without an error recorded.

#ifndef JPEG_TRANSFORM_H
#define JPEG_TRANSFORM_H

#include "OrvanTypes.h"

class IDataStream;

// Transform codes (the image library's own).
enum tjpegTransform : int {
  kjpegTransformNone = 0,
  kjpegTransformFlipHorizontal = 1,
  kjpegTransformFlipVertical = 2,
  kjpegTransformTranspose = 3,
  kjpegTransformTransverse = 4,
  kjpegTransformRotate90 = 5,
  kjpegTransformRotate180 = 6,
  kjpegTransformRotate270 = 7,
  // The transform that the EXIF orientation asks for: orientation 2 flips
  // horizontally, 3 rotates 180, 4 flips vertically, 5 transposes, 6 rotates
  // 90, 7 transverses, 8 rotates 270, anything else (or none) is none.
  kjpegTransformAuto = 255,
};

// Transforms `size` bytes of JPEG data into a new handle in *out.
// Transform none copies the data unchanged; so does the automatic transform
// when the orientation asks for none, apart from a reset orientation. `trim`
// drops the partial blocks at the edges that cannot be transformed (they
// stay in place otherwise).
// `resetOrientation` sets the EXIF orientation to 1 in the copied APP1
// segment (the EXIF orientation: the first APP1 segment whose payload begins
// with "Exif" and a zero byte holds TIFF data from its seventh byte; its
// first directory's entry with tag 274, type short and count 1). The code
// actually applied goes to *appliedTransform (may be null).
int jpegTransformBuffer(const void* data, u32 size, int transform, int trim, int resetOrientation,
                        int* appliedTransform, unsigned char*** out);

// The same from the whole source stream into the destination stream, which
// is truncated first and flushed at the end. Transform none copies the
// source in 8192-byte steps.
int jpegTransformStream(IDataStream* source, int transform, int trim, int resetOrientation, int* appliedTransform,
                        IDataStream* destination);

#endif  // JPEG_TRANSFORM_H
