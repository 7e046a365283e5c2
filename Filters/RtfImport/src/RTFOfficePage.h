// The first page of an RTF document as the office service lays it out
// (COfficeService.h): the suite opens the document's file (a file of the
// POSIX file store in place, other assets' bytes written to a private
// temporary file first) and exports a PNG picture of its first page at 96
// pixels per inch, with the document's fonts, sizes, colours, tables and
// pictures.

#ifndef RTF_OFFICE_PAGE_H
#define RTF_OFFICE_PAGE_H

#include <string>

class IAssetAccess;
class IPixmap;

// The picture in *out with one reference, and 1; 0 with *out untouched
// and the reason in *why (the service is missing, turned off or failed on
// this document, the data cannot be read).
int rtfOfficePage(IAssetAccess* asset, IPixmap** out, std::string* why);

#endif  // RTF_OFFICE_PAGE_H
