// The pictures of a raw file as memory pixmaps: its embedded preview and
// the picture LibRaw develops (RawDecoder.h), both upright.
//
// An embedded preview is stored as the sensor lies, to be turned by the
// raw's orientation; a JPEG preview that carries an EXIF orientation of
// its own (a camera's full JPEG inside its raw) is turned by that one
// instead, by the JPEG reader core that decodes it. A developed picture
// comes upright from LibRaw.

#ifndef RAW_CAMERA_IMPORT_RAW_RAW_PIXMAPS_H
#define RAW_CAMERA_IMPORT_RAW_RAW_PIXMAPS_H

#include "CInterfacePtr.h"
#include "IPixmap.h"
#include "OrvanTypes.h"
#include "raw/RawDecoder.h"

// The EXIF orientation (1 to 8) of LibRaw's flip code (0 to 7).
unsigned rawOrientationOfFlip(int flip);

// The preview's size once upright, turned by `orientation` (EXIF, 1 to 8)
// unless its JPEG data state their own; false when JPEG data do not scan.
bool rawPreviewUprightSize(const tRawPreview& preview, unsigned orientation, u32* width, u32* height);

// The preview as a 24-bit pixmap, upright as above, decoded at least at
// `width` x `height` of the upright picture (0 and 0: full size); null
// when it does not decode.
CInterfacePtr<IPixmap> rawPreviewPixmap(const tRawPreview& preview, unsigned orientation, u32 width, u32 height);

// The developed picture as a 24-bit pixmap; null when memory for it cannot
// be had. The picture's pixels are handed over.
CInterfacePtr<IPixmap> rawPicturePixmap(tRawPicture& picture);

#endif  // RAW_CAMERA_IMPORT_RAW_RAW_PIXMAPS_H
