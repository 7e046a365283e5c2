// The pixel converter's Scitex CT writer: the final pixmap of a conversion
// (8-bit gray, 24-bit RGB or 32-bit CMYK, which the converter has already
// complemented) behind the 2048-byte header of the format, lines
// interleaved by channel.

#ifndef PIXELRECAST_SCT_WRITER_H
#define PIXELRECAST_SCT_WRITER_H

#include <string>

class CParameters;
class IDataStream;
class IPixmap;

// The header's form of a length in inches: the mantissa below 1 as
// "+.dddddddd" and the count of divisions by 10 as "E+ee" (4.5 gives
// "+.45000000E+01").
std::string sctInchesText(double inches);

// Replaces the contents of `stream` with `pixmap` as Scitex CT, the sizes
// in inches at Resolution. 1, or 0 with an error recorded for another depth
// or a failing pixmap or stream; what was written then stays.
int writePixmapToSCT(IPixmap* pixmap, const CParameters& parameters, IDataStream* stream);

#endif  // PIXELRECAST_SCT_WRITER_H
