// The pixmap conversion pipeline: one source pixmap and a parameter set
// become the bytes of one image file. Sizes are resolved to pixels, the
// source is cropped and copied row by row into a working memory pixmap in
// the target colour space, which is turned, flipped, scaled and filtered,
// optionally shown over a transparency grid, and handed to the writer of
// the output format.
//
// The working pixmap holds 8-bit gray as luminance (0 black); GRAY+alpha
// keeps its ink form, which the writers complement. Only one source row is
// held at a time besides the working pixmap.
//
// The parameters come from users: a crop that leaves no pixel, or a
// working or final size that the memory pixmap cannot hold, fails with
// error 51012 before anything is allocated or written.

#ifndef PIXELRECAST_CONVERSION_PIPELINE_H
#define PIXELRECAST_CONVERSION_PIPELINE_H

#include "OrvanTypes.h"

class CParameters;
class IDataStream;
class IPixmap;

// The size of a picture in pixels.
struct tPixelSize {
  u32 width;
  u32 height;
};

// Resolves the units of `parameters` against a picture of `size`: SourceDPI when above 1, else the given resolutions (72 where below
// 1), turn crops, Width and Height into pixels and a relative Resolution
// into dots per inch; a width or height of 0 follows the other side's
// proportion. 1, or 0 (error 51012) for a picture without pixels.
int resolveParameterUnits(tPixelSize size, double horizontalResolution, double verticalResolution,
                          CParameters* parameters);
// The same against the size of `pixmap` (read without CMYK hint); 0 also
// when the pixmap cannot be read.
int resolveParameterUnits(IPixmap* pixmap, double horizontalResolution, double verticalResolution,
                          CParameters* parameters);

// Resolves the units on a copy of `parameters` and runs
// processPixmapToFormat without CMYK hint. 1 or 0.
int bProcessPixmapToFormat(IPixmap* pixmap, const CParameters& parameters, unsigned char** iptc, unsigned char** xmp,
                           IDataStream* stream, double horizontalResolution, double verticalResolution);

// The size, before the turn, that the pipeline writes for a picture of
// `picture` with resolved parameters: Width and Height, or the box fitted
// to the cropped picture. 0 x 0 when the crops or the size leave no pixel.
tPixelSize plannedSize(tPixelSize picture, const CParameters& parameters);

// bProcessPixmapToFormat for a pixmap that holds the whole of a picture of
// `picture` at a smaller scale (a preview decoded reduced): the units
// resolve against the picture, so that the output has the size and
// resolution of the picture's conversion: a box is fitted to the
// picture's proportions, and the crops are scaled to the pixmap. 1 or 0.
int bProcessReducedPixmapToFormat(IPixmap* pixmap, tPixelSize picture, const CParameters& parameters,
                                  unsigned char** iptc, unsigned char** xmp, IDataStream* stream,
                                  double horizontalResolution, double verticalResolution);

// The pipeline proper; sizes must be pixels already. `cmykHint` reads a
// plain 32-bit pixmap as CMYK. The handles (memory handles, each may be
// null) go to the writers that embed them: JPEG and TIFF IPTC and XMP, PNG
// XMP, PDF XMP; the source's ICC profile goes along when the colour space
// is kept. GIF, BMP, PCX and SCT embed none of them. 1, or 0 when a step
// fails; no writer runs then.
int processPixmapToFormat(IPixmap* pixmap, int cmykHint, const CParameters& parameters, unsigned char** iptc,
                          unsigned char** xmp, IDataStream* stream);

// ---- Test seams

// Makes the empty working pixmap (answering IPixmapOperations), like
// createMemoryPixmapInstance; a result code.
typedef int32 (*tWorkingPixmapMaker)(IPixmap** out);
// Replaces the maker; null restores the memory pixmap of the components
// factory.
void setWorkingPixmapMaker(tWorkingPixmapMaker maker);
// Lowers the largest working image the pipeline asks for (bytes); 0
// restores the memory pixmap's own limit.
void setWorkingPixmapByteLimit(u64 bytes);
// Lowers the most kernel steps (pixels x kernel cells) a filter may take;
// 0 restores the pipeline's own limit.
void setFilterStepLimit(double steps);

#endif  // PIXELRECAST_CONVERSION_PIPELINE_H
