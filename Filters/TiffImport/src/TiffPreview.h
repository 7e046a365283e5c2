// TIFF previews: the first image of the TIFF data an asset holds, rendered
// by libtiff into a 24-bit memory pixmap at the image's own size, alpha
// composited over white. The callers scale it.
//
// The asset is read through its data stream only, so that a TIFF inside
// another file (an EPS preview, a CAD thumbnail) is rendered through a
// sub-stream. libtiff's errors and warnings never reach standard error:
// its error text becomes the calling thread's error 8000.

#ifndef TIFF_PREVIEW_H
#define TIFF_PREVIEW_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IDataStream;
class IPixmap;

// The largest image rendered, in pixels; a larger one is refused with
// error 1000 before anything is allocated for it.
inline constexpr u64 kTiffPreviewMaxPixels = u64(1) << 28;

// A preview of the interface `type` of the asset's TIFF data in *preview,
// with one reference. Only IID_IPixmap is made (others 0x80000001); a file
// libtiff cannot read, or reads only in part, fails with 0x80000008.
tResultCode tiffGetPreview(IAssetAccess* asset, const _GUID& type, void** preview);
// The pixmap of the TIFF data in `stream`, refusing images above
// `maxPixels` (error 1000): what tiffGetPreview makes with
// kTiffPreviewMaxPixels.
tResultCode tiffRenderPreview(IDataStream* stream, u64 maxPixels, IPixmap** out);

#endif  // TIFF_PREVIEW_H
