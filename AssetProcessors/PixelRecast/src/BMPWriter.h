// The pixel converter's BMP writer: the final pixmap of a conversion as an
// uncompressed Windows bitmap of 1, 8 (a palette of 256 grays) or 24 bits,
// rows bottom-up.

#ifndef PIXELRECAST_BMP_WRITER_H
#define PIXELRECAST_BMP_WRITER_H

class CParameters;
class IDataStream;
class IPixmap;

// Writes `pixmap` as BMP from the stream's current position (where the
// converter has emptied it), then fills the headers in at position 0 once
// the file size is known; pixels per metre from Resolution. 1, or 0 with an
// error recorded for another depth, a file of 2^32 bytes or more, or a
// failing pixmap or stream; what was written then stays.
int writePixmapToBMP(IPixmap* pixmap, const CParameters& parameters, IDataStream* stream);

#endif  // PIXELRECAST_BMP_WRITER_H
