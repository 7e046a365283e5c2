// The formats the OPI-server filter offers: exactly those for which the
// server lists a manager, one per image type, kept in the order found.
// An "Image" manager offers the row of the image-type table whose
// Macintosh type is its file type; an "Itoc" manager of file type "XPPV"
// offers the QuarkXPress and InDesign documents, read from their XPV
// preview files. Also the content test of each image type.

#ifndef HELIOS_FORMAT_H
#define HELIOS_FORMAT_H

#include <memory>
#include <vector>

#include "CXString.h"
#include "HELIOSUtils.h"

class IAssetAccess;

// One offered format.
struct CHeliosFormat {
  CXString extension;
  CXString displayName;
  CXString macType;
  CXString macCreator;
  CXString formatIdentifier;  // the MIME type
  u32 imageType = kheliosUnknownImageType;
  int32 pageLayout = 0;  // read from the document's XPV file
};

typedef std::vector<std::unique_ptr<CHeliosFormat>> tHeliosFormatList;

// Appends a format of `imageType` named by string resource `nameString`
// of the module in language 0 (`defaultName` when that is empty). False
// for an image type or name string 0xFFFFFFFF; true, adding nothing, when
// the list already offers the image type.
bool appendFormat(const char* extension, const char* macType, const char* creator, const char* mimeType, u32 imageType,
                  u32 nameString, const CXString& defaultName, int32 pageLayout, tHeliosFormatList* formats);
// The formats of the server's managers, appended in manager order.
void appendServerFormats(const CHeliosInfo& server, tHeliosFormatList* formats);

// 1 for the EPS and DCS types (2 to 7) and PDF (24 to 26), else 0.
int formatPriority(u32 imageType);
// Whether the data of `asset` are of `imageType`; type 15 is told by the
// asset's Macintosh file type alone.
bool isOfImageType(IAssetAccess* asset, u32 imageType);

#endif  // HELIOS_FORMAT_H
