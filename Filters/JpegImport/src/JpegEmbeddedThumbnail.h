// The thumbnails that JPEG files embed: the JFIF or JFXX thumbnail of the
// APP0 segments and the Photoshop thumbnail resource, each turned into a
// memory pixmap of the components (comsComponentsFactory.h).

#ifndef JPEG_EMBEDDED_THUMBNAIL_H
#define JPEG_EMBEDDED_THUMBNAIL_H

#include "OrvanTypes.h"

class CJPEGinfo;
class IDataStream;
class IPixmap;

// The JFIF or JFXX thumbnail the scan found, read from the stream: JPEG
// data decoded, 3-byte RGB pixels (width x height x 3 bytes), or a byte a
// pixel behind a 768-byte RGB palette (width x height + 768 bytes). An
// item shorter than its pixels counts as no thumbnail. 1 and the pixmap in
// *out with one reference; 0 and null otherwise.
int jpegMakeJFIFThumbnail(IDataStream* stream, const CJPEGinfo& info, IPixmap** out);

// The JPEG thumbnail resource of the Photoshop image resources `block`,
// decoded to at most `maxSide` x `maxSide` pixels; the older resource,
// stored blue-green-red, is turned back into RGB. 1 and the pixmap in
// *out with one reference; 0 and null otherwise.
int jpegMakePhotoshopThumbnail(const u8* block, u32 size, u32 maxSide, IPixmap** out);

#endif  // JPEG_EMBEDDED_THUMBNAIL_H
