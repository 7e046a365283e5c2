// The pixel converter's PDF writer: one page showing the final pixmap of a
// conversion as a JPEG image (the JPEG writer's), with a thumbnail that
// the pipeline makes of the same pixmap when it is large or deep, and the
// XMP packet as the document's metadata stream.

#ifndef PIXELRECAST_PDF_WRITER_H
#define PIXELRECAST_PDF_WRITER_H

#include "IPixmap.h"

class CParameters;
class IDataStream;

// Replaces the contents of `stream` with a one-page PDF of `pixmap`, whose
// colours are in `colorSpace` (32 bits CMYK with `cmykHint`). The page box
// is Width x Height pixels reduced to the pixmap's proportions, at
// Resolution dots per inch; it opens fitted when wider or taller than 8
// inches, else at its own size. `xmp` (a memory handle, may be null) makes
// the file PDF 1.4 with a metadata stream. 1, or 0 with an error recorded
// when the pixmap, the JPEG coding or the stream fails; what was written
// then stays in the stream.
int writePixmapToPDF(IPixmap* pixmap, tICCColorSpace colorSpace, int cmykHint, const CParameters& parameters,
                     unsigned char** xmp, IDataStream* stream);

#endif  // PIXELRECAST_PDF_WRITER_H
