// The pixel converter's JPEG writer: the final pixmap of a conversion as a
// JFIF file coded by libjpeg-turbo, with the resolution and the IPTC block
// as Photoshop image resources (APP13), the ICC profile (APP2) and the XMP
// packet (APP1).

#ifndef PIXELRECAST_JPEG_WRITER_H
#define PIXELRECAST_JPEG_WRITER_H

class CParameters;
class IDataStream;
class IPixmap;

// Writes `pixmap` (8-bit gray, 24-bit RGB or 32-bit CMYK, which the
// pipeline has complemented for JPEG and which is coded as YCCK; 1 to
// 65535 pixels a side, else error 51012) at quality 10 x JPEGQuality, with
// the JFIF density and the resolution resource at Resolution dots per
// inch. The handles (memory handles, each may be null) are embedded in
// markers of at most 32000 bytes of data each; a profile that needs more
// than 255 markers is left out, as their numbers would not fit. 1, or 0
// when the pixmap, libjpeg or the stream fails; what was written then
// stays in the stream.
int writePixmapToJPEG(IPixmap* pixmap, const CParameters& parameters, unsigned char** iptc, unsigned char** xmp,
                      unsigned char** icc, IDataStream* stream);

#endif  // PIXELRECAST_JPEG_WRITER_H
