// The previews of EPS and Illustrator files: the Photoshop thumbnail
// resource, the Illustrator thumbnail comment, the Photoshop image data
// (EpsImageData.h), the composite of a DCS file's plates, the TIFF
// preview of a DOS EPS (through the TIFF filter) and the JPEG that one
// page-layout program embeds.
//
// Errors raised: 37 (a preview not where the comments promise, or not
// decodable) and 1000 (out of memory). A failed preview leaves no pixmap.

#ifndef EPS_PREVIEW_H
#define EPS_PREVIEW_H

#include "IPixmap.h"
#include "OrvanTypes.h"
#include "flt_EPS.h"

class CColorSyncPixmap;
class CPSData;

// Preview kinds of epsGetPixmap.
enum : int { kepsPreviewFull = 0, kepsPreviewThumbnail = 1, kepsPreviewLargeThumbnail = 2 };

// A new pixmap of the file `reader` reads, described by `info`, in *out
// with one reference. Kind 0: the full image (Photoshop image data or a
// DCS composite, else the TIFF preview of a DOS EPS when the record holds
// the filter and asset-store managers, asked for at `width` x `height`
// with `tiffArgument`, else an embedded page-layout JPEG). Kind 1: a
// Photoshop or else an Illustrator thumbnail; kind 2: the same, at least
// as large as asked for. 0x80000001 for other kinds. Errors raised inside
// are not recorded; the thread's error mode is restored.
tResultCode epsGetPixmap(epsInfoRec* info, CPSData* reader, int kind, u32 width, u32 height, int tiffArgument,
                         IPixmap** out);
// Fills `pixmap` with the full image in its source colour space.
tResultCode epsGetColorSyncPixmap(epsInfoRec* info, CPSData* reader, CColorSyncPixmap* pixmap);

// The JPEG thumbnail among the record's Photoshop resources; with
// `requireSize` its longer edge must reach the longer edge asked for.
// 0, or 0x80000008.
tResultCode getPhotoshopThumbnail(epsInfoRec* info, int requireSize, u32 width, u32 height, IPixmap** out);
// The "%AI7_Thumbnail:" comment's thumbnail; with `requireSize` one both
// narrower and lower than asked for is refused (error 37).
tResultCode AI_GetThumbnailPixmap(CPSData* reader, u32 width, u32 height, int requireSize, IPixmap** out);

#endif  // EPS_PREVIEW_H
