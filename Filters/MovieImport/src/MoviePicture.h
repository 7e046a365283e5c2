// tMoviePicture: a decoded video frame as a thumbnail or preview shows it:
// 24-bit RGB in packed rows, at the frame's display shape (its pixel aspect
// ratio applied), turned upright by the quarter turns of the stream's
// display matrix, and scaled down with libswscale to fit a longest side.
#ifndef MOVIE_PICTURE_H
#define MOVIE_PICTURE_H

#include <vector>

#include "MovieLibraries.h"
#include "OrvanTypes.h"

struct tMoviePicture {
  u32 width = 0, height = 0;
  std::vector<u8> rgb;  // width x height x 3 bytes, row after row
};

// Clockwise quarter turns (0 to 3) that show a stream upright, from the
// display matrix `matrix` of 9 32-bit values (null: none), as ffmpeg's own
// automatic rotation turns it; mirrored matrices are shown unmirrored.
unsigned quarterTurnsOfDisplayMatrix(const tMovieCalls& ff, const int32_t* matrix);

// The size a picture of `width` x `height` display pixels, turned by
// `quarterTurns`, gets to fit `longest` pixels on its longer side (0: as
// it is); never larger than it is, never 0.
void fittedSize(double width, double height, unsigned quarterTurns, u32 longest, u32* outWidth, u32* outHeight);

// `frame` as a picture fitting `longest` (0: at its display size), turned
// by `quarterTurns`; false when the frame has no pixels or libswscale
// cannot convert its format.
bool pictureOfFrame(const tMovieCalls& ff, const AVFrame& frame, AVRational pixelAspect, unsigned quarterTurns,
                    u32 longest, tMoviePicture* picture);

// The picture turned clockwise by `quarterTurns`.
tMoviePicture turnedPicture(const tMoviePicture& picture, unsigned quarterTurns);

#endif  // MOVIE_PICTURE_H
