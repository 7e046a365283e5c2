// The pixel converter's PCX writer: the final pixmap of a conversion as a
// version 5 PCX file, gray in one plane with a 256-gray palette behind the
// lines, line art in one plane of 1 bit, RGB in three planes; lines raw
// with Compression=None, else run-length coded.

#ifndef PIXELRECAST_PCX_WRITER_H
#define PIXELRECAST_PCX_WRITER_H

#include <string>

#include "OrvanTypes.h"

class CParameters;
class IDataStream;
class IPixmap;

// One plane line as it is.
void comprPcxNone(const u8* line, u32 length, std::string* coded);
// One plane line in the PCX run-length code: runs of 2 to 63 equal bytes as
// 0xC0 + count and the value, single bytes below 0xC0 as they are, single
// bytes of 0xC0 and above as 0xC1 and the value.
void comprPcxRLE(const u8* line, u32 length, std::string* coded);

// Replaces the contents of `stream` with `pixmap` as PCX, resolution from
// Resolution. 1, or 0 with an error recorded: 51012 for a depth above 24
// bits (or one PCX cannot take) or sides above 65535, or a failing pixmap
// or stream; what was written then stays.
int writePixmapToPCX(IPixmap* pixmap, const CParameters& parameters, IDataStream* stream);

#endif  // PIXELRECAST_PCX_WRITER_H
