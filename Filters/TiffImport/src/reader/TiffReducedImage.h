// A TIFF image at a reduced size, for thumbnails and the previews asked
// for at a size: the reader's current directory decoded band by band
// (TiffImageDecoder.h) into box-filtered averages, colours weighted by
// their alpha, then turned upright (TiffOrientation.h). Only one band of
// the image and the reduced picture are ever held, so a picture of any
// size is reduced within the decoder's budget.
//
// The source is the page or a reduced-resolution copy of it that the file
// holds, the smallest that is at least as large as the picture asked for.

#ifndef TIFF_IMPORT_READER_TIFF_REDUCED_IMAGE_H
#define TIFF_IMPORT_READER_TIFF_REDUCED_IMAGE_H

#include <vector>

#include "OrvanTypes.h"
#include "reader/TiffReader.h"

// A picture in memory: 24-bit RGB, or 32-bit RGBA when the image has
// alpha, rows top to bottom, packed.
struct tTiffPicture {
  u32 width = 0, height = 0;
  unsigned bitsPerPixel = 24;
  std::vector<u8> pixels;
};

// How a wanted size bounds the reduced picture: the picture fits within
// it (a thumbnail's longer side), or covers it (a preview at least as
// large as asked).
enum class tTiffFit { kWithin, kCovering };

// The upright size of image `image` reduced, keeping its proportions and
// never enlarged, to fit or cover `wantedWidth` x `wantedHeight`; each side
// at least 1.
void tiffReducedSize(const tTiffImage& image, u32 wantedWidth, u32 wantedHeight, tTiffFit fit, u32* width,
                     u32* height);

// Of `page` and its reduced copies, the smallest image whose upright size
// is at least `width` x `height` (the page itself when none is).
const tTiffImage& tiffSourceImage(const tTiffPage& page, u32 width, u32 height);

// Decodes the reader's current directory upright at `width` x `height`,
// its upright size or less; 1, or 0 with the decoder's error.
int tiffDecodeReduced(CTiffReader* reader, u32 width, u32 height, tTiffPicture* out);

#endif  // TIFF_IMPORT_READER_TIFF_REDUCED_IMAGE_H
