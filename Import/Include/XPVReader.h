// CXPVReader: the XPV preview file an OPI server keeps beside each
// QuarkXPress or InDesign document it handles (per page a picture, the
// page size, the texts of the text boxes, the placed images and the
// fonts).
//
// Only the document tests are built on this platform so far. Finding and
// reading the XPV file itself is not: those operations fail (0x80000001,
// not implemented, where they answer a result code), so that documents
// are offered but never described from a preview that cannot be read.
//
// Compiled into the ImageServer processor and the OPI-server filter.

#ifndef XPV_READER_H
#define XPV_READER_H

#include "CXString.h"
#include "IUnknown.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IDataStream;
class IPixmap;

class CXPVReader {
 public:
  CXPVReader() = default;
  CXPVReader(const CXPVReader&) = delete;
  CXPVReader& operator=(const CXPVReader&) = delete;

  // At least 8 bytes: two zero bytes, "II" or "MM", then "XPR" (a
  // QuarkXPress document).
  static bool isQXPDataStream(IDataStream* stream);
  // More than 128 bytes: 06 06 ED F5 with "DOCUMENT" at byte 16, or the
  // little-endian words at 4, 16, 20, 24, 32, 40, 48 and 56 holding V, A,
  // L, I, D, A, T, 1 with "DOCUMENT" at byte 92 (an InDesign document).
  static bool isInDesignDataStream(IDataStream* stream);
  // The document's XPV file with one reference. Not built: false.
  static bool getXPVAssetAccess(IAssetAccess* document, IAssetAccess** xpv);
  // The first page's pixmap of the XPV file. Not built: 0x80000001.
  static tResultCode getPixmap(IAssetAccess* xpv, IPixmap** pixmap);

  // Reads the XPV file. Not built: false.
  bool initialize(IAssetAccess* xpv);
  // The page queries of an initialised reader: false for a page that does
  // not exist, and always before initialize succeeds.
  unsigned getPageCount() const;
  bool getImageSize(unsigned page, double* width, double* height, double* resolution) const;
  bool getDocumentText(CXString* text) const;
  bool getFontNames(CXString* names) const;
  bool getImageLinks(CXString* links) const;
  bool getPagePixmap(unsigned page, IPixmap** pixmap);
};

#endif  // XPV_READER_H
