// The pixel converter's PNG writer: the final pixmap of a conversion as a
// PNG file with its resolution, ICC profile and XMP packet, coded by
// libpng.

#ifndef PIXELRECAST_PNG_WRITER_H
#define PIXELRECAST_PNG_WRITER_H

class CParameters;
class IDataStream;
class IPixmap;

// Replaces the contents of `stream` with `pixmap` as PNG: colour type by
// depth (24 RGB, 32 RGB+alpha, 16 gray+alpha, others gray; 1-bit pixmaps at
// bit depth 1), Adam7 with UseInterlace, pHYs from Resolution (dots per
// inch), the profile as iCCP "ICCProfile" and the XMP packet as an
// uncompressed iTXt "XML:com.adobe.xmp" when their handles (memory handles,
// either may be null) hold bytes; CompressionRate 0 to 9 is the zlib level.
// 1, or 0 when the pixmap, libpng or the stream fails; what was written
// then stays in the stream.
int writePixmapToPNG(IPixmap* pixmap, const CParameters& parameters, unsigned char** xmp, unsigned char** icc,
                     IDataStream* stream);

#endif  // PIXELRECAST_PNG_WRITER_H
