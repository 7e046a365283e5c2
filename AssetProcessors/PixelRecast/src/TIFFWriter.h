// The pixel converter's TIFF writer: the final pixmap of a conversion as a
// little-endian baseline TIFF with one image in one strip, written by hand.
//
// File layout, in stream order:
//   8-byte header placeholder (filled last: "II", 42, the IFD's offset)
//   the data of entries longer than 4 bytes, as the entries are made:
//     BitsPerSample, the IPTC block (34152), the IPTC block as Photoshop
//     image resources (34377), the ICC profile (34675), the XMP packet
//     (700), XResolution and YResolution
//   the strip: the rows, uncompressed or as one Deflate stream
//   one zero byte when the strip ends at an odd offset
//   the IFD: entry count, the 12-byte entries sorted by tag, 0
// Offsets and counts are 32-bit: a file that would reach past 4 GB is not
// written.

#ifndef PIXELRECAST_TIFF_WRITER_H
#define PIXELRECAST_TIFF_WRITER_H

#include "IPixmap.h"

class CParameters;
class IDataStream;

// Writes `pixmap` in `colorSpace` (the conversion's target: LAB, RGB,
// GRAY, CMYK, line art, their alpha forms and the Linotype LAB forms) at
// the stream's position, which must be its start. Alpha is written
// premultiplied (associated). Compression None, or Flate through the zlib
// codec component (level CompressionRate when 1 to 9; CompressionRate 0
// writes uncompressed); RLE and JPEG are refused. The handles (memory
// handles, each may be null) are embedded as they are. 1, or 0 when the
// pixmap, colour space, compression, codec or stream fails (error 51012
// for unusable settings); what was written then stays in the stream.
int writePixmapToTIFF(IPixmap* pixmap, tICCColorSpace colorSpace, const CParameters& parameters, unsigned char** iptc,
                      unsigned char** xmp, unsigned char** icc, IDataStream* stream);

#endif  // PIXELRECAST_TIFF_WRITER_H
