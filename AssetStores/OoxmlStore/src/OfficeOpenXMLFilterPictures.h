// The Office Open XML filter's pictures of a document or page: the
// thumbnail member of the package, else the built-in icon of the format.
// JPEG data are drawn at their own size with the page number over them
// (OfficeOpenXMLFilterOverlay.h); a PNG thumbnail is taken as it is, so
// it carries no number.

#ifndef OFFICE_OPEN_XML_FILTER_PICTURES_H
#define OFFICE_OPEN_XML_FILTER_PICTURES_H

#include "CXString.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IPixmap;

// The largest thumbnail member read (0xFFFFFE bytes); a larger one, like
// an empty one, is not read at all and the icon follows.
constexpr u64 kOOXMLLargestThumbnail = 0xFFFFFE;

// The picture of `size` bytes of JPEG data with `pageNumber` drawn over it
// when not 0. 1 with one reference in *out, or 0 (data that do not
// decode).
int getPixmapFromStream(const void* jpeg, u32 size, u32 format, u32 pageNumber, IPixmap** out);
// The picture of thumbnail data told apart by their first bytes: FF D8 FF
// a JPEG decoded whole, 89 "PNG" a PNG; anything else, or data that do not
// decode, gives none. 1 with one reference in *out, or 0.
int getPixmapFromAsset(const void* data, u32 size, IPixmap** out);
// The thumbnail member `path` of `package`: its data drawn with the number,
// else taken by their first bytes. 0 when the member is missing, has no
// data, is empty or larger than kOOXMLLargestThumbnail, or gives no picture.
int thumbnailFromPackage(IAssetAccess* package, const CXString& path, u32 format, u32 pageNumber, IPixmap** out);
// The built-in icon of the format with the number drawn over it: word
// processing (formats 0 and 1), spreadsheet (2, 3, 8), presentation (4, 5,
// 9), slide show (6), XPS (7), XPS page (10). 0 for other formats.
int iconPicture(u32 format, u32 pageNumber, IPixmap** out);

#endif  // OFFICE_OPEN_XML_FILTER_PICTURES_H
